/*
 * Runs the real curl_fetcher against scripted servers on the loopback interface. Most tests go
 * through check_at, which makes a full manual check, and expect Failed; several also look at what
 * the server saw, to show that a connection was not made or that a body was cut short. Time limits
 * are checked by the clock, with bounds that leave room for a slow machine.
 */
#include "update/fetch.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "support/log_capture.h"
#include "update/check.h"
#include "update/loopback_server.h"

namespace tessary::update {
namespace {

using namespace std::chrono_literals;
using testing::Connection;
using testing::http_response;
using testing::LoopbackServer;

// Newer than the running 1.0.0 in check_at, so a body that does get through gives Available and
// cannot pass for a failure.
constexpr std::string_view MANIFEST =
    R"({"version":"9.0.0","url":"https://example.invalid/get","notes_url":"https://example.invalid/notes"})";

// The production bounds with short waits, so that failures come quickly.
FetchOptions test_options() {
  // Starting from the production values keeps the real body cap and redirect limit under test;
  // just the waits change.
  FetchOptions options = production_fetch_options();
  options.connect_timeout = 2s;
  options.read_timeout = 1s;
  options.total_timeout = 10s;
  return options;
}

UpdateCheckResult check_at(const std::string& address, const FetchOptions& options = test_options()) {
  // A manual check does not ask for the skipped version, which is why that function can stay empty
  // here.
  return check_for_update(true, CheckInputs{.fetcher = &curl_fetcher(),
                                            .options = options,
                                            .address = address,
                                            .running_version = "1.0.0",
                                            .skipped_version = {}});
}

bool failed(const UpdateCheckResult& result) { return std::holds_alternative<Failed>(result.outcome); }

TEST(ProductionFetchOptions, BoundEveryWait) {
  const FetchOptions options = production_fetch_options();
  EXPECT_EQ(options.connect_timeout, 10s);
  EXPECT_EQ(options.read_timeout, 30s);
  EXPECT_EQ(options.total_timeout, 60s);
  EXPECT_EQ(options.body_cap, 64u * 1024u);
  EXPECT_EQ(options.max_redirects, 5u);
  EXPECT_EQ(options.extra_ca_file, std::nullopt);
}

TEST(AllowedProtocols, PlainHttpOnlyForALoopbackLiteral) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"https://example.invalid/m.json", "https"},
      {"http://127.0.0.1:8080/m.json", "https,http"},
      {"http://127.255.0.9/m.json", "https,http"},
      {"http://[::1]:8080/m.json", "https,http"},
      {"http://localhost:8080/m.json", "https"},
      {"http://128.0.0.1/m.json", "https"},
      {"http://127.0.0.1.example.invalid/m.json", "https"},
      {"http://example.invalid/m.json", "https"},
      {"file:///etc/hostname", "https"},
      {"not an address", "https"},
  };
  for (const auto& [url, protocols] : cases) EXPECT_EQ(allowed_protocols(url), protocols) << url;
}

TEST(Fetch, AValidManifestIsOffered) {
  LoopbackServer server([](Connection& c, const std::string&) { c.send(http_response(200, MANIFEST)); });
  EXPECT_EQ(check_at(server.url()),
            (UpdateCheckResult{Available{"9.0.0", "https://example.invalid/get", "https://example.invalid/notes"},
                               true}));
}

TEST(Fetch, ErrorStatusesAndBadBodiesFailWithTheirLine) {
  struct Case {
    int status;
    std::string_view body;
    std::string_view line;
  };
  // The error statuses carry a valid manifest, so the status alone has to fail them.
  const Case cases[] = {
      {404, MANIFEST, "debug update: manifest fetch skipped ("},
      {500, MANIFEST, "debug update: manifest fetch skipped ("},
      {200, "<html>", "debug update: manifest parse failed ("},
      {200, R"({"version":9,"url":"https://example.invalid/"})", "debug update: manifest parse failed ("},
  };
  for (const Case& c : cases) {
    LoopbackServer server([&c](Connection& connection, const std::string&) {
      connection.send(http_response(c.status, c.body));
    });
    tessary::testing::TargetLogCapture capture(LOG_TARGET, "%l %v", spdlog::level::debug);
    EXPECT_TRUE(failed(check_at(server.url()))) << c.status << ' ' << c.body;
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].rfind(c.line, 0), 0u) << capture.lines()[0];
  }
}

