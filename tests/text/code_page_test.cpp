#include "text/code_page.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace strevo {
namespace {

struct EncodeCase {
    const char* utf8;
    bool keep_unreserved;
    bool as_utf8;
    const char* expected;
};

TEST(UrlEncode, EncodesAsTheSearchSiteExpects) {
    const EncodeCase cases[] = {
        {"CCTV", true, true, "CCTV"},
        {"CCTV", false, true, "%43%43%54%56"},
        {"卫视", true, true, "%E5%8D%AB%E8%A7%86"},
        {"卫视", true, false, "%CE%C0%CA%D3"},
        {"CCTV-1 综合", true, true, "CCTV-1+%E7%BB%BC%E5%90%88"},
        {"2409:8087:74F1:0021", true, true, "2409%3A8087%3A74F1%3A0021"},
        {"a!~*'()-._", true, true, "a%21%7E*'()-._"},
        {"a b", false, false, "%61+%62"},
        {"", true, true, ""},
        {"", false, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(url_encode(gbk(c.utf8), c.keep_unreserved, c.as_utf8), c.expected)
            << c.utf8 << " keep=" << c.keep_unreserved << " utf8=" << c.as_utf8;
    }
}

TEST(CodePages, ConvertsBetweenGbkUtf16AndUtf8) {
    const std::string weishi = gbk("卫视");
    EXPECT_EQ(weishi, "\xCE\xC0\xCA\xD3");
    EXPECT_EQ(text_to_utf8(weishi), "\xE5\x8D\xAB\xE8\xA7\x86");
    EXPECT_EQ(utf8_to_text("\xE5\x8D\xAB\xE8\xA7\x86 ok"), weishi + " ok");

    EXPECT_EQ(text_to_utf16("a"), u"a");  // 61 00; c_str() adds the terminating unit
    EXPECT_TRUE(text_to_utf16("").empty());
    EXPECT_TRUE(utf16_to_multibyte(std::u16string(u"\0a", 2), code_page_gbk).empty());
    EXPECT_EQ(utf16_to_multibyte(u"ab", code_page_utf8), "ab");  // no terminating zero byte
    EXPECT_EQ(multibyte_to_utf16(std::string("ab\0cd", 5), code_page_utf8),
              u"ab");  // stops at the first zero byte
}

TEST(CodePages, ReplacesWhatCannotBeConverted) {
    // U+1F600 has no code-page-936 form: it becomes "?" and the rest converts unchanged.
    EXPECT_EQ(utf8_to_text("A\xF0\x9F\x98\x80" "B\xE5\x8D\xAB"), "A?B\xCE\xC0");
    // Malformed UTF-8 becomes U+FFFD, which code page 936 writes as "?".
    EXPECT_EQ(multibyte_to_utf16("a\xFF" "b", code_page_utf8), u"a\uFFFDb");
}

// Code page 936 converts to the same bytes and units on Linux and on Windows. Where the two
// systems' own converters differ (0xFF, sequences the code page does not define, invisible
// formatting characters, lone surrogates), both give what is listed here.
struct ToUtf16Case {
    const char* bytes;
    std::u16string utf16;
};

TEST(CodePage936, BytesToUtf16) {
    const ToUtf16Case cases[] = {
        {"\x80", u"\u20AC"},  // the euro sign, a single byte
        {"\xFF", u"\uF8F5"},  // no lead byte: a single byte of Windows' table
        {"\x81\x40", u"\u4E02"},  // lead-byte edges with the trail-byte edges
        {"\x81\x7E", u"\u4E8A"},
        {"\x81\x80", u"\u4E90"},
        {"\x81\xFE", u"\u4FA2"},
        {"\xFE\x40", u"\uFA0C"},
        {"\xFE\x7E", u"\uE843"},
        {"\xFE\x80", u"\uE844"},
        {"\xFE\xFE", u"\uE4C5"},
        {"\xA1\xA1", u"\u3000"},  // the ideographic space
        {"\xA1\x40", u"\uE4C6"},  // user-defined area
        {"\x81\x7F", u"\uFFFD\x7F"},  // 0x7F cannot follow a lead byte: read on its own
        {"\x81\x30", u"\uFFFD0"},
        {"\x81\xFF", u"\uFFFD\uF8F5"},
        {"a\x81", u"a\uFFFD"},  // a lead byte at the end
        {"\xCE\xC0\xCA\xD3", u"\u536B\u89C6"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(multibyte_to_utf16(c.bytes, code_page_gbk), c.utf16) << testing::PrintToString(std::string(c.bytes));
    }
}

TEST(CodePage936, FullWidthRowIsTheFullWidthForms) {
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
        const std::string bytes{'\xA3', static_cast<char>(trail)};
        const char16_t expected = trail == 0xA4 ? u'\uFFE5' : trail == 0xFE ? u'\uFFE3' : char16_t(0xFF01 + trail - 0xA1);
        const std::u16string converted = multibyte_to_utf16(bytes, code_page_gbk);
        ASSERT_EQ(converted, std::u16string(1, expected)) << std::hex << trail;
        EXPECT_EQ(utf16_to_multibyte(converted, code_page_gbk), bytes) << std::hex << trail;
    }
}

struct FromUtf16Case {
    std::u16string utf16;
    const char* bytes;
};

TEST(CodePage936, Utf16ToBytes) {
    const FromUtf16Case cases[] = {
        {u"\u20AC", "\x80"},
        {u"\uF8F5", "\xFF"},
        {u"\u3000\uFF21", "\xA1\xA1\xA3\xC1"},
        {u"\u00B2", "?"},  // no look-alike: "²" is not "2"
        {u"\u00E9", "\xA8\xA6"},
        {u"a\U0001F600b", "a?b"},  // one "?" for the character, not one per unit
        {{u'a', char16_t(0xD800), u'b'}, "a?b"},  // a lone surrogate
        {{u'a', char16_t(0xDC00)}, "a?"},
        // Invisible formatting characters the code page lacks are left out, not shown.
        {u"a\u00ADb", "ab"},
        {u"\u200B\u200C\u200D\u200E\u200F|", "|"},
        {u"\u202A\u202B\u202C\u202D\u202E|", "|"},
        {u"\u2060\u2066\u206F\uFEFF\uFE0F|", "|"},
        {u"\U000E0001|", "|"},  // a language tag, beyond the first plane
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf16_to_multibyte(c.utf16, code_page_gbk), c.bytes) << "case " << (&c - cases);
    }
}

// FNV-1a over a run of conversions, each result closed by a separator.
class Digest {
public:
    template <typename Text>
    void add(const Text& result) {
        for (const auto unit : result) mix(static_cast<std::uint16_t>(unit));
        mix(0xFFFFu);
    }
    std::uint64_t value() const { return value_; }

private:
    void mix(std::uint32_t unit) {
        value_ = (value_ ^ unit) * 0x100000001B3u;
    }
    std::uint64_t value_ = 0xCBF29CE484222325u;
};

// Every byte pair that starts with a lead byte, and every character of the first plane: the
// digests are those of the conversions on Linux, and Windows must give the same.
TEST(CodePage936, EveryPairAndEveryCharacterConvertAlikeOnBothSystems) {
    Digest pairs;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x01; trail <= 0xFF; ++trail) {
            pairs.add(multibyte_to_utf16(std::string{static_cast<char>(lead), static_cast<char>(trail)}, code_page_gbk));
        }
    }
    Digest characters;
    for (char32_t c = 0x01; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        characters.add(utf16_to_multibyte(std::u16string(1, static_cast<char16_t>(c)), code_page_gbk));
    }
    EXPECT_EQ(pairs.value(), 17189248283586039739u);
    EXPECT_EQ(characters.value(), 12904583533151057485u);
}

TEST(CodePage936, Utf8EdgesMatchOnBothSystems) {
    EXPECT_EQ(utf16_to_multibyte(std::u16string{u'a', char16_t(0xD800), u'b'}, code_page_utf8), "a?b");
    EXPECT_EQ(utf16_to_multibyte(u"\u200B\U0001F600", code_page_utf8), "\xE2\x80\x8B\xF0\x9F\x98\x80");
    EXPECT_EQ(multibyte_to_utf16("a\xC3(b\xE2\x82", code_page_utf8), u"a\uFFFD(b\uFFFD");
}

}  // namespace
}  // namespace strevo
