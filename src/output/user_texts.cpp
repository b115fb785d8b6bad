/*
 * Keeps every user-facing text once, as UTF-8, in a table indexed by UserText, and hands out its
 * code-page-936 form. The first call to user_text converts the whole table into a function-local
 * static array; every later call reads that array. Slot filling and is_filled_with_numbers both
 * walk a pattern with find_text, whose positions are 1-based, so each turns them into 0-based
 * offsets before taking substrings. terminal_text goes the other way, from a shown text back to
 * UTF-8 for a terminal.
 */
#include "output/user_texts.h"

#include <array>

#include "text/code_page.h"
#include "text/text_search.h"

namespace strevo {
namespace {

// UserText::count is the last enumerator, so this equals the number of texts before it, and
// sources must list one string per enumerator in the enum's order.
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
    "已处理 {settled}/{total} · 已保留 {kept}",
    "（{share}%）",
    " · 约剩 {time}",
    "{seconds} 秒",
    "{minutes} 分钟",

    "请注意，关键词不能为空！\r\n请输入关键词后重试。",
    "无法连接搜索网站，请检查网络后重试。",
    "搜索网站响应太慢，没能在限定时间内传回页面，请稍后重试。",
    "搜索网站把请求转来转去（重定向超过 10 次），无法取得页面，请稍后重试。",
    "搜索网站没有给出结果页，它的回答是 HTTP {status}，请稍后重试。",
    "搜索网站的回答中途断了，结果页不完整，请稍后重试。",
    "搜索网站传回的页面超过 {limit} MiB，软件不读这么大的页面。",
    "搜索网站传回的响应头大得异常，软件没有读取这个页面。",
    "搜索网站传回的页面不是有效的 UTF-8 文本，软件无法读取。",
    "还没有设置搜索网站。\r\n"
    "请在软件所在的文件夹中的 strevo.ini 里写一行 site=https://主机[:端口]，\r\n"
    "或者用 --site https://主机[:端口] 启动软件，然后再试。",
    "您输入的关键词没有任何搜索结果，\r\n请换一个后重试。",
    "抱歉，未筛选出您想要的有效的直播源，\r\n请确保您的关键词是合法的，\r\n然后增大搜索页数再试试吧。",
    "无法写入文件：\r\n{file}\r\n原因：{cause}\r\n这次搜索的文件都没有保存，之前保存的文件保持原样。",
    "无法从 {library} 中找到函数 {function}。",
    "软件无法在它所在的文件夹中写入文件：\r\n{folder}\r\n"
    "软件每次启动都要在这里放置它的表格库文件，搜索结果也保存在这里。\r\n"
    "请把软件移到一个您可以写入的文件夹（例如您的主文件夹）后再打开。",
    "软件无法写入它所需的文件：\r\n{file}\r\n原因：{cause}\r\n"
    "软件每次启动都要在它所在的文件夹中放置表格库文件和清理脚本。请腾出空间或把软件移到别的文件夹后再打开。",
    "磁盘已满",
    "没有写入权限",
    "写入出错（错误代码 {code}）",
    "那里有一个同名的文件夹",
    "软件无法读取它所需的文件：\r\n{file}\r\n原因：{cause}\r\n请删掉或改正它后再打开软件。",
    "没有读取权限",
    "读取出错（错误代码 {code}）",

