// A workbook's first sheet read back cell by cell, as a spreadsheet program reads it: the
// zip opened, the shared strings and the sheet's string and number cells taken from their
// XML (a number as the text the file holds it in). Enough for the workbooks the program
// writes, on every system the tests run on.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace strevo::test {

// One member of a zip file, inflated; none when the file or the member cannot be read.
std::optional<std::string> zip_member(const std::filesystem::path& zip, const std::string& name);

// Rows of UTF-8 texts, from the first row; a row is as long as its last cell.
using SheetRows = std::vector<std::vector<std::string>>;
std::optional<SheetRows> workbook_cells(const std::filesystem::path& xlsx);

}  // namespace strevo::test
