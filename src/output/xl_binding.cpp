#include "output/xl_binding.h"

#include "output/xl_functions.h"
#include "platform/atomic_file.h"
#include "platform/file_path.h"
#include "text/code_page.h"
#include "text/split.h"
#include "text/text_search.h"

namespace strevo {
namespace {

void* as_pointer(XlHandle handle) { return reinterpret_cast<void*>(handle); }
XlHandle as_handle(void* pointer) { return reinterpret_cast<XlHandle>(pointer); }

const char16_t* wide_or_null(const std::optional<std::u16string>& wide) {
    return wide ? wide->c_str() : nullptr;
}

// The extension of the path's last component, as the platform finds it: from its last dot.
bool has_extension(const std::filesystem::path& path) {
    return path.filename().native().find(std::filesystem::path::value_type('.')) !=
           std::filesystem::path::string_type::npos;
}

int column_of(const XlFunctions& f, XlHandle sheet, std::string_view address) {
    int row = 0;
    int col = 0;
    int row_relative = 0;
    int col_relative = 0;
    const auto wide = text_to_wide(address);
    f.sheet_addr_to_row_col(as_pointer(sheet), wide_or_null(wide), &row, &col, &row_relative, &col_relative);
    return col;
}

}  // namespace

std::optional<std::u16string> text_to_wide(std::string_view text) {
    if (as_text(text).empty()) return std::u16string();
    std::u16string wide = multibyte_to_utf16(text, code_page_gbk);
    if (wide.empty()) return std::nullopt;
    return wide;
}

std::string wide_to_text(const char16_t* wide) {
    if (wide == nullptr) return {};
    return utf16_to_text(wide, code_page_gbk);
}

bool XlBook::create(XlBookKind new_kind) {
    release();
    const XlFunctions* f = library_;
    if (f == nullptr) return false;
    handle_ = as_handle(new_kind == XlBookKind::binary ? f->create_book() : f->create_xml_book());
    kind_ = new_kind;
    if (holds_book()) f->book_set_rgb_mode(as_pointer(handle_), 1);
    return holds_book();
}

void XlBook::release() {
    if (!holds_book()) return;
    library_->book_release(as_pointer(handle_));
    handle_ = 0;
}

int XlBook::sheet_count() const {
    return holds_book() ? library_->book_sheet_count(as_pointer(handle_)) : 0;
}

int XlBook::sheet_index(std::string_view name) const {
    if (!holds_book()) return -1;
    const XlFunctions& f = *library_;
    const auto name_of = [&](int index) { return wide_to_text(f.book_get_sheet_name(as_pointer(handle_), index)); };
    const int active = f.book_active_sheet(as_pointer(handle_));
    const int count = sheet_count();
    if (name == name_of(active)) return active;
    for (int i = 0; i < count; ++i) {
        if (name == name_of(i)) return i;
    }
    return -1;
}

XlSheet XlBook::add_sheet(std::string& name, const XlSheet& init) {
    if (!holds_book()) return {};
    const XlFunctions& f = *library_;
    if (sheet_index(name) != -1) name = "Sheet" + std::to_string(sheet_count() + 1);
    const auto wide = text_to_wide(name);
    void* sheet = f.book_add_sheet(as_pointer(handle_), wide_or_null(wide), as_pointer(init.handle()));
    // The colour mode is set again once a sheet has joined the book: a library that keeps the
    // mode per sheet, or resets it when a sheet is added, still leaves the whole book in RGB.
    f.book_set_rgb_mode(as_pointer(handle_), 1);
    return {library_, as_handle(sheet), handle_};
}

XlSheet XlBook::get_sheet(int index) const {
    if (!holds_book()) return {};
    if (index > sheet_count()) index = -1;
    return {library_, as_handle(library_->book_get_sheet(as_pointer(handle_), index)), handle_};
}

int XlBook::save(const std::filesystem::path& path) {
    last_save_error_ = std::make_error_code(std::errc::io_error);
    if (!holds_book()) return 0;
    if (sheet_count() == 0) {
        std::string first = "Sheet1";
        add_sheet(first);
    }
    std::filesystem::path full_path(path);
    if (!has_extension(full_path)) full_path += kind_ == XlBookKind::binary ? ".xls" : ".xlsx";
    const std::optional<std::u16string> wide = utf16_of(full_path);
    if (!wide) {
        last_save_error_ = std::make_error_code(std::errc::illegal_byte_sequence);
        return 0;
    }
    set_last_system_error({});
    const int answer = library_->book_save(as_pointer(handle_), wide->c_str());
    // The library tells why it failed as a C library does: in the thread's last error.
    const std::error_code cause = last_system_error();
    last_save_error_ = answer != 0 ? std::error_code()
                       : cause     ? cause
                                   : std::make_error_code(std::errc::io_error);
    return answer;
}

// A book exists only when the library loaded, so a sheet's calls find the functions there.
int XlSheet::set_col(std::string_view range, double width, bool hidden) const {
    if (handle_ == 0) return 0;
    const XlFunctions& f = *library_;
    const std::string upper = text_upper(range);
    // "A" alone and "A:B" alike: doubling the range gives at least two pieces either way.
    const std::vector<std::string> pieces = split_nonempty(text_to_half_width(upper + ":" + upper), ":");
    const int first = pieces.size() > 0 ? column_of(f, handle_, pieces[0]) : 0;
    const int last = pieces.size() > 1 ? column_of(f, handle_, pieces[1]) : 0;
    return f.sheet_set_col(as_pointer(handle_), first, last, width, nullptr, hidden ? 1 : 0);
}

int XlSheet::write_str(int row, int col, std::string_view text) const {
    if (handle_ == 0) return 0;
    const auto wide = text_to_wide(text);
    return library_->sheet_write_str(as_pointer(handle_), row, col, wide_or_null(wide), nullptr);
}

int XlSheet::write_num(int row, int col, double value) const {
    if (handle_ == 0) return 0;
    return library_->sheet_write_num(as_pointer(handle_), row, col, value, nullptr);
}

}  // namespace strevo
