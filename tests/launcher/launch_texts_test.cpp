/*
 * Checks three text helpers of the launcher against fixed cases: picking the demo site's HTTPS
 * address out of what the site prints, taking a Windows command line apart after the program's
 * name, and building the command line that starts the program with that address. Each case
 * compares one call's result with the expected text, so no process or network is involved.
 */
#include "launch_texts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace strevo::launcher {
namespace {

// Only a whole line counts. It must begin with the site's phrase, end in LF or CR LF, and give an
// https address. The first address is taken even when stream addresses follow, and a line still
// being written gives nothing.
TEST(SiteAddress, IsTakenFromTheSitesCompleteAddressLineOnly) {
    const struct {
        const char* output;
        std::optional<std::string> address;
    } cases[] = {
        {"Demo search site at https://127.0.0.1:49152 (449 sources), streams at "
         "http://127.0.0.1:49153 and http://[::1]:49153\n",
         "https://127.0.0.1:49152"},
        {"Demo search site at https://[::1]:8443 (373 sources)\r\n", "https://[::1]:8443"},
        {"Demo search site at https://127.0.0.1:8443\r\n", "https://127.0.0.1:8443"},
        {"warming up\nDemo search site at https://127.0.0.1:50000 (1 sources)\n",
         "https://127.0.0.1:50000"},
        // The line is still being written: the port may not be whole yet.
        {"Demo search site at https://127.0.0.1:49", std::nullopt},
        {"strevo-demo-site: cannot listen on 127.0.0.1:0\n", std::nullopt},
        {"Not the Demo search site at https://127.0.0.1:1 (0 sources)\n", std::nullopt},
        {"Demo search site at http://127.0.0.1:1 (0 sources)\n", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(site_address_in(c.output), c.address) << c.output;
}

// The arguments keep their own quotes, tabs and trailing blanks, and only the blanks right after
// the program's name are dropped. A program with no arguments gives an empty string.
TEST(ProgramArguments, AreWhatFollowsTheProgramsNameAsWritten) {
    const struct {
        const wchar_t* command_line;
        const wchar_t* arguments;
    } cases[] = {
        {LR"("C:\直播 源 100%\strevo-demo.exe" --help)", L"--help"},
        {LR"("C:\直播 源\strevo-demo.exe"  "two words")"
         L"\ttail ",
         LR"("two words")"
         L"\ttail "},
        {LR"(C:\tools\strevo-demo.exe)"
         L"\t "
         LR"(--site "https://x")",
         LR"(--site "https://x")"},
        {LR"("C:\a b\strevo-demo.exe")", L""},
        {L"strevo-demo.exe", L""},
        {L"strevo-demo", L""},
        // Windows reads on to the next blank after the closing quote.
        {LR"("C:\a b\strevo-demo"x --version)", L"--version"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(arguments_after_program(c.command_line), c.arguments);
    }
}

// The path is quoted even when it has no blank, the address follows --site, and empty arguments
// add no trailing blank.
TEST(ProgramCommandLine, QuotesTheProgramAndPassesTheArgumentsOn) {
    EXPECT_EQ(program_command_line(LR"(C:\直播 源\strevo.exe)", "https://127.0.0.1:49152",
                                   LR"("two words" --x)"),
              LR"("C:\直播 源\strevo.exe" --site https://127.0.0.1:49152 "two words" --x)");
    EXPECT_EQ(program_command_line(LR"(C:\strevo.exe)", "https://[::1]:8443", L""),
              LR"("C:\strevo.exe" --site https://[::1]:8443)");
}

}  // namespace
}  // namespace strevo::launcher
