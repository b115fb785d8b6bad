#include "lineup/channel_name.h"

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/code_page.h"
#include "text/double_byte.h"
#include "text/text_search.h"

namespace strevo {
namespace {

// Traditional characters as their simplified forms, each pair written traditional first.
// Only characters that occur in channel and place names: names are compared, not text
// converted, so a character missing here makes a name miss its channel, never a wrong match.
// Code page 936 holds both forms of each, so the table works on the program's own texts.
constexpr std::string_view traditional_pairs[] = {
    "衛卫", "視视", "鳳凤", "臺台", "電电", "東东", "廣广", "華华", "綜综", "藝艺", "劇剧", "書书", "財财", "經经", "體体", "軍军",
    "農农", "紀纪", "錄录", "國国", "際际", "兒儿", "聞闻", "樂乐", "遊游", "戲戏", "環环", "線线", "風风", "雲云", "貴贵", "龍龙",
    "遼辽", "蘇苏", "陝陕", "寧宁", "廈厦", "灣湾", "門门", "頻频", "陽阳", "慶庆", "亞亚", "區区", "學学", "濟济", "聯联", "運运",
    "動动", "畫画", "鐵铁", "漢汉", "場场", "實实", "業业", "黃黄", "時时", "購购", "錫锡", "溫温", "嶺岭", "開开", "車车", "馬马",
    "麗丽", "鄭郑", "濱滨", "爾尔", "齊齐", "蘭兰", "烏乌", "魯鲁", "內内", "網网", "導导", "優优", "選选", "數数", "碼码", "頭头",
    "點点", "讀读", "說说", "語语", "話话", "資资", "訊讯", "報报", "師师", "歷历", "鄉乡", "園园", "習习", "氣气", "聲声", "愛爱",
    "夢梦", "戰战", "劍剑", "奧奥", "寶宝", "厲厉", "島岛", "灘滩", "滬沪", "閩闽", "贛赣", "晉晋", "瀋沈", "長长", "寬宽",
};

// Picture-quality words a site or a list adds after a name; the longer of two that end
// alike first.
enum class WordKind { chinese, letters, digits };
struct QualityWord {
    std::string_view utf8;
    WordKind kind;
};
constexpr QualityWord quality_words[] = {
    {"超高清", WordKind::chinese}, {"高清", WordKind::chinese}, {"超清", WordKind::chinese},
    {"标清", WordKind::chinese},   {"蓝光", WordKind::chinese}, {"FHD", WordKind::letters},
    {"UHD", WordKind::letters},    {"HD", WordKind::letters},   {"1080P", WordKind::digits},
    {"720P", WordKind::digits},    {"4K", WordKind::digits},    {"8K", WordKind::digits},
};

struct Tables {
    std::unordered_map<std::string, std::string> simplified;  // two bytes to two bytes
    std::vector<std::pair<std::string, WordKind>> words;       // code page 936
    std::string middle_dot = gbk("·");
};

const Tables& tables() {
    static const Tables all = [] {
        Tables t;
        for (const std::string_view pair : traditional_pairs) {
            const std::string both = gbk(pair);
            if (both.size() == 4) t.simplified.emplace(both.substr(0, 2), both.substr(2));
        }
        for (const QualityWord& word : quality_words) t.words.emplace_back(gbk(word.utf8), word.kind);
        return t;
    }();
    return all;
}

bool is_separator(std::string_view c) {
    return c == " " || c == "\t" || c == "-" || c == "_" || c == tables().middle_dot;
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The name cut into its characters, each with whether a separator stood before it.
struct Characters {
    std::vector<std::string> chars;
    std::vector<bool> separated;  // separated[i]: a separator was left out before chars[i]
    bool separated_at_end = false;

    std::string joined(size_t count) const {
        std::string text;
        for (size_t i = 0; i < count; ++i) text += chars[i];
        return text;
    }
};

Characters characters_of(std::string_view name) {
    const std::string ascii = text_upper(text_to_half_width(name));
    Characters result;
    bool pending_separator = false;
    for (size_t i = 0; i < ascii.size();) {
        const size_t width = char_width(ascii, i);
        std::string c = ascii.substr(i, width);
        i += width;
        if (is_separator(c)) {
            pending_separator = true;
            continue;
        }
        if (const auto found = tables().simplified.find(c); found != tables().simplified.end()) c = found->second;
        result.chars.push_back(std::move(c));
        result.separated.push_back(pending_separator);
        pending_separator = false;
    }
    result.separated_at_end = pending_separator;
    return result;
}

// Whether `word`, ending the first `end` characters, is a quality word there and not a part
// of the name: "湖南卫视HD", "CCTV1HD" and "CGTN HD" lose it; "CCTV4K" and "CCTV-4K" (a
// channel of its own) keep their "4K", since after letters a word of digits is a number of
// the name.
bool ends_with_quality_word(const Characters& name, size_t end, const std::string& word, WordKind kind,
                            size_t& word_chars) {
    const std::string text = name.joined(end);
    if (text.size() <= word.size() || !text.ends_with(word)) return false;
    // The word must start on a character boundary of the name.
    size_t start = end;
    size_t bytes = 0;
    while (start > 0 && bytes < word.size()) bytes += name.chars[--start].size();
    if (bytes != word.size() || start == 0) return false;
    word_chars = end - start;
    const std::string& before = name.chars[start - 1];
    const bool separated = name.separated[start];
    if (kind == WordKind::chinese || before.size() == 2) return true;
    if (is_ascii_letter(before[0])) return kind == WordKind::letters && separated;
    return kind == WordKind::letters || separated;
}

}  // namespace

std::string channel_key(std::string_view name) {
    const Characters characters = characters_of(name);
    size_t end = characters.chars.size();
    for (bool cut = true; cut;) {
        cut = false;
        for (const auto& [word, kind] : tables().words) {
            size_t word_chars = 0;
            if (ends_with_quality_word(characters, end, word, kind, word_chars)) {
                end -= word_chars;
                cut = true;
                break;
            }
        }
    }
    return characters.joined(end);
}

}  // namespace strevo
