#include "app/win32/main_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <charconv>
#include <string>

#include "app/win32/dpi.h"
#include "output/user_texts.h"
#include "resources/resource_ids.h"
#include "text/code_page.h"

namespace strevo {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the Win32 API takes UTF-16 as wchar_t");

constexpr wchar_t window_class[] = L"StrevoMainWindow";
constexpr int first_control_id = 100;
// A number box's arrows are a control of their own, beside it; not one of the layout's.
constexpr int first_arrows_id = 1000;
constexpr DWORD window_style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

const wchar_t* wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

std::u16string from_utf8(std::string_view utf8) {
    return multibyte_to_utf16(utf8, code_page_utf8);
}

// A modal box with one OK button, owned by the window (or by nobody).
void message_box(HWND owner, const MessageBoxContent& box) {
    const UINT type = MB_OK | (box.icon == MessageIcon::error ? MB_ICONERROR : MB_ICONINFORMATION);
    MessageBoxW(owner, wide(text_to_utf16(box.text)), wide(text_to_utf16(box.title)), type);
}

// A radio button's circle or a check box's square, and the gap before its text.
int indicator_width(Dpi dpi) {
    return system_metric(SM_CXMENUCHECK, dpi) + scale(3, dpi);
}

struct ControlClass {
    const wchar_t* name;
    DWORD style;
    DWORD extended_style;
};

// Static texts never wrap: a wrapped line would fall below the control and vanish, and
// their widths are fitted to the texts instead. A number box takes digits only; its arrows
// are an up-down control beside it.
ControlClass class_of(ControlKind kind) {
    switch (kind) {
        case ControlKind::label:
            return {L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_CENTERIMAGE, 0};
        case ControlKind::edit:
            return {L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE};
        case ControlKind::button:
            return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0};
        case ControlKind::group_box:
            return {L"BUTTON", BS_GROUPBOX, 0};
        case ControlKind::radio_button:
            return {L"BUTTON", BS_AUTORADIOBUTTON, 0};
        case ControlKind::check_box:
            return {L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0};
        case ControlKind::number_box:
            return {L"EDIT", ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE};
        case ControlKind::progress_bar:
            return {PROGRESS_CLASSW, 0, 0};
    }
    return {L"STATIC", 0, 0};
}

// A radio group runs from a control with WS_GROUP to the next one with it: the first radio
// button of each group starts one, and every other kind of control ends it.
bool starts_group(const WindowLayout& layout, size_t index) {
    const ControlLayout& control = layout.controls[index];
    if (control.kind != ControlKind::radio_button || index == 0) return true;
    const ControlLayout& before = layout.controls[index - 1];
    return before.kind != ControlKind::radio_button || radio_group(before) != radio_group(control);
}

// The arrows of a number box, as wide as a scroll bar's.
int arrows_width(Dpi dpi) { return system_metric(SM_CXVSCROLL, dpi); }

}  // namespace

std::u16string window_text(HWND control) {
    std::u16string text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
    const int length = GetWindowTextW(control, reinterpret_cast<wchar_t*>(text.data()),
                                      static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(length > 0 ? length : 0));
    return text;
}

void set_window_text(HWND control, const std::string& text) {
    SetWindowTextW(control, wide(text_to_utf16(text)));
}

void show_message_box_alone(const MessageBoxContent& box) { message_box(nullptr, box); }

MainWindow::MainWindow() = default;

MainWindow::~MainWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
}

HWND MainWindow::control(std::string_view name) const {
    const int index = main_window_layout().index_of(name);
    return index < 0 || static_cast<size_t>(index) >= controls_.size() ? nullptr : controls_[index];
}

