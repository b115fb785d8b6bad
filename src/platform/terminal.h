// The program's lines on standard output or standard error, in what the reader there
// expects: UTF-8 on Linux; on Windows the console's own characters, or the console's code
// page where the output goes to a file or a pipe.
#pragma once

#include <string_view>

namespace strevo {

enum class TerminalStream { output, error };

// Writes the UTF-8 line and a line end. A Windows program without a console of its own
// writes to its parent's console, if it has one. False when there is nowhere to write.
bool write_terminal_line(TerminalStream stream, std::string_view utf8);

// Writes the UTF-8 text as it is, without a line end: a carriage return in it goes back to
// the start of the line, so a line can be drawn again in its place.
bool write_terminal_text(TerminalStream stream, std::string_view utf8);

// Whether the stream is a terminal (a console on Windows) that a person reads, rather than
// a file, a pipe or nothing.
bool is_terminal(TerminalStream stream);

}  // namespace strevo
