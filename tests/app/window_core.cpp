// The window's program without its window: the front-ends' core started as the window
// starts it, one click on the button with the window's settings as it opens, then its
// close button. The side-by-side tests run it beside strevo-cli in one folder.
#include "app/cli/unattended.h"
#include "app/program_files.h"
#include "app/run_program.h"
#include "output/user_texts.h"
#include "platform/program_arguments.h"
#include "platform/terminal.h"

namespace strevo {
namespace {

class WindowCore : public Frontend {
  public:
    ProgramKind kind() const override { return ProgramKind::window; }
    void tell(const std::string& text) override {
        write_terminal_line(TerminalStream::output, terminal_text(text));
    }
    void tell_start_problem(const std::string& message) override {
        write_terminal_line(TerminalStream::error, terminal_text(message));
    }
    int work(const ProgramSetup& setup) override {
        StatusLines lines(standard_error());
        CommandLineView view(setup.search, lines);
        run_from_window(view, setup);
        end_program(0);
    }
};

}  // namespace
}  // namespace strevo

int main(int argc, char** argv) {
    strevo::WindowCore frontend;
    return strevo::run_program(frontend,
                               {.arguments = strevo::program_arguments(argc, argv),
                                .site_variable = strevo::environment_variable("STREVO_SITE")});
}
