// The spreadsheet library's functions as the binding calls them, typed from the library's
// own header: a function whose signature changes there no longer fits here.
#pragma once

#include "xl/xl.h"

namespace strevo {

struct XlFunctions {
    decltype(&xlCreateBookCW) create_book;
    decltype(&xlCreateXMLBookCW) create_xml_book;
    decltype(&xlBookSetRgbModeW) book_set_rgb_mode;
    decltype(&xlBookReleaseW) book_release;
    decltype(&xlBookSheetCountW) book_sheet_count;
    decltype(&xlBookActiveSheetW) book_active_sheet;
    decltype(&xlBookGetSheetNameW) book_get_sheet_name;
    decltype(&xlBookAddSheetW) book_add_sheet;
    decltype(&xlBookGetSheetW) book_get_sheet;
    decltype(&xlBookSaveW) book_save;
    decltype(&xlSheetAddrToRowColW) sheet_addr_to_row_col;
    decltype(&xlSheetSetColW) sheet_set_col;
    decltype(&xlSheetWriteStrW) sheet_write_str;
    decltype(&xlSheetWriteNumW) sheet_write_num;
};

}  // namespace strevo
