#include "platform/stop_requests.h"

#include <windows.h>

namespace strevo {
namespace {

// The exit code of a console program ended by Ctrl+C, as Linux shells report one.
constexpr int stopped_exit_code = 130;

std::function<void(int)>& stop_handler() {
    static std::function<void(int)> handler;
    return handler;
}

// Windows calls this on a thread of its own. A closed console ends the process once the
// handler returns; `stop` never does.
BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            stop_handler()(stopped_exit_code);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void on_stop_request(std::function<void(int exit_code)> stop) {
    stop_handler() = std::move(stop);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

// Windows raises no signal for a closed pipe: a write there simply fails.
void keep_going_on_broken_pipe() {}

}  // namespace strevo