bool MainWindow::create(HINSTANCE instance) {
    // The manifest's version 6 of the controls: its classes registered before the first one.
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX),
                                       ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&classes);
    WNDCLASSEXW window_type{};
    window_type.cbSize = sizeof window_type;
    window_type.lpfnWndProc = procedure;
    window_type.hInstance = instance;
    window_type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // Shared icons of the system's sizes: Windows owns them.
    window_type.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(STREVO_APP_ICON));
    window_type.hIconSm = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(STREVO_APP_ICON), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    window_type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_type.lpszClassName = window_class;
    if (!RegisterClassExW(&window_type) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return false;

    // Sized by apply_dpi, once Windows says which monitor and DPI the window has.
    window_ = CreateWindowExW(0, window_class, wide(from_utf8(main_window_layout().title)),
                              window_style, 50, 50, 0, 0, nullptr, nullptr, instance, this);
    if (window_ == nullptr) return false;
    create_controls(instance);
    // A .txt file dropped on the window chooses it as the lineup.
    DragAcceptFiles(window_, TRUE);
    apply_dpi(window_dpi(window_));
    controller_.choice_changed();
    return true;
}

std::string MainWindow::text(std::string_view name) {
    return utf16_to_text(window_text(control(name)), program_code_page());
}

bool MainWindow::checked(std::string_view name) {
    return SendMessageW(control(name), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The box takes a few digits only; an emptied box reads as 0.
int MainWindow::number(std::string_view name) {
    const std::string digits = utf16_to_text(window_text(control(name)), program_code_page());
    int number = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return number;
}

void MainWindow::set_enabled(std::string_view name, bool enabled) {
    EnableWindow(control(name), enabled);
    const int index = main_window_layout().index_of(name);
    if (const auto arrows = arrows_.find(static_cast<size_t>(index)); arrows != arrows_.end())
        EnableWindow(arrows->second, enabled);
}

void MainWindow::set_text(std::string_view name, const std::string& text) {
    HWND label = control(name);
    set_window_text(label, text);
    UpdateWindow(label);
}

void MainWindow::set_bar(std::string_view name, int value, int maximum) {
    HWND bar = control(name);
    if (SendMessageW(bar, PBM_GETRANGE, FALSE, 0) != maximum)
        SendMessageW(bar, PBM_SETRANGE32, 0, maximum);
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(value), 0);
    UpdateWindow(bar);
}

void MainWindow::show_box(const MessageBoxContent& box) {
    message_box(window_, box);
}

// The common dialog lists the text files; its filter is pairs of zero-ended texts, ended by
// one more zero.
std::optional<std::filesystem::path> MainWindow::choose_file(const std::string& title) {
    const std::u16string caption = text_to_utf16(title);
    std::u16string filter = text_to_utf16(user_text(UserText::lineup_dialog_files));
    filter += u" (*.txt)";
    filter += u'\0';
    filter += u"*.txt";
    filter += u'\0';
    filter += u'\0';
    std::wstring file(32768, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window_;
    dialog.lpstrFilter = wide(filter);
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrTitle = wide(caption);
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&dialog)) return std::nullopt;
    file.resize(file.find(L'\0'));
    return std::filesystem::path(file);
}

// Every control is a child of the window itself, a group box's contents included, placed
// in window coordinates: radio buttons inside a group box window would send their clicks
// to the group box, and the dialog manager moves the focus among siblings only.
void MainWindow::create_controls(HINSTANCE instance) {
    const WindowLayout& layout = main_window_layout();
    for (size_t i = 0; i < layout.controls.size(); ++i) {
        const ControlLayout& c = layout.controls[i];
        const ControlClass type = class_of(c.kind);
        DWORD style = WS_CHILD | WS_VISIBLE | type.style;
        if (starts_group(layout, i)) style |= WS_GROUP;
        if (c.kind == ControlKind::radio_button && c.checked) style |= WS_TABSTOP;
        HWND control = CreateWindowExW(
            type.extended_style, type.name, wide(from_utf8(c.text)), style, 0, 0, 0, 0, window_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(first_control_id + i)), instance, nullptr);
        if (c.checked) SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
        if (c.kind == ControlKind::progress_bar) SendMessageW(control, PBM_SETRANGE32, 0, 1);
        controls_.push_back(control);
        // Right after its box, so the dialog manager's keys pass from the box to what follows.
        if (c.kind == ControlKind::number_box) {
            constexpr DWORD arrows_style =
                WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
            HWND arrows = CreateWindowExW(
                0, UPDOWN_CLASSW, nullptr, arrows_style, 0, 0, 0, 0, window_,
                reinterpret_cast<HMENU>(static_cast<INT_PTR>(first_arrows_id + i)), instance, nullptr);
            // No more digits than the largest number has: the box cannot show what a run
            // would not take.
            SendMessageW(control, EM_LIMITTEXT, std::to_string(c.maximum).size(), 0);
            SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(control), 0);
            SendMessageW(arrows, UDM_SETRANGE32, 0, c.maximum);
            int start = 0;
            std::from_chars(c.text.data(), c.text.data() + c.text.size(), start);
            SendMessageW(arrows, UDM_SETPOS32, 0, start);
            arrows_[i] = arrows;
        }
    }
}

