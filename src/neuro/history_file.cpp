// neuro.toml on disk, through the load and save discipline of every
// configuration file.

#include "neuro/history_file.h"

#include "config/toml_file.h"
#include "core/log.h"
#include "neuro/neuro_toml.h"

namespace tessary::neuro {
namespace {

constexpr std::string_view LOG_TARGET = "tessary::neuro";

}  // namespace

SessionHistory load_neuro_history(const std::optional<std::filesystem::path>& folder) {
  if (!folder) return {};
  return config::load_toml_file<SessionHistory>(*folder / NEURO_FILE_NAME, LOG_TARGET);
}

void save_neuro_history(const std::optional<std::filesystem::path>& folder, const SessionHistory& history) {
  if (!folder) return;
  const std::filesystem::path file = *folder / NEURO_FILE_NAME;
  // The history is loaded once at start-up and saved much later: a file
  // damaged meanwhile is still kept aside, never silently replaced.
  if (!config::keep_unloadable_file_aside<SessionHistory>(file, LOG_TARGET)) {
    log::get(LOG_TARGET)->warn("{} could not be read nor kept aside; not writing over it", file.string());
    return;
  }
  // A failed write leaves the previous file as it was; like every
  // configuration save it is logged, not reported.
  config::FileWriteOutcome saved = config::save_toml_text(file, render_neuro_toml(history), config::CONFIG_FOLDER_MODE);
  if (!saved) log::get(LOG_TARGET)->error("writing history not saved: {}", saved.error().message);
}

}  // namespace tessary::neuro
