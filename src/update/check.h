#pragma once
// One update check: fetch the manifest, read it, and compare its version
// with the running one (and, for an automatic check, with the version the
// writer chose to skip).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <spdlog/logger.h>

#include "update/fetch.h"
#include "update/manifest.h"

namespace tessary::update {

inline constexpr std::string_view LOG_TARGET = "tessary::update";
inline constexpr std::string_view MANIFEST_ENVIRONMENT = "TESSARY_UPDATE_MANIFEST";
inline constexpr std::string_view DEFAULT_MANIFEST_URL = TESSARY_UPDATE_MANIFEST_URL;

struct Available {
  std::string version;
  std::string url;
  std::optional<std::string> notes_url;
  bool operator==(const Available&) const = default;
};
struct UpToDate {
  bool operator==(const UpToDate&) const = default;
};
struct Failed {
  bool operator==(const Failed&) const = default;
};

struct UpdateCheckResult {
  std::variant<Available, UpToDate, Failed> outcome;
  // Started by the writer (Help → Check for Updates).
  bool manual = false;
  bool operator==(const UpdateCheckResult&) const = default;
};

// The manifest's address: the environment's value when it is set, valid
// UTF-8 and not empty, used as it is (not trimmed); the built-in address
// otherwise.
std::string manifest_address(const std::optional<std::string>& environment_value);
std::optional<std::string> manifest_environment_value();

// Decides between Available and UpToDate. An unparsable manifest or running
// version is up to date; so is anything not newer than a skipped version,
// and everything when the skipped version itself does not parse.
UpdateCheckResult decide(const Manifest& manifest, std::string_view running_version,
                         const std::optional<std::string>& skipped_version, bool manual);

struct CheckInputs {
  ManifestFetcher* fetcher = nullptr;
  FetchOptions options;
  std::string address;
  std::string running_version;
  // Read only for automatic checks; nothing when settings cannot be read.
  std::function<std::optional<std::string>()> skipped_version;
};

// The production inputs: libcurl, the production options, the address from
// the environment, the running version and a read-only look at settings.toml.
CheckInputs production_inputs();

// The logger of the update check; it outlives the process's static objects.
const std::shared_ptr<spdlog::logger>& update_log();

UpdateCheckResult check_for_update(bool manual, const CheckInputs& inputs);

// The skipped version in settings.toml of the folder, read without side
// effects: an unusable file is left where it is (only the UI thread keeps one
// aside, so that this thread cannot race its loads and saves). Nothing when
// the file is missing or unusable.
std::optional<std::string> read_skipped_version(const std::optional<std::filesystem::path>& config_folder);

}  // namespace tessary::update
