// Reading a whole file back in a test.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

namespace strevo::test {

// A path from UTF-8 text on every system (a narrow string is the ANSI code page on Windows).
inline std::filesystem::path utf8_path(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
// Removes the folder, waiting up to five seconds for whatever still holds it: on Windows a
// program's clean-up script runs in its folder for a moment after the program has ended.
inline void remove_when_released(const std::filesystem::path& folder) {
    std::error_code error;
    for (int i = 0; i < 50 && (std::filesystem::remove_all(folder, error), error); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

inline std::string utf8_of(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace strevo::test
