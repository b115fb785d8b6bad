/*
 * Loads the spreadsheet library at run time and fills an XlFunctions table with its functions,
 * looked up by exported name in one fixed order. The first name not found is kept as an
 * XlLoadError, and every lookup after it is skipped, so the error names the earliest gap.
 * load_program_copy() first puts the program's copy back through restore_library(), then falls
 * back to the system's search by bare file name.
 */
#include "output/xl_library.h"

#include "output/output_folder.h"
#include "output/user_texts.h"
#include "output/xl_functions.h"
#include "platform/folder_lock.h"
#include "platform/program_files.h"

namespace strevo {
namespace {

// Looks one function up by its exported name; after the first one missing, none.
template <typename Function>
void look_up(const LoadedLibrary& library, std::optional<XlLoadError>& error, Function& function,
             const char* name) {
    // Once an error is recorded it stays the only one: later names are not looked up.
    if (error) return;
    function = reinterpret_cast<Function>(library.symbol(name));
    if (function == nullptr) error = XlLoadError{library.loaded(), name};
}

}  // namespace

std::string XlLoadError::message() const {
    return user_text(UserText::missing_library_function, {{"library", library_file_name()}, {"function", function}});
}

// The table exists from construction, so load() can fill it through *functions_ at once.
XlLibrary::XlLibrary() : functions_(std::make_unique<XlFunctions>()) {}
XlLibrary::~XlLibrary() = default;
XlLibrary::XlLibrary(XlLibrary&&) noexcept = default;
XlLibrary& XlLibrary::operator=(XlLibrary&&) noexcept = default;

XlLibrary XlLibrary::load(const std::filesystem::path& file) {
    XlLibrary loaded;
    loaded.library_ = LoadedLibrary(file);
    const LoadedLibrary& l = loaded.library_;
    std::optional<XlLoadError>& e = loaded.error_;
    XlFunctions& f = *loaded.functions_;
    look_up(l, e, f.create_book, "xlCreateBookCW");
    look_up(l, e, f.create_xml_book, "xlCreateXMLBookCW");
    look_up(l, e, f.book_set_rgb_mode, "xlBookSetRgbModeW");
    look_up(l, e, f.book_release, "xlBookReleaseW");
    look_up(l, e, f.book_sheet_count, "xlBookSheetCountW");
    look_up(l, e, f.book_active_sheet, "xlBookActiveSheetW");
    look_up(l, e, f.book_get_sheet_name, "xlBookGetSheetNameW");
    look_up(l, e, f.book_add_sheet, "xlBookAddSheetW");
    look_up(l, e, f.book_get_sheet, "xlBookGetSheetW");
    look_up(l, e, f.book_save, "xlBookSaveW");
    look_up(l, e, f.sheet_addr_to_row_col, "xlSheetAddrToRowColW");
    look_up(l, e, f.sheet_set_col, "xlSheetSetColW");
    look_up(l, e, f.sheet_write_str, "xlSheetWriteStrW");
    look_up(l, e, f.sheet_write_num, "xlSheetWriteNumW");
    return loaded;
}

XlLibrary XlLibrary::load_program_copy(const LibraryFile& file) {
    restore_library(file);
    XlLibrary found = load(file.path);
    // Assigning the second attempt drops the first result, whose library did not load.
    if (!found.library_.loaded()) found = load(std::filesystem::path(library_file_name()));
    return found;
}

void restore_library(const LibraryFile& file) {
    std::error_code error;
    // Checked first without the lock, so the usual case takes no turn; checked again under the
    // lock at the next step because another process may have written the file while this one
    // waited.
    if (file.image.empty() || std::filesystem::exists(file.path, error)) return;
    const FolderLock turn(file.path.parent_path());
    if (!std::filesystem::exists(file.path, error)) write_whole_file(file.path, file.image);
}

}  // namespace strevo
