#pragma once
// One HTTPS GET of the manifest, bounded in every direction: connection,
// silence, total time and body size. The options are a value so that tests
// can shorten the waits and trust a CA of their own; the program always uses
// `production_fetch_options`.

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessary::update {

struct FetchOptions {
  std::chrono::milliseconds connect_timeout{0};
  // A transfer slower than one byte a second for this long fails.
  std::chrono::seconds read_timeout{0};
  std::chrono::milliseconds total_timeout{0};
  std::size_t body_cap = 0;
  std::size_t max_redirects = 0;
  // A CA bundle trusted instead of the system's; tests only.
  std::optional<std::filesystem::path> extra_ca_file;
  bool operator==(const FetchOptions&) const = default;
};

inline constexpr std::size_t MANIFEST_BODY_CAP = 64 * 1024;

FetchOptions production_fetch_options();

// The protocols a fetch of this address may use: "https", and also "http"
// when the host is a loopback literal (127.0.0.0/8 or [::1]; the name
// localhost does not count).
std::string allowed_protocols(std::string_view url);

class ManifestFetcher {
 public:
  virtual ~ManifestFetcher() = default;
  // The body of a successful response, or the failure in words.
  virtual std::expected<std::string, std::string> fetch(const std::string& url, const FetchOptions& options) = 0;
};

// The libcurl fetcher. The first fetch of the process initialises libcurl's
// global state (on the calling thread, never the UI thread's), which is
// never cleaned up: a check may still run while the process exits.
ManifestFetcher& curl_fetcher();

}  // namespace tessary::update
