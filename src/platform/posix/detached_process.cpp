#include "platform/detached_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include "platform/file_path.h"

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

}  // namespace

bool start_detached_script(std::string_view script, const std::vector<std::string>& arguments, bool hidden) {
    std::vector<std::string> words{"/bin/sh", path_from_text(script).string()};
    for (const std::string& argument : arguments) words.push_back(path_from_text(argument).string());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    SpawnActions actions;
    SpawnAttributes attributes;
    // A session of its own: the script outlives the program and no terminal signal reaches it.
    posix_spawnattr_setflags(&attributes.attributes, POSIX_SPAWN_SETSID);
    if (hidden) {
        for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            posix_spawn_file_actions_addopen(&actions.actions, fd, "/dev/null",
                                             fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
        }
    }
    pid_t child = 0;
    return posix_spawn(&child, "/bin/sh", &actions.actions, &attributes.attributes, argv.data(), environ) == 0;
}

}  // namespace strevo
