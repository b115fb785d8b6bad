// Ports on several loopback addresses at once that behave like dead streams do out there:
// one that accepts connections and never answers, one that nothing listens on.
#pragma once

#include <atomic>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "socket_calls.h"

namespace strevo::demo {

// An owned socket.
class Socket {
  public:
    Socket() = default;
    explicit Socket(sockets::Handle handle) : handle_(handle) {}
    ~Socket();
    Socket(Socket&& other) noexcept : handle_(other.release()) {}
    Socket& operator=(Socket&& other) noexcept;
    sockets::Handle get() const { return handle_; }
    bool valid() const { return handle_ != sockets::invalid; }
    sockets::Handle release();

  private:
    sockets::Handle handle_ = sockets::invalid;
};

// Binds one TCP port on every one of the addresses ("127.0.0.2", "::1"), the port the
// system chooses for the first of them when `port` is 0; empty when any of them fails.
std::vector<Socket> bind_same_port(std::span<const char* const> addresses, int port);
int port_of(const Socket& socket);

// Accepts every connection and keeps it, reading and dropping what the client sends and
// never answering, until the client gives up. One thread holds all of them, so any number
// of such clients costs no worker of a real server.
class SilentListener {
  public:
    SilentListener() = default;
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    // Listens on a port shared by all the addresses; 0 when it cannot.
    int start(std::span<const char* const> addresses);
    void stop();
    // How many connections it holds now.
    int held() const { return held_.load(); }

  private:
    void serve();

    std::vector<Socket> listeners_;
    std::vector<Socket> held_sockets_;  // only the serving thread touches these
    Socket wake_read_;
    Socket wake_write_;
    std::atomic<int> held_{0};
    std::thread thread_;
};

// A port bound on all the addresses with nobody listening: connections to it are refused,
// and no other program can start listening there while this is held.
class RefusingPort {
  public:
    // 0 when it cannot.
    int reserve(std::span<const char* const> addresses);

  private:
    std::vector<Socket> sockets_;
};

}  // namespace strevo::demo
