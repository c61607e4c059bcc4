// neuro.toml on disk, through the load and save discipline of every
// configuration file.

#include "neuro/history_file.h"

#include "config/toml_file.h"

namespace tessary::neuro {
namespace {

constexpr const char* LOG_TARGET = "tessary::neuro";

// The history is loaded once at start-up and saved much later: a file
// damaged meanwhile is still kept aside, never silently replaced.
constexpr config::TomlFileKind<SessionHistory> NEURO_FILE{
    {.log_target = LOG_TARGET,
     .record_name = "writing history",
     .folder_mode = config::CONFIG_FOLDER_MODE,
     .check_before_save = true},
    &parse_neuro_toml,
    &render_neuro_toml,
};

}  // namespace

SessionHistory load_neuro_history(const std::optional<std::filesystem::path>& folder) {
  if (!folder) return {};
  return config::load_toml_file(*folder / NEURO_FILE_NAME, NEURO_FILE);
}

void save_neuro_history(const std::optional<std::filesystem::path>& folder, const SessionHistory& history) {
  if (!folder) return;
  config::save_toml_file(*folder / NEURO_FILE_NAME, NEURO_FILE, history);
}

}  // namespace tessary::neuro