    "用法：strevo [--site https://主机[:端口]]\r\n"
    "\r\n"
    "  --site 地址   本次启动使用的搜索网站，例如 https://example.com 或 https://[::1]:8443\r\n"
    "  --help        显示本说明\r\n"
    "  --version     显示版本\r\n"
    "\r\n"
    "搜索网站依次取自 --site、环境变量 STREVO_SITE、软件所在文件夹中 strevo.ini 的 site= 行{built_in_site}。",
    "用法：strevo-cli [选项]    无人值守地搜索一次，写出与窗口相同的文件\r\n"
    "\r\n"
    "  --keyword 关键词    要搜索的关键词（默认 CCTV）\r\n"
    "  --lineup 文件       按频道清单搜索其中每个频道，写出按分组排好的文件（不能与 --keyword 同用）\r\n"
    "  --pages 页数        最多读取的结果页数，从 1 起的整数（默认 30）\r\n"
    "  --family 类型       all、ipv6 或 ipv4：保留哪类地址（默认 all）\r\n"
    "  --check             检测每个直播源是否有效；不写则不检测\r\n"
    "  --measure           实测播放：把检测有效的直播源实际播放几秒，量出速度和分辨率（需要 --check）\r\n"
    "  --best 个数         每台最多保留几个直播源，播放最好的优先，从 0 起的整数；0 全部保留（默认 0）\r\n"
    "  --order 顺序        address、station、time、resolution 或 speed：按直播源、电视台、验证时间、清晰度\r\n"
    "                      或实测速度（最快的在前）排序（默认 address）\r\n"
    "  --site 地址         搜索网站，例如 https://example.com 或 https://[::1]:8443\r\n"
    "  --out 文件夹        文件保存到哪里（默认软件所在文件夹中的“整理好的直播源”）\r\n"
    "  --no-history        不读也不写文件夹中的运行记录 strevo-history.sqlite（不比较上次的结果）\r\n"
    "  --help              显示本说明\r\n"
    "  --version           显示版本\r\n"
    "\r\n"
    "每个状态都写成标准错误上的一行；标准错误是终端时，逐个直播源的状态换成一行就地刷新的进度\r\n"
    "（已处理的个数、已保留的比例和大约剩下的时间）。退出码：0 文件已保存；1 无法在软件所在的文件夹中放置或读取它的文件；\r\n"
    "2 参数、strevo.ini 或频道清单有误；3 关键词没有搜索结果；4 没有筛选出直播源（旧文件保持不变）；\r\n"
    "5 未设置或无法连接搜索网站；6 有文件无法写入（旧文件保持不变）；7 表格库无法使用；\r\n"
    "128 加信号编号（Linux）或 130（Windows）：被中止（Ctrl+C 等），不留下写了一半的文件。\r\n"
    "\r\n"
    "搜索网站依次取自 --site、环境变量 STREVO_SITE、软件所在文件夹中 strevo.ini 的 site= 行{built_in_site}。",
    "，都没有时使用 {site}",
    "；都没有时无法搜索",
    "Strevo {version}",
    "搜索网站地址不可用：{address}（来自 {origin}）\r\n{reason}",
    "{file} 第 {line_number} 行的搜索网站地址不可用：\r\n{line}\r\n{reason}",
    "地址必须以 https:// 开头。",
    "地址不能带用户名或密码。",
    "地址只能是 https://主机 或 https://主机:端口，不能带路径、查询或片段。",
    "主机名不对：只能是域名、IPv4 地址或写在方括号里的 IPv6 地址。",
    "端口必须是 1 到 65535 之间的数字。",
    "地址里不能有控制字符（上面以 \\x 加两位十六进制数显示）。",
    "{file} 既不是 UTF-8 也不是 UTF-16 文本，软件无法读取。\r\n请用记事本打开它，另存为 UTF-8 后再打开软件。",
    "{file} 的第 {first} 行和第 {second} 行都设置了搜索网站（site=），只能保留一行。",
    "--pages 只接受从 1 起的整数，不接受 {value}。\r\n用 --help 查看用法。",
    "{option} 后面缺少值。\r\n用 --help 查看用法。",
    "{option} 不接受 {value}，只能是 {choices}。",
    "--best 只接受从 0 起的整数，不接受 {value}。\r\n用 --help 查看用法。",
    "--measure 需要 --check：只有检测有效的直播源才能实测播放。\r\n用 --help 查看用法。",
    "无法识别的参数：{argument}\r\n用 --help 查看用法。",

