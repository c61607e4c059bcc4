/*
 * Starts an update check on request and, once per turn, takes a result that is ready and shows it
 * in a dialog.
 */
#include "chrome/shell/update_step.h"

#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "config/config_dir.h"
#include "i18n/ui_text.h"
#include "update/dialogs.h"
#include "update/pending.h"

namespace tessary::chrome::shell {

void start_manual_update_check(App& app) {
  if (app.services.start_update_check) app.services.start_update_check(true);
}

void show_pending_update(App& app) {
  const std::optional<update::UpdateCheckResult> result = update::take_update_result();
  if (!result) return;
  // The result is captured by reference, which works because the dialog is finished before this
  // function returns.
  show_notice_paused(app, [&result](platform::Dialogs& dialogs, bool parented) {
    update::show_update_result(*result, dialogs, parented, i18n::ui_text(), *config::CONFIG_DIR);
  });
}

}  // namespace tessary::chrome::shell
