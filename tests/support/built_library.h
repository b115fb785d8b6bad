// The spreadsheet library this build made, for tests that make workbooks: beside the test
// programs on Windows, found through the programs' run path on Linux.
#pragma once

#include "output/xl_library.h"
#include "platform/program_files.h"
#include "platform/run_directory.h"

namespace strevo::test {

inline const XlLibrary& built_library() {
    static const XlLibrary library =
        XlLibrary::load_program_copy({run_directory() / library_file_name(), {}});
    return library;
}

}  // namespace strevo::test
