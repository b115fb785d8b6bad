/*
 * Finds the demo site's address in its output and builds the command line Strevo is started with,
 * passing this program's own arguments on unchanged.
 */
#include "launch_texts.h"

namespace strevo::launcher {
namespace {

constexpr std::string_view address_line = "Demo search site at ";

bool blank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

}  // namespace

std::optional<std::string> site_address_in(std::string_view output) {
    // Only lines ended by a newline are examined, so a partial last line waits for more output;
    // repeated calls on growing output are fine.
    for (size_t start = 0, end; (end = output.find('\n', start)) != std::string_view::npos;
         start = end + 1) {
        std::string_view line = output.substr(start, end - start);
        if (!line.starts_with(address_line)) continue;
        line.remove_prefix(address_line.size());
        // The address stops at the first blank or carriage return, which drops the trailing
        // "(...)" and a Windows line ending.
        const std::string_view address = line.substr(0, line.find_first_of(" \r"));
        if (address.starts_with("https://")) return std::string(address);
    }
    return std::nullopt;
}

std::wstring_view arguments_after_program(std::wstring_view command_line) {
    size_t at = 0;
    // An unclosed quote takes the whole line as the name, leaving no arguments; `"C:\a b\x.exe"
    // -v` yields `-v`.
    if (command_line.starts_with(L'"')) {
        at = command_line.find(L'"', 1);
        at = at == std::wstring_view::npos ? command_line.size() : at + 1;
    }
    while (at < command_line.size() && !blank(command_line[at])) ++at;
    while (at < command_line.size() && blank(command_line[at])) ++at;
    return command_line.substr(at);
}

std::wstring program_command_line(std::wstring_view program, std::string_view address,
                                  std::wstring_view arguments) {
    std::wstring line = L"\"" + std::wstring(program) + L"\" --site ";
    line.append(address.begin(), address.end());  // the site prints its address in ASCII
    if (!arguments.empty()) line += L" " + std::wstring(arguments);
    return line;
}

}  // namespace strevo::launcher
