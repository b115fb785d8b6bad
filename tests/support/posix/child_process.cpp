#include "support/child_process.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace strevo::test {
namespace {

bool read_some(int fd, std::string& into) {
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) into.append(buffer, static_cast<size_t>(got));
    return got > 0;
}

[[noreturn]] void become(const Child& child, int out, int err) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    for (const auto& [name, value] : child.environment) {
        if (value.empty()) {
            ::unsetenv(name.c_str());
        } else {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    if (!child.folder.empty() && ::chdir(child.folder.c_str()) != 0) _exit(125);
    if (child.as_nobody && ::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(126);
    std::vector<char*> argv{const_cast<char*>(child.program.c_str())};
    for (const auto& argument : child.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(child.program.c_str(), argv.data());
    _exit(127);
}

}  // namespace

ChildResult run_child(const Child& child) {
    int out_pipe[2];
    int err_pipe[2];
    if (::pipe(out_pipe) != 0) return {};
    if (child.error_on_terminal) {
        termios raw{};
        ::cfmakeraw(&raw);
        if (::openpty(&err_pipe[0], &err_pipe[1], nullptr, &raw, nullptr) != 0) return {};
    } else if (::pipe(err_pipe) != 0) {
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        become(child, out_pipe[1], err_pipe[1]);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);

    ChildResult result;
    bool stopped = false;
    bool out_open = true;
    bool err_open = true;
    const auto deadline = std::chrono::steady_clock::now() + child.time_limit;
    while ((out_open || err_open) && std::chrono::steady_clock::now() < deadline) {
        pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
        if (::poll(fds, 2, 100) > 0) {
            if (fds[0].revents != 0) out_open = read_some(out_pipe[0], result.out);
            if (fds[1].revents != 0) err_open = read_some(err_pipe[0], result.err);
        }
        if (!stopped && !child.stop_when_told.empty() && result.err.find(child.stop_when_told) != std::string::npos) {
            ::kill(pid, child.stop_signal != 0 ? child.stop_signal : SIGTERM);
            stopped = true;
        }
    }
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    const bool hung = out_open || err_open;
    if (hung) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && !hung) result.exit_code = WEXITSTATUS(status);
    return result;
}

std::string terminal_bytes(const std::string& utf8) { return utf8; }

}  // namespace strevo::test
