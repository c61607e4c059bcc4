/*
 * Downloads the manifest with a fresh libcurl handle per call and works out which protocols an
 * address may use. fetch blocks the calling thread while write_body gathers the bytes in a local
 * Body, then returns the text or a failure in words. Transfers share just the fetcher object and
 * libcurl's one-time initialisation. The handles sit in unique_ptrs, so early returns release them
 * too.
 */
#include "update/fetch.h"

#include <arpa/inet.h>

#include <memory>
#include <mutex>

#include <curl/curl.h>
#include <fmt/format.h>

namespace tessary::update {
namespace {

constexpr long MAX_REDIRECTS = 5;

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

bool is_loopback_literal(std::string_view host) {
  // libcurl's URL parser hands out an IPv6 host with its brackets.
  if (host == "[::1]") return true;
  const std::string text(host);
  in_addr address{};
  // inet_pton takes only the dotted quad, so "127.1" or a name never passes.
  if (inet_pton(AF_INET, text.c_str(), &address) != 1) return false;
  return (ntohl(address.s_addr) >> 24) == 127;
}

struct Body {
  std::string text;
  std::size_t cap = 0;
  bool over_cap = false;
};

// Counting here is what bounds a body without a declared length (chunked):
// returning less than offered makes libcurl end the transfer.
std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const std::size_t bytes = size * count;
  // The text never outgrows the cap, so the subtraction cannot wrap. With a cap of 65536 and 65000
  // bytes held, 536 more fit and 537 are refused.
  if (bytes > body->cap - body->text.size()) {
    body->over_cap = true;
    return 0;
  }
  body->text.append(data, bytes);
  return bytes;
}

class CurlFetcher final : public ManifestFetcher {
 public:
  std::expected<std::string, std::string> fetch(const std::string& url, const FetchOptions& options) override {
    static std::once_flag initialised;
    // Checks on different threads may get here together; call_once makes the later ones wait until
    // the initialisation is done.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    const std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle) return std::unexpected(std::string("cannot create a transfer"));
    CURL* easy = handle.get();
    Body body;
    body.cap = options.body_cap;
    char error_text[CURL_ERROR_SIZE] = {};
    const std::string protocols = allowed_protocols(url);
    const auto ca_file = options.extra_ca_file ? options.extra_ca_file->string() : std::string();

    bool set = curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK;
    set &= curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols.c_str()) == CURLE_OK;
    set &= curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    // curl_easy_setopt is variadic and reads a long here, so the cast is required; the same goes
    // for the timeouts below.
    set &= curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(options.max_redirects)) == CURLE_OK;
    // Even an address that may start on http can be redirected to https only.
    set &= curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK;
    set &= curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count())) ==
           CURLE_OK;
    set &= curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
    // This option counts whole seconds, which is why read_timeout is not in milliseconds.
    set &= curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.read_timeout.count())) == CURLE_OK;
    set &= curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.total_timeout.count())) == CURLE_OK;
    // Refuses a declared length above the cap before the body is read; write_body covers the
    // undeclared ones.
    set &= curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.body_cap)) == CURLE_OK;
    // Keeps libcurl from using signals for its timeouts, which a program with several threads
    // needs.
    set &= curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    // Turns a status of 400 or above into a failure, so an error page is not returned as a
    // manifest.
    set &= curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L) == CURLE_OK;
    set &= curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, write_body) == CURLE_OK;
    // libcurl keeps the pointers to body and error_text, so both must outlive the transfer.
    set &= curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body) == CURLE_OK;
    set &= curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_text) == CURLE_OK;
    if (!ca_file.empty()) set &= curl_easy_setopt(easy, CURLOPT_CAINFO, ca_file.c_str()) == CURLE_OK;
    // One refused option ends the fetch here, so no request goes out with a limit missing.
    if (!set) return std::unexpected(std::string("the transfer's options were refused"));

    const CURLcode code = curl_easy_perform(easy);
    // Tested before the code, because write_body's refusal also fails the transfer, and libcurl's
    // write error would hide the real cause.
    if (body.over_cap) return std::unexpected(fmt::format("the body is larger than {} bytes", options.body_cap));
    if (code != CURLE_OK) {
      const std::string_view detail = error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
      return std::unexpected(std::string(detail));
    }
    return std::move(body.text);
  }
};

}  // namespace

FetchOptions production_fetch_options() {
  return FetchOptions{.connect_timeout = std::chrono::seconds(10),
                      .read_timeout = std::chrono::seconds(30),
                      .total_timeout = std::chrono::seconds(60),
                      .body_cap = MANIFEST_BODY_CAP,
                      .max_redirects = MAX_REDIRECTS,
                      .extra_ca_file = std::nullopt};
}

std::string allowed_protocols(std::string_view url) {
  const std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
  if (!handle) return "https";
  const std::string text(url);
  if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return "https";
  char* scheme = nullptr;
  char* host = nullptr;
  bool loopback_http = false;
  if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) {
    loopback_http = std::string_view(scheme) == "http" && is_loopback_literal(host);
  }
  // Freed only after the comparison, which looks straight into these strings; either may still be
  // null.
  curl_free(scheme);
  curl_free(host);
  return loopback_http ? "https,http" : "https";
}

ManifestFetcher& curl_fetcher() {
  // Never destroyed: a detached check may still use it at exit.
  static auto* fetcher = new CurlFetcher();
  return *fetcher;
}

}  // namespace tessary::update
