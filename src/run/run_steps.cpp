#include "run/run_steps.h"

#include "net/transfer_failure.h"
#include "net/web_request.h"
#include "output/user_texts.h"
#include "text/code_page.h"

namespace strevo {

// What keeps the first page from telling the total, when it is the site and not the
// keyword, in the words of the box: no answer at all, an answer too slow or cut short, too
// large a page, redirects without end, a status other than 200, or a page that is not the
// UTF-8 it must be. Only a page read whole may say "no results".
std::optional<std::string> site_problem(const TransferResult& first_page) {
    switch (classify(first_page)) {
        case TransferFailure::none: break;
        case TransferFailure::too_many_redirects: return user_text(UserText::site_redirect_loop);
        case TransferFailure::no_answer:
        case TransferFailure::timed_out:
        case TransferFailure::too_slow: return user_text(UserText::site_too_slow);
        case TransferFailure::cut_short: return user_text(UserText::site_page_cut_short);
        case TransferFailure::too_large:
            return user_text(UserText::site_page_too_large, {{"limit", std::to_string(body_limit >> 20)}});
        case TransferFailure::headers_too_large: return user_text(UserText::site_headers_too_large);
        case TransferFailure::closed:
            if (first_page.answered()) return user_text(UserText::site_page_cut_short);
            return user_text(UserText::site_unreachable);
        default: return user_text(UserText::site_unreachable);
    }
    if (first_page.status != 200) return user_text(UserText::site_http_status, {{"status", std::to_string(first_page.status)}});
    if (!is_valid_utf8(as_text(first_page.body))) return user_text(UserText::site_page_encoding);
    return std::nullopt;
}



}  // namespace strevo
