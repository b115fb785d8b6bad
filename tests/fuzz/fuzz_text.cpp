// Text utilities: marker search, cutting, replacement, case and number reading, splitting,
// blank lines and the code-page conversions, over any bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_checks.h"
#include "text/code_page.h"
#include "text/split.h"
#include "text/text_search.h"

using namespace strevo;
using fuzz::require;

namespace {

// find_text against a plain walk over the characters from the start position.
void check_find(const std::string& text, const std::string& needle, int start, bool fold) {
    // find_text must return a one-based position or -1. The reference walks from start - 1,
    // reading any start below 1 as the beginning, and compares upper-cased copies when fold is
    // set.
    const int found = find_text(text, needle, start, fold);
    const std::string haystack = fold ? text_upper(text) : text;
    const std::string wanted = fold ? text_upper(needle) : needle;
    const size_t from = start < 1 ? 0 : static_cast<size_t>(start - 1);
    int expected = -1;
    // An empty text always expects -1, even for an empty needle.
    if (!text.empty()) {
        // Stepping by char_width tries only character beginnings. i may reach text.size() so an
        // empty needle can match at the end; there the step is 1, which ends the loop. For
        // example, text "ab" with an empty needle and start 3 expects 3.
        for (size_t i = from; i <= text.size(); i += i < text.size() ? char_width(text, i) : 1) {
            // A match needs the whole needle inside the text, and its one-based position is i + 1.
            if (haystack.compare(i, wanted.size(), wanted) == 0 && i + wanted.size() <= text.size()) {
                expected = static_cast<int>(i + 1);
                break;
            }
        }
    }
    require(found == expected, "find_text finds the first match on a character boundary");
}

void check_between_all(const std::string& text, const std::string& left, const std::string& right,
                       bool fold, int start) {
    std::vector<std::string> list;
    // The count returned must equal the number of items. Since the items' bytes together may not
    // exceed the text, no two can cover the same bytes.
    const int count = text_between_all(text, left, right, list, {.case_insensitive = fold, .start = start});
    require(count == static_cast<int>(list.size()), "text_between_all counts its items");
    size_t held = 0;
    for (const auto& item : list) held += item.size();
    require(held <= text.size(), "items of text_between_all never overlap");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string left = in.ConsumeRandomLengthString(8);
    const std::string right = in.ConsumeRandomLengthString(8);
    const bool fold = in.ConsumeBool();
    // start runs from -2 to 64, so negative, zero and past-the-end positions of short texts are
    // all tried.
    const int start = in.ConsumeIntegralInRange<int>(-2, 64);
    const std::string text = in.ConsumeRemainingBytesAsString();

    check_find(text, left, start, fold);
    check_between_all(text, left, right, fold, start);
    text_between(text, left, right, start, fold);
    require(text_upper(text).size() == text.size(), "text_upper keeps the length");
    require(text_to_half_width(text).size() <= text.size(), "half-width forms are never longer");
    text_to_int(text);
    // Swapped pairs, and a count taken from start that may be zero or negative, only have to
    // return.
    text_replace_pairs(text, {{left, right}, {right, left}}, {.start = start, .case_sensitive = !fold});
    text_replace_pairs(text, {{left, right}}, {.count = start});

    // Split pieces may each be no longer than the text, and split_nonempty may return no empty
    // piece.
    for (const auto& piece : split_text(text, left)) require(piece.size() <= text.size(), "pieces are parts");
    for (const auto& piece : split_nonempty(text, left)) require(!piece.empty(), "split_nonempty drops empties");
    require(trim_text(text).size() <= text.size(), "trimming never adds");

    text_to_utf8(text);
    utf8_to_text(text);
    // start % 2 == 0 picks the last flag. In C++, -1 % 2 is -1, so odd negative starts give false
    // just as odd positive ones do.
    url_encode(text, fold, start % 2 == 0);
    return 0;
}
