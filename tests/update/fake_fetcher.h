/*
 * Supplies what check_for_update takes from outside. FakeFetcher gives the same stored answer on
 * each fetch and counts the calls, manifest_json builds a body for it, and fake_inputs joins a
 * fetcher with fixed values.
 */
#pragma once
// A fetcher that answers from memory, for checks without a network.

#include <atomic>
#include <expected>
#include <string>

#include "update/check.h"

namespace tessary::update::testing {

class FakeFetcher final : public ManifestFetcher {
 public:
  explicit FakeFetcher(std::expected<std::string, std::string> answer) : answer_(std::move(answer)) {}
  std::expected<std::string, std::string> fetch(const std::string& url, const FetchOptions&) override {
    ++fetches;
    (void)url;
    return answer_;
  }
  std::atomic<int> fetches{0};

 private:
  std::expected<std::string, std::string> answer_;
};

inline std::string manifest_json(std::string_view version) {
  // The version is pasted in without escaping, so a quote or backslash in it would break the JSON.
  return R"({"version":")" + std::string(version) + R"(","url":"https://example.invalid/get","notes_url":"https://example.invalid/notes"})";
}

inline CheckInputs fake_inputs(ManifestFetcher& fetcher, std::optional<std::string> skipped = std::nullopt) {
  // Keeps just the address of the fetcher, which must outlive the inputs.
  return CheckInputs{.fetcher = &fetcher,
                     .options = production_fetch_options(),
                     .address = "https://example.invalid/m.json",
                     .running_version = "1.0.0",
                     .skipped_version = [skipped] { return skipped; }};
}

}  // namespace tessary::update::testing
