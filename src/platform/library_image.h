// The spreadsheet library's file, carried inside the program (strevo::library_image), which
// writes it beside itself at start.
#pragma once

#include <string_view>

namespace strevo {

std::string_view embedded_library_image();

}  // namespace strevo
