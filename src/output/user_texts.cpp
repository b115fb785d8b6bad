#include "output/user_texts.h"

#include <array>

#include "text/code_page.h"
#include "text/text_search.h"

namespace strevo {
namespace {

constexpr size_t text_count = static_cast<size_t>(UserText::count);

// Line breaks are CR LF, as the window's message boxes expect; a terminal gets plain LF.
constexpr std::array<std::string_view, text_count> sources = {
    "出错了！",
    "信息提示",

    "等待任务",
    "软件正在拼命提取总页数，请耐心等待···",
    "实际有 {site_pages} 页数据，软件将按照实际页数提取···",
    "实际有 {site_pages} 页数据，软件将按照您设定的 {wanted_pages} 页提取···",
    "正在提取第 {page} 页，共 {pages} 页，很慢，请耐心等待···",
    "正在检测有效性并提取第 {entry} 个，共 {entries} 个···",
    "正在提取第 {entry} 个直播源，共 {entries} 个···",
    "已完成，整理好的Excel、TXT及M3U文件已保存在运行目录下。",
    "保存失败，有文件无法写入。",

    "请注意，关键词不能为空！\r\n请输入关键词后重试。",
    "无法连接搜索网站，请检查网络后重试。",
    "您输入的关键词没有任何搜索结果，\r\n请换一个后重试。",
    "抱歉，未筛选出您想要的有效的直播源，\r\n请确保您的关键词是合法的，\r\n然后增大搜索页数再试试吧。",
    "以下文件无法写入，请检查运行目录是否可写：",
    "无法从 {library} 中找到函数 {function}。",
    "软件无法在它所在的文件夹中写入文件：\r\n{folder}\r\n"
    "软件每次启动都要在这里放置它的表格库文件，搜索结果也保存在这里。\r\n"
    "请把软件移到一个您可以写入的文件夹（例如您的主文件夹）后再打开。",

    "用法：strevo [--site https://主机[:端口]]\r\n"
    "\r\n"
    "  --site 地址   本次启动使用的搜索网站，例如 https://example.com 或 https://[::1]:8443\r\n"
    "  --help        显示本说明\r\n"
    "  --version     显示版本\r\n"
    "\r\n"
    "没有 --site 时使用环境变量 STREVO_SITE 给出的地址，两者都没有时使用 {default_site}。",
    "Strevo {version}",
    "搜索网站地址不可用：{address}（来自 {origin}）\r\n"
    "只接受 https://主机 或 https://主机:端口 形式的地址，不能带路径、查询或用户名。",
    "--site 后面缺少搜索网站地址，例如 --site https://example.com",
    "无法识别的参数：{argument}\r\n用 --help 查看用法。",
};

const std::array<std::string, text_count>& converted() {
    static const std::array<std::string, text_count> all = [] {
        std::array<std::string, text_count> texts;
        for (size_t i = 0; i < text_count; ++i) texts[i] = gbk(sources[i]);
        return texts;
    }();
    return all;
}

std::string_view slot_value(std::string_view name, std::span<const TextSlot> slots) {
    for (const auto& [slot, value] : slots) {
        if (slot == name) return value;
    }
    return {};
}

}  // namespace

const std::string& user_text(UserText which) { return converted().at(static_cast<size_t>(which)); }

std::string user_text(UserText which, std::initializer_list<TextSlot> slots) {
    return fill_slots(user_text(which), std::span<const TextSlot>(slots.begin(), slots.size()));
}

std::string fill_slots(std::string_view pattern, std::span<const TextSlot> slots) {
    std::string filled;
    size_t at = 0;
    // One pass over the pattern, stepping over double-byte characters (a trail byte can be
    // a brace); a value is never searched for slots.
    while (at < pattern.size()) {
        const int open = find_text(pattern, "{", static_cast<int>(at) + 1);
        const int close = open == -1 ? -1 : find_text(pattern, "}", open + 1);
        if (close == -1) break;
        const size_t name_start = static_cast<size_t>(open);  // 1-based '{' is 0-based name
        const size_t name_end = static_cast<size_t>(close) - 1;
        filled.append(pattern, at, name_start - 1 - at);
        filled += slot_value(pattern.substr(name_start, name_end - name_start), slots);
        at = name_end + 1;
    }
    filled.append(pattern, at);
    return filled;
}

std::string_view user_text_source(UserText which) { return sources.at(static_cast<size_t>(which)); }

std::string terminal_text(std::string_view text) {
    std::string out;
    for (const char c : text_to_utf8(text)) {
        if (c != '\r') out += c;
    }
    return out;
}

}  // namespace strevo
