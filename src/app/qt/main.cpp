// Strevo: collects live TV stream addresses from an IPTV search site into a workbook, an
// M3U playlist and a text list. The Linux front-end: the window in Qt.
#include <QApplication>
#include <QFont>

#include <cstdlib>
#include <functional>
#include <memory>

#include "app/qt/qt_event_loop.h"
#include "app/qt/main_window.h"
#include "app/qt/stop_signals.h"
#include "app/program_files.h"
#include "app/run_program.h"
#include "output/user_texts.h"
#include "platform/program_arguments.h"
#include "platform/terminal.h"

namespace strevo {
namespace {

// Without a display Qt cannot show a box at all; the terminal is then the only place to tell.
bool has_display() {
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
           std::getenv("QT_QPA_PLATFORM") != nullptr;
}

class QtFrontend : public Frontend {
  public:
    QtFrontend(int& argc, char** argv) : argc_(argc), argv_(argv) {}

    ProgramKind kind() const override { return ProgramKind::window; }

    void tell(const std::string& text) override { write_terminal_line(TerminalStream::output, terminal_text(text)); }

    // Told on standard error (written before the box appears) and in a message box; a stop
    // signal closes the box from the moment the text is out.
    void tell_start_problem(const std::string& message) override {
        if (has_display()) application();
        write_terminal_line(TerminalStream::error, terminal_text(message));
        if (!has_display()) return;
        exec_message_box({user_text(UserText::error_title), message, MessageIcon::error});
    }

    void prepare() override {
        if (has_display()) application();
    }

    int work(const ProgramSetup& setup) override {
        application();
        QtEventLoop loop;
        const InstalledEventLoop installed(loop);
        MainWindow window;
        window.controller().serve(setup);
        stop_ = [&window] { window.close(); };
        window.show();
        window.编辑框_关键词->setFocus();
        return QApplication::exec();
    }

  private:
    // Made on first need: --help and --version need none, and there may be no display.
    QApplication& application() {
        if (!application_) {
            application_ = std::make_unique<QApplication>(argc_, argv_);
            QApplication::setFont(QFont("WenQuanYi Micro Hei", 9));
            // Until the window is up, a stop signal closes a start-up message box like its button.
            stop_ = [] { QApplication::exit(); };
            on_stop_signal([this] { stop_(); });
        }
        return *application_;
    }

    int& argc_;
    char** argv_;
    std::unique_ptr<QApplication> application_;
    std::function<void()> stop_;
};

}  // namespace
}  // namespace strevo

int main(int argc, char** argv) {
    strevo::QtFrontend frontend(argc, argv);
    return strevo::run_program(frontend, {.arguments = strevo::program_arguments(argc, argv),
                                          .site_variable = strevo::environment_variable("STREVO_SITE")});
}
