#include "platform/terminal.h"

#include <cstdio>

namespace strevo {

bool write_terminal_line(TerminalStream stream, std::string_view utf8) {
    std::FILE* file = stream == TerminalStream::output ? stdout : stderr;
    const bool written = std::fwrite(utf8.data(), 1, utf8.size(), file) == utf8.size() && std::fputc('\n', file) != EOF;
    return std::fflush(file) == 0 && written;
}

}  // namespace strevo
