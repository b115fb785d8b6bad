// File-system paths from the program's texts and back. Texts are code page 936; the file
// system takes UTF-8 (Linux) or UTF-16 (Windows), so every name, Chinese ones included,
// reaches the disk as it was meant. Every file the program opens goes through here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace strevo {

std::filesystem::path path_from_text(std::string_view text);
// A character code page 936 lacks becomes "?".
std::string text_from_path(const std::filesystem::path& path);

}  // namespace strevo
