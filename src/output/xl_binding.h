// XlBook and XlSheet: the program's binding to the spreadsheet library (libxl.so,
// libxl.dll), found and loaded by XlLibrary. A book calls the library it was made with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "output/xl_library.h"

namespace strevo {

using XlHandle = std::intptr_t;

// A sheet of a book: a plain value; the book owns the sheet.
class XlSheet {
public:
    XlSheet() = default;
    XlSheet(const XlFunctions* library, XlHandle handle, XlHandle book)
        : library_(library), handle_(handle), book_(book) {}

    XlHandle handle() const { return handle_; }
    // range is a column text such as "A:A", "C" or "a:c", full-width letters allowed.
    int set_col(std::string_view range, double width, bool hidden = false) const;
    int write_str(int row, int col, std::string_view text) const;
    int write_num(int row, int col, double value) const;

private:
    const XlFunctions* library_ = nullptr;
    XlHandle handle_ = 0;
    XlHandle book_ = 0;
};

enum class XlBookKind {
    binary,  // .xls, which the library does not make
    xml,     // .xlsx
};

class XlBook {
public:
    // A book without a library never holds a book: create() fails.
    XlBook() = default;
    // The library must outlive the book.
    explicit XlBook(const XlLibrary& library) : library_(library.functions()) {}
    ~XlBook() { release(); }
    XlBook(const XlBook&) = delete;
    XlBook& operator=(const XlBook&) = delete;
    XlBook(XlBook&& other) noexcept
        : library_(other.library_), handle_(std::exchange(other.handle_, 0)), kind_(other.kind_) {}
    XlBook& operator=(XlBook&& other) noexcept {
        if (this != &other) {
            release();
            library_ = other.library_;
            handle_ = std::exchange(other.handle_, 0);
            kind_ = other.kind_;
        }
        return *this;
    }

    bool holds_book() const { return handle_ > 0; }
    XlBookKind kind() const { return kind_; }
    // Frees the book held before, then makes an empty one.
    bool create(XlBookKind kind);
    void release();
    int sheet_count() const;
    int sheet_index(std::string_view name) const;
    // A name already taken becomes "Sheet" + (sheet count + 1), written back into `name`.
    XlSheet add_sheet(std::string& name, const XlSheet& init = {});
    XlSheet get_sheet(int index) const;
    // Adds "Sheet1" to a book without sheets, and ".xlsx" (".xls") to a path without an
    // extension. The library's answer: nonzero when written.
    int save(const std::filesystem::path& path);
    // Why the last save failed (the disk is full, say); none after one that worked.
    std::error_code last_save_error() const { return last_save_error_; }

  private:
    const XlFunctions* library_ = nullptr;
    XlHandle handle_ = 0;
    XlBookKind kind_ = XlBookKind::binary;
    std::error_code last_save_error_;
};

// Code-page-936 text as zero-terminated UTF-16, and back.
std::optional<std::u16string> text_to_wide(std::string_view text);
std::string wide_to_text(const char16_t* wide);

}  // namespace strevo
