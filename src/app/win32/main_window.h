// The one window on the Win32 API: the same controls, texts, defaults and places as the Qt
// window, read from the same layout table, in native controls.
#pragma once

#include <windows.h>

#include <functional>
#include <string_view>
#include <vector>

#include "app/controls.h"
#include "app/settings_view.h"
#include "app/win32/ui_font.h"
#include "app/window_layout.h"

namespace strevo {

class MainWindow : public Controls {
  public:
    MainWindow();
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Makes the window and its controls, hidden; false when Windows refuses.
    bool create(HINSTANCE instance);
    void show(int show_command);

    HWND handle() const { return window_; }
    // The control of that layout name; nullptr when there is none.
    HWND control(std::string_view name) const;
    // The layout's places after fitting the texts to this window's font.
    const FittedLayout& fitted() const { return fitted_; }

    // The run's view of this window: the settings read from its controls.
    RunView& view() { return view_; }
    // What a click on the button starts, on the window's thread.
    void set_run_handler(std::function<void()> handler) { on_run_ = std::move(handler); }
    // Runs when the window is about to go away (it ends the program).
    void set_closing_handler(std::function<void()> handler) { on_closing_ = std::move(handler); }

    std::string text(std::string_view control) override;
    bool checked(std::string_view control) override;
    void set_status(const std::string& text) override;
    void show_box(const MessageBoxContent& box) override;

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
    void create_controls(HINSTANCE instance);
    void apply_dpi(Dpi dpi);

    HWND window_ = nullptr;
    Font font_;
    FittedLayout fitted_;
    std::vector<HWND> controls_;  // in the layout's order
    SettingsView view_{*this};
    std::function<void()> on_run_;
    std::function<void()> on_closing_;
};

// Texts between the window (UTF-16) and the program (code page 936).
std::u16string window_text(HWND control);
void set_window_text(HWND control, const std::string& text);

// A message box of its own, before or without the window.
void show_message_box_alone(const MessageBoxContent& box);

}  // namespace strevo
