// The spreadsheet library (libxl.so, libxl.dll) as the binding finds it: the file loaded at
// run time and every function the binding calls looked up by its exported name, or what
// keeps the binding from it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/library.h"

namespace strevo {

struct XlFunctions;

// Why the binding cannot use the library: the library file could not be loaded, or it lacks
// a function the binding calls.
struct XlLoadError {
    bool library_loaded = false;
    std::string function;  // the first function that could not be found

    // "无法从 libxl.dll 中找到函数 xlBookSaveW。", as a code-page-936 text.
    std::string message() const;
};

// The program's own copy of the library: where it lies, and the file image it carries to
// put the file back should it have gone (another copy of the program that ended meanwhile
// removes it). Without an image the file is taken as it is.
struct LibraryFile {
    std::filesystem::path path;
    std::string_view image;
};

class XlLibrary {
  public:
    XlLibrary();
    ~XlLibrary();
    XlLibrary(XlLibrary&&) noexcept;
    XlLibrary& operator=(XlLibrary&&) noexcept;

    // Loads exactly that file (a bare file name: the system's search) and looks up every
    // function; the first one missing stops the search.
    static XlLibrary load(const std::filesystem::path& file);
    // The program's copy, put back first when it has gone; then, when that file cannot be
    // loaded, the system's search for a library of the same name.
    static XlLibrary load_program_copy(const LibraryFile& file);

    const std::optional<XlLoadError>& error() const { return error_; }
    // Every function the binding calls; nullptr when the library cannot be used.
    const XlFunctions* functions() const { return error_ ? nullptr : functions_.get(); }

  private:
    LoadedLibrary library_;
    std::unique_ptr<XlFunctions> functions_;
    std::optional<XlLoadError> error_;
};

// Writes the image to the path when no file is there; a file that is there is left alone. It
// takes its folder's turn for that, as the program does when it places its files.
void restore_library(const LibraryFile& file);

}  // namespace strevo
