// Strevo: collects live TV stream addresses from an IPTV search site into a workbook, an
// M3U playlist and a text list.
#include <QApplication>
#include <QFont>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/qt/event_loop_pump.h"
#include "app/qt/main_window.h"
#include "app/startup.h"
#include "app/qt/stop_signals.h"
#include "output/output_folder.h"
#include "output/user_texts.h"
#include "output/xl_binding.h"
#include "text/code_page.h"

namespace {

std::optional<std::string_view> environment_value(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return value;
}

// Without a display Qt cannot show a box at all; the terminal is then the only place to tell.
bool has_display() {
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
           std::getenv("QT_QPA_PLATFORM") != nullptr;
}

void tell_terminal(std::FILE* stream, const std::string& text) {
    std::fprintf(stream, "%s\n", strevo::terminal_text(text).c_str());
    std::fflush(stream);
}

// A problem that keeps the window from opening: told on standard error (written before
// the box appears) and in a message box.
void show_start_error(const std::string& message) {
    tell_terminal(stderr, message);
    QMessageBox box(QMessageBox::Critical, strevo::to_qt(strevo::user_text(strevo::UserText::error_title)),
                    strevo::to_qt(message).replace("\r\n", "\n"), QMessageBox::Ok);
    box.exec();
}

}  // namespace

int main(int argc, char** argv) {
    strevo::set_program_code_page(strevo::code_page_gbk);
    const strevo::StartChoice choice = strevo::read_command_line(
        std::vector<std::string>(argv + 1, argv + argc),
        {.site_variable = environment_value("STREVO_SITE"), .built_in_site = STREVO_SEARCH_BASE,
         .version = STREVO_VERSION});
    if (choice.action == strevo::StartAction::help || choice.action == strevo::StartAction::version) {
        tell_terminal(stdout, choice.message);
        return 0;
    }
    if (choice.action == strevo::StartAction::refuse && !has_display()) {
        tell_terminal(stderr, choice.message);
        return strevo::start_problem(choice, "")->exit_code;
    }

    QApplication application(argc, argv);
    QApplication::setFont(QFont("WenQuanYi Micro Hei", 9));
    // Until the window is up, a stop signal closes a start-up message box like its button.
    std::function<void()> stop = [] { QApplication::exit(); };
    strevo::on_stop_signal([&stop] { stop(); });

    const std::string run_dir = strevo::run_directory();
    if (const auto problem = strevo::start_problem(choice, run_dir)) {
        show_start_error(problem->message);
        return problem->exit_code;
    }

    strevo::EventLoopPump pump;
    strevo::install_event_pump(&pump);

    strevo::MainWindow window(choice.search_base, run_dir);
    strevo::handle_library_loading(window.view());
    window.set_closing_handler([&run_dir] { strevo::end_program(run_dir); });
    stop = [&window] { window.close(); };

    window.show();
    window.编辑框_关键词->setFocus();
    return application.exec();
}
