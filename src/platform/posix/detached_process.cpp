#include "platform/detached_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace strevo {
namespace {

struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

struct SpawnAttributes {
    posix_spawnattr_t attributes;
    SpawnAttributes() { posix_spawnattr_init(&attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};

// Where the script finds a lock it takes over: the first descriptor after the standard ones
// that is not the lock's own (a descriptor duplicated onto itself would keep closing on exec).
constexpr int handed_over_descriptor = 3;

}  // namespace

bool start_detached_script(const std::filesystem::path& script,
                           const std::vector<std::filesystem::path>& arguments, bool hidden,
                           FolderLock* handed_over) {
    std::vector<std::string> words{"/bin/sh", script.native()};
    for (const auto& argument : arguments) words.push_back(argument.native());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    SpawnActions actions;
    SpawnAttributes attributes;
    // A session of its own: the script outlives the program and no terminal signal reaches
    // it. It starts with no signal blocked or ignored, whatever the program did with them.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal_number : {SIGPIPE, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&defaults, signal_number);
    posix_spawnattr_setsigmask(&attributes.attributes, &none);
    posix_spawnattr_setsigdefault(&attributes.attributes, &defaults);
    posix_spawnattr_setflags(&attributes.attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (hidden) {
        for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            posix_spawn_file_actions_addopen(&actions.actions, fd, "/dev/null",
                                             fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
        }
    }
    if (handed_over != nullptr && handed_over->held()) {
        const int lock = static_cast<int>(handed_over->native_handle());
        posix_spawn_file_actions_adddup2(
            &actions.actions, lock,
            lock == handed_over_descriptor ? handed_over_descriptor + 1 : handed_over_descriptor);
    }
    pid_t child = 0;
    const bool started = posix_spawn(&child, "/bin/sh", &actions.actions, &attributes.attributes,
                                     argv.data(), environ) == 0;
    if (started && handed_over != nullptr) handed_over->release();
    return started;
}

}  // namespace strevo
