/*
 * Works out how long the event loop may sleep. shell_wakeup_slots turns the application's state
 * into one wait per kind of pending work, next_wakeup picks the shortest, and wakeup_instant makes
 * a point in time of it. An empty slot asks for nothing, and when all are empty there is no timed
 * wake-up at all.
 */
#include "chrome/shell/wakeup.h"

#include <algorithm>

#include "chrome/shell/app.h"
#include "chrome/shell/spelling.h"
#include "chrome/shell/autosave.h"
#include "chrome/shell/history.h"
#include "neuro/frame.h"

namespace tessary::chrome::shell {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// An empty candidate never wins, and an empty best accepts any wait.
void take_smaller(std::optional<Duration>& best, std::optional<Duration> candidate) {
  if (candidate && (!best || *candidate < *best)) best = candidate;
}

Duration at_least(Duration value, Duration floor) { return std::max(value, floor); }

}  // namespace

// The flag slots carry no time of their own and count as one POLL_TICK while set.
std::optional<Duration> next_wakeup(const WakeupSlots& slots) {
  std::optional<Duration> best;
  take_smaller(best, slots.demo_step);
  if (slots.drag_tick) take_smaller(best, POLL_TICK);
  take_smaller(best, slots.spell_check);
  take_smaller(best, slots.snapshot);
  take_smaller(best, slots.autosave);
  take_smaller(best, slots.outline_refresh);
  if (slots.recover_tick) take_smaller(best, POLL_TICK);
  take_smaller(best, slots.manuscript_refresh);
  take_smaller(best, slots.word_refresh);
  take_smaller(best, slots.repaint);
  if (slots.render_layout_tick) take_smaller(best, POLL_TICK);
  return best;
}

// A snapshot waits for 8 quiet seconds, but not past 300 s after the last snapshot, or after the
// first unsaved change when there is none, and it keeps 120 s between snapshots. With the last one
// at 100 s and the last edit at 150 s, quiet falls at 158 s and the spacing moves it to 220 s.
// With edits until 398 s, quiet would be 406 s and the limit gives 400 s.
std::optional<SteadyInstant> next_snapshot_deadline(std::optional<SteadyInstant> last_snapshot,
                                                    std::optional<SteadyInstant> dirty_since,
                                                    std::optional<SteadyInstant> last_edit) {
  if (!dirty_since) return std::nullopt;
  const SteadyInstant quiet = last_edit.value_or(*dirty_since) + seconds(8);
  if (!last_snapshot) return std::min(quiet, *dirty_since + seconds(300));
  return std::max(std::min(quiet, *last_snapshot + seconds(300)), *last_snapshot + seconds(120));
}

WakeupSlots shell_wakeup_slots(const App& app, SteadyInstant now) {
  WakeupSlots slots;
  if (app.demo) {
    if (const std::optional<SteadyInstant> due = demo_next_deadline(*app.demo, now)) {
      // An overdue step gives zero rather than a negative wait; wakeup_instant later raises it to
      // 1 ms.
      slots.demo_step = std::max(Duration::zero(), Duration(*due - now));
    }
  }
  slots.drag_tick = app.pointer.pressed_in_text && app.pointer.autoscroll_speed != 0;
  if (const std::optional<Duration> autosave = autosave_wait(app, now)) slots.autosave = at_least(*autosave, POLL_TICK);
  if (app.sidebar_open && app.sidebar_pane_structure && app.outline_stale) {
    // The outline waits for half a second without keys: a key 0.2 s ago leaves 0.3 s. With no key
    // yet the full half second is used.
    float remaining = 0.5f;
    if (app.last_key_time) {
      remaining -= std::chrono::duration<float>(now - *app.last_key_time).count();
    }
    remaining = std::max(remaining, 0.0f);
    slots.outline_refresh =
        at_least(std::chrono::duration_cast<Duration>(std::chrono::duration<float>(remaining)), POLL_TICK);
  }
  slots.recover_tick = app.lost_passages_requested;
  if (app.editor && app.neuro.words_dirty && app.last_key_time) {
    // The count is taken once the pause is strictly longer than its length.
    const auto pause = std::chrono::duration_cast<Duration>(
        std::chrono::duration<float>(neuro::WORD_REFRESH_PAUSE_SECS) + milliseconds(1));
    // Once the pause has passed, the difference is zero or negative and POLL_TICK takes its place.
    slots.word_refresh = at_least(pause - (now - *app.last_key_time), POLL_TICK);
  }
  slots.spell_check = spelling_wakeup(app, now);
  slots.snapshot = history_wakeup(app, now);
  // Repaints wait for rendering to resume (a menu of the bar is open).
  if (!app.render_paused) {
    // Only the nearest repaint matters; one already due waits 1 ms.
    for (SteadyInstant due : app.repaints_due) {
      const Duration wait = at_least(due - now, milliseconds(1));
      if (!slots.repaint || wait < *slots.repaint) slots.repaint = wait;
    }
  }
  slots.render_layout_tick = app.awaiting_render_layout;
  if (app.manuscript_refresh_due) {
    slots.manuscript_refresh = at_least(*app.manuscript_refresh_due - now, milliseconds(1));
  }
  return slots;
}

std::optional<SteadyInstant> wakeup_instant(const WakeupSlots& slots, SteadyInstant now) {
  const std::optional<Duration> wait = next_wakeup(slots);
  if (!wait) return std::nullopt;
  // The floor of 1 ms keeps the instant strictly after now, even for a slot of zero.
  return now + std::max(*wait, Duration(milliseconds(1)));
}

}  // namespace tessary::chrome::shell
