#include "update/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

namespace tessary::update::testing {
namespace {

constexpr auto POLL_STEP = std::chrono::milliseconds(20);
// A client that sends no full HTTP header, for instance one starting a TLS handshake, reaches the
// script after this time with whatever bytes came.
constexpr auto REQUEST_LIMIT = std::chrono::seconds(5);

int bound_listener(std::uint16_t& port, bool listening) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free one; getsockname below finds out which.
  address.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  if (listening) ::listen(fd, 8);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

bool readable(int fd, std::chrono::milliseconds limit) {
  pollfd entry{fd, POLLIN, 0};
  // Also true after a hangup or an error, which the following recv then reports without blocking.
  return ::poll(&entry, 1, static_cast<int>(limit.count())) > 0;
}

std::string read_request(int fd) {
  std::string request;
  const auto deadline = std::chrono::steady_clock::now() + REQUEST_LIMIT;
  char buffer[4096];
  // Searches the whole text each time, as the blank line may be split between two reads.
  while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    if (!readable(fd, POLL_STEP)) continue;
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  return request;
}

}  // namespace

bool Connection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could end
    // the test process.
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool Connection::wait_for_close(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char buffer[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    if (!readable(fd_, POLL_STEP)) continue;
    if (::recv(fd_, buffer, sizeof buffer, 0) <= 0) return true;
  }
  return false;
}

LoopbackServer::LoopbackServer(Script script) : script_(std::move(script)) {
  listener_ = bound_listener(port_, true);
  thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
  stopping_ = true;
  // Waits for a running script to return. The listener is closed after this, when serve no longer
  // uses it.
  thread_.join();
  ::close(listener_);
}

std::string LoopbackServer::url(std::string_view path) const {
  return fmt::format("http://127.0.0.1:{}{}", port_, path);
}

void LoopbackServer::serve() {
  while (!stopping_) {
    if (!readable(listener_, POLL_STEP)) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Counted before the request is read, so a connection that sends nothing useful counts as
    // well.
    ++connections_;
    const std::string request = read_request(fd);
    Connection connection(fd);
    script_(connection, request);
    ::close(fd);
  }
}

std::string http_response(int status, std::string_view body) {
  return fmt::format("HTTP/1.1 {} Scripted\r\nContent-Type: application/json\r\nContent-Length: {}\r\n"
                     "Connection: close\r\n\r\n{}",
                     status, body.size(), body);
}

std::uint16_t closed_port() {
  std::uint16_t port = 0;
  // Bound but not listening, so the port was free a moment ago and connecting to it is refused.
  const int fd = bound_listener(port, false);
  ::close(fd);
  return port;
}

}  // namespace tessary::update::testing
