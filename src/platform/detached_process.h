// Starting a script that outlives the program: the clean-up script, which removes files
// the running program holds open.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/folder_lock.h"

namespace strevo {

// Runs the script with the system's shell (/bin/sh for a .sh, cmd.exe for a .bat),
// detached from the program: it goes on after the program has ended and no signal or
// console of the program reaches it. Hidden: no window or terminal, output discarded.
// On Windows the script runs in its own folder, so file names of that folder can be passed
// as arguments whatever the folder is called. True when started.
//
// Given a held folder lock, the script takes it over: the folder's turn is the script's
// until it ends, and no longer the caller's.
bool start_detached_script(const std::filesystem::path& script,
                           const std::vector<std::filesystem::path>& arguments, bool hidden,
                           FolderLock* handed_over = nullptr);

}  // namespace strevo
