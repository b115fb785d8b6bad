// Starts a program of this build as a user would, in a child process, and collects what it
// told and how it ended.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace strevo::test {

struct Child {
    std::string program;                  // UTF-8 path
    std::vector<std::string> arguments;   // UTF-8
    std::vector<std::pair<std::string, std::string>> environment;  // an empty value unsets
    std::string folder;                   // the working folder; empty: the test's own
    std::chrono::seconds time_limit{30};  // then it is killed and reported as hung
    // POSIX only: drop root's privileges first, so that permissions hold.
    bool as_nobody = false;
    // POSIX only: standard error is a terminal of its own, as in a shell, passing on exactly
    // the bytes written (no line ends translated).
    bool error_on_terminal = false;
    // POSIX only: once standard error holds this, the child gets SIGTERM (it waits in a box),
    // or the signal given.
    std::string stop_when_told;
    int stop_signal = 0;
};

struct ChildResult {
    int exit_code = -1;  // -1 when it did not end by itself in time
    std::string out;     // as the child wrote it
    std::string err;
};

ChildResult run_child(const Child& child);

// The bytes a program of this build writes to a pipe for this UTF-8 line: UTF-8 on Linux,
// the console's code page on Windows.
std::string terminal_bytes(const std::string& utf8);

}  // namespace strevo::test
