#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shipped_settings.h"
#include "output/user_texts.h"
#include "text/code_page.h"

namespace strevo {
namespace {

TEST(SiteAddress, AcceptsHttpsHostsAndPortsOnly) {
    struct Case {
        std::string given;
        std::string taken;  // empty: refused
    };
    const Case cases[] = {
        {"https://iptv-search.example", "https://iptv-search.example"},
        {"https://127.0.0.1:8443", "https://127.0.0.1:8443"},
        {"https://[::1]:8443", "https://[::1]:8443"},
        {"https://[2409:8087:74f1::21]", "https://[2409:8087:74f1::21]"},
        {"https://example.com/", "https://example.com"},  // one trailing slash is dropped
        {"HTTPS://Example.com:443", "https://Example.com:443"},
        {"https://host:65535", "https://host:65535"},
        {"http://example.com", ""},
        {"ftp://example.com", ""},
        {"example.com", ""},
        {"https://", ""},
        {"https:///", ""},
        {"https://example.com//", ""},
        {"https://example.com/iptvsearch", ""},
        {"https://example.com?s=x", ""},
        {"https://example.com#top", ""},
        {"https://user:secret@example.com", ""},
        {"https://example.com:", ""},
        {"https://example.com:0", ""},
        {"https://example.com:65536", ""},
        {"https://example.com:84a3", ""},
        {"https://example.com:123456", ""},
        {"https://::1", ""},
        {"https://[::1", ""},
        {"https://[]", ""},
        {"https://[example]", ""},
        {"https://[fe80::1%25eth0]", ""},
        {"https://exa mple.com", ""},
        {" https://example.com", ""},
        {"https://example.com\n", ""},
        {"https://例子.中国", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(check_site_address(c.given).address, c.taken) << c.given;
}

StartChoice read(std::vector<std::string> arguments, std::optional<std::string_view> variable = std::nullopt,
                 std::optional<std::string_view> settings_file = std::nullopt, ProgramKind kind = ProgramKind::window) {
    return read_command_line(arguments, {.kind = kind,
                                         .site_variable = variable,
                                         .settings_file = settings_file,
                                         .built_in_site = "https://127.0.0.1:8443",
                                         .version = "1.6"});
}

TEST(CommandLine, OptionThenVariableThenSettingsFileThenTheBuiltInSite) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string_view> variable;
        std::optional<std::string_view> settings_file;
        std::string site;
    };
    const Case cases[] = {
        {{}, std::nullopt, std::nullopt, "https://127.0.0.1:8443"},
        {{}, "", std::nullopt, "https://127.0.0.1:8443"},  // an empty variable counts as unset
        {{}, std::nullopt, "site=https://from-file.example\n", "https://from-file.example"},
        {{}, "https://from-variable.example", "site=https://from-file.example", "https://from-variable.example"},
        {{"--site", "https://from-option.example"}, "https://from-variable.example", "site=https://from-file.example",
         "https://from-option.example"},
        {{"--site=https://from-option.example/"}, std::nullopt, std::nullopt, "https://from-option.example"},
        // What wins is all that is looked at: a bad source it overrides is no problem.
        {{"--site", "https://from-option.example"}, "http://bad", "site=http://bad", "https://from-option.example"},
        {{}, "https://from-variable.example", "site=http://bad", "https://from-variable.example"},
        {{"--site", "https://first.example", "--site", "https://last.example"}, std::nullopt, std::nullopt,
         "https://last.example"},
    };
    for (const auto& c : cases) {
        const StartChoice choice = read(c.arguments, c.variable, c.settings_file);
        EXPECT_EQ(choice.action, StartAction::run) << c.site;
        EXPECT_EQ(choice.search_base, c.site);
    }
}

// strevo.ini as people write it: made by any editor, commented, with or without its line.
TEST(SettingsFile, TheSiteLineIsFoundHoweverTheFileIsWritten) {
    struct Case {
        std::string file;
        std::string site;  // empty: the built-in site is used
    };
    const Case cases[] = {
        {"", ""},  // an empty file
        {"# site=https://commented.example\r\n", ""},
        {"site=\r\n", ""},  // an empty line means none
        {"\xEF\xBB\xBFsite=https://bom.example\r\n", "https://bom.example"},  // a byte-order mark
        {"; Strevo\r\n\r\n  SITE = https://crlf.example:8443  \r\n", "https://crlf.example:8443"},
        {"[strevo]\nsites=https://x.example\nsite=https://[::1]:8443/\n", "https://[::1]:8443"},
    };
    for (const auto& c : cases) {
        const StartChoice choice = read({}, std::nullopt, c.file);
        EXPECT_EQ(choice.action, StartAction::run) << c.file;
        EXPECT_EQ(choice.search_base, c.site.empty() ? "https://127.0.0.1:8443" : c.site) << c.file;
    }
    EXPECT_EQ(read({}, std::nullopt, std::nullopt).search_base, "https://127.0.0.1:8443");  // no file at all
}

// The file the packages carry sets no site until its example line is taken up.
TEST(SettingsFile, TheShippedFileSetsNothingUntilItsExampleIsUncommented) {
    EXPECT_EQ(site_setting(shipped_settings).line, std::nullopt);
    std::string edited(shipped_settings);
    edited.replace(edited.find("; site="), 2, "");
    const StartChoice choice = read({}, std::nullopt, edited);
    EXPECT_EQ(choice.action, StartAction::run);
    EXPECT_EQ(choice.search_base, "https://iptv-search.example");
}

TEST(SettingsFile, ABadSiteLineIsRefusedWithTheLineAndTheReason) {
    const StartChoice choice = read({}, std::nullopt, "# Strevo\r\nsite = http://example.com/iptv\r\n");
    EXPECT_EQ(choice.action, StartAction::refuse);
    EXPECT_EQ(text_to_utf8(choice.message),
              "strevo.ini 第 2 行的搜索网站地址不可用：\r\nsite = http://example.com/iptv\r\n地址必须以 https:// 开头。");
}

// strevo.ini as Notepad saves it in any of its encodings is read; what is no text, or says
// two things at once, is refused with the reason rather than quietly passed over.
TEST(SettingsFile, EncodingsAndOdditiesAreReadOrRefusedWithTheReason) {
    const auto utf16 = [](std::u16string_view text, bool big_endian) {
        std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t unit : text) {
            const char high = static_cast<char>(unit >> 8);
            const char low = static_cast<char>(unit & 0xFF);
            bytes += big_endian ? std::string{high, low} : std::string{low, high};
        }
        return bytes;
    };
    struct Case {
        std::string file;
        std::string site;  // what is searched; empty: refused with `told`
        std::string told;  // UTF-8, the whole message
    };
    const Case cases[] = {
        {utf16(u"; 设置\r\nsite=https://utf16.example\r\n", false), "https://utf16.example", ""},
        {utf16(u"site=https://[::1]:8443\n", true), "https://[::1]:8443", ""},
        {gbk("; 搜索网站\r\nsite=https://gbk.example\r\n"), "",
         "strevo.ini 既不是 UTF-8 也不是 UTF-16 文本，软件无法读取。\r\n请用记事本打开它，另存为 "
         "UTF-8 后再打开软件。"},
        {utf16(u"site=x", false).substr(0, 5), "",  // cut in the middle of a character
         "strevo.ini 既不是 UTF-8 也不是 UTF-16 文本，软件无法读取。\r\n请用记事本打开它，另存为 "
         "UTF-8 后再打开软件。"},
        {std::string("site=https://example.com:8443\0x\n", 32), "",
         "strevo.ini 第 1 行的搜索网站地址不可用：\r\nsite=https://example.com:8443\\x00x\r\n"
         "地址里不能有控制字符（上面以 \\x 加两位十六进制数显示）。"},
        {"site=https://a.example\t.b\r\n", "",
         "strevo.ini 第 1 行的搜索网站地址不可用：\r\nsite=https://a.example\\x09.b\r\n"
         "地址里不能有控制字符（上面以 \\x 加两位十六进制数显示）。"},
        {"site=https://first.example\n# site=https://comment.example\nSITE = "
         "https://second.example\n",
         "", "strevo.ini 的第 1 行和第 3 行都设置了搜索网站（site=），只能保留一行。"},
        {"site=\nsite=https://second.example\n", "",
         "strevo.ini 的第 1 行和第 2 行都设置了搜索网站（site=），只能保留一行。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site + c.told);
        const StartChoice choice = read({}, std::nullopt, c.file);
        if (!c.site.empty()) {
            EXPECT_EQ(choice.action, StartAction::run) << text_to_utf8(choice.message);
            EXPECT_EQ(choice.search_base, c.site);
        } else {
            EXPECT_EQ(choice.action, StartAction::refuse);
            EXPECT_EQ(text_to_utf8(choice.message), c.told);
        }
    }
}

// A strevo.ini that is there but cannot be read (a folder of that name) is told as the
// program's own file it cannot read, once the file is needed.
TEST(SettingsFile, AnUnreadableFileIsToldWhenTheSiteWouldComeFromIt) {
    const StartSettings settings{.settings_file_problem = "cannot be read",
                                 .built_in_site = "https://b.example"};
    const StartChoice needed = read_command_line({}, settings);
    EXPECT_EQ(needed.action, StartAction::unreadable_settings);
    EXPECT_EQ(needed.message, "cannot be read");
    const std::vector<std::string> site = {"--site", "https://a.example"};
    EXPECT_EQ(read_command_line(site, settings).action, StartAction::run);
}

// Without a site built in, no site is set at all until the user sets one.
TEST(CommandLine, WithoutABuiltInSiteNoSiteIsSet) {
    const StartChoice choice = read_command_line({}, {.built_in_site = ""});
    EXPECT_EQ(choice.action, StartAction::run);
    EXPECT_EQ(choice.search_base, "");
}

TEST(CommandLine, TheUnattendedProgramTakesEveryWindowSetting) {
    const std::vector<std::string> arguments = {
        "--keyword", "卫视", "--pages=05", "--family",  "ipv6",   "--check",
        "--order",   "time", "--out",      "/tmp/输出", "--site", "https://a.example"};
    const StartChoice choice = read(arguments, std::nullopt, std::nullopt, ProgramKind::unattended);
    ASSERT_EQ(choice.action, StartAction::run) << text_to_utf8(choice.message);
    EXPECT_EQ(choice.search, (SearchRequest{.keyword = gbk("卫视"),
                                            .pages = "05",
                                            .family = FamilyRule::ipv6_only,
                                            .check = true,
                                            .order = SortRule::by_time,
                                            .output_folder = std::filesystem::path(u8"/tmp/输出")}));
    EXPECT_EQ(choice.search_base, "https://a.example");

    // Unchosen, nothing is measured and every source kept: the files of old.
    const SearchRequest defaults = read({}, std::nullopt, std::nullopt, ProgramKind::unattended).search;
    EXPECT_EQ(defaults, (SearchRequest{.keyword = "CCTV", .pages = "30"}));

    // The media step's options, in either order with --check.
    const struct {
        std::vector<std::string> arguments;
        bool measure;
        int best;
        SortRule order;
    } media_cases[] = {
        {{"--check", "--measure"}, true, 0, SortRule::by_address},
        {{"--measure", "--check", "--order", "speed"}, true, 0, SortRule::by_speed},
        {{"--best", "2"}, false, 2, SortRule::by_address},
        {{"--best=0", "--order=speed"}, false, 0, SortRule::by_speed},
        {{"--check", "--measure", "--best", "007", "--best", "250"}, true, 250, SortRule::by_address},
    };
    for (const auto& c : media_cases) {
        const StartChoice media = read(c.arguments, std::nullopt, std::nullopt, ProgramKind::unattended);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        ASSERT_EQ(media.action, StartAction::run) << text_to_utf8(media.message);
        EXPECT_EQ(media.search.measure, c.measure);
        EXPECT_EQ(media.search.best, c.best);
        EXPECT_EQ(media.search.order, c.order);
    }

    // The run history is read and written unless --no-history says otherwise; it takes no value.
    EXPECT_TRUE(defaults.history);
    EXPECT_FALSE(read({"--no-history"}, std::nullopt, std::nullopt, ProgramKind::unattended).search.history);
    EXPECT_EQ(read({"--no-history=1"}, std::nullopt, std::nullopt, ProgramKind::unattended).action,
              StartAction::refuse);

    // The window takes none of them.
    EXPECT_EQ(read({"--keyword", "x"}).action, StartAction::refuse);
    EXPECT_EQ(read({"--measure"}).action, StartAction::refuse);
    EXPECT_EQ(read({"--no-history"}).action, StartAction::refuse);
}

TEST(CommandLine, RefusesWithAMessageThatNamesWhatWasWrong) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string_view> variable;
        std::string told;  // UTF-8, part of the message
    };
    const Case cases[] = {
        {{"--site", "http://example.com"},
         std::nullopt,
         "http://example.com（来自 --site）\r\n地址必须以 https:// 开头。"},
        {{"--site=https://example.com/path"},
         std::nullopt,
         "https://example.com/path（来自 --site）"},
        {{}, "https://user@example.com", "https://user@example.com（来自 STREVO_SITE）"},
        {{"--site"}, std::nullopt, "--site 后面缺少值"},
        {{"--sit", "https://example.com"}, std::nullopt, "无法识别的参数：--sit"},
        {{"extra"}, "https://example.com", "无法识别的参数：extra"},
        {{"-platform", "offscreen"}, std::nullopt, "无法识别的参数：-platform"},
        {{"--family", "v6"}, std::nullopt, "--family 不接受 v6，只能是 all|ipv6|ipv4。"},
        {{"--order=name"},
         std::nullopt,
         "--order 不接受 name，只能是 address|station|time|resolution|speed。"},
        {{"--keyword"}, std::nullopt, "--keyword 后面缺少值"},
        {{"--check=yes"}, std::nullopt, "无法识别的参数：--check=yes"},
        // A number of pages the window would turn into a run of nothing.
        {{"--pages", "abc"}, std::nullopt, "--pages 只接受从 1 起的整数，不接受 abc。"},
        {{"--pages", "0"}, std::nullopt, "--pages 只接受从 1 起的整数，不接受 0。"},
        {{"--pages=-5"}, std::nullopt, "--pages 只接受从 1 起的整数，不接受 -5。"},
        {{"--pages", ""}, std::nullopt, "--pages 只接受从 1 起的整数，不接受 。"},
        {{"--pages", "2.5"}, std::nullopt, "不接受 2.5。"},
        {{"--pages", "+3"}, std::nullopt, "不接受 +3。"},
        {{"--pages", "99999999999"}, std::nullopt, "不接受 99999999999。"},
        {{"--best", "-1"}, std::nullopt, "--best 只接受从 0 起的整数，不接受 -1。"},
        {{"--best", "two"}, std::nullopt, "--best 只接受从 0 起的整数，不接受 two。"},
        {{"--best="}, std::nullopt, "--best 只接受从 0 起的整数，不接受 。"},
        {{"--best", "1.5"}, std::nullopt, "不接受 1.5。"},
        {{"--best", "9999999999"}, std::nullopt, "不接受 9999999999。"},
        {{"--best"}, std::nullopt, "--best 后面缺少值"},
        // The media step follows a check: without --check there is nothing to measure.
        {{"--measure"}, std::nullopt, "--measure 需要 --check"},
        {{"--measure", "--best", "1"}, std::nullopt, "--measure 需要 --check"},
        {{"--check", "--measure=yes"}, std::nullopt, "无法识别的参数：--measure=yes"},
        {{"--site", "https://example.com:8443\n"},
         std::nullopt,
         "https://example.com:8443\\x0A（来自 --site）\r\n地址里不能有控制字符"},
    };
    for (const auto& c : cases) {
        const StartChoice choice = read(c.arguments, c.variable, std::nullopt, ProgramKind::unattended);
        EXPECT_EQ(choice.action, StartAction::refuse) << c.told;
        EXPECT_NE(text_to_utf8(choice.message).find(c.told), std::string::npos) << text_to_utf8(choice.message);
    }
}

TEST(CommandLine, HelpAndVersionDecideAtOnce) {
    const StartChoice help = read({"--help", "--bogus"});
    EXPECT_EQ(help.action, StartAction::help);
    EXPECT_NE(text_to_utf8(help.message).find("--site"), std::string::npos);
    EXPECT_NE(help.message.find("https://127.0.0.1:8443"), std::string::npos);
    EXPECT_EQ(read({"-h"}).action, StartAction::help);
    const StartChoice version = read({"--version"}, "http://bad");
    EXPECT_EQ(version.action, StartAction::version);
    EXPECT_EQ(version.message, "Strevo 1.6");
}

}  // namespace
}  // namespace strevo
