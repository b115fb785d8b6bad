// The window's font, and measuring texts in it.
#pragma once

#include <windows.h>

#include <string>

#include "app/window_layout.h"

namespace strevo {

// Owns an HFONT; the system's stock font is used, never deleted.
class Font {
  public:
    Font() = default;
    Font(HFONT font, bool owned) : font_(font), owned_(owned) {}
    ~Font() { release(); }
    Font(Font&& other) noexcept;
    Font& operator=(Font&& other) noexcept;

    HFONT get() const { return font_; }

  private:
    void release();

    HFONT font_ = nullptr;
    bool owned_ = false;
};

// 9 points at `dpi` of the CJK UI font where it is installed, else the system's message
// font, which is what the user reads dialogs in.
Font ui_font(HWND window, Dpi dpi);

// Measures texts in a font on the screen device context of a window.
class TextMeasure {
  public:
    TextMeasure(HWND window, HFONT font);
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    // The column right of the text's last inked pixel. The advance alone misjudges the
    // end: a full-width colon or full stop leaves the right half of its cell blank, and an
    // italic overhang reaches past it. The last glyph's C width says by how much.
    int ink_end(const std::u16string& text) const;

  private:
    HWND window_;
    HDC dc_;
    HGDIOBJ old_font_;
};

}  // namespace strevo
