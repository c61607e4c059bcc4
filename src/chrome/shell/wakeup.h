#pragma once
// When the loop must wake next: the earliest moment at which some
// time-driven step of the per-turn work can have something to do. Nothing
// pending means sleeping until the next event.

#include <chrono>
#include <optional>

#include "core/clock.h"

namespace tessary::chrome::shell {

using Duration = std::chrono::steady_clock::duration;

// Durations from the moment the computation began; a tick stands for 16 ms.
struct WakeupSlots {
  std::optional<Duration> demo_step = std::nullopt;
  bool drag_tick = false;
  std::optional<Duration> spell_check = std::nullopt;
  std::optional<Duration> snapshot = std::nullopt;
  std::optional<Duration> autosave = std::nullopt;
  std::optional<Duration> outline_refresh = std::nullopt;
  bool recover_tick = false;
  std::optional<Duration> manuscript_refresh = std::nullopt;
  // The word count waits for a pause in typing; the goals pane's figures and
  // the word milestones must not wait for the next event after it.
  std::optional<Duration> word_refresh = std::nullopt;
  // A full frame is due after a modal dialog closed.
  std::optional<Duration> repaint = std::nullopt;
  // Start-up only: the render thread's first layout is awaited (a tick).
  bool render_layout_tick = false;
};

inline constexpr Duration POLL_TICK = std::chrono::milliseconds(16);

// The smallest present slot, or none.
std::optional<Duration> next_wakeup(const WakeupSlots& slots);

// The earliest instant at which the automatic snapshot rule can hold.
std::optional<SteadyInstant> next_snapshot_deadline(std::optional<SteadyInstant> last_snapshot,
                                                    std::optional<SteadyInstant> dirty_since,
                                                    std::optional<SteadyInstant> last_edit);

struct App;
// The slots the shell itself knows (drag, autosave, outline, recover,
// manuscript refresh); the later steps add theirs through the hooks.
WakeupSlots shell_wakeup_slots(const App& app, SteadyInstant now);

// Step 22: the instant to wait for, at least 1 ms ahead, or none.
std::optional<SteadyInstant> wakeup_instant(const WakeupSlots& slots, SteadyInstant now);

}  // namespace tessary::chrome::shell
