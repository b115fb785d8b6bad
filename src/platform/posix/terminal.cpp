/*
 * Writes UTF-8 bytes unchanged to standard output or standard error through stdio, flushing after
 * each write so the text shows at once, and tells whether a stream is a terminal.
 */
#include "platform/terminal.h"

#include <unistd.h>

#include <cstdio>

namespace strevo {
namespace {

// Any value other than output selects stderr.
std::FILE* file_of(TerminalStream stream) { return stream == TerminalStream::output ? stdout : stderr; }

}  // namespace

bool write_terminal_line(TerminalStream stream, std::string_view utf8) {
    std::FILE* file = file_of(stream);
    const bool written = std::fwrite(utf8.data(), 1, utf8.size(), file) == utf8.size() && std::fputc('\n', file) != EOF;
    // fflush is placed first so it runs even after a short write; the result is true only when
    // both the write and the flush succeed.
    return std::fflush(file) == 0 && written;
}

bool write_terminal_text(TerminalStream stream, std::string_view utf8) {
    std::FILE* file = file_of(stream);
    const bool written = std::fwrite(utf8.data(), 1, utf8.size(), file) == utf8.size();
    return std::fflush(file) == 0 && written;
}

bool is_terminal(TerminalStream stream) { return isatty(fileno(file_of(stream))) == 1; }

}  // namespace strevo