// A number box shares its place with its arrows, which take its right-hand end.
void MainWindow::place_control(size_t index, const Place& place, Dpi dpi) {
    constexpr UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    const auto arrows = arrows_.find(index);
    if (arrows == arrows_.end()) {
        SetWindowPos(controls_[index], nullptr, place.left, place.top, place.width, place.height,
                     flags);
        return;
    }
    const int width = std::min(arrows_width(dpi), place.width / 2);
    SetWindowPos(controls_[index], nullptr, place.left, place.top, place.width - width,
                 place.height, flags);
    SetWindowPos(arrows->second, nullptr, place.right() - width, place.top, width, place.height,
                 flags);
}

// The font, the controls' places and the window's size at `dpi`: at the start, and again
// whenever the window moves to a monitor of another DPI. The texts are measured anew, as a
// font's widths do not grow in proportion to its size.
void MainWindow::apply_dpi(Dpi dpi) {
    const WindowLayout& layout = main_window_layout();
    Font font = ui_font(window_, dpi);
    {
        const TextMeasure measure(window_, font.get());
        fitted_ = fit_texts(layout, [&](const ControlLayout& c) {
            const int text = measure.ink_end(from_utf8(c.text)) + 1;
            return c.kind == ControlKind::label ? text : indicator_width(dpi) + text;
        }, dpi);
    }
    for (size_t i = 0; i < controls_.size(); ++i) {
        place_control(i, place_in_window(layout, fitted_.places, static_cast<int>(i)), dpi);
        SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    }
    font_ = std::move(font);  // the old font goes once no control uses it
    const SIZE size = window_size_for_client(fitted_.client_width, fitted_.client_height,
                                             window_style, dpi);
    SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::show(int show_command) {
    ShowWindow(window_, show_command);
    UpdateWindow(window_);
    SetFocus(control("编辑框_关键词"));
}

LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || self->window_ != window)
        return DefWindowProcW(window, message, wparam, lparam);
    return self->on_message(message, wparam, lparam);
}

LRESULT MainWindow::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_COMMAND:
            // Also when the dialog manager's arrow keys move the check along a radio group.
            if (HIWORD(wparam) == BN_CLICKED) {
                const HWND clicked = reinterpret_cast<HWND>(lparam);
                if (clicked == control("按钮_一键取直播源")) {
                    controller_.button_clicked();
                } else if (clicked == control("按钮_频道清单")) {
                    controller_.lineup_button_clicked();
                } else if (clicked == control("按钮_清除清单")) {
                    controller_.clear_lineup_clicked();
                } else {
                    controller_.choice_changed();
                }
                return 0;
            }
            break;
        case WM_DROPFILES: {
            const auto drop = reinterpret_cast<HDROP>(wparam);
            if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
                std::wstring file(DragQueryFileW(drop, 0, nullptr, 0) + 1, L'\0');
                DragQueryFileW(drop, 0, file.data(), static_cast<UINT>(file.size()));
                file.resize(file.size() - 1);
                controller_.file_dropped(std::filesystem::path(file));
            }
            DragFinish(drop);
            return 0;
        }
        case WM_DPICHANGED: {
            apply_dpi(Dpi{HIWORD(wparam)});
            // Where Windows suggests, in the size of the fitted layout: the suggested size is
            // the old one scaled, which can cut off a text that needs more at the new DPI.
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_CLOSE:
            controller_.closing();
            DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            window_ = nullptr;
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace strevo
