#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_run.h"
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

StartChoice read(std::vector<std::string> arguments, std::optional<std::string_view> variable = std::nullopt) {
    return read_command_line(arguments, {.site_variable = variable,
                                         .built_in_site = "https://127.0.0.1:8443",
                                         .version = "1.6"});
}

TEST(CommandLine, OptionWinsOverVariableWhichWinsOverTheBuiltInSite) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string_view> variable;
        std::string site;
    };
    const Case cases[] = {
        {{}, std::nullopt, "https://127.0.0.1:8443"},
        {{}, "", "https://127.0.0.1:8443"},  // an empty variable counts as unset
        {{}, "https://from-variable.example", "https://from-variable.example"},
        {{"--site", "https://from-option.example"}, "https://from-variable.example", "https://from-option.example"},
        {{"--site=https://from-option.example/"}, std::nullopt, "https://from-option.example"},
        // The option wins, so a variable it overrides is not even looked at.
        {{"--site", "https://from-option.example"}, "http://bad", "https://from-option.example"},
        {{"--site", "https://first.example", "--site", "https://last.example"}, std::nullopt, "https://last.example"},
    };
    for (const auto& c : cases) {
        const StartChoice choice = read(c.arguments, c.variable);
        EXPECT_EQ(choice.action, StartAction::run) << c.site;
        EXPECT_EQ(choice.search_base, c.site);
    }
}

TEST(CommandLine, RefusesWithAMessageThatNamesWhatWasWrong) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string_view> variable;
        std::string told;  // UTF-8, part of the message
    };
    const Case cases[] = {
        {{"--site", "http://example.com"}, std::nullopt, "http://example.com（来自 --site）"},
        {{"--site=https://example.com/path"}, std::nullopt, "https://example.com/path（来自 --site）"},
        {{}, "https://user@example.com", "https://user@example.com（来自 STREVO_SITE）"},
        {{"--site"}, std::nullopt, "--site 后面缺少搜索网站地址"},
        {{"--sit", "https://example.com"}, std::nullopt, "无法识别的参数：--sit"},
        {{"extra"}, "https://example.com", "无法识别的参数：extra"},
        {{"-platform", "offscreen"}, std::nullopt, "无法识别的参数：-platform"},
    };
    for (const auto& c : cases) {
        const StartChoice choice = read(c.arguments, c.variable);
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

// The program itself: the answers come before any window, and nothing is placed.
TEST(Program, HelpAndVersionPrintAndEndWithoutADisplay) {
    for (const std::string option : {"--help", "--version"}) {
        const test::ProgramRun run = test::run_program(
            {.program = STREVO_PROGRAM,
             .arguments = {option},
             .environment = {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}});
        EXPECT_EQ(run.exit_code, 0) << option;
        EXPECT_NE(run.out.find(option == "--help" ? "--site" : "Strevo 1."), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

TEST(Program, RefusedSiteIsToldOnStandardErrorAndInABoxThenEndsWithCode2) {
    const std::string told = "http://example.com（来自 STREVO_SITE）";
    const test::ProgramRun boxed = test::run_program({.program = STREVO_PROGRAM,
                                                      .environment = {{"QT_QPA_PLATFORM", "offscreen"},
                                                                      {"STREVO_SITE", "http://example.com"}},
                                                      .stop_when_told = told});
    EXPECT_EQ(boxed.exit_code, 2);
    EXPECT_NE(boxed.err.find(told), std::string::npos) << boxed.err;

    const test::ProgramRun no_display = test::run_program(
        {.program = STREVO_PROGRAM,
         .arguments = {"--site", "https://example.com/iptvsearch"},
         .environment = {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}});
    EXPECT_EQ(no_display.exit_code, 2);
    EXPECT_NE(no_display.err.find("https://example.com/iptvsearch（来自 --site）"), std::string::npos)
        << no_display.err;
}

}  // namespace
}  // namespace strevo
