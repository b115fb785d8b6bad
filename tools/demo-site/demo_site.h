// The demo search site: result pages over HTTPS and the stream endpoints their addresses
// point at over plain HTTP, all on loopback.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loopback_ports.h"
#include "site_data.h"

namespace strevo::demo {

struct SiteOptions {
    std::string bind = "127.0.0.1";
    int port = 8443;      // 0: any free port
    int stream_port = 0;  // 0: any free port
    // Streams as they are out in the world: besides the live ones, some answer only after
    // a pause, some accept the connection and never answer, some are refused, across
    // 127.0.0.1 to 127.0.0.4 and [::1]; a relay with a limit carries some channels, and a
    // silent host holds many addresses. A probed run then waits out the time-outs of the
    // silent ones, which is why the tests mostly leave it off.
    bool lifelike = false;
    // When set, a search for exactly the keyword of a benchmark set (benchmark_set_keyword)
    // finds the sources of that set instead, served with the lifelike hosts.
    std::string benchmark_keyword;
    // How long the relay takes to answer a request: it fetches what it relays from the
    // channel's source first. So requests that arrive together overlap and meet its limit.
    std::chrono::milliseconds relay_answer_time{200};
    // How long the site takes to answer a result page. A site out there takes a few tenths
    // of a second; the demo answers at once unless told, so the tests pay nothing for it.
    std::chrono::milliseconds page_answer_time{0};
};

class DemoSite {
public:
    DemoSite();
    ~DemoSite();
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;

    // Starts listening; false when the site's port cannot be bound.
    bool start(const SiteOptions& options);
    void stop();

    int port() const { return port_; }
    std::string base() const;  // "https://host:port", the search base of the program
    const StreamHosts& stream_hosts() const { return hosts_; }
    // Whether the streams answer on [::1] too (not on a machine without IPv6 loopback).
    bool serves_ipv6() const { return serves_ipv6_; }
    const std::vector<DemoEntry>& entries() const { return entries_; }
    const std::vector<DemoEntry>& benchmark_entries(BenchmarkSet set = BenchmarkSet::spread) const;
    // How many requests the relay is serving now (at most relay_places).
    int relay_in_service() const { return relay_in_service_.load(); }

    // How often each stream path was asked for, by any method.
    std::map<std::string, int> stream_hits() const;

private:
    bool start_stream_servers(int port, bool lifelike);
    httplib::Server* add_stream_server();
    int start_relay();
    void add_site_routes();
    void count_hits(httplib::Server& server);
    void add_stream_routes(httplib::Server& server);
    void add_media_routes(httplib::Server& server, const std::string& prefix, bool slow);
    void add_master_routes(httplib::Server& server, const std::string& path, bool slow,
                           bool overloaded);
    bool wait_if_slow(const httplib::Request& request, bool slow, bool playlist) const;
    void add_relay_routes(httplib::Server& server);
    void serve_relayed(httplib::Response& response, const std::function<void()>& answer);
    const std::vector<DemoEntry>* benchmark_set_of(const std::string& keyword) const;
    void serve_endless(httplib::Response& response, const char* type,
                       std::function<std::string(std::int64_t)> piece);
    void serve_trickled(httplib::Response& response, std::string body,
                        std::int64_t bytes_per_second);
    bool pause(std::chrono::steady_clock::duration how_long) const;
    std::int64_t live_sequence() const;
    void count_hit(const std::string& path);
    void run(httplib::Server& server);

    std::string bind_;
    int port_ = 0;
    StreamHosts hosts_;
    bool serves_ipv6_ = false;
    std::vector<DemoEntry> entries_;
    std::string benchmark_keyword_;
    std::map<BenchmarkSet, std::vector<DemoEntry>> benchmark_entries_;
    std::chrono::milliseconds relay_answer_time_{0};
    std::chrono::milliseconds page_answer_time_{0};
    std::atomic<int> relay_in_service_{0};
    std::chrono::steady_clock::time_point started_;
    std::atomic<bool> stopping_{false};
    std::unique_ptr<httplib::Server> site_;
    std::vector<std::unique_ptr<httplib::Server>> stream_servers_;
    SilentListener silent_;
    SilentListener silent_host_;
    RefusingPort refusing_;
    std::vector<std::thread> threads_;
    mutable std::mutex hits_mutex_;
    std::map<std::string, int> hits_;
};

}  // namespace strevo::demo
