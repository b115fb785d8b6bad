// Strevo: collects live TV stream addresses from an IPTV search site into a workbook, an
// M3U playlist and a text list. The Windows front-end: the same start as on Linux, on the
// Win32 API.
#include <windows.h>

#include "app/program_files.h"
#include "app/run_program.h"
#include "app/win32/main_window.h"
#include "app/win32/message_loop.h"
#include "output/user_texts.h"
#include "platform/program_arguments.h"
#include "platform/terminal.h"

namespace strevo {
namespace {

class Win32Frontend : public Frontend {
  public:
    Win32Frontend(HINSTANCE instance, int show_command) : instance_(instance), show_command_(show_command) {}

    ProgramKind kind() const override { return ProgramKind::window; }

    // Whoever started the program from a console or with its output redirected reads the
    // text there; a program started from the desktop has neither, and says it in a box.
    void tell(const std::string& text) override {
        if (!write_terminal_line(TerminalStream::output, terminal_text(text)))
            show_message_box_alone({"Strevo", text, MessageIcon::information});
    }

    // Told on standard error where there is one (before the box appears) and in a box.
    void tell_start_problem(const std::string& message) override {
        write_terminal_line(TerminalStream::error, terminal_text(message));
        show_message_box_alone({user_text(UserText::error_title), message, MessageIcon::error});
    }

    int work(const ProgramSetup& setup) override {
        MainWindow window;
        if (!window.create(instance_)) return 1;
        MessageLoop loop(window.handle());
        const InstalledEventLoop installed(loop);
        window.controller().serve(setup);
        window.show(show_command_);
        return loop.run();
    }

  private:
    HINSTANCE instance_;
    int show_command_;
};

}  // namespace
}  // namespace strevo

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
    strevo::Win32Frontend frontend(instance, show_command);
    return strevo::run_program(frontend, {.arguments = strevo::program_arguments(0, nullptr),
                                          .site_variable = strevo::environment_variable("STREVO_SITE")});
}
