// When the loop wakes: each slot alone, the smallest of several, and the
// automatic snapshot's deadline.

#include <gtest/gtest.h>

#include "chrome/shell/wakeup.h"

namespace tessary::chrome::shell {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(Wakeup, EachSlotAloneAndTheSmallestOfSeveral) {
  EXPECT_EQ(next_wakeup({}), std::nullopt);
  struct Case {
    WakeupSlots slots;
    Duration expected;
  };
  const Case cases[] = {
      {{.demo_step = milliseconds(0)}, milliseconds(0)},
      {{.drag_tick = true}, milliseconds(16)},
      {{.spell_check = milliseconds(30)}, milliseconds(30)},
      {{.snapshot = seconds(8)}, seconds(8)},
      {{.autosave = milliseconds(700)}, milliseconds(700)},
      {{.outline_refresh = milliseconds(500)}, milliseconds(500)},
      {{.recover_tick = true}, milliseconds(16)},
      {{.manuscript_refresh = milliseconds(1)}, milliseconds(1)},
      {{.word_refresh = milliseconds(501)}, milliseconds(501)},
      {{.autosave = seconds(1), .outline_refresh = milliseconds(500), .recover_tick = true}, milliseconds(16)},
  };
  for (const Case& c : cases) EXPECT_EQ(next_wakeup(c.slots), c.expected);
  // A wake-up is never sooner than 1 ms ahead: a demonstration step due in
  // the past does not spin the loop.
  const SteadyInstant now{};
  EXPECT_EQ(wakeup_instant({.demo_step = milliseconds(0)}, now), now + milliseconds(1));
  EXPECT_EQ(wakeup_instant({}, now), std::nullopt);
}

TEST(Wakeup, SnapshotDeadline) {
  const SteadyInstant t{seconds(1000)};
  struct Case {
    std::optional<SteadyInstant> last_snapshot;
    std::optional<SteadyInstant> dirty_since;
    std::optional<SteadyInstant> last_edit;
    std::optional<SteadyInstant> expected;
  };
  const Case cases[] = {
      // Nothing to snapshot.
      {std::nullopt, std::nullopt, t, std::nullopt},
      // First edit at t, quiet since: 8 s later.
      {std::nullopt, t, t, t + seconds(8)},
      // Typing went on for ten minutes: never later than 300 s after t.
      {std::nullopt, t, t + seconds(600), t + seconds(300)},
      // A snapshot 30 s ago and a quiet document: 120 s after that snapshot.
      {t - seconds(30), t - seconds(20), t - seconds(20), t + seconds(90)},
      // The last snapshot is more than 300 s old: due at once, typing or not.
      {t - seconds(1000), t - seconds(10), t, t - seconds(700)},
      // A snapshot 200 s ago: 8 s of quiet after the last edit, or 100 s on.
      {t - seconds(200), t - seconds(10), t, t + seconds(8)},
  };
  for (const Case& c : cases) EXPECT_EQ(next_snapshot_deadline(c.last_snapshot, c.dirty_since, c.last_edit), c.expected);
}

}  // namespace
}  // namespace tessary::chrome::shell
