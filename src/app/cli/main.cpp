// strevo-cli: one search without a window, for runs from cron or a task scheduler. It
// writes the files the window writes, tells each status on standard error and ends with an
// exit code that says how the run went (see --help).
#include "app/cli/unattended.h"
#include "app/program_files.h"
#include "platform/program_arguments.h"
#include "platform/stop_requests.h"

int main(int argc, char** argv) {
    // A stop request (a kill, Ctrl+C, a closed terminal or console) ends the run as closing
    // the window does: no file half written, the program's files let go of.
    strevo::on_stop_request([](int exit_code) { strevo::stop_program(exit_code); });
    strevo::UnattendedFrontend frontend;
    return strevo::run_program(frontend, {.arguments = strevo::program_arguments(argc, argv),
                                          .site_variable = strevo::environment_variable("STREVO_SITE")});
}
