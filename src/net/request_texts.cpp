/*
 * Appends the default lines a caller's header text lacks, and asks libcurl to leave out its own
 * default lines.
 */
#include "net/request_texts.h"

#include <array>

#include "net/headers.h"

namespace strevo {

std::string_view method_verb(HttpMethod method) {
    static constexpr std::array<std::string_view, 8> verbs = {
        "GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};
    // Indexed by enumerator order, which the array follows.
    return verbs[static_cast<size_t>(method)];
}

void complete_header_text(std::string& header_text, std::string_view url, HttpMethod method,
                          HeaderCompletion completion) {
    // Only an empty text gets this line without the leading CR LF that every appended line
    // carries.
    if (completion.accept_first_when_empty && header_text.empty()) header_text = "Accept: */*";
    if (!has_header(header_text, "Accept:")) header_text += accept_line;
    if (!has_header(header_text, "Referer:")) header_text += referer_line(url);
    if (!has_header(header_text, "Accept-Language:")) header_text += accept_language_line;
    if (completion.agent_line && !has_header(header_text, "User-Agent:")) {
        header_text += "\r\nUser-Agent: " + std::string(default_agent);
    }
    if (method == HttpMethod::post && !has_header(header_text, "Content-Type:"))
        header_text += form_type_line;
}

void leave_out_curl_defaults(HeaderList& list, std::string_view header_text) {
    if (!has_header(header_text, "Accept:")) list.append("Accept:");
    if (!has_header(header_text, "Content-Type:")) list.append("Content-Type:");
    // An empty "Name:" entry makes libcurl drop that header; Expect is always dropped, the others
    // only when the text supplies none.
    list.append("Expect:");
}

}  // namespace strevo
