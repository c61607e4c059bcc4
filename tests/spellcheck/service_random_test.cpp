/*
 * Drives the spell-check service through 1500 random steps under a fake clock. Each step changes
 * the text or moves the caret, lets time pass, delivers the answers that are due, polls, and
 * queues newly sent checks with a delay of their own. The ranges are tested both right after the
 * edit and after the poll, since either can break them. At the end the queue is drained and the
 * result compared with the model's.
 */
#include <random>

#include "service_fixture.h"

namespace tessary::spellcheck::testing {
namespace {

using std::chrono::milliseconds;

// Random typing, deleting, replacing and edits the editor could not follow,
// with the worker's answers arriving after random delays. Throughout, at
// most one check of the current generation is in flight and every
// underline lies inside the text on character boundaries; after a reset,
// the quiet service shows exactly what the model finds in the whole text.
class SpellServiceRandomTest : public ServiceFixture {
 protected:
  // The check is kept as it was sent, so its answer describes the text of that moment even if
  // edits have followed.
  struct InFlight {
    Check check;
    SteadyInstant due;
  };

  // Answers what is due in the order it was sent. A later check with a shorter delay can still
  // overtake an earlier one, so stale replies may arrive at any point.
  void deliver_due() {
    std::erase_if(in_flight, [&](const InFlight& flight) {
      if (flight.due > clock.steady_now()) return false;
      answer(flight.check);
      return true;
    });
  }

  void take_sent(std::mt19937& random) {
    for (Check& check : sent_checks()) {
      const SteadyInstant due = clock.steady_now() + milliseconds(std::uniform_int_distribution<int>(0, 120)(random));
      in_flight.push_back({std::move(check), due});
    }
    // Stale checks may still be queued beside the current one, so only those of the service's
    // present generation count.
    const auto current = std::ranges::count_if(
        in_flight, [&](const InFlight& flight) { return flight.check.generation == state->generation(); });
    ASSERT_LE(current, 1);
  }

  void expect_ranges_inside_text() {
    for (const auto& [start, end] : state->misspelled()) {
      ASSERT_LT(start, end);
      ASSERT_LE(end, text.len_bytes());
      ASSERT_TRUE(text.is_char_boundary(start) && text.is_char_boundary(end)) << start << ".." << end;
    }
  }

  // Clamps to the text and steps back to a character start. From a boundary plus some bytes the
  // result is never before that boundary, so "end - at" below cannot underflow; one byte into an
  // emoji gives the emoji's start.
  std::uint64_t boundary_at_or_before(std::uint64_t at) const {
    at = std::min(at, text.len_bytes());
    while (at > 0 && !text.is_char_boundary(at)) --at;
    return at;
  }

  // Each round passes a whole second, longer than the pacing and the caret pause, so whatever is
  // dirty gets sent. It is done when a poll sends nothing and no reply is awaited; the round limit
  // turns an endless recheck into a failure.
  void quiesce() {
    for (int round = 0; round < 50; ++round) {
      clock.advance(std::chrono::seconds(1));
      for (InFlight& flight : in_flight) flight.due = clock.steady_now();
      deliver_due();
      in_flight.clear();
      poll();
      std::vector<Check> checks = sent_checks();
      if (checks.empty() && !state->awaiting_reply()) return;
      for (const Check& check : checks) answer(check);
      poll();
    }
    FAIL() << "the service did not become idle";
  }

  std::vector<InFlight> in_flight;
};

TEST_F(SpellServiceRandomTest, UnderlinesStayInsideTheTextAndEndAsTheModelsCheckOfIt) {
  const std::vector<std::string> vocabulary{"the ", "teh ", "wrold ", "caf\xC3\xA9 ", "na\xC3\xAFve ", "tst",
                                            "Ths ", "\xF0\x9F\x98\x80", "\n", "word", ", ", "TEH "};
  // The fixed seed makes a failure repeatable with the same standard library; the distributions
  // may draw differently in another.
  std::mt19937 random(20261217);
  open("The first line of teh text.\nA second wrold line.\n");
  for (int step = 0; step < 1500; ++step) {
    // Of ten values, four insert, two delete, two replace, one edits without a usable hint and one
    // moves the caret. On an empty text the deleting values fall through to the replacement, which
    // then only inserts.
    const int kind = std::uniform_int_distribution<int>(0, 9)(random);
    const std::uint64_t at =
        boundary_at_or_before(std::uniform_int_distribution<std::uint64_t>(0, text.len_bytes())(random));
    const std::string& piece = vocabulary[std::uniform_int_distribution<std::size_t>(0, vocabulary.size() - 1)(random)];
    if (kind < 4) {
      type(at, piece);
    } else if (kind < 6 && text.len_bytes() > 0) {
      const std::uint64_t end = boundary_at_or_before(at + std::uniform_int_distribution<std::uint64_t>(1, 12)(random));
      if (end > at) erase(at, end);
    } else if (kind < 8) {
      const std::uint64_t end = boundary_at_or_before(at + std::uniform_int_distribution<std::uint64_t>(0, 8)(random));
      text.remove(at, end);
      text.insert(at, piece);
      state->mark_spell_dirty(editor::EditHint::replaced(0, 0, 0, at, end - at, piece.size()), text, at + piece.size());
    } else if (kind == 8) {
      // An edit nobody recorded: the text changes in a way the hint cannot say.
      const std::uint64_t end = boundary_at_or_before(at + std::uniform_int_distribution<std::uint64_t>(0, 20)(random));
      text.remove(at, end);
      text.insert(at, piece + piece);
      state->mark_spell_dirty(editor::EditHint::none(), text, at);
    } else {
      state->note_caret_moved(text, at);
    }
    expect_ranges_inside_text();
    clock.advance(milliseconds(std::uniform_int_distribution<int>(0, 60)(random)));
    deliver_due();
    poll();
    take_sent(random);
    expect_ranges_inside_text();
    // A fatal assertion in a helper leaves only that helper, so the loop has to stop here itself.
    if (HasFatalFailure()) return;
  }
  quiesce();
  expect_ranges_inside_text();
  // The reset has the whole text checked afresh, so the comparison does not rest on underlines
  // carried through the edits.
  state->reset_spellcheck();
  quiesce();
  EXPECT_EQ(state->misspelled(), model_check(text.to_string(), bad));
}

}  // namespace
}  // namespace tessary::spellcheck::testing
