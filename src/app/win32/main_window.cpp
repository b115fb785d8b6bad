#include "app/win32/main_window.h"

#include <string>

#include "text/code_page.h"

namespace strevo {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the Win32 API takes UTF-16 as wchar_t");

constexpr wchar_t window_class[] = L"StrevoMainWindow";
constexpr int first_control_id = 100;
constexpr DWORD window_style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

const wchar_t* wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

std::u16string from_utf8(std::string_view utf8) {
    return multibyte_to_utf16(utf8, code_page_utf8);
}

UINT box_type(MessageIcon icon) {
    return MB_OK | (icon == MessageIcon::error ? MB_ICONERROR : MB_ICONINFORMATION);
}

BOOL CALLBACK note_font_found(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

bool font_installed(HDC dc, const wchar_t* family) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, family, LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExW(dc, &wanted, note_font_found, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

// 9 points of the CJK UI font where it is installed, else the system's message font, which
// is what the user reads dialogs in.
HFONT create_ui_font(HWND window) {
    HDC dc = GetDC(window);
    const int height = -MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72);
    const bool has_ui_font = font_installed(dc, L"Microsoft YaHei UI");
    ReleaseDC(window, dc);
    if (has_ui_font) {
        return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, L"Microsoft YaHei UI");
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

// Measures texts in the window's font on a screen device context.
class TextMeasure {
  public:
    TextMeasure(HWND window, HFONT font)
        : window_(window), dc_(GetDC(window)), old_font_(SelectObject(dc_, font)) {}
    ~TextMeasure() {
        SelectObject(dc_, old_font_);
        ReleaseDC(window_, dc_);
    }
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    // The column right of the text's last inked pixel. The advance alone misjudges the
    // end: a full-width colon or full stop leaves the right half of its cell blank, and an
    // italic overhang reaches past it. The last glyph's C width says by how much.
    int ink_end(const std::u16string& text) const {
        if (text.empty()) return 0;
        SIZE size{};
        GetTextExtentPoint32W(dc_, wide(text), static_cast<int>(text.size()), &size);
        ABC last{};
        if (!GetCharABCWidthsW(dc_, text.back(), text.back(), &last)) return size.cx;
        return size.cx - last.abcC;
    }

  private:
    HWND window_;
    HDC dc_;
    HGDIOBJ old_font_;
};

// The radio button's circle and the gap before its text.
int radio_indicator_width() {
    return GetSystemMetrics(SM_CXMENUCHECK) + 3;
}

struct ControlClass {
    const wchar_t* name;
    DWORD style;
    DWORD extended_style;
};

// Static texts never wrap: a wrapped line would fall below the control and vanish, and
// their widths are fitted to the texts instead.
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
    }
    return {L"STATIC", 0, 0};
}

// A radio group runs from a control with WS_GROUP to the next one with it: the first radio
// button of each group box starts one, and every other kind of control ends it.
bool starts_group(const WindowLayout& layout, size_t index) {
    const ControlLayout& control = layout.controls[index];
    if (control.kind != ControlKind::radio_button || index == 0) return true;
    const ControlLayout& before = layout.controls[index - 1];
    return before.kind != ControlKind::radio_button || before.parent != control.parent;
}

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

void show_message_box_alone(const MessageBoxContent& box) {
    MessageBoxW(nullptr, wide(text_to_utf16(box.text)), wide(text_to_utf16(box.title)), box_type(box.icon));
}

MainWindow::MainWindow() = default;

MainWindow::~MainWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
    if (font_ != nullptr) DeleteObject(font_);
}

HWND MainWindow::control(std::string_view name) const {
    const int index = main_window_layout().index_of(name);
    return index < 0 || static_cast<size_t>(index) >= controls_.size() ? nullptr : controls_[index];
}

bool MainWindow::create(HINSTANCE instance) {
    WNDCLASSEXW window_type{};
    window_type.cbSize = sizeof window_type;
    window_type.lpfnWndProc = procedure;
    window_type.hInstance = instance;
    window_type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    window_type.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    window_type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_type.lpszClassName = window_class;
    if (!RegisterClassExW(&window_type) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return false;

    const WindowLayout& layout = main_window_layout();
    RECT frame{0, 0, layout.client_width, layout.client_height};
    AdjustWindowRectEx(&frame, window_style, FALSE, 0);
    window_ = CreateWindowExW(0, window_class, wide(from_utf8(layout.title)), window_style, 50, 50,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              instance, this);
    if (window_ == nullptr) return false;
    font_ = create_ui_font(window_);
    create_controls(instance);

    frame = {0, 0, fitted_.client_width, fitted_.client_height};
    AdjustWindowRectEx(&frame, window_style, FALSE, 0);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

std::string MainWindow::text(std::string_view name) {
    return utf16_to_text(window_text(control(name)), program_code_page());
}

bool MainWindow::checked(std::string_view name) {
    return SendMessageW(control(name), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void MainWindow::set_status(const std::string& text) {
    HWND status = control("标签_工作状态显示");
    set_window_text(status, text);
    // Painted now: the next step may block on the network before messages run again.
    UpdateWindow(status);
}

void MainWindow::show_box(const MessageBoxContent& box) {
    MessageBoxW(window_, wide(text_to_utf16(box.text)), wide(text_to_utf16(box.title)), box_type(box.icon));
}

// Every control is a child of the window itself, a group box's contents included, placed
// in window coordinates: radio buttons inside a group box window would send their clicks
// to the group box, and the dialog manager moves the focus among siblings only.
void MainWindow::create_controls(HINSTANCE instance) {
    const WindowLayout& layout = main_window_layout();
    {
        const TextMeasure measure(window_, font_);
        fitted_ = fit_texts(layout, [&](const ControlLayout& c) {
            const int text = measure.ink_end(from_utf8(c.text)) + 1;
            return c.kind == ControlKind::radio_button ? radio_indicator_width() + text : text;
        });
    }
    for (size_t i = 0; i < layout.controls.size(); ++i) {
        const ControlLayout& c = layout.controls[i];
        const ControlClass type = class_of(c.kind);
        const Place place = place_in_window(layout, fitted_.places, static_cast<int>(i));
        DWORD style = WS_CHILD | WS_VISIBLE | type.style;
        if (starts_group(layout, i)) style |= WS_GROUP;
        if (c.kind == ControlKind::radio_button && c.checked) style |= WS_TABSTOP;
        HWND control = CreateWindowExW(
            type.extended_style, type.name, wide(from_utf8(c.text)), style, place.left, place.top,
            place.width, place.height, window_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(first_control_id + i)), instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        if (c.checked) SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
        controls_.push_back(control);
    }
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
            if (HIWORD(wparam) == BN_CLICKED &&
                reinterpret_cast<HWND>(lparam) == control("按钮_一键取直播源")) {
                if (on_run_) on_run_();
                return 0;
            }
            break;
        case WM_CLOSE:
            if (on_closing_) on_closing_();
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
