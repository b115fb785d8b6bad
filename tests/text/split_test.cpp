#include "text/split.h"

#include <gtest/gtest.h>

#include "text/double_byte.h"
#include "text/text_search.h"

namespace strevo {
namespace {

using Pieces = std::vector<std::string>;

TEST(DoubleByte, LeadBytesAre81ToFE) {
    struct Case {
        unsigned char byte;
        bool lead, trail;
    };
    const Case cases[] = {
        {0x00, false, false}, {0x2F, false, false}, {0x3F, false, false}, {0x40, false, true},
        {0x5C, false, true},  {0x7E, false, true},  {0x7F, false, false}, {0x80, false, true},
        {0x81, true, true},   {0xA1, true, true},   {0xFE, true, true},   {0xFF, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_lead_byte(static_cast<char>(c.byte)), c.lead) << int(c.byte);
        EXPECT_EQ(is_trail_byte(static_cast<char>(c.byte)), c.trail) << int(c.byte);
    }
}

// A search reads characters the way the converters do, so a separator found or missed
// here is one the file system or a parser sees or does not see.
TEST(DoubleByte, SearchesStepOverWholeCharactersOnly) {
    struct Case {
        std::string text;
        int slash_at;  // find_text(text, "/")
        size_t first_width;
    };
    const Case cases[] = {
        {"\x80/", 2, 1},          // the euro sign is one byte
        {"\xFF/", 2, 1},          // so is 0xFF
        {"\x81/", 2, 1},          // "/" cannot be a trail byte: the lead byte stands alone
        {"\x81\x81/", 3, 2},      // a character, then "/"
        {"\x81\x81\x81/", 4, 2},  // a character, a lone lead byte, then "/"
        {"\x81", -1, 1},          // a lead byte at the end stands alone
        {"\xB1\xBD/", 3, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_text(c.text, "/"), c.slash_at) << testing::PrintToString(c.text);
        EXPECT_EQ(char_width(c.text, 0), c.first_width) << testing::PrintToString(c.text);
    }
    EXPECT_EQ(find_text("\x81\\", "\\"), -1);  // 81 5C is one character
    EXPECT_EQ(find_text("\x80\\", "\\"), 2);
    EXPECT_EQ(text_upper("\x80" "a\xFF" "b\x81" "c"), "\x80" "A\xFF" "B\x81" "c");
    EXPECT_EQ(text_to_half_width("\x80\xA3\xC1"), "\x80" "A");  // ＡA after the euro sign
}

TEST(SplitText, KeepsInnerEmptyPiecesOnly) {
    EXPECT_EQ(split_text("a; ; b; ", "; "), (Pieces{"a", "", "b"}));
    EXPECT_EQ(split_text("; a", "; "), (Pieces{"", "a"}));
    EXPECT_EQ(split_text("", "; "), Pieces{});
    EXPECT_EQ(split_text("a; b", ""), Pieces{"a; b"});
    EXPECT_EQ(split_text("\x80; b", "; "), (Pieces{"\x80", "b"}));
}

TEST(SplitNonempty, DropsEmptyPieces) {
    EXPECT_EQ(split_nonempty(",a,,b,", ","), (Pieces{"a", "b"}));
    EXPECT_EQ(split_nonempty("a;b", ""), (Pieces{"a;b"}));
    EXPECT_EQ(split_nonempty("x\r\n\r\ny\r\n", "\r\n"), (Pieces{"x", "y"}));
    EXPECT_EQ(split_nonempty("", ","), Pieces{});
}

TEST(TrimText, DropsBlanksAndIdeographicBlanksAtTheEnds) {
    EXPECT_EQ(trim_text("\xA1\xA1 a b \xA1\xA1"), "a b");
    EXPECT_EQ(trim_text("\ta "), "\ta");
    EXPECT_EQ(trim_text("\x80 "), "\x80");  // the euro sign does not swallow the blank
    EXPECT_EQ(trim_text("  "), "");
}

}  // namespace
}  // namespace strevo
