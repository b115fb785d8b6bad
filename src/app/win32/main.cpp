// Strevo: collects live TV stream addresses from an IPTV search site into a workbook, an
// M3U playlist and a text list. The Windows front-end: the same start as on Linux, on the
// Win32 API.
#include <windows.h>

#include "app/run_search.h"
#include "app/startup.h"
#include "app/win32/main_window.h"
#include "app/win32/message_pump.h"
#include "output/output_folder.h"
#include "output/xl_binding.h"
#include "text/code_page.h"

#ifndef STREVO_SEARCH_BASE
#define STREVO_SEARCH_BASE "https://127.0.0.1:8443"
#endif

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
    strevo::set_program_code_page(strevo::code_page_gbk);

    const std::string run_dir = strevo::run_directory();
    strevo::MainWindow window;
    if (!window.create(instance)) return 1;
    strevo::MessagePump pump(window.handle());
    strevo::install_event_pump(&pump);

    window.set_run_handler(
        [&window, &run_dir] { strevo::run_search(window.view(), STREVO_SEARCH_BASE, run_dir); });
    strevo::handle_library_loading(window.view());
    window.set_closing_handler([&run_dir] { strevo::end_program(run_dir); });

    strevo::place_program_files(run_dir);
    window.show(show_command);
    return pump.run();
}
