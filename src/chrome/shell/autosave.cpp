/*
 * Once a turn, autosave shows a notice held back earlier, then asks autosave_wait whether the
 * typing pause and the retry delay are both over, and only then writes. The outcome feeds the
 * save_failures streak, which success clears and failure extends. That streak is the state carried
 * between turns: it spaces the attempts and keeps the notice from repeating.
 */
#include "chrome/shell/autosave.h"

#include <algorithm>

#include "app_actions/dialogs.h"
#include "app_actions/save.h"
#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/closing.h"
#include "platform/shell/menu_events.h"

namespace tessary::chrome::shell {

namespace {

constexpr std::chrono::seconds QUIET{1};
constexpr std::uint32_t LONGEST_RETRY_SECS = 60;

}  // namespace

Duration save_retry_delay(std::uint32_t failures) {
  if (failures == 0) return Duration::zero();
  // 2^6 = 64 is past the cap already; larger shifts would overflow.
  const std::uint32_t exponent = std::min<std::uint32_t>(failures - 1, 6);
  return std::chrono::seconds(std::min<std::uint32_t>(1u << exponent, LONGEST_RETRY_SECS));
}

void note_save_failed(SaveFailureStreak& streak, SteadyInstant now) {
  // Stops at the maximum, because wrapping to 0 would make save_retry_delay return no pause.
  if (streak.failures < UINT32_MAX) ++streak.failures;
  streak.next_attempt = now + save_retry_delay(streak.failures);
}

void note_save_succeeded(SaveFailureStreak& streak) { streak = SaveFailureStreak{}; }

bool autosave_pending(const App& app) {
  return app.editor && app.document_path.is_file() && app.editor->is_modified() && app.last_key_time;
}

std::optional<Duration> autosave_wait(const App& app, SteadyInstant now) {
  if (!autosave_pending(app)) return std::nullopt;
  // A key 0.4 s ago leaves 0.6 s, one 3 s ago leaves zero; a retry due in 5 s raises either to 5
  // s.
  Duration wait = std::max(Duration(QUIET) - (now - *app.last_key_time), Duration::zero());
  if (app.save_failures.next_attempt) wait = std::max(wait, *app.save_failures.next_attempt - now);
  return wait;
}

void autosave(App& app) {
  if (app.save_failures.notice_due && !platform::MENU_LOOP_OPEN.load()) {
    // Taken out and marked as told before the dialog opens, so it cannot be shown twice.
    const SaveFailureStreak::Notice notice = std::move(*app.save_failures.notice_due);
    app.save_failures.notice_due.reset();
    if (!app.save_failures.writer_told) {
      app.save_failures.writer_told = true;
      show_save_failed(app, notice.target, notice.reason);
    }
  }
  const SteadyInstant now = app.now();
  const std::optional<Duration> wait = autosave_wait(app, now);
  if (!wait || *wait > Duration::zero()) return;
  // autosave_wait returned a value, so the document has a file and an editor here.
  const std::filesystem::path target = *app.document_path.file_path();
  std::expected<std::uint64_t, std::string> written =
      app_actions::write_document_to_path(*app.editor, target, app.document_path, app.last_key_time);
  if (!written) {
    note_save_failed(app.save_failures, now);
    if (app.save_failures.writer_told) return;
    if (platform::MENU_LOOP_OPEN.load()) {
      // A later failure under the same open menu replaces this notice; a successful save drops it
      // with the streak.
      app.save_failures.notice_due = SaveFailureStreak::Notice{target, written.error()};
      return;
    }
    app.save_failures.writer_told = true;
    show_save_failed(app, target, written.error());
    return;
  }
  note_save_succeeded(app.save_failures);
  if (app.neuro.store) app.neuro.store->save(app.neuro.history);
  update_window_title(app);
  // The write's result serves as the content hash, so the text is not hashed again.
  save_session_state(app, *written);
}

void show_save_failed(App& app, const std::filesystem::path& target, std::string_view reason) {
  show_notice_paused(app, [&](platform::Dialogs& dialogs, bool parented) {
    app_actions::show_save_failed_notice(dialogs, parented, target, reason);
  });
}

}  // namespace tessary::chrome::shell
