// Tells a test script where the controls of a running Strevo window are and what they
// hold, so it can click and type on them as a user would: the window's controls live in
// Wine's own window tree, which X tools cannot see into.
//
//   strevo-window-probe.exe TITLE
// prints, in UTF-8, the window's client area and then one line per control of the layout:
//   client LEFT TOP WIDTH HEIGHT
//   NAME LEFT TOP WIDTH HEIGHT CHECKED ENABLED TEXT
// in screen coordinates; CHECKED is 1 for a checked radio button or check box, else 0;
// ENABLED is 1 for a control the user can work, 0 for one greyed out. Exit code 1 when no
// window has that title.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/window_layout.h"

namespace {

// The window numbers its controls from this identifier on, in the layout's order.
constexpr int first_control_id = 100;

std::string utf8_of(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr,
                        nullptr);
    return utf8;
}

std::wstring wide_of(const char* utf8) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), size);
    wide.resize(wide.size() - 1);
    return wide;
}

// WM_GETTEXT is carried across processes, unlike GetWindowTextW on another program's edit box.
std::wstring text_of(HWND control) {
    std::vector<wchar_t> buffer(4096, L'\0');
    const LRESULT length = SendMessageW(control, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    return std::wstring(buffer.data(), static_cast<size_t>(length > 0 ? length : 0));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: strevo-window-probe TITLE\n");
        return 2;
    }
    HWND window = FindWindowW(nullptr, wide_of(argv[1]).c_str());
    if (window == nullptr) return 1;
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    std::printf("client %ld %ld %ld %ld\n", client.left, client.top, client.right - client.left,
                client.bottom - client.top);
    const strevo::WindowLayout& layout = strevo::main_window_layout();
    for (size_t i = 0; i < layout.controls.size(); ++i) {
        HWND control = GetDlgItem(window, first_control_id + static_cast<int>(i));
        if (control == nullptr) continue;
        RECT rect{};
        GetWindowRect(control, &rect);
        const strevo::ControlKind kind = layout.controls[i].kind;
        const bool checked = (kind == strevo::ControlKind::radio_button || kind == strevo::ControlKind::check_box) &&
                             SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
        std::printf("%.*s %ld %ld %ld %ld %d %d %s\n", static_cast<int>(layout.controls[i].name.size()),
                    layout.controls[i].name.data(), rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, checked ? 1 : 0, IsWindowEnabled(control) ? 1 : 0,
                    utf8_of(text_of(control)).c_str());
    }
    return 0;
}
