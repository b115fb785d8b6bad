// Where the program file is: the folder the program keeps its library, its clean-up script
// and its output in.
#pragma once

#include <string>

namespace strevo {

// The folder of the running program, as a code-page-936 text without a trailing
// separator; "." when the system does not say.
std::string run_directory();

}  // namespace strevo
