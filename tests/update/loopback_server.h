#pragma once
// An HTTP server on 127.0.0.1 and an ephemeral port, answering each
// connection with a scripted response on a thread of its own. Every wait is
// bounded, so a test that goes wrong ends instead of hanging.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace tessary::update::testing {

class Connection {
 public:
  explicit Connection(int fd) : fd_(fd) {}
  // False once the peer has gone.
  bool send(std::string_view bytes);
  // Waits up to `limit` for the peer to close; true when it did.
  bool wait_for_close(std::chrono::milliseconds limit);

 private:
  int fd_;
};

class LoopbackServer {
 public:
  using Script = std::function<void(Connection&, const std::string& request)>;
  explicit LoopbackServer(Script script);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::string url(std::string_view path = "/manifest.json") const;
  int connections() const { return connections_.load(); }

 private:
  void serve();

  Script script_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

std::string http_response(int status, std::string_view body);

// A port on 127.0.0.1 with nobody listening.
std::uint16_t closed_port();

}  // namespace tessary::update::testing
