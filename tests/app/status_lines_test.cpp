// What strevo-cli tells on standard error, on a terminal and into a file.
#include "app/cli/status_lines.h"

#include <gtest/gtest.h>

#include "output/user_texts.h"
#include "text/code_page.h"

namespace strevo {
namespace {

// A short run as the run tells it: the pages, two entries, the files, the end.
void tell_a_run(StatusLines& lines) {
    lines.progress({});
    lines.status(gbk("软件正在拼命提取总页数，请耐心等待···"));
    lines.status(user_text(UserText::fetching_page, {{"page", "1"}, {"pages", "1"}}));
    lines.progress({.settled = 0, .total = 12});
    lines.status(user_text(UserText::probing_entry, {{"entry", "1"}, {"entries", "12"}}));
    lines.progress({.settled = 10, .total = 12, .walked = 4, .kept = 1, .time_left = std::chrono::seconds(3)});
    lines.status(user_text(UserText::taking_entry, {{"entry", "2"}, {"entries", "12"}}));
    lines.progress({.settled = 12, .total = 12, .walked = 12, .kept = 3});
    lines.box({gbk("出错了！"), gbk("无法写入文件：\r\na.txt"), MessageIcon::error});
    lines.status(gbk("保存失败，有文件无法写入。"));
    lines.progress({.settled = 12, .total = 12, .walked = 12, .kept = 3, .over = true});
}

std::string told(bool terminal) {
    std::string out;
    StatusLines lines({.terminal = terminal,
                       .line = [&](std::string_view utf8) { out += std::string(utf8) + "\n"; },
                       .text = [&](std::string_view utf8) { out += utf8; }});
    tell_a_run(lines);
    return out;
}

TEST(StatusLines, AFileOrPipeGetsEveryStatusAsALine) {
    EXPECT_EQ(told(false),
              "软件正在拼命提取总页数，请耐心等待···\n"
              "正在提取第 1 页，共 1 页，很慢，请耐心等待···\n"
              "正在检测有效性并提取第 1 个，共 12 个···\n"
              "正在提取第 2 个直播源，共 12 个···\n"
              "出错了！\n无法写入文件：\na.txt\n"
              "保存失败，有文件无法写入。\n");
}

// Each entry's status gives way to the line drawn again in its place; blanks wipe out what
// a longer line left; whatever else is told starts a line of its own below it.
TEST(StatusLines, ATerminalGetsOneProgressLineForTheEntries) {
    EXPECT_EQ(told(true),
              "软件正在拼命提取总页数，请耐心等待···\n"
              "正在提取第 1 页，共 1 页，很慢，请耐心等待···\n"
              "\r已处理 0/12 · 已保留 0"
              "\r已处理 10/12 · 已保留 1（25%） · 约剩 3 秒"
              "\r已处理 12/12 · 已保留 3（25%）" +
                  std::string(13, ' ') +
                  "\n"
                  "出错了！\n无法写入文件：\na.txt\n"
                  "保存失败，有文件无法写入。\n");
}

TEST(StatusLines, TheLastProgressLineIsEndedWhenTheRunIsOver) {
    std::string out;
    StatusLines lines({.terminal = true,
                       .line = [&](std::string_view utf8) { out += std::string(utf8) + "\n"; },
                       .text = [&](std::string_view utf8) { out += utf8; }});
    lines.progress({.settled = 1, .total = 2});
    lines.progress({.settled = 2, .total = 2, .walked = 2, .kept = 2, .over = true});
    EXPECT_EQ(out, "\r已处理 1/2 · 已保留 0\r已处理 2/2 · 已保留 2（100%）\n");
}

}  // namespace
}  // namespace strevo
