// XlBook and XlSheet: the program's binding to the spreadsheet library (libxl.so,
// libxl.dll), whose functions are looked up by name when the binding is first used.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace strevo {

// Why the binding cannot use the library: the library file could not be loaded, or it lacks
// a function the binding calls.
struct XlLoadError {
    bool library_loaded = false;
    std::string function;  // the first function that could not be found

    // "无法从 libxl.dll 中找到函数 xlBookSaveW。", as a code-page-936 text.
    std::string message() const;
};

// Loads the library file and looks up every function the binding calls; what is missing
// when something is. The binding checks its own copy this way at its first use.
std::optional<XlLoadError> check_xl_library(const std::filesystem::path& file);

// Runs once, when the binding is first used and the library or one of its functions cannot
// be found; the program decides what follows (the window shows the message and ends the
// program). Whatever it decides, the binding's calls then answer as for an invalid book.
// Without a handler the message goes to standard error.
void set_library_failure_handler(std::function<void(const XlLoadError& error)> handler);

// Runs once, just before the library is first loaded, given the path it is loaded from: the
// program puts its own copy back there if the file has gone (another copy of the program
// that closed meanwhile removes it).
void set_library_preparer(std::function<void(const std::string& path)> preparer);

using XlHandle = std::intptr_t;

// A sheet of a book: a plain value; the book owns the sheet.
class XlSheet {
public:
    XlSheet() = default;
    XlSheet(XlHandle handle, XlHandle book) : handle_(handle), book_(book) {}

    XlHandle handle() const { return handle_; }
    // range is a column text such as "A:A", "C" or "a:c", full-width letters allowed.
    int set_col(std::string_view range, double width, bool hidden = false) const;
    int write_str(int row, int col, std::string_view text) const;

private:
    XlHandle handle_ = 0;
    XlHandle book_ = 0;
};

enum class XlBookKind {
    binary,  // .xls, which the library does not make
    xml,     // .xlsx
};

class XlBook {
public:
    XlBook() = default;
    ~XlBook() { release(); }
    XlBook(const XlBook&) = delete;
    XlBook& operator=(const XlBook&) = delete;
    XlBook(XlBook&& other) noexcept : handle_(std::exchange(other.handle_, 0)), kind_(other.kind_) {}
    XlBook& operator=(XlBook&& other) noexcept {
        if (this != &other) {
            release();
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
    int save(std::string_view path);

private:
    XlHandle handle_ = 0;
    XlBookKind kind_ = XlBookKind::binary;
};

// Code-page-936 text as zero-terminated UTF-16, and back.
std::optional<std::u16string> text_to_wide(std::string_view text);
std::string wide_to_text(const char16_t* wide);

}  // namespace strevo
