// strevo-cli: one search without a window, for runs from cron or a task scheduler. It
// writes the files the window writes, tells each status on standard error and ends with an
// exit code that says how the run went (see --help).
#include "app/cli/unattended.h"
#include "platform/program_arguments.h"

int main(int argc, char** argv) {
    strevo::UnattendedFrontend frontend;
    return strevo::run_program(frontend, {.arguments = strevo::program_arguments(argc, argv),
                                          .site_variable = strevo::environment_variable("STREVO_SITE")});
}
