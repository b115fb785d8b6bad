// The texts strevo-demo.exe reads and writes: the demo site's output, its own command line
// and the one it starts Strevo with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace strevo::launcher {

// The address in the demo site's line "Demo search site at https://... (...)", once that
// line is complete in `output`.
std::optional<std::string> site_address_in(std::string_view output);

// What follows the program's name on a Windows command line, as it was written: the
// arguments to pass on unchanged. The name runs to the first blank or tab, and one that
// starts with a quote first to the closing quote (no escapes in it, as Windows reads it).
std::wstring_view arguments_after_program(std::wstring_view command_line);

// `"program" --site address arguments`; the program's path holds no quote (Windows allows
// none in a file name) and the address no blank.
std::wstring program_command_line(std::wstring_view program, std::string_view address,
                                  std::wstring_view arguments);

}  // namespace strevo::launcher
