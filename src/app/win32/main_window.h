// The one window on the Win32 API: the same controls, texts, defaults and places as the Qt
// window, read from the same layout table, in native controls, and the few things the
// window controller asks of them. What the window does is the controller's.
#pragma once

#include <windows.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "app/win32/ui_font.h"
#include "app/window_controller.h"
#include "app/window_controls.h"
#include "app/window_layout.h"

namespace strevo {

class MainWindow : public WindowControls {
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

    WindowController& controller() { return controller_; }

    std::string text(std::string_view control) override;
    bool checked(std::string_view control) override;
    int number(std::string_view control) override;
    void set_enabled(std::string_view control, bool enabled) override;
    void set_text(std::string_view control, const std::string& text) override;
    void set_bar(std::string_view control, int value, int maximum) override;
    void show_box(const MessageBoxContent& box) override;
    std::optional<std::filesystem::path> choose_file(const std::string& title) override;

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
    void create_controls(HINSTANCE instance);
    void apply_dpi(Dpi dpi);
    void place_control(size_t index, const Place& place, Dpi dpi);

    HWND window_ = nullptr;
    Font font_;
    FittedLayout fitted_;
    std::vector<HWND> controls_;  // in the layout's order
    std::map<size_t, HWND> arrows_;  // each number box's up-down control, by the box's index
    WindowController controller_{*this};
};

// Texts between the window (UTF-16) and the program (code page 936).
std::u16string window_text(HWND control);
void set_window_text(HWND control, const std::string& text);

// A message box of its own, before or without the window.
void show_message_box_alone(const MessageBoxContent& box);

}  // namespace strevo
