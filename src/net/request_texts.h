// The texts every request of the program sends unless its caller says otherwise.
#pragma once

#include <string>
#include <string_view>

#include "net/curl_transfer.h"

namespace strevo {

inline constexpr std::string_view default_agent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
inline constexpr std::string_view accept_line = "\r\nAccept: */*";
inline constexpr std::string_view accept_language_line = "\r\nAccept-Language: zh-cn";
inline constexpr std::string_view form_type_line =
    "\r\nContent-Type: application/x-www-form-urlencoded";

enum class HttpMethod { get, post, head, put, options, delete_, trace, connect };

std::string_view method_verb(HttpMethod method);

inline std::string referer_line(std::string_view url) {
    return "\r\nReferer: " + std::string(url);
}

// How the two request functions complete a header text: the page request starts an empty
// text with "Accept: */*" and sends its agent apart; the object request sends the agent as
// a header line of its own.
struct HeaderCompletion {
    bool accept_first_when_empty = false;
    bool agent_line = false;
};

// Appends, in their fixed order, the default lines that the header text lacks (names are
// looked for without case): Accept, Referer with the address, Accept-Language, the agent
// line when asked for, and for POST the form type.
void complete_header_text(std::string& header_text, std::string_view url, HttpMethod method,
                          HeaderCompletion completion);

// libcurl adds Accept, Content-Type and Expect lines of its own unless told to leave them
// out: a request of this program sends only what its header text says.
void leave_out_curl_defaults(HeaderList& list, std::string_view header_text);

}  // namespace strevo
