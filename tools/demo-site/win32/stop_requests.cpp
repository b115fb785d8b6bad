#include "stop_requests.h"

#include <windows.h>

#include <memory>

namespace strevo::demo {
namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The console handler and the input watcher run on threads of their own, so the events they
// set live as long as the process.
struct Events {
    Handle stop{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    Handle stopped{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

Events& events() {
    static Events instance;
    return instance;
}

// Windows ends the process as soon as the handler returns from a close, log-off or shut-down
// event (and after about 5 s regardless): it waits for the site to stop first.
BOOL WINAPI on_console_event(DWORD event) {
    SetEvent(events().stop.get());
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        WaitForSingleObject(events().stopped.get(), 4000);
    }
    return TRUE;
}

DWORD WINAPI watch_input(void* input) {
    char buffer[256];
    DWORD read = 0;
    while (ReadFile(input, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    }
    SetEvent(events().stop.get());
    return 0;
}

}  // namespace

StopRequests::StopRequests() {
    events();
    SetConsoleCtrlHandler(on_console_event, TRUE);
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input != nullptr && input != INVALID_HANDLE_VALUE && GetFileType(input) == FILE_TYPE_PIPE) {
        // Blocked in a read until the process ends, like the handler's thread: not joined.
        const Handle watcher(CreateThread(nullptr, 0, watch_input, input, 0, nullptr));
    }
}

StopRequests::~StopRequests() {
    SetEvent(events().stopped.get());
}

void StopRequests::wait() {
    WaitForSingleObject(events().stop.get(), INFINITE);
}

}  // namespace strevo::demo
