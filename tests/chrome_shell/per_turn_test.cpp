// The per-turn work's order, traced: every later step is a fake that writes
// its number, the shell's own drag auto-scroll and wake-up write theirs.

#include <gtest/gtest.h>

#include <algorithm>

#include "app_fixture.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/per_turn.h"
#include "chrome/shell/wakeup.h"

namespace tessary::chrome::shell {
namespace {

using Trace = std::vector<int>;

enum class Situation { Normal, ExitingBefore, ExitByStep9, ReflectionEnds, Paused, Occluded };

struct TraceCase {
  const char* name;
  Situation situation;
  Trace expected;
  bool waits_for_deadline;
};

class PerTurnTrace : public fakes::AppFixture, public ::testing::WithParamInterface<TraceCase> {
 protected:
  void install(Trace& trace, Situation situation) {
    auto step = [&trace](int n) { return [&trace, n](auto&&...) { trace.push_back(n); }; };
    TurnHooks& h = app.hooks;
    h.menu_events = step(2);
    h.menu_loop_ended = step(3);
    h.quick_open_choice = step(4);
    h.recover_insertion = step(5);
    h.reflection_closed = [&trace, situation](App&, EventLoop& loop) {
      trace.push_back(6);
      if (situation != Situation::ReflectionEnds) return false;
      loop.exit();
      return true;
    };
    h.update_result = step(7);
    h.manuscript_refresh = step(8);
    h.find_bar_events = [&trace, situation](App&, EventLoop& loop) {
      trace.push_back(9);
      if (situation == Situation::ExitByStep9) loop.exit();
    };
    h.demonstration = step(11);
    h.tutorial_pill_click = step(12);
    // The panels' messages: goal edits, the export request, the find
    // results, the sidebar's activation and its events.
    h.goal_edits = step(131);
    h.export_request = step(132);
    h.find_results = step(133);
    h.sidebar_activation = step(134);
    h.sidebar_events = step(135);
    h.scene_settings = step(14);
    // The rhythm step sends its statistics frame only while frames are drawn.
    h.rhythm_traced = [&trace](App& a) { trace.push_back(a.render_paused || a.occluded ? -15 : 15); };
    h.autosave_traced = step(16);
    h.drag_autoscroll_traced = step(17);
    h.spellcheck_results = step(18);
    h.history = step(19);
    h.spelling_menu = step(20);
    h.wakeup_slots = [&trace](const App&, WakeupSlots& slots) {
      trace.push_back(22);
      slots.spell_check = std::chrono::milliseconds(30);
    };
  }
};

TEST_P(PerTurnTrace, StepsRunInOrder) {
  const TraceCase& c = GetParam();
  open("Text.\n");
  Trace trace;
  install(trace, c.situation);
  app.pointer.pressed_in_text = true;
  app.pointer.autoscroll_speed = 4;
  if (c.situation == Situation::ExitingBefore) loop.exit();
  if (c.situation == Situation::Paused) app.render_paused = true;
  if (c.situation == Situation::Occluded) app.occluded = true;
  loop.set_control_flow({});
  about_to_wait(app, loop);
  EXPECT_EQ(trace, c.expected);
  EXPECT_EQ(loop.control_flow().wait_until.has_value(), c.waits_for_deadline);
}

const Trace ALL = {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 131, 132, 133, 134, 135, 14, 15, 16, 17, 18, 19, 20, 22};

INSTANTIATE_TEST_SUITE_P(
    Turns, PerTurnTrace,
    ::testing::Values(TraceCase{"AllPending", Situation::Normal, ALL, true},
                      TraceCase{"ExitingAtStep1", Situation::ExitingBefore, {}, false},
                      TraceCase{"ExitAtStep10", Situation::ExitByStep9, {2, 3, 4, 5, 6, 7, 8, 9}, false},
                      TraceCase{"ReflectionEndsAtStep6", Situation::ReflectionEnds, {2, 3, 4, 5, 6}, false},
                      // Queues drained, no statistics frame, and a wait until the next event.
                      TraceCase{"Paused", Situation::Paused,
                                {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 131, 132, 133, 134, 135, 14, -15, 16, 17, 18, 19, 20}, false},
                      // A minimised window keeps every deadline.
                      TraceCase{"Occluded", Situation::Occluded,
                                {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 131, 132, 133, 134, 135, 14, -15, 16, 17, 18, 19, 20, 22}, true}),
    [](const ::testing::TestParamInfo<TraceCase>& info) { return std::string(info.param.name); });

class PerTurn : public fakes::AppFixture {};

TEST_F(PerTurn, IdleTurnSleepsUntilTheNextEvent) {
  open("Text.\n");
  loop.set_control_flow({SteadyInstant{}});
  about_to_wait(app, loop);
  EXPECT_FALSE(loop.control_flow().wait_until);
}

TEST_F(PerTurn, ModifiedFileWakesForAutosaveAndDragTicks) {
  open("Text.\n");
  app.document_path = app_actions::DocumentPath::file("/tmp/notes.md");
  app.editor->replace_range(0, 0, "A");
  app.last_key_time = clock.steady_now();
  clock.advance(std::chrono::milliseconds(300));
  about_to_wait(app, loop);
  ASSERT_TRUE(loop.control_flow().wait_until);
  EXPECT_EQ(*loop.control_flow().wait_until - clock.steady_now(), std::chrono::milliseconds(700));
  // A drag held near an edge polls every 16 ms and scrolls by its step.
  app.pointer.pressed_in_text = true;
  app.pointer.autoscroll_speed = -8;
  render.take();
  about_to_wait(app, loop);
  EXPECT_EQ(*loop.control_flow().wait_until - clock.steady_now(), std::chrono::milliseconds(16));
  const std::vector<std::string> sent = commands();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "ScrollBy"), sent.end());
}

