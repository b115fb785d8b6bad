// The window's program without its window: the front-ends' core started as the window
// starts it, one click on the button with the window's settings as it opens, then its
// close button. The side-by-side tests run it beside strevo-cli in one folder.
//
// Two arguments of its own stand for what a user does in the window before the click, and
// are taken away before the program reads the rest as the window would:
//   --lineup FILE  a lineup chosen with 频道清单… (or dropped on the window)
//   --check        检测有效性 set to 是
#include "app/cli/unattended.h"
#include "app/program_files.h"
#include "app/run_program.h"
#include "output/user_texts.h"
#include "platform/file_path.h"
#include "platform/program_arguments.h"
#include "platform/terminal.h"

namespace strevo {
namespace {

// What the user chose in the window before the click.
struct WindowChoices {
    std::filesystem::path lineup;
    bool check = false;
};

// Takes the helper's own arguments out of `arguments`.
WindowChoices take_window_choices(std::vector<std::string>& arguments) {
    WindowChoices choices;
    for (size_t i = 0; i < arguments.size();) {
        const std::string& argument = arguments[i];
        if (argument == "--check") {
            choices.check = true;
            arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (argument.starts_with("--lineup=")) {
            choices.lineup = path_from_utf8(argument.substr(9));
            arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (argument == "--lineup" && i + 1 < arguments.size()) {
            choices.lineup = path_from_utf8(arguments[i + 1]);
            arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i),
                            arguments.begin() + static_cast<std::ptrdiff_t>(i + 2));
        } else {
            ++i;
        }
    }
    return choices;
}

class WindowCore : public Frontend {
  public:
    explicit WindowCore(WindowChoices choices) : choices_(std::move(choices)) {}
    ProgramKind kind() const override { return ProgramKind::window; }
    void tell(const std::string& text) override {
        write_terminal_line(TerminalStream::output, terminal_text(text));
    }
    void tell_start_problem(const std::string& message) override {
        write_terminal_line(TerminalStream::error, terminal_text(message));
    }
    int work(const ProgramSetup& setup) override {
        StatusLines lines(standard_error());
        SearchRequest search = setup.search;
        search.lineup = choices_.lineup;
        search.check = search.check || choices_.check;
        CommandLineView view(search, lines);
        run_from_window(view, setup);
        end_program(0);
    }

  private:
    WindowChoices choices_;
};

}  // namespace
}  // namespace strevo

int main(int argc, char** argv) {
    std::vector<std::string> arguments = strevo::program_arguments(argc, argv);
    strevo::WindowCore frontend(strevo::take_window_choices(arguments));
    return strevo::run_program(frontend,
                               {.arguments = std::move(arguments),
                                .site_variable = strevo::environment_variable("STREVO_SITE")});
}
