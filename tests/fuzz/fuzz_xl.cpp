// The spreadsheet library's C exports, called in any order with any arguments, stale and
// invented handles included, as a binding with a fault would call them.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "xl.h"

using strevo::fuzz::require;

namespace {

// Consumes up to 64 bytes and pairs them into UTF-16 units, low byte first; an odd last byte is
// dropped, so the bytes 41 00 42 give one unit, 'A'.
std::u16string wide_text(FuzzedDataProvider& in) {
    const std::string bytes = in.ConsumeRandomLengthString(64);
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        // The second byte of each pair is the high byte: the bytes 34 12 give the unit 0x1234.
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    return text;  // may hold zero units: the library stops at the first
}

// Returns null when no handle has been recorded yet or when a consumed flag asks for it; otherwise
// it returns any handle in the list, which may be null or come from a book already released.
SheetHandle pick(FuzzedDataProvider& in, const std::vector<SheetHandle>& sheets) {
    if (sheets.empty() || in.ConsumeBool()) return nullptr;
    return sheets[in.ConsumeIntegralInRange<size_t>(0, sheets.size() - 1)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // The first input byte decides which of the two book kinds is created.
    BookHandle book = in.ConsumeBool() ? xlCreateXMLBookCW() : xlCreateBookCW();
    std::vector<SheetHandle> sheets;  // stale ones stay in the list
    bool saved = false;
    while (in.remaining_bytes() > 0) {
        // Each pass consumes a selector while bytes remain, so every input ends the loop.
        switch (in.ConsumeIntegralInRange(0, 8)) {
            case 0: {
                const std::u16string name = wide_text(in);
                // The parent sheet may be null, stale or from an earlier book, and whatever comes
                // back, null included, is kept for later steps.
                sheets.push_back(xlBookAddSheetW(book, name.c_str(), pick(in, sheets)));
                break;
            }
            case 1:
                // Indexes run from -2 to 8, so negative and past-the-end indexes are asked for
                // too.
                sheets.push_back(xlBookGetSheetW(book, in.ConsumeIntegralInRange(-2, 8)));
                break;
            case 2: {
                if (in.ConsumeBool()) {
                    xlSheetWriteNumW(pick(in, sheets), in.ConsumeIntegral<int>(), in.ConsumeIntegral<int>(),
                                     in.ConsumeFloatingPoint<double>(), nullptr);
                    break;
                }
                const std::u16string value = wide_text(in);
                xlSheetWriteStrW(pick(in, sheets), in.ConsumeIntegral<int>(), in.ConsumeIntegral<int>(),
                                 value.c_str(), nullptr);
                break;
            }
            case 3: {
                // The last column is the first plus -2 to 40, so a range can run backwards, as
                // from 5 to 3, or end past 16384.
                const int first = in.ConsumeIntegralInRange(-2, 20000);
                xlSheetSetColW(pick(in, sheets), first, first + in.ConsumeIntegralInRange(-2, 40),
                               in.ConsumeFloatingPoint<double>(), nullptr, in.ConsumeBool());
                break;
            }
            case 4: {
                const std::u16string address = wide_text(in);
                // Preset to -1 so that a call that writes nothing still passes the check below.
                int row = -1, col = -1, row_relative = -1, col_relative = -1;
                xlSheetAddrToRowColW(pick(in, sheets), address.c_str(), &row, &col, &row_relative, &col_relative);
                require(row >= -1 && col >= -1 && col < 16384, "addresses give cells inside a sheet");
                break;
            }
            case 5: {
                // The name index runs from -1 to the count, one before the first sheet and one
                // past the last.
                const int count = xlBookSheetCountW(book);
                xlBookActiveSheetW(book);
                xlBookSetRgbModeW(book, 1);
                const XlChar* name = xlBookGetSheetNameW(book, in.ConsumeIntegralInRange(-1, count));
                if (name != nullptr) require(*name != 0, "sheets have names");
                break;
            }
            case 6: {
                int local = 0;  // a handle the library never gave out
                // A stack address is passed both as a sheet handle and as a book handle.
                xlSheetWriteStrW(&local, 0, 0, u"x", nullptr);
                xlBookSheetCountW(&local);
                break;
            }
            case 7:
                xlBookReleaseW(book);
                // Later steps, and the release at the end, may then be given the handle just
                // released.
                book = in.ConsumeBool() ? xlCreateXMLBookCW() : book;  // the old one is stale now
                break;
            case 8:
                if (saved) break;  // writing a file is slow: once per input is enough
                saved = true;
                {
                    // The process id keeps fuzzers running side by side from writing the same
                    // file.
                    const std::string path = "/tmp/strevo-fuzz-xl-" + std::to_string(getpid()) + ".xlsx";
                    const std::u16string wide(path.begin(), path.end());
                    xlBookSaveW(book, wide.c_str());
                    // The file is removed whether or not the save wrote it.
                    std::remove(path.c_str());
                }
                break;
        }
    }
    xlBookReleaseW(book);
    return 0;
}
