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
    for (const auto& c : cases) EXPECT_EQ(site_address(c.given), c.taken) << c.given;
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
        {"", ""},                                                              // an empty file
        {"# site=https://commented.example\r\n", ""},
        {"site=\r\n", ""},                                                     // an empty line means none
        {"\xEF\xBB\xBFsite=https://bom.example\r\n", "https://bom.example"},   // a byte-order mark
        {"; Strevo\r\n\r\n  SITE = https://crlf.example:8443  \r\n", "https://crlf.example:8443"},
        {"site=https://first.example\nsite=https://last.example", "https://last.example"},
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
    EXPECT_EQ(site_setting(shipped_settings), std::nullopt);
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

// Without a site built in, no site is set at all until the user sets one.
TEST(CommandLine, WithoutABuiltInSiteNoSiteIsSet) {
    const StartChoice choice = read_command_line({}, {.built_in_site = ""});
    EXPECT_EQ(choice.action, StartAction::run);
    EXPECT_EQ(choice.search_base, "");
}

TEST(CommandLine, TheUnattendedProgramTakesEveryWindowSetting) {
    const std::vector<std::string> arguments = {"--keyword", "卫视", "--pages=5", "--family", "ipv6", "--check",
                                                "--order", "time", "--out", "/tmp/输出", "--site", "https://a.example"};
    const StartChoice choice = read(arguments, std::nullopt, std::nullopt, ProgramKind::unattended);
    ASSERT_EQ(choice.action, StartAction::run) << text_to_utf8(choice.message);
    EXPECT_EQ(choice.search.keyword, gbk("卫视"));
    EXPECT_EQ(choice.search.pages, "5");
    EXPECT_EQ(choice.search.family, FamilyRule::ipv6_only);
    EXPECT_TRUE(choice.search.check);
    EXPECT_EQ(choice.search.order, SortRule::by_time);
    EXPECT_EQ(choice.search.output_folder, gbk("/tmp/输出"));
    EXPECT_EQ(choice.search_base, "https://a.example");

    const SearchRequest defaults = read({}, std::nullopt, std::nullopt, ProgramKind::unattended).search;
    EXPECT_EQ(defaults.keyword, "CCTV");
    EXPECT_EQ(defaults.pages, "30");
    EXPECT_EQ(defaults.family, FamilyRule::all);
    EXPECT_FALSE(defaults.check);
    EXPECT_EQ(defaults.order, SortRule::by_address);
    EXPECT_EQ(defaults.output_folder, "");

    // The window takes none of them.
    EXPECT_EQ(read({"--keyword", "x"}).action, StartAction::refuse);
}

TEST(CommandLine, RefusesWithAMessageThatNamesWhatWasWrong) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string_view> variable;
        std::string told;  // UTF-8, part of the message
    };
    const Case cases[] = {
        {{"--site", "http://example.com"}, std::nullopt, "http://example.com（来自 --site）\r\n地址必须以 https:// 开头。"},
        {{"--site=https://example.com/path"}, std::nullopt, "https://example.com/path（来自 --site）"},
        {{}, "https://user@example.com", "https://user@example.com（来自 STREVO_SITE）"},
        {{"--site"}, std::nullopt, "--site 后面缺少值"},
        {{"--sit", "https://example.com"}, std::nullopt, "无法识别的参数：--sit"},
        {{"extra"}, "https://example.com", "无法识别的参数：extra"},
        {{"-platform", "offscreen"}, std::nullopt, "无法识别的参数：-platform"},
        {{"--family", "v6"}, std::nullopt, "--family 不接受 v6，只能是 all|ipv6|ipv4。"},
        {{"--order=name"}, std::nullopt, "--order 不接受 name，只能是 address|station|time|resolution。"},
        {{"--keyword"}, std::nullopt, "--keyword 后面缺少值"},
        {{"--check=yes"}, std::nullopt, "无法识别的参数：--check=yes"},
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
