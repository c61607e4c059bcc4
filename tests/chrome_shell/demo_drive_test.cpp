#include "chrome/shell/demo_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "app_fixture.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/dispatch.h"
#include "chrome/shell/key_input.h"
#include "chrome/shell/per_turn.h"
#include "chrome/shell/tutorial.h"
#include "chrome/shell/window_events.h"
#include "session/session.h"
#include "support/log_capture.h"

namespace tessary::chrome::shell {
namespace {

using namespace std::chrono_literals;
using fakes::AppFixture;
using Names = std::vector<std::string>;

platform::WindowEvent key(std::string text, std::optional<platform::NamedKey> named = std::nullopt,
                          bool pressed = true) {
  platform::KeyInput input;
  input.named = named;
  input.text = std::move(text);
  input.pressed = pressed;
  return platform::KeyboardInput{input};
}

platform::WindowEvent mouse(bool pressed) { return platform::MouseInput{platform::MouseButton::Left, pressed}; }

class DemoDrive : public AppFixture {
 protected:
  // A document laid out on the UI thread, as after the first keystroke.
  void open_laid_out(std::string text) {
    open(std::move(text));
    relayout_pending_edit(app);
    render.take();
  }
  void play(DemoScript script) { app.demo = make_demo_driver(std::move(script), app.now()); }
  std::string text() const { return app.editor->to_markdown(); }
  editor::Selection selection() const { return app.editor->selection(); }
};

TEST_F(DemoDrive, GlideSelectsTheNeedleOneFramePerTurn) {
  open_laid_out("Intro line.\n\nThe tools step back here.\n");
  const std::uint64_t at = app.editor->text().to_string().find("tools step");
  play({demo_step::SelectText{"tools step", 0ms}, demo_step::TypeChar{100ms, U'!'}});

  // The selection starts the glide; the turn ends on its first frame, a
  // press at the needle's start.
  EXPECT_FALSE(advance_demo(app, loop));
  ASSERT_TRUE(app.demo->glide);
  EXPECT_TRUE(app.pointer.pressed_in_text);
  EXPECT_EQ(selection().head, at);
  const auto glide = app.demo->glide->duration;
  EXPECT_GE(glide, 150ms);

  // One frame a turn until the glide's time is over; the step after it
  // never runs meanwhile.
  int frames = 1;
  for (; app.demo->glide && frames < 1000; ++frames) {
    clock.advance(16ms);
    EXPECT_FALSE(advance_demo(app, loop));
    EXPECT_EQ(app.demo->queue.size(), 1u);
  }
  // The first frame, then one per 16 ms turn up to the arrival's turn.
  const int expected_frames = static_cast<int>(glide / 16ms) + 2;
  EXPECT_NEAR(frames, expected_frames, 1);
  // Arrived: the needle is selected, the press released.
  EXPECT_EQ(selection().anchor, at);
  EXPECT_EQ(selection().head, at + 10);
  EXPECT_FALSE(app.pointer.pressed_in_text);
  EXPECT_EQ(app.pointer.autoscroll_speed, 0.0f);
  const Names sent = commands();
  // One selection per frame and the arrival's.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "SetSelection"), frames);

  // The character waits its whole delay from the arrival.
  clock.advance(99ms);
  advance_demo(app, loop);
  EXPECT_EQ(app.demo->queue.size(), 1u);
  clock.advance(1ms);
  // The last step ran, and the script has run out.
  EXPECT_TRUE(advance_demo(app, loop));
  EXPECT_NE(text().find("The ! back"), std::string::npos) << text();
}

TEST_F(DemoDrive, ActionsRunAsAWriterAskedForThem) {
  const std::string start = "Title\n\nBody text.\n";
  // The script's way.
  open_laid_out(start);
  play({demo_step::MoveCaretTo{"Title", 0ms, 0}, demo_step::Action{actions::Action::toggle_heading(2), 0ms},
        demo_step::Action{actions::ActionKind::MoveDocumentEnd, 0ms}, demo_step::TypeChar{0ms, U'x'}});
  EXPECT_TRUE(advance_demo(app, loop));
  const std::string scripted = text();
  const editor::Selection scripted_selection = selection();
  const std::string scripted_title = main_window->title;

  // The writer's way, on the same text.
  open_laid_out(start);
  app.editor->set_selection({0, 0, 1});
  dispatch_action(app, actions::Action::toggle_heading(2), loop);
  dispatch_action(app, actions::ActionKind::MoveDocumentEnd, loop);
  handle_key_press(app, loop, std::get<platform::KeyboardInput>(key("x")).key);
  EXPECT_EQ(scripted, text());
  EXPECT_EQ(scripted, "## Title\n\nBody text.x\n");
  EXPECT_EQ(scripted_selection, selection());
  EXPECT_EQ(scripted_title, main_window->title);
}

TEST_F(DemoDrive, MissingNeedlesAreLoggedAndTheScriptGoesOn) {
  open_laid_out("Some text.\n");
  app.editor->set_selection({4, 4, 1});
  ::tessary::testing::TargetLogCapture log(DEMO_LOG_TARGET);
  play({demo_step::MoveCaretTo{"absent", 0ms, 0}, demo_step::SelectText{"nowhere", 0ms},
        demo_step::MoveCaretAfter{"gone", 0ms, 2}, demo_step::TypeChar{0ms, U'!'}});
  EXPECT_TRUE(advance_demo(app, loop));
  EXPECT_EQ(log.lines(), (Names{"warning Demo: move_to needle not found: absent",
                                "warning Demo: select_text needle not found: nowhere",
                                "warning Demo: move_to needle not found: gone"}));
  EXPECT_FALSE(app.demo->glide);
  EXPECT_EQ(text(), "Some! text.\n");
}

TEST_F(DemoDrive, CaretToANeedle) {
  struct Case {
    const char* name;
    EditingMode mode;
    std::string needle;
    bool after;
    std::int32_t offset;
    std::uint64_t head;
  };
  // "sentance" spans bytes 10..18 of "Write one sentance. Then é.", 28 bytes.
  const Case cases[] = {
      {"start", EditingMode::Wysiwyg, "sentance", false, 0, 10},
      {"typo letter from the end", EditingMode::Wysiwyg, "sentance", true, -4, 14},
      {"after, clamped at the end", EditingMode::Wysiwyg, "é.", true, 5, 28},
      {"before, clamped at the start", EditingMode::Wysiwyg, "Write", false, -3, 0},
      {"over a two-byte letter", EditingMode::Wysiwyg, "é", true, -1, 25},
      {"raw source", EditingMode::Raw, "sentance", true, -4, 14},
  };
  for (const Case& c : cases) {
    open("Write one sentance. Then é.", c.mode);
    app.editor->set_selection({0, 0, 0});
    render.take();
    demo_move_to_needle(app, c.needle, c.after, c.offset);
    EXPECT_EQ(selection().anchor, c.head) << c.name;
    EXPECT_EQ(selection().head, c.head) << c.name;
    // The rich caret belongs to the line it starts; the raw one keeps its own.
    EXPECT_EQ(selection().affinity, c.mode == EditingMode::Raw ? 0 : 1) << c.name;
    EXPECT_EQ(commands(), Names{"SetSelection"}) << c.name;
  }
}

TEST_F(DemoDrive, DemonstrationInterception) {
  open_laid_out("Typed so far.\n");
  app.editor->set_selection({5, 5, 1});
  play({demo_step::Wait{10s}, demo_step::TypeChar{0ms, U'x'}});
  ::tessary::testing::TargetLogCapture log(DEMO_LOG_TARGET);

  // Keys other than Escape and presses of the mouse go nowhere.
  for (const platform::WindowEvent& event : {key("a"), key("", platform::NamedKey::Enter), key("", platform::NamedKey::Backspace), mouse(true)}) {
    window_event(app, loop, event);
  }
  EXPECT_EQ(text(), "Typed so far.\n");
  EXPECT_EQ(selection(), (editor::Selection{5, 5, 1}));
  EXPECT_TRUE(app.demo);

  // A release passes: it ends a press in the text like any release.
  app.pointer.pressed_in_text = true;
  app.pointer.drag_announced = true;
  window_event(app, loop, mouse(false));
  EXPECT_FALSE(app.pointer.pressed_in_text);
  EXPECT_EQ(commands(), Names{"SetDragSelecting"});

  window_event(app, loop, key("", platform::NamedKey::Escape));
  EXPECT_FALSE(app.demo);
  EXPECT_EQ(log.lines(), Names{"info Demo cancelled"});
  // The text stays as the script left it, and keys type again.
  window_event(app, loop, key("a"));
  EXPECT_EQ(text(), "Typeda so far.\n");
}

TEST_F(DemoDrive, StoppingMidGlideLetsGoOfThePress) {
  for (const bool tutorial : {false, true}) {
    open_laid_out("Words to select.\n");
    app.tutorial_active = tutorial;
    play({demo_step::SelectText{"select", 0ms}});
    advance_demo(app, loop);
    ASSERT_TRUE(app.pointer.pressed_in_text);
    window_event(app, loop, tutorial ? key("q") : key("", platform::NamedKey::Escape));
    EXPECT_FALSE(app.demo);
    // A later move of the real pointer selects nothing.
    EXPECT_FALSE(app.pointer.pressed_in_text) << tutorial;
    EXPECT_EQ(app.pointer.autoscroll_speed, 0.0f);
    const editor::Selection before = selection();
    window_event(app, loop, platform::CursorMoved{300, 10});
    EXPECT_EQ(selection(), before);
  }
}

TEST_F(DemoDrive, RunningOutEndsTheScript) {
  open_laid_out("");
  play({demo_step::TypeChar{0ms, U'a'}});
  ::tessary::testing::TargetLogCapture log(DEMO_LOG_TARGET);
  app.hooks.demonstration = demo_turn;
  about_to_wait(app, loop);
  EXPECT_FALSE(app.demo);
  EXPECT_EQ(log.lines(), Names{"info Demo finished"});
  EXPECT_FALSE(app.tutorial_document);
  EXPECT_FALSE(app.session.tutorial_completed);
}

TEST_F(DemoDrive, WakesForTheNextStepOrEveryGlideFrame) {
  open_laid_out("Words to select.\n");
  play({demo_step::Wait{300ms}, demo_step::SelectText{"select", 0ms}});
  app.hooks.demonstration = demo_turn;
  app.awaiting_render_layout = false;
  about_to_wait(app, loop);
  ASSERT_TRUE(loop.control_flow().wait_until);
  EXPECT_EQ(*loop.control_flow().wait_until, app.now() + 300ms);
  clock.advance(300ms);
  about_to_wait(app, loop);  // the glide's first frame
  ASSERT_TRUE(app.demo->glide);
  EXPECT_EQ(*loop.control_flow().wait_until, app.now() + 1ms);
}

}  // namespace
}  // namespace tessary::chrome::shell
