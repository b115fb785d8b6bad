// The program asked to end from outside while it works unattended: a signal on Linux
// (SIGTERM, SIGINT, SIGHUP: a kill, Ctrl+C, a closed terminal), Ctrl+C, Ctrl+Break or a
// closed console on Windows.
#pragma once

#include <functional>

namespace strevo {

// From now on such a request calls `stop` on a thread of its own, with the exit code the
// program is to end with: 128 + the signal's number on Linux (130 for SIGINT, 143 for
// SIGTERM, 129 for SIGHUP), 130 on Windows. `stop` ends the program and does not return.
// On Linux it must be called before the program starts a thread of its own.
void on_stop_request(std::function<void(int exit_code)> stop);

// A reader of the program's output that has gone away (`strevo-cli 2>&1 | head -1`) no
// longer ends the program: a write there fails, and the program goes on with its work.
void keep_going_on_broken_pipe();

}  // namespace strevo
