/*
 * Decides whether a newer version than the running one should be offered, based on a fetched
 * manifest. production_inputs gathers what a check needs; check_for_update fetches and parses the
 * manifest, then hands it to decide, which compares versions without any I/O. A failed fetch or
 * parse ends as Failed with just a debug line, and the manual flag is carried into each result.
 */
#include "update/check.h"

#include <cstdlib>

#include "config/config_dir.h"
#include "core/log.h"
#include "core/text_file.h"
#include "core/utf8.h"
#include "settings/settings.h"
#include "update/version.h"

namespace tessary::update {

std::optional<std::string> manifest_environment_value() {
  const char* value = std::getenv(MANIFEST_ENVIRONMENT.data());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string manifest_address(const std::optional<std::string>& environment_value) {
  // An empty or non-UTF-8 override counts as unset.
  if (environment_value && !environment_value->empty() && utf8::is_valid(*environment_value)) {
    return *environment_value;
  }
  return std::string(DEFAULT_MANIFEST_URL);
}

UpdateCheckResult decide(const Manifest& manifest, std::string_view running_version,
                         const std::optional<std::string>& skipped_version, bool manual) {
  const UpdateCheckResult up_to_date{UpToDate{}, manual};
  const std::optional<Version> offered = parse_version(manifest.version);
  const std::optional<Version> running = parse_version(running_version);
  // A version that does not parse, on either side, gives no offer, and neither does an equal one.
  if (!offered || !running || !(*offered > *running)) return up_to_date;
  if (skipped_version) {
    const std::optional<Version> skipped = parse_version(*skipped_version);
    // Skipping also covers older versions: running 1.3.0 with 1.4.0 skipped, a manifest at 1.4.0
    // stays quiet and 1.5.0 is offered.
    if (!skipped || !(*offered > *skipped)) return up_to_date;
  }
  return {Available{manifest.version, manifest.url, manifest.notes_url}, manual};
}

// A missing folder, unreadable file or unparsable settings all read as nothing skipped.
std::optional<std::string> read_skipped_version(const std::optional<std::filesystem::path>& config_folder) {
  if (!config_folder) return std::nullopt;
  const auto text = read_utf8_file(*config_folder / settings::SETTINGS_FILE_NAME);
  if (!text) return std::nullopt;
  auto parsed = settings::parse_settings(*text);
  if (!parsed) return std::nullopt;
  return std::move(parsed->skipped_update_version);
}

// The skipped version is a callable, so settings are read during the check, not when the inputs
// are built.
CheckInputs production_inputs() {
  return CheckInputs{.fetcher = &curl_fetcher(),
                     .options = production_fetch_options(),
                     .address = manifest_address(manifest_environment_value()),
                     .running_version = std::string(RUNNING_VERSION),
                     .skipped_version = [] { return read_skipped_version(*config::CONFIG_DIR); }};
}

const std::shared_ptr<spdlog::logger>& update_log() {
  // Never destroyed, and holding its sinks: a detached check may log while
  // the process exits and the loggers' registry is gone.
  static const auto* logger = new std::shared_ptr<spdlog::logger>(log::get(LOG_TARGET));
  return *logger;
}

UpdateCheckResult check_for_update(bool manual, const CheckInputs& inputs) {
  const auto& logger = update_log();
  const std::expected<std::string, std::string> body = inputs.fetcher->fetch(inputs.address, inputs.options);
  if (!body) {
    logger->debug("update: manifest fetch skipped ({})", body.error());
    return {Failed{}, manual};
  }
  const std::expected<Manifest, std::string> manifest = deserialize_manifest(*body);
  if (!manifest) {
    logger->debug("update: manifest parse failed ({})", manifest.error());
    return {Failed{}, manual};
  }
  // A manual check ignores the skipped version and never reads it, so asking explicitly can still
  // offer it.
  const std::optional<std::string> skipped =
      manual || !inputs.skipped_version ? std::nullopt : inputs.skipped_version();
  return decide(*manifest, inputs.running_version, skipped, manual);
}

}  // namespace tessary::update
