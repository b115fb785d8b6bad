/*
 * Reads cells back from a workbook file by hand. zip_member finds a member through the zip's
 * central directory and returns its bytes, either stored or raw-inflated. workbook_cells reads the
 * shared strings and the first sheet that way and collects the strings in order. It then walks
 * each cell element and places its value, by its reference, into rows that grow to fit. The XML is
 * scanned with plain string searches rather than parsed, so only the tags and attributes searched
 * for are seen.
 */
#include "support/workbook_cells.h"

#include <zlib.h>

#include <cstdint>
#include <string_view>

#include "support/read_file.h"

namespace strevo::test {
namespace {

// Reads `width` bytes at `at` as a little-endian number, the last byte ending up highest: bytes 34
// 12 with width 2 give 0x1234. at() throws std::out_of_range past the end.
std::uint32_t little(std::string_view bytes, size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

std::optional<std::string> inflate_raw(std::string_view compressed, size_t size) {
    std::string out(size, '\0');
    z_stream stream{};
    // Negative window bits make zlib read raw deflate data with no header, the form a zip member
    // holds.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    // One Z_FINISH call fills a buffer of the directory's stated size. Output longer than that, or
    // a cut-off stream, gives none.
    if (result != Z_STREAM_END) return std::nullopt;
    return out;
}

// The text between the first `open` (a tag's start, its attributes skipped) and `close` at or
// after `at`; `at` moves past it.
std::optional<std::string_view> next_element(std::string_view xml, std::string_view open, std::string_view close,
                                             size_t& at) {
    const size_t start = xml.find(open, at);
    if (start == std::string_view::npos) return std::nullopt;
    const size_t content = xml.find('>', start);
    if (content == std::string_view::npos) return std::nullopt;
    // A tag such as <t/> has no content, so the text is empty and `at` moves just past the tag.
    if (xml[content - 1] == '/') {  // an empty element
        at = content + 1;
        return std::string_view();
    }
    const size_t end = xml.find(close, content);
    if (end == std::string_view::npos) return std::nullopt;
    at = end + close.size();
    // For <t xml:space="preserve">Hi</t> with open "<t", the text is "Hi" and `at` lands after
    // "</t>".
    return xml.substr(content + 1, end - content - 1);
}

std::string unescaped(std::string_view xml) {
    static const std::pair<std::string_view, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string text;
    // Only the five named entities are replaced, and any other & sequence is copied as it stands.
    // So "a&amp;b" gives "a&b", while "&#65;" stays as it is.
    for (size_t i = 0; i < xml.size();) {
        bool replaced = false;
        for (const auto& [entity, c] : entities) {
            if (xml.substr(i).starts_with(entity)) {
                text += c;
                i += entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) text += xml[i++];
    }
    return text;
}

// "B12" is column 1 of row 11, from 0.
std::pair<size_t, size_t> cell_place(std::string_view reference) {
    size_t column = 0;
    size_t i = 0;
    for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z'; ++i)
        column = column * 26 + static_cast<size_t>(reference[i] - 'A' + 1);
    return {std::stoul(std::string(reference.substr(i))) - 1, column - 1};
}

}  // namespace

std::optional<std::string> zip_member(const std::filesystem::path& zip, const std::string& name) {
    const std::string file = read_file(zip);
    // The end record is searched from the back and must have its 22 fixed bytes in the file. It
    // holds the member count at offset 10 and the directory's offset at offset 16.
    const size_t end_record = file.rfind("PK\x05\x06");
    if (end_record == std::string::npos || end_record + 22 > file.size()) return std::nullopt;
    const int members = static_cast<int>(little(file, end_record + 10, 2));
    size_t at = little(file, end_record + 16, 4);
    // Each central entry is 46 fixed bytes followed by its name, extra field and comment, and
    // their lengths move `at` to the next entry.
    for (int i = 0; i < members && at + 46 <= file.size(); ++i) {
        const std::uint32_t method = little(file, at + 10, 2);
        const std::uint32_t compressed = little(file, at + 20, 4);
        const std::uint32_t size = little(file, at + 24, 4);
        const std::uint32_t name_length = little(file, at + 28, 2);
        const std::uint32_t extra = little(file, at + 30, 2);
        const std::uint32_t comment = little(file, at + 32, 2);
        const std::uint32_t local = little(file, at + 42, 4);
        if (file.compare(at + 46, name_length, name) == 0 && name_length == name.size()) {
            // The data starts after the local header's 30 bytes plus its own name and extra
            // lengths. These lengths are read from the local header, whose extra field can differ
            // from the directory's.
            const size_t data = local + 30 + little(file, local + 26, 2) + little(file, local + 28, 2);
            if (data + compressed > file.size()) return std::nullopt;
            const std::string_view bytes = std::string_view(file).substr(data, compressed);
            if (method == 0) return std::string(bytes);
            // Method 0 means stored and 8 means deflate; any other method gives none.
            return method == 8 ? inflate_raw(bytes, size) : std::nullopt;
        }
        at += 46 + name_length + extra + comment;
    }
    return std::nullopt;
}

std::optional<SheetRows> workbook_cells(const std::filesystem::path& xlsx) {
    const std::optional<std::string> strings_xml = zip_member(xlsx, "xl/sharedStrings.xml");
    const std::optional<std::string> sheet_xml = zip_member(xlsx, "xl/worksheets/sheet1.xml");
    if (!strings_xml || !sheet_xml) return std::nullopt;
    std::vector<std::string> strings;
    size_t at = 0;
    // Each <si> adds one string, in order, so a string's index is its position here. Only the
    // item's first <t> is taken, and an item without one adds an empty string, which keeps later
    // indices aligned.
    while (const auto item = next_element(*strings_xml, "<si>", "</si>", at)) {
        size_t inside = 0;
        strings.push_back(unescaped(next_element(*item, "<t", "</t>", inside).value_or("")));
    }
    SheetRows rows;
    for (size_t opened = sheet_xml->find("<c "); opened != std::string::npos; opened = sheet_xml->find("<c ", at)) {
        // `at` restarts at each cell's opening, so next_element finds this cell and then leaves
        // `at` past it for the next search.
        at = opened;
        const auto cell = next_element(*sheet_xml, "<c ", "</c>", at);
        if (!cell) break;
        // The cell's attributes sit before its content; the reference is the r="..." one.
        const size_t reference = sheet_xml->find("r=\"", opened) + 3;
        const auto [row, column] =
            cell_place(std::string_view(*sheet_xml).substr(reference, sheet_xml->find('"', reference) - reference));
        size_t inside = 0;
        const std::string value(next_element(*cell, "<v>", "</v>", inside).value_or(""));
        // A string cell's value is its index among the shared strings; a number cell's is the
        // number itself.
        const std::string_view tag = std::string_view(*sheet_xml).substr(opened, sheet_xml->find('>', opened) - opened);
        const bool is_string = tag.find("t=\"s\"") != std::string_view::npos;
        // Rows and cells grow to fit, and cells the file does not list stay as empty strings.
        if (rows.size() <= row) rows.resize(row + 1);
        if (rows[row].size() <= column) rows[row].resize(column + 1);
        if (!is_string) {
            rows[row][column] = value;
            continue;
        }
        // A string cell with no value gets an index one past the last string, so it reads as
        // empty, like any index beyond the strings.
        const size_t index = value.empty() ? strings.size() : std::stoul(value);
        rows[row][column] = index < strings.size() ? strings[index] : std::string();
    }
    return rows;
}

}  // namespace strevo::test
