#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "text/blank_lines.h"
#include "seams/event_pump.h"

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

struct RecordingPump : EventPump {
    std::chrono::milliseconds waited{0};
    void process_pending_events() override {}
    void wait_processing_events(std::chrono::milliseconds d) override {
        waited += d;
        std::this_thread::sleep_for(d);
    }
};

TEST(DelayPumping, WaitsThroughThePump) {
    RecordingPump pump;
    install_event_pump(&pump);
    delay_pumping(std::chrono::milliseconds(30));
    EXPECT_GE(pump.waited, std::chrono::milliseconds(29));  // rounding of the slices
    pump.waited = std::chrono::milliseconds(0);
    delay_pumping(std::chrono::milliseconds(0));
    delay_pumping(std::chrono::milliseconds(-5));
    EXPECT_EQ(pump.waited.count(), 0);  // zero and negative durations end at once
    install_event_pump(nullptr);
}

TEST(DelayPumping, SleepsWithoutAPump) {
    const auto start = std::chrono::steady_clock::now();
    delay_pumping(std::chrono::milliseconds(20));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

}  // namespace
}  // namespace strevo
