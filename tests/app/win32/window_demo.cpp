// The Windows window on its own, with a stand-in for the search run, so a script can drive it
// under Wine as a user would. A click on the button reads every setting through the window's
// RunView and reports it; an empty keyword gets the run's message box. Everything the window
// does is appended, as UTF-8 lines, to the report file named on the command line:
//   place <name> <left> <top> <width> <height>    each control, in client coordinates
//   client <left> <top> <width> <height>          the client area, in screen coordinates
//   run keyword=<text> pages=<text> family=<rule> check=<yes|no> sort=<rule>
//   message <title> | message closed | closing
#include <windows.h>
// Needs the types of windows.h.
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "app/win32/main_window.h"
#include "app/win32/message_pump.h"
#include "app/window_layout.h"
#include "text/code_page.h"
#include "seams/event_pump.h"

namespace {

using namespace strevo;

FILE* report = nullptr;

void note(const std::string& utf8_line) {
    if (report == nullptr) return;
    std::fprintf(report, "%s\n", utf8_line.c_str());
    std::fflush(report);
}

const char* family_name(FamilyRule rule) {
    switch (rule) {
        case FamilyRule::all:
            return "all";
        case FamilyRule::ipv6_only:
            return "ipv6_only";
        case FamilyRule::ipv4_only:
            return "ipv4_only";
    }
    return "?";
}

const char* sort_name(std::optional<SortRule> rule) {
    if (!rule) return "none";
    switch (*rule) {
        case SortRule::by_address:
            return "by_address";
        case SortRule::by_station:
            return "by_station";
        case SortRule::by_time:
            return "by_time";
        case SortRule::by_resolution:
            return "by_resolution";
    }
    return "?";
}

// Reads the settings the way a run does, one at a time, with a wait in between that keeps
// the window alive.
void stand_in_run(RunView& view) {
    if (view.keyword().empty()) {
        note("message " + text_to_utf8(gbk("出错了！")));
        view.show_message(gbk("出错了！"), gbk("请注意，关键词不能为空！\r\n请输入关键词后重试。"),
                          MessageIcon::error);
        note("message closed");
        return;
    }
    view.set_status(gbk("正在读取设置···"));
    delay_pumping(std::chrono::milliseconds(200));
    note("run keyword=" + text_to_utf8(view.keyword()) + " pages=" +
         text_to_utf8(view.pages_text()) + " family=" + family_name(view.family_rule()) +
         " check=" + (view.check_validity() ? "yes" : "no") +
         " sort=" + sort_name(view.sort_rule()));
    view.set_status(gbk("已读取设置：") + view.keyword());
}

void note_places(const MainWindow& window) {
    const WindowLayout& layout = main_window_layout();
    for (size_t i = 0; i < layout.controls.size(); ++i) {
        const Place p = place_in_window(layout, window.fitted().places, static_cast<int>(i));
        note("place " + std::string(layout.controls[i].name) + " " + std::to_string(p.left) + " " +
             std::to_string(p.top) + " " + std::to_string(p.width) + " " +
             std::to_string(p.height));
    }
    RECT client{};
    GetClientRect(window.handle(), &client);
    POINT origin{0, 0};
    ClientToScreen(window.handle(), &origin);
    note("client " + std::to_string(origin.x) + " " + std::to_string(origin.y) + " " +
         std::to_string(client.right) + " " + std::to_string(client.bottom));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
    set_program_code_page(code_page_gbk);
    int argument_count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &argument_count);
    if (arguments != nullptr && argument_count > 1) report = _wfopen(arguments[1], L"ab");
    LocalFree(arguments);

    MainWindow window;
    if (!window.create(instance)) return 1;
    MessagePump pump(window.handle());
    install_event_pump(&pump);
    window.set_run_handler([&window] { stand_in_run(window.view()); });
    window.set_closing_handler([] {
        note("closing");
        if (report != nullptr) std::fclose(report);
        ExitProcess(0);
    });
    window.show(show_command);
    note_places(window);
    return pump.run();
}
