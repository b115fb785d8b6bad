#include "text/control_characters.h"

#include <gtest/gtest.h>

#include "text/code_page.h"

namespace strevo {
namespace {

TEST(ControlCharacters, AreC0AndDelAndNeverSplitADoubleByteCharacter) {
    EXPECT_EQ(without_control_characters("\x01" "CC\x1BTV\x7F" "1\r\n"), "CCTV1");
    // 0x81 to 0x9F lead double-byte characters in code page 936: they are not controls.
    const std::string wei = gbk("卫");
    EXPECT_EQ(without_control_characters(wei + "\x0B" + gbk("视")), gbk("卫视"));
    EXPECT_FALSE(has_control_character(gbk("卫视") + "\x81\x40"));
    EXPECT_TRUE(has_control_character("a\x7F"));
}

TEST(ControlCharacters, EndsInSpaceKnowsTheIdeographicSpaceFromATrailByte) {
    const struct {
        std::string text;
        bool ends_in_space;
    } cases[] = {
        {"http://a/b ", true},
        {"http://a/b" + gbk("　"), true},
        {"http://a/b", false},
        {"", false},
        // Here "\xA1\xA1" is the trail byte of a double-byte character (D3 A1) and a lead byte
        // that stands alone.
        {"x\xD3\xA1\xA1", false},
        {gbk("卫") + " ", true},
    };
    for (const auto& c : cases) EXPECT_EQ(ends_in_space(c.text), c.ends_in_space) << c.text;
}

// What code page 936 cannot hold would all be "?": a page's C1 controls stay controls and
// its foreign spaces stay spaces, so the rules above still see them.
TEST(ControlCharacters, APageKeepsItsC1ControlsAndSpacesRecognisable) {
    EXPECT_EQ(utf8_page_to_text("a\xC2\x85" "b\xC2\x9F"), "a\x1A" "b\x1A");
    EXPECT_EQ(utf8_page_to_text("a\xC2\xA0" "b\xE2\x80\x83" "c\xE2\x80\xAF"), "a b c ");
    EXPECT_EQ(utf8_page_to_text("a\xE3\x80\x80"), "a" + gbk("　"));
    EXPECT_EQ(utf8_page_to_text("\xE5\x8D\xAB\xE8\xA7\x86 \xE2\x82\xAC"), gbk("卫视 €"));
    EXPECT_EQ(utf8_to_text("a\xC2\xA0"), "a?");  // the plain conversion, for everything else
}

}  // namespace
}  // namespace strevo