    "新 {fresh} · 失效 {dropped} · 消失 {vanished}",
    "本次搜索没有记入运行记录 {file}：{cause}。",
    "它不是数据库文件，软件没有改动它",
    "它不是 Strevo 的运行记录，软件没有改动它",
    "它由更新版本的 Strevo 写入（记录格式 {version}），软件没有改动它",
    "它被其他程序占用超过 10 秒",
    "数据库出错（错误代码 {code}）",
    "找不到频道清单文件：\r\n{file}",
    "{file} 是一个文件夹，不是频道清单文件。",
    "无法读取频道清单文件：\r\n{file}\r\n原因：{cause}",
    "频道清单文件是空的：\r\n{file}",
    "频道清单文件既不是 UTF-8、UTF-16 也不是 GBK 文本，软件无法读取：\r\n{file}\r\n"
    "请用记事本打开它，另存为 UTF-8 后再试。",
    "频道清单文件 {file} 的第 {line} 行有控制字符（例如制表符），请删掉后再试。",
    "频道清单文件 {file} 的第 {line} 行超过 {limit} 个字符，软件不读这么长的行。",
    "频道清单文件 {file} 中的频道超过 {limit} 个（第 {line} 行起），请把它分成几个清单。",
    "频道清单文件 {file} 里没有任何频道。\r\n"
    "每行写一个频道名，别名用 | 隔开，例如 CCTV1|CCTV-1；分组写成一行 央视频道,#genre#。",
    "第 {channel}/{channels} 台：正在搜索“{term}”···",
    "第 {channel}/{channels} 台：正在搜索“{term}”，第 {page} 页，共 {pages} 页···",
    "抱歉，清单中的频道都没有筛选出有效的直播源，\r\n请增大搜索页数再试试吧。",
    "已完成：清单 {channels} 台都有源，整理好的Excel、TXT及M3U文件已保存在运行目录下。",
    "已完成：清单 {channels} 台中 {served} 台有源，无源的是 {names}。文件已保存在运行目录下。",
    "{names}，另有 {more} 台",
    "--lineup 和 --keyword 只能用一个：有频道清单时按清单搜索。\r\n用 --help 查看用法。",
    "选择频道清单",
    "频道清单（文本文件）",
};

// Built once, on first use, in a thread-safe static initializer; the returned reference stays
// valid for the whole program.
const std::array<std::string, text_count>& converted() {
    static const std::array<std::string, text_count> all = [] {
        std::array<std::string, text_count> texts;
        for (size_t i = 0; i < text_count; ++i) texts[i] = gbk(sources[i]);
        return texts;
    }();
    return all;
}

// A linear search where the first pair with a matching name wins; an unknown name yields an empty
// view, which is how a slot without a value becomes empty.
std::string_view slot_value(std::string_view name, std::span<const TextSlot> slots) {
    for (const auto& [slot, value] : slots) {
        if (slot == name) return value;
    }
    return {};
}

}  // namespace

// at() throws std::out_of_range for UserText::count or any value outside the table rather than
// reading past it.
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
        // Searching from at + 1 because find_text counts from 1; the search skips trail bytes of
        // double-byte characters, so a brace inside one is never taken for a slot.
        const int open = find_text(pattern, "{", static_cast<int>(at) + 1);
        const int close = open == -1 ? -1 : find_text(pattern, "}", open + 1);
        // A '{' without a later '}' ends slot filling: the rest of the pattern, brace included, is
        // copied as it stands.
        if (close == -1) break;
        const size_t name_start = static_cast<size_t>(open);  // 1-based '{' is 0-based name
        // close is the 1-based position of '}', so close - 1 is its 0-based index. For "a{x}b":
        // open 2, close 4, name_start 2, name_end 3; "a" is copied, the name is "x", and copying
        // resumes at index 4, giving "a" + value + "b".
        const size_t name_end = static_cast<size_t>(close) - 1;
        filled.append(pattern, at, name_start - 1 - at);
        filled += slot_value(pattern.substr(name_start, name_end - name_start), slots);
        // Resuming just past the '}' means the inserted value is never scanned, so a value holding
        // "{name}" stays literal.
        at = name_end + 1;
    }
    filled.append(pattern, at);
    return filled;
}

bool is_filled_with_numbers(std::string_view text, UserText which) {
    const std::string& pattern = user_text(which);
    size_t at = 0;  // in the text
    size_t from = 0;  // in the pattern
    // Slot by slot: the pattern's words up to the slot, then a run of digits in its place.
    while (from < pattern.size()) {
        const int open = find_text(pattern, "{", static_cast<int>(from) + 1);
        const int close = open == -1 ? -1 : find_text(pattern, "}", open + 1);
        // With no slot left, the words run to the pattern's end, so the final comparison also
        // checks the trailing text.
        const size_t words_end = close == -1 ? pattern.size() : static_cast<size_t>(open) - 1;
        const std::string_view words = std::string_view(pattern).substr(from, words_end - from);
        // Words must match byte for byte, including code-page-936 bytes; any difference rejects
        // the text.
        if (text.substr(at, words.size()) != words) return false;
        at += words.size();
        if (close == -1) break;
        const size_t digits_start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at == digits_start) return false;
        // close, being 1-based, is already the 0-based index just after the '}'. For "{seconds} 秒"
        // against "12 秒": the digits 12 fill the slot, then " 秒" must match what remains.
        from = static_cast<size_t>(close);
    }
    // Trailing bytes beyond the pattern make the text not a match.
    return at == text.size();
}

// Reads the UTF-8 table directly and never triggers the code-page conversion.
std::string_view user_text_source(UserText which) { return sources.at(static_cast<size_t>(which)); }

std::string terminal_text(std::string_view text) {
    std::string out;
    // Every carriage return is dropped, so the table's CR LF becomes a plain LF; in UTF-8 the byte
    // 0x0D never appears inside a multibyte character.
    for (const char c : text_to_utf8(text)) {
        if (c != '\r') out += c;
    }
    return out;
}

}  // namespace strevo
