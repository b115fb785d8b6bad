// Starting a script that outlives the program: the clean-up script, which removes files
// the running program holds open.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace strevo {

// Runs the script with the system's shell (/bin/sh for a .sh, cmd.exe for a .bat),
// detached from the program: it goes on after the program has ended and no signal or
// console of the program reaches it. Hidden: no window or terminal, output discarded.
// On Windows the script runs in its own folder, so file names of that folder can be passed
// as arguments whatever the folder is called. Texts are code page 936. True when started.
bool start_detached_script(std::string_view script, const std::vector<std::string>& arguments, bool hidden);

}  // namespace strevo
