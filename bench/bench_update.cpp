// The update check: what starting one costs the UI thread, and a whole check
// (fetch over loopback HTTP, read, decide) against a server in this process.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "update/pending.h"

namespace {

using namespace tessary::update;

// The version is above the 1.0.0 the benchmarks claim to run and differs from the skipped 1.2.0,
// so a working check ends in Available.
constexpr std::string_view MANIFEST =
    R"({"version":"9.0.0","url":"https://example.invalid/get","notes_url":"https://example.invalid/notes"})";

class NothingFetcher final : public ManifestFetcher {
 public:
  std::expected<std::string, std::string> fetch(const std::string&, const FetchOptions&) override {
    return std::unexpected(std::string("offline"));
  }
};

// Answers every connection with the manifest and closes it.
class ManifestServer {
 public:
  // The port is left at zero, so the kernel picks a free one and getsockname reads it back for
  // url(). The socket already listens when the constructor returns, so a client that connects
  // before serve() is running waits in the backlog.
  ManifestServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 64);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~ManifestServer() {
    // The order matters: serve() has to see the flag and be joined before its listener is closed.
    // An idle server notices within about one 20 ms poll.
    stopping_ = true;
    thread_.join();
    ::close(listener_);
  }
  std::string url() const { return fmt::format("http://127.0.0.1:{}/updates.json", port_); }

 private:
  void serve() {
    const std::string response = fmt::format(
        "HTTP/1.1 200 OK\r\nContent-Length: {}\r\nConnection: close\r\n\r\n{}", MANIFEST.size(), MANIFEST);
    while (!stopping_) {
      pollfd entry{listener_, POLLIN, 0};
      if (::poll(&entry, 1, 20) <= 0) continue;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // The headers can arrive in several pieces, so reading goes on until the blank line that
      // ends them. What was asked for is not looked at: the manifest is the answer to any path.
      std::string request;
      char buffer[2048];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
      }
      (void)!::send(fd, response.data(), response.size(), MSG_NOSIGNAL);
      ::close(fd);
    }
  }

  int listener_ = -1;
  std::uint16_t port_ = 0;
  // Written by the destroying thread and read by the serving one, hence atomic.
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// The UI thread's part of a check: making and letting go of its thread. The
// check itself fails at once here, so threads do not pile up.
void BM_SpawnUpdateCheck(benchmark::State& state) {
  // Static because detached threads may still hold this pointer after the benchmark function
  // returns.
  static NothingFetcher fetcher;
  const auto inputs = [] {
    return CheckInputs{.fetcher = &fetcher,
                       .options = production_fetch_options(),
                       .address = "https://example.invalid/",
                       .running_version = "1.0.0",
                       .skipped_version = {}};
  };
  for (auto _ : state) {
    spawn_update_check(false, {}, inputs, start_detached);
  }
  // Outside the timed loop: gives the last detached threads time to end before the next benchmark
  // starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}
// The fixed count bounds how many threads are started and equals that of the empty-thread peer, so
// both figures rest on the same number of spawns.
BENCHMARK(BM_SpawnUpdateCheck)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The peer: a detached thread that does nothing, what any spawn costs here.
void BM_SpawnEmptyThread(benchmark::State& state) {
  for (auto _ : state) std::thread([] {}).detach();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}
BENCHMARK(BM_SpawnEmptyThread)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_WholeCheckOverLoopback(benchmark::State& state) {
  ManifestServer server;
  const CheckInputs inputs{.fetcher = &curl_fetcher(),
                           .options = production_fetch_options(),
                           .address = server.url(),
                           .running_version = "1.0.0",
                           .skipped_version = [] { return std::optional<std::string>("1.2.0"); }};
  for (auto _ : state) {
    UpdateCheckResult result = check_for_update(false, inputs);
    // A check that fails could end early and look fast, so any outcome but an offer is reported as
    // an error.
    if (!std::holds_alternative<Available>(result.outcome)) state.SkipWithError("the check did not offer 9.0.0");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_WholeCheckOverLoopback)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