TEST(Fetch, AnEndlessChunkedBodyIsCutAtTheCap) {
  // Written on the server's thread. Declared before the server, whose destructor joins that
  // thread, so it outlives the last write.
  std::atomic<bool> closed_early{false};
  LoopbackServer server([&](Connection& c, const std::string&) {
    c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    // A chunk is its size in hex, here 4000 for 16384 bytes, then the data. Four chunks reach the
    // cap of 64 KiB, and the fifth goes over it.
    const std::string chunk = fmt::format("{:x}\r\n{}\r\n", 16 * 1024, std::string(16 * 1024, ' '));
    for (int sent = 0; sent < 640; ++sent) {  // 10 MiB
      if (!c.send(chunk)) {
        closed_early = true;
        return;
      }
    }
    c.send("0\r\n\r\n");
  });
  EXPECT_TRUE(failed(check_at(server.url())));
  // The server learns of the cut on a later write; it stops long before its 10 MiB.
  for (int i = 0; i < 100 && !closed_early; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(closed_early);
}

TEST(Fetch, AHugeDeclaredLengthIsRefusedBeforeTheBody) {
  std::atomic<bool> sent_body{false};
  LoopbackServer server([&](Connection& c, const std::string&) {
    c.send("HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\n");
    // The client hangs up without waiting for any of the body.
    if (!c.wait_for_close(5s)) sent_body = c.send(std::string(1024, ' '));
  });
  FetchOptions options = test_options();
  // With the 1 s of test_options, a client that merely waited for the body would time out and hang
  // up within the server's 5 s wait, and so look like one that refused the length.
  options.read_timeout = 5s;
  EXPECT_TRUE(failed(check_at(server.url(), options)));
  EXPECT_FALSE(sent_body);
}

TEST(Fetch, RedirectsGoToHttpsOnly) {
  // Declared first because the other server's script uses it; destruction runs in reverse, so that
  // script has ended before this server goes.
  LoopbackServer second([](Connection& c, const std::string&) { c.send(http_response(200, MANIFEST)); });
  LoopbackServer first([&](Connection& c, const std::string&) {
    c.send(fmt::format("HTTP/1.1 302 Found\r\nLocation: {}\r\nContent-Length: 0\r\n\r\n", second.url()));
  });
  // The target is a loopback address that would be accepted as a first address, so the failure
  // shows that redirects follow a stricter rule.
  EXPECT_TRUE(failed(check_at(first.url())));
  EXPECT_EQ(first.connections(), 1);
  EXPECT_EQ(second.connections(), 0);
}

TEST(Fetch, ASilentServerFailsAfterTheReadTimeout) {
  LoopbackServer server([](Connection& c, const std::string&) { c.wait_for_close(10s); });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(failed(check_at(server.url())));
  // Above the read timeout of 1 s but below the 10 s of both the total limit and the server's
  // wait, so neither of those can explain the end.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 8s);
}

TEST(Fetch, ATrickleFailsAtTheOverallLimit) {
  LoopbackServer server([](Connection& c, const std::string&) {
    c.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
    // A byte every 200 ms would go on for 10 s. No pause comes near the 30 s read timeout set
    // below, which leaves the total limit of 1.5 s to end the transfer.
    for (int i = 0; i < 50; ++i) {
      if (!c.send(" ")) return;
      std::this_thread::sleep_for(200ms);
    }
  });
  FetchOptions options = test_options();
  options.read_timeout = 30s;
  options.total_timeout = 1500ms;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(failed(check_at(server.url(), options)));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 8s);
}

TEST(Fetch, OtherSchemesAndNamedHostsAreRefusedWithoutAConnection) {
  LoopbackServer server([](Connection& c, const std::string&) { c.send(http_response(200, MANIFEST)); });
  const std::string addresses[] = {
      "file:///etc/hostname",
      fmt::format("ftp://127.0.0.1:{}/", server.port()),
      fmt::format("http://localhost:{}/manifest.json", server.port()),
      "",
  };
  for (const std::string& address : addresses) {
    // Calls the fetcher directly, since a check would also give Failed for a body that arrived but
    // could not be parsed.
    const auto body = curl_fetcher().fetch(address, test_options());
    EXPECT_FALSE(body) << address;
  }
  EXPECT_EQ(server.connections(), 0);
}

TEST(Fetch, NothingListeningFails) {
  EXPECT_TRUE(failed(check_at(fmt::format("http://127.0.0.1:{}/m.json", testing::closed_port()))));
}

}  // namespace
}  // namespace tessary::update
