// Writing a file so that whoever reads it sees either the old file or the whole new one:
// the new content goes to a temporary file beside the target, which a rename then puts in
// the target's place. A write that fails half-way leaves the old file as it was.
//
// Header-only, so the spreadsheet library (a shared library of its own) and the program
// share the one routine without linking each other.
#pragma once

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <system_error>

namespace strevo {

// `write` fills the temporary file it is given and says whether it succeeded. True when
// the target now holds the new content; on any failure the temporary file is gone.
inline bool replace_file(const std::filesystem::path& target,
                         const std::function<bool(const std::filesystem::path& temporary)>& write) {
    // A name beside the target that no other writer picks: a random part of its own.
    static std::mt19937_64 random{std::random_device{}()};
    std::filesystem::path temporary = target;
    temporary += ".part" + std::to_string(random());
    std::error_code error;
    if (write(temporary)) {
        std::filesystem::rename(temporary, target, error);
        if (!error) return true;
    }
    std::filesystem::remove(temporary, error);
    return false;
}

}  // namespace strevo
