#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace strevo::test {
namespace {

bool read_some(int fd, std::string& into) {
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) into.append(buffer, static_cast<size_t>(got));
    return got > 0;
}

// Only for a child that drops root's privileges, which posix_spawn cannot do: forked, it
// runs nothing but system calls before it becomes the program.
[[noreturn]] void become(const Child& child, char* const* argv, char* const* envp, int out, int err) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    if (!child.folder.empty() && ::chdir(child.folder.c_str()) != 0) _exit(125);
    if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(126);
    ::execve(child.program.c_str(), argv, envp);
    _exit(127);
}

// This process's environment with the child's changes: made before the child starts, since
// a forked copy of a process with threads may not allocate.
std::vector<std::string> environment_of(const Child& child) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const bool changed = std::any_of(child.environment.begin(), child.environment.end(), [&](const auto& change) {
            return text.size() > change.first.size() && text.starts_with(change.first) && text[change.first.size()] == '=';
        });
        if (!changed) entries.emplace_back(text);
    }
    for (const auto& [name, value] : child.environment) {
        if (!value.empty()) entries.push_back(name + "=" + value);
    }
    return entries;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Started with posix_spawn, the child neither copies this process nor runs any of its code.
pid_t spawn(const Child& child, char* const* argv, char* const* envp, int out, int err) {
    if (child.as_nobody) {
        const pid_t pid = ::fork();
        if (pid == 0) become(child, argv, envp, out, err);
        return pid;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    if (!child.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, child.folder.c_str());
    pid_t pid = -1;
    if (::posix_spawn(&pid, child.program.c_str(), &actions, nullptr, argv, envp) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Children are started side by side from several threads. No child may hold another's pipe
// open, keeping its reader waiting after it ended: every end is closed on exec, and a
// child's ends are made and handed over while no other child starts.
bool close_on_exec(int fd) { return ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0; }
std::mutex starting_a_child;

}  // namespace

ChildResult run_child(const Child& child) {
    std::vector<std::string> arguments{child.program};
    arguments.insert(arguments.end(), child.arguments.begin(), child.arguments.end());
    std::vector<std::string> environment = environment_of(child);
    const std::vector<char*> argv = pointers_to(arguments);
    const std::vector<char*> envp = pointers_to(environment);
    std::unique_lock starting(starting_a_child);
    int out_pipe[2];
    int err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) return {};
    if (child.error_on_terminal) {
        termios raw{};
        ::cfmakeraw(&raw);
        if (::openpty(&err_pipe[0], &err_pipe[1], nullptr, &raw, nullptr) != 0) {
            ::close(out_pipe[0]);
            ::close(out_pipe[1]);
            return {};
        }
        close_on_exec(err_pipe[0]);
        close_on_exec(err_pipe[1]);
    } else if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
        ::close(out_pipe[0]);
        ::close(out_pipe[1]);
        return {};
    }
    const pid_t pid = spawn(child, argv.data(), envp.data(), out_pipe[1], err_pipe[1]);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    starting.unlock();
    if (pid < 0) {
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        return {};
    }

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
