// File-system paths and texts. Paths stay in the system's own form (UTF-8 on Linux, UTF-16
// on Windows) from where they are read to the system call, so a folder called "tv📺" or
// "한국" is reached as it is named. A code-page-936 text becomes a path only where the
// program makes a name from one of its texts: a file named after the keyword.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace strevo {

// A name made from a program text (code page 936).
std::filesystem::path path_from_text(std::string_view text);
// A path as a program text, to show it: a character code page 936 lacks becomes "?".
std::string text_from_path(const std::filesystem::path& path);

// A path given as UTF-8 (a command-line argument). Never throws.
std::filesystem::path path_from_utf8(std::string_view utf8);
// The path in UTF-16, for an interface that takes it so; none for a Linux path that is not
// valid UTF-8, which no UTF-16 text names.
std::optional<std::u16string> utf16_of(const std::filesystem::path& path);

}  // namespace strevo
