// Starts the program as a user would, in a child process, and collects what it told.
#pragma once

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace strevo::test {

struct ProgramRun {
    int exit_code = -1;  // -1 when it did not end by itself with an exit code
    std::string out;
    std::string err;
};

struct ProgramStart {
    std::string program;
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment;  // an empty value unsets
    bool as_nobody = false;  // drops root's privileges first, so permissions hold
    // Once standard error holds this, the program is sent SIGTERM (it waits in a message box).
    std::string stop_when_told;
};

inline bool read_some(int fd, std::string& into) {
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) into.append(buffer, static_cast<size_t>(got));
    return got > 0;
}

inline ProgramRun run_program(const ProgramStart& start) {
    int out_pipe[2];
    int err_pipe[2];
    if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out_pipe[1], STDOUT_FILENO);
        ::dup2(err_pipe[1], STDERR_FILENO);
        for (const int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
        for (const auto& [name, value] : start.environment) {
            if (value.empty()) {
                ::unsetenv(name.c_str());
            } else {
                ::setenv(name.c_str(), value.c_str(), 1);
            }
        }
        if (start.as_nobody && ::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(126);
        std::vector<char*> argv{const_cast<char*>(start.program.c_str())};
        for (const auto& argument : start.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(start.program.c_str(), argv.data());
        _exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);

    ProgramRun run;
    bool stopped = false;
    bool out_open = true;
    bool err_open = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((out_open || err_open) && std::chrono::steady_clock::now() < deadline) {
        pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
        if (::poll(fds, 2, 100) > 0) {
            if (fds[0].revents != 0) out_open = read_some(out_pipe[0], run.out);
            if (fds[1].revents != 0) err_open = read_some(err_pipe[0], run.err);
        }
        if (!stopped && !start.stop_when_told.empty() && run.err.find(start.stop_when_told) != std::string::npos) {
            ::kill(child, SIGTERM);
            stopped = true;
        }
    }
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    if (out_open || err_open) ::kill(child, SIGKILL);  // hung: reported as no exit code
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && !(out_open || err_open)) run.exit_code = WEXITSTATUS(status);
    return run;
}

}  // namespace strevo::test
