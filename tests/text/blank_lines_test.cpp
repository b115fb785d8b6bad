#include <gtest/gtest.h>

#include "text/blank_lines.h"

namespace strevo {
namespace {

TEST(RemoveBlankLines, FollowsThePatternRule) {
    const std::pair<const char*, const char*> cases[] = {
        {"a\r\n\r\n  \r\nb\r\n", "a\r\nb"},
        {"\r\nb", "b"},
        {"a\r\n\r\n", "a"},
        {"a\r\n  ", "a\r\n  "},          // a last line of blanks without CR LF stays
        {"  \r\na", "  \r\na"},          // so does a first line of blanks
        {" a \r\n b \r\n", " a \r\n b "},  // blanks around text stay
        {"a\nb\n\n", "a\nb\n\n"},        // no carriage return: unchanged
        {"a\r\n\t\r\n\r\n\r\nb", "a\r\nb"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(remove_blank_lines(text), expected) << testing::PrintToString(text);
    }
}

}  // namespace
}  // namespace strevo
