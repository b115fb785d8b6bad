#include "net/curl_transfer.h"

namespace strevo {
namespace {

struct CurlShareCloser {
    void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};

bool global_init_done() {
    static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return done;
}

}  // namespace

void HeaderList::append(const std::string& line) {
    if (curl_slist* longer = curl_slist_append(list_, line.c_str())) list_ = longer;
}

Transfer new_transfer(std::string url) {
    Transfer transfer;
    transfer.url = std::move(url);
    if (!global_init_done()) return transfer;
    transfer.handle.reset(curl_easy_init());
    CURL* h = transfer.handle.get();
    if (h == nullptr) return transfer;
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(h, CURLOPT_PROXY_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(h, CURLOPT_PROXY_SSL_VERIFYHOST, 0L);
    // Schannel (Windows) would also ask for the certificate's revocation state, which a
    // self-signed or offline certificate cannot give; OpenSSL ignores the option.
    curl_easy_setopt(h, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NO_REVOKE));
    curl_easy_setopt(h, CURLOPT_PROXY_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NO_REVOKE));
    curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(h, CURLOPT_PROXY, "");  // no proxy from the environment
    // Every transfer has its connection to itself, as a request of its own would: no server
    // is kept waiting on an idle connection, and no answer depends on an earlier one.
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, redirect_limit);
    return transfer;
}

CURLSH* process_cookie_store() {
    static const std::unique_ptr<CURLSH, CurlShareCloser> store = [] {
        global_init_done();
        CURLSH* share = curl_share_init();
        if (share != nullptr) curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        return std::unique_ptr<CURLSH, CurlShareCloser>(share);
    }();
    return store.get();
}

}  // namespace strevo
