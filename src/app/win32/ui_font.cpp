/*
 * Picks the font for the window's controls at a given DPI and measures texts in it. ui_font tries
 * the CJK UI face at 9 points, then the system's message font, then the stock GUI font. Font
 * records whether it owns its handle, so release deletes only created fonts, and a move leaves the
 * source empty. TextMeasure keeps the font selected in a window DC for its lifetime and restores
 * the old one at the end.
 */
#include "app/win32/ui_font.h"

#include <utility>

#include "app/win32/dpi.h"

namespace strevo {
namespace {

constexpr wchar_t cjk_ui_font[] = L"Microsoft YaHei UI";
constexpr int font_points = 9;

BOOL CALLBACK note_font_found(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // FALSE stops the enumeration at the first match; one is enough.
    return FALSE;
}

bool font_installed(HWND window, const wchar_t* family) {
    HDC dc = GetDC(window);
    if (dc == nullptr) return false;
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, family, LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExW(dc, &wanted, note_font_found, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(window, dc);
    return found;
}

}  // namespace

Font::Font(Font&& other) noexcept
    : font_(std::exchange(other.font_, nullptr)), owned_(std::exchange(other.owned_, false)) {}

Font& Font::operator=(Font&& other) noexcept {
    if (this != &other) {
        release();
        font_ = std::exchange(other.font_, nullptr);
        owned_ = std::exchange(other.owned_, false);
    }
    return *this;
}

void Font::release() {
    if (owned_ && font_ != nullptr) DeleteObject(font_);
    font_ = nullptr;
}

Font ui_font(HWND window, Dpi dpi) {
    if (font_installed(window, cjk_ui_font)) {
        // A negative height asks for the character height in pixels: 9 points at 144 DPI gives
        // -MulDiv(9, 144, 72) = -18.
        const int height = -MulDiv(font_points, dpi.dots_per_inch, 72);
        HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, cjk_ui_font);
        if (font != nullptr) return Font(font, true);
    }
    NONCLIENTMETRICSW metrics;
    if (nonclient_metrics(metrics, dpi)) {
        HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
        if (font != nullptr) return Font(font, true);
    }
    return Font(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), false);
}

TextMeasure::TextMeasure(HWND window, HFONT font)
    : window_(window), dc_(GetDC(window)), old_font_(SelectObject(dc_, font)) {}

TextMeasure::~TextMeasure() {
    SelectObject(dc_, old_font_);
    ReleaseDC(window_, dc_);
}

int TextMeasure::ink_end(const std::u16string& text) const {
    if (text.empty()) return 0;
    const auto* units = reinterpret_cast<const wchar_t*>(text.data());
    SIZE size{};
    GetTextExtentPoint32W(dc_, units, static_cast<int>(text.size()), &size);
    ABC last{};
    if (!GetCharABCWidthsW(dc_, text.back(), text.back(), &last)) return size.cx;
    // Ends at the last glyph's ink: its C width, the space after the ink (negative when the glyph
    // overhangs), is taken off the advance width.
    return size.cx - last.abcC;
}

}  // namespace strevo
