#include "search/result_pages.h"

#include <algorithm>
#include <cmath>

#include "text/code_page.h"
#include "text/text_search.h"

namespace strevo {

std::string page_address(std::string_view search_base, int page, std::string_view keyword) {
    return std::string(search_base) + "/iptvsearch/?page=" + std::to_string(page) +
           "&s=" + url_encode(keyword, true, true);
}

int read_total(std::string_view first_page_text) {
    // "About 1,234 results" means 1234: the separators belong to the number.
    const std::string count = text_between(first_page_text, "About ", " results");
    return text_to_int(text_replace_pairs(count, {{",", ""}}));
}

int page_count(int total) {
    const double pages = std::floor(static_cast<double>(total) / results_per_page);
    return static_cast<int>(static_cast<double>(static_cast<int>(pages)) + 1.0);
}

// The text conversions end at a zero byte; one in a page (a stray byte in a channel's name)
// would hide every result after it. It becomes the substitute control character instead, a
// control character in its field like any other.
void append_page(std::string& page_text, std::string_view body) {
    if (body.find('\0') == std::string_view::npos) {
        page_text += utf8_page_to_text(body);
    } else {
        std::string whole(body);
        std::replace(whole.begin(), whole.end(), '\0', substitute_character);
        page_text += utf8_page_to_text(whole);
    }
    page_text += "\r\n";
}

}  // namespace strevo
