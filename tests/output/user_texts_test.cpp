/*
 * Checks each user text, kept in code page 936, against its UTF-8 source. A text must convert to
 * its source and back without change, and fill_slots must fill every "{name}" slot the source
 * holds. Filling puts values in as they are, drops unknown slots, and reads double-byte characters
 * whole, so a trail byte that is a brace does not open a slot. is_filled_with_numbers takes a text
 * only when each slot holds a whole number and the rest matches exactly.
 */
#include "output/user_texts.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "text/code_page.h"

namespace strevo {
namespace {

// UserText::count follows the last text, so the values 0 to count - 1 are the rows checked.
constexpr int text_count = static_cast<int>(UserText::count);

UserText nth(int i) { return static_cast<UserText>(i); }

// What filling should give, worked out on the UTF-8 source: every "{name}" becomes "<name>".
std::string filled_source(std::string_view source) {
    static const std::regex slot(R"(\{([a-z_]+)\})");
    // For example "{page} of {pages}" becomes "<page> of <pages>", which is what filling with the
    // values built below must give.
    return std::regex_replace(std::string(source), slot, "<$1>");
}

TEST(UserTexts, EveryTextIsWrittenAndSurvivesTheCodePageBothWays) {
    for (int i = 0; i < text_count; ++i) {
        SCOPED_TRACE(i);
        const std::string_view source = user_text_source(nth(i));
        ASSERT_FALSE(source.empty());  // a row missing from the table
        const std::string& shown = user_text(nth(i));
        EXPECT_EQ(text_to_utf8(shown), source);
        EXPECT_EQ(shown.find('?'), std::string::npos) << "a character the code page lacks";
        // Converting back to the code page must give the same bytes.
        EXPECT_EQ(gbk(text_to_utf8(shown)), shown);
    }
}

TEST(UserTexts, EverySlotIsFilledWhereTheSourceHasIt) {
    static const std::regex slot(R"(\{([a-z_]+)\})");
    for (int i = 0; i < text_count; ++i) {
        SCOPED_TRACE(i);
        const std::string source(user_text_source(nth(i)));
        std::vector<std::string> names;
        std::vector<std::string> values;
        for (auto it = std::sregex_iterator(source.begin(), source.end(), slot); it != std::sregex_iterator(); ++it) {
            names.push_back((*it)[1]);
            values.push_back("<" + names.back() + ">");
        }
        std::vector<TextSlot> slots;
        // Each value is its slot's name in angle brackets, so the filled text can be compared with
        // filled_source.
        for (size_t n = 0; n < names.size(); ++n) slots.emplace_back(names[n], values[n]);
        EXPECT_EQ(text_to_utf8(fill_slots(user_text(nth(i)), slots)), filled_source(source));
    }
}

TEST(UserTexts, FillingTakesValuesAsTheyAre) {
    // The first value looks like a slot itself, to show that a filled value is not scanned again.
    const std::vector<TextSlot> slots = {{"page", "{pages}"}, {"pages", "7"}};
    struct Case {
        std::string pattern;
        std::string filled;
    };
    const Case cases[] = {
        {"{page} of {pages}", "{pages} of 7"},  // a value is not filled again
        {"{pages}{pages}", "77"},
        {"{unknown}!", "!"},
        {"open { brace", "open { brace"},
        // 0x81 0x7B is one double-byte character whose second byte is a brace.
        {"\x81\x7B" "page}", "\x81\x7B" "page}"},
        {"\x81\x7B{pages}", "\x81\x7B" "7"},
    };
    // "{unknown}!" gives "!": a slot with no value is removed, while a brace with no name after it
    // stays.
    for (const auto& c : cases) EXPECT_EQ(fill_slots(c.pattern, slots), c.filled) << c.pattern;
}

// How strevo-cli tells an entry's status from the others on a terminal.
TEST(UserTexts, ATextIsRecognisedWithWholeNumbersInItsSlots) {
    struct Case {
        std::string text;  // UTF-8
        UserText which;
        bool recognised;
    };
    const Case cases[] = {
        {"正在提取第 12 个直播源，共 300 个···", UserText::taking_entry, true},
        {"正在检测有效性并提取第 1 个，共 1 个···", UserText::probing_entry, true},
        {"正在检测有效性并提取第 1 个，共 1 个···", UserText::taking_entry, false},
        // The page's status begins as the entry's does.
        {"正在提取第 1 页，共 2 页，很慢，请耐心等待···", UserText::taking_entry, false},
        {"正在提取第  个直播源，共 300 个···", UserText::taking_entry, false},
        {"正在提取第 1a 个直播源，共 300 个···", UserText::taking_entry, false},
        {"正在提取第 1 个直播源，共 300 个···！", UserText::taking_entry, false},
        {"正在提取第 1 个直播源，共 300 个", UserText::taking_entry, false},
        {"等待任务", UserText::idle, true},
    };
    // Cases are written in UTF-8 and converted with gbk first, because the check works on code
    // page texts. An empty slot, "1a", a missing ending or text after the ending all fail.
    for (const Case& c : cases) EXPECT_EQ(is_filled_with_numbers(gbk(c.text), c.which), c.recognised) << c.text;
}

TEST(UserTexts, TerminalTextIsUtf8WithPlainLineFeeds) {
    // The code page text becomes UTF-8 and each CR LF becomes a single LF.
    EXPECT_EQ(terminal_text(gbk("出错了！\r\n第二行")), "出错了！\n第二行");
}

}  // namespace
}  // namespace strevo
