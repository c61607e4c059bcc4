#pragma once
// Writing a modified document back to its file one second after the writer
// pauses, and what happens when writing keeps failing: the attempts back
// off (1, 2, 4 … 60 s apart), the writer is told once per run of failures,
// and the text stays open and modified, so closing still asks.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"

namespace tessary::chrome::shell {

struct App;

using Duration = std::chrono::steady_clock::duration;

// The failures of saving in a row, automatic or asked for. Any successful
// save ends the streak.
struct SaveFailureStreak {
  std::uint32_t failures = 0;
  // No automatic attempt before this instant.
  std::optional<SteadyInstant> next_attempt;
  // The writer was told of this streak already; autosave stays silent.
  bool writer_told = false;
  // A failure's notice that waits for a menu of the bar to close: a dialog
  // must not open under an open menu.
  struct Notice {
    std::filesystem::path target;
    std::string reason;
  };
  std::optional<Notice> notice_due;
};

// The pause before the next attempt after the n-th failure in a row:
// min(2^(n-1), 60) seconds.
Duration save_retry_delay(std::uint32_t failures);

void note_save_failed(SaveFailureStreak& streak, SteadyInstant now);
void note_save_succeeded(SaveFailureStreak& streak);

// The document has a file, is modified and was edited; `last_key_time` is set.
bool autosave_pending(const App& app);
// How long from `now` until autosave may write: a second after the last
// edit, and no sooner than a failing streak allows. None when nothing waits.
std::optional<Duration> autosave_wait(const App& app, SteadyInstant now);

// The per-turn step: writes when the wait is over.
void autosave(App& app);

// Tells the writer that saving `target` failed and that their text is still
// open, with the renderer paused while the notice is up.
void show_save_failed(App& app, const std::filesystem::path& target, std::string_view reason);

}  // namespace tessary::chrome::shell