// Typing stopped: the loop wakes once the pause is long enough to count the
// words (the goals pane and the milestones show them), and after that count
// sleeps until the next event.
TEST_F(PerTurn, WakesToCountTheWordsAfterAPauseInTyping) {
  open("One two three.\n");
  app.neuro.words_dirty = true;
  app.last_key_time = clock.steady_now();
  clock.advance(std::chrono::milliseconds(100));
  about_to_wait(app, loop);
  ASSERT_TRUE(loop.control_flow().wait_until);
  const Duration wait = *loop.control_flow().wait_until - clock.steady_now();
  EXPECT_GT(wait, std::chrono::milliseconds(400));
  EXPECT_LE(wait, std::chrono::milliseconds(402));
  clock.advance(wait);
  about_to_wait(app, loop);
  EXPECT_FALSE(app.neuro.words_dirty);
  EXPECT_EQ(app.neuro.current_words, 3u);
  EXPECT_FALSE(loop.control_flow().wait_until);
}

}  // namespace
}  // namespace tessary::chrome::shell

namespace tessary::chrome::shell {
namespace {

class FirstLayout : public fakes::AppFixture {};

// At start-up the loop polls until the render thread's first layout is
// there; one made for another window size is not taken, and the polling ends.
TEST_F(FirstLayout, PolledUntilPublishedThenLeftToTheNextEdit) {
  open("Text.\n");
  app.awaiting_render_layout = true;
  app.render_layout_given_up_at = clock.steady_now() + std::chrono::seconds(10);
  about_to_wait(app, loop);
  ASSERT_TRUE(loop.control_flow().wait_until);
  EXPECT_EQ(*loop.control_flow().wait_until - clock.steady_now(), std::chrono::milliseconds(16));

  auto other_size = std::make_shared<render_thread::LaidOutDocument>();
  other_size->layout = std::make_shared<text_layout::DocumentLayout>();
  other_size->text = app.editor->text();
  other_size->width = 10;
  render.shared_feedback()->update([&](render_thread::FeedbackValues& values) { values.laid_out = other_size; });
  about_to_wait(app, loop);
  EXPECT_FALSE(app.awaiting_render_layout);
  EXPECT_FALSE(app.layout.params());
  EXPECT_FALSE(loop.control_flow().wait_until);
}

TEST_F(FirstLayout, GivenUpAfterItsDeadline) {
  open("Text.\n");
  app.awaiting_render_layout = true;
  app.render_layout_given_up_at = clock.steady_now() + std::chrono::seconds(10);
  clock.advance(std::chrono::seconds(11));
  about_to_wait(app, loop);
  EXPECT_FALSE(app.awaiting_render_layout);
  EXPECT_FALSE(loop.control_flow().wait_until);
}

}  // namespace
}  // namespace tessary::chrome::shell

namespace tessary::chrome::shell {
namespace {

class AfterDialog : public fakes::AppFixture {};

// The window is painted whole twice after a modal dialog, the loop waking
// for each, in case the window manager took the dialog's frame away late.
TEST_F(AfterDialog, TheWindowIsPaintedWholeTwiceMore) {
  open("Text.\n");
  pause_rendering(app);
  resume_rendering(app);
  render.take();
  about_to_wait(app, loop);
  ASSERT_TRUE(loop.control_flow().wait_until);
  EXPECT_EQ(*loop.control_flow().wait_until - clock.steady_now(), std::chrono::milliseconds(200));
  clock.advance(std::chrono::milliseconds(200));
  about_to_wait(app, loop);
  std::vector<std::string> sent = commands();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "Repaint"), 1);
  EXPECT_EQ(*loop.control_flow().wait_until - clock.steady_now(), std::chrono::milliseconds(800));
  clock.advance(std::chrono::milliseconds(800));
  about_to_wait(app, loop);
  sent = commands();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "Repaint"), 1);
  EXPECT_FALSE(loop.control_flow().wait_until);
}

}  // namespace
}  // namespace tessary::chrome::shell
