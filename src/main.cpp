// Start-up of the program. The editor window is not built yet: for now the
// program sets up logging and the process-wide values, says so and exits.
#include <cstdio>

#include "config/config_dir.h"
#include "core/log.h"
#include "settings/settings.h"
#include "settings/settings_globals.h"
#include "theme/theme.h"

namespace {

// The process-wide values are published here, on the UI thread, before the
// render thread and the workers start, in this order:
//   1. logging, so that everything after it may log (a settings file kept
//      aside, a user theme skipped);
//   2. the settings globals (text size, scene detection), from one read of
//      settings.toml;
//   3. the current theme, named by that same read (user themes are looked up
//      in the configuration folder).
// Other threads only read them afterwards. A read before this point gets the
// built-in defaults and never reads the disk, so an early reader is wrong at
// worst, never slow.
void publish_process_globals() {
  tessary::log::init();
  const std::optional<std::filesystem::path>& config_folder = *tessary::config::CONFIG_DIR;
  const tessary::settings::Settings settings =
      config_folder ? tessary::settings::load_settings(*config_folder) : tessary::settings::Settings{};
  tessary::settings::publish_globals(settings);
  tessary::theme::publish_current_theme(settings.active_theme, config_folder);
}

}  // namespace

int main() {
  publish_process_globals();
  std::puts("tessary " TESSARY_VERSION ": the editor window is not built yet.");
  return 0;
}
