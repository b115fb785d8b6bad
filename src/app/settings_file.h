// strevo.ini, the settings file beside the program: the one setting it holds, the search
// site, read from the file's bytes as Notepad may save them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace strevo {

// The "site=" line of a settings file: UTF-8 (with or without a byte-order mark) or UTF-16
// with its byte-order mark, as Notepad saves either; LF or CR LF line ends, "#" and ";"
// starting comments, the key without case. A file that is neither UTF-8 nor UTF-16 is not
// read, and one with two "site=" lines is not guessed at.
struct SettingsLine {
    int number = 0;     // from 1
    std::string text;   // the whole line as written (UTF-8), without its line end
    std::string value;  // after "=", without the blanks around it
};
enum class SettingsProblem { none, not_text, site_twice };
struct SiteSetting {
    std::optional<SettingsLine> line;  // none when the file has no such line
    SettingsProblem problem = SettingsProblem::none;
    int first_number = 0;  // site_twice: the first line's number; `line` is the second
};
SiteSetting site_setting(std::string_view settings_file);

// "strevo.ini": the settings file beside the program.
std::string_view settings_file_name();

}  // namespace strevo
