// The rhythm step and autosave with a fake clock: when the words are
// counted, when statistics frames go out, when a modified file is written,
// and how writing backs off and speaks up when it keeps failing.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app_fixture.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/autosave.h"
#include "chrome/shell/dispatch.h"
#include "chrome/shell/per_turn.h"
#include "chrome/shell/window_events.h"
#include "core/content_hash.h"
#include "platform/shell/menu_events.h"
#include "manuscript/manuscript.h"
#include "support/temporary_folder.h"

namespace tessary::chrome::shell {
namespace {

using actions::ActionKind;
using std::chrono::milliseconds;
using std::chrono::seconds;

std::string read_file(const std::filesystem::path& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

std::size_t count(const std::vector<std::string>& names, std::string_view name) {
  return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
}

class Rhythm : public fakes::AppFixture {
 protected:
  void SetUp() override {
    open("One two three.\n");
    neuro::set_session_words(app.neuro, 3);
    render.take();
  }
};

TEST_F(Rhythm, WordsAreCountedOnlyAfterHalfASecondOfQuiet) {
  app.editor->replace_range(0, 0, "Zero ");
  app.neuro.words_dirty = true;
  app.last_key_time = clock.steady_now();
  clock.advance(milliseconds(500));
  about_to_wait(app, loop);
  EXPECT_EQ(app.neuro.current_words, 3u);
  EXPECT_TRUE(app.neuro.words_dirty);
  clock.advance(milliseconds(1));
  about_to_wait(app, loop);
  EXPECT_EQ(app.neuro.current_words, 4u);
  EXPECT_FALSE(app.neuro.words_dirty);
}

TEST_F(Rhythm, AFrameGoesOutEveryTurnThatDrawsAndAPauseIsCaughtUpAtOnce) {
  about_to_wait(app, loop);
  about_to_wait(app, loop);
  EXPECT_EQ(count(commands(), "NeuroFrame"), 2u);

  app.neuro.rhythm.heat = 1.0f;
  const float heat = app.neuro.rhythm.heat;
  for (bool occluded : {false, true}) {
    app.render_paused = !occluded;
    app.occluded = occluded;
    clock.advance(seconds(5));
    about_to_wait(app, loop);
    EXPECT_EQ(count(commands(), "NeuroFrame"), 0u);
    EXPECT_EQ(app.neuro.rhythm.heat, heat) << "the rhythm stands still while nothing is drawn";
  }
  app.render_paused = false;
  app.occluded = false;
  about_to_wait(app, loop);
  const std::vector<render_thread::RenderCommand> sent = render.take();
  ASSERT_EQ(count(fakes::command_names(sent), "NeuroFrame"), 1u);
  EXPECT_EQ(app.neuro.last_tick, clock.steady_now());
  // Ten seconds of cooling at once.
  EXPECT_LT(app.neuro.rhythm.heat, heat * 0.5f);
  for (const render_thread::RenderCommand& command : sent) {
    if (const auto* frame = std::get_if<render_thread::NeuroFrame>(&command)) {
      EXPECT_EQ(frame->techniques, neuro::TechniqueMask{});
      EXPECT_FALSE(frame->show_stats_overlay);
    }
  }
}

class Autosave : public fakes::AppFixture {
 protected:
  void SetUp() override {
    open("Text.\n");
    file = folder.path() / "book" / "notes.md";
    std::filesystem::create_directory(file.parent_path());
    app.document_path = app_actions::DocumentPath::file(file);
  }

  void type(std::string_view text) {
    app.editor->replace_range(0, 0, text);
    app.last_key_time = clock.steady_now();
  }

  // The wait the loop set at the end of the turn.
  std::optional<Duration> wake() {
    if (!loop.control_flow().wait_until) return std::nullopt;
    return *loop.control_flow().wait_until - clock.steady_now();
  }

  ::tessary::testing::TemporaryFolder folder;
  std::filesystem::path file;
};

TEST_F(Autosave, WritesASecondAfterTheLastKeystroke) {
  type("A");
  clock.advance(milliseconds(900));
  about_to_wait(app, loop);
  EXPECT_FALSE(std::filesystem::exists(file));
  type("B");
  EXPECT_EQ(wake(), milliseconds(100)) << "the wait set before the keystroke";
  about_to_wait(app, loop);
  EXPECT_EQ(wake(), seconds(1));
  clock.advance(milliseconds(999));
  about_to_wait(app, loop);
  EXPECT_FALSE(std::filesystem::exists(file));
  clock.advance(milliseconds(1));
  about_to_wait(app, loop);
  EXPECT_EQ(read_file(file), "BAText.\n");
  EXPECT_FALSE(app.editor->is_modified());
  EXPECT_FALSE(app.last_key_time);
  EXPECT_EQ(main_window->title, "notes — Tessary");
  EXPECT_TRUE(session::restore_state_for(session::load_session(), file, compute_content_hash("BAText.\n")).hash_matches);
  EXPECT_FALSE(wake()) << "nothing left to wait for";
}

TEST_F(Autosave, NeverWritesAnUntitledDocumentButGoesOnWhileTheWindowIsHidden) {
  app.document_path = app_actions::DocumentPath::untitled(file.parent_path());
  type("A");
  clock.advance(seconds(5));
  about_to_wait(app, loop);
  EXPECT_TRUE(std::filesystem::is_empty(file.parent_path()));

  app.document_path = app_actions::DocumentPath::file(file);
  window_event(app, loop, platform::Occluded{true});
  type("B");
  about_to_wait(app, loop);
  EXPECT_EQ(wake(), seconds(1)) << "a hidden window keeps its deadlines";
  clock.advance(seconds(1));
  about_to_wait(app, loop);
  EXPECT_EQ(read_file(file), "BAText.\n");
}

// The folder goes away: attempts come 1, 2, 4 … 60 s apart, with the loop
// waking for each, and the writer hears of it once.
TEST_F(Autosave, AFailingWriteBacksOffAndSpeaksOnce) {
  std::filesystem::remove_all(file.parent_path());
  type("A");
  clock.advance(seconds(1));
  about_to_wait(app, loop);
  EXPECT_EQ(app.save_failures.failures, 1u);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_NE(dialogs.messages[0].description.find("notes.md"), std::string::npos);
  EXPECT_TRUE(app.editor->is_modified());
  // The full frames due after the notice closed are not what this follows.
  app.repaints_due.clear();
  about_to_wait(app, loop);

  const std::vector<int> gaps = {1, 2, 4, 8, 16, 32, 60, 60};
  for (std::size_t i = 0; i < gaps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(wake(), seconds(gaps[i]));
    // Typing does not bring the attempt forward (the quiet second still
    // holds after it).
    if (i == 2) {
      clock.advance(milliseconds(500));
      type("C");
      about_to_wait(app, loop);
      EXPECT_EQ(wake(), seconds(gaps[i]) - milliseconds(500));
      clock.advance(seconds(gaps[i]) - milliseconds(500) - milliseconds(1));
    } else {
      clock.advance(seconds(gaps[i]) - milliseconds(1));
    }
    about_to_wait(app, loop);
    EXPECT_EQ(app.save_failures.failures, i + 1) << "not before its time";
    clock.advance(milliseconds(1));
    about_to_wait(app, loop);
    EXPECT_EQ(app.save_failures.failures, i + 2);
  }
  EXPECT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(app.editor->is_modified());

  // Once the folder is back, the next attempt writes and the run ends.
  std::filesystem::create_directory(file.parent_path());
  clock.advance(seconds(60));
  about_to_wait(app, loop);
  EXPECT_EQ(read_file(file), "CAText.\n");
  EXPECT_EQ(app.save_failures.failures, 0u);
  EXPECT_FALSE(wake());
}

// A menu of the bar pauses rendering, not the turns: the loop still wakes
// for the write, and a repaint waits for the menu to close.
TEST_F(Autosave, GoesOnWhileAMenuOfTheBarIsOpen) {
  type("A");
  app.repaints_due.push_back(clock.steady_now());
  platform::MENU_LOOP_OPEN = true;
  pause_rendering(app);
  about_to_wait(app, loop);
  EXPECT_EQ(wake(), seconds(1));
  clock.advance(seconds(1));
  about_to_wait(app, loop);
  EXPECT_EQ(read_file(file), "AText.\n");
  EXPECT_FALSE(wake()) << "the repaint waits";
  platform::MENU_LOOP_OPEN = false;
}

// A notice never opens under an open menu of the bar: it waits for the first
// turn after the menu has closed.
TEST_F(Autosave, AFailureWhileAMenuIsOpenIsToldOnceTheMenuHasClosed) {
  std::filesystem::remove_all(file.parent_path());
  type("A");
  clock.advance(seconds(1));
  platform::MENU_LOOP_OPEN = true;
  about_to_wait(app, loop);
  about_to_wait(app, loop);
  EXPECT_EQ(app.save_failures.failures, 1u);
  EXPECT_TRUE(dialogs.messages.empty());
  platform::MENU_LOOP_OPEN = false;
  about_to_wait(app, loop);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_NE(dialogs.messages[0].description.find("notes.md"), std::string::npos);
  about_to_wait(app, loop);
  EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(Autosave, AFailedSaveOfTheWriterJoinsTheRunAndASuccessEndsIt) {
  std::filesystem::remove_all(file.parent_path());
  type("A");
  dispatch_action(app, ActionKind::Save, loop);
  EXPECT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(app.save_failures.failures, 1u);
  // Autosave backs off from that failure and stays silent.
  clock.advance(seconds(1));
  about_to_wait(app, loop);
  EXPECT_EQ(app.save_failures.failures, 2u);
  EXPECT_EQ(dialogs.messages.size(), 1u);

  std::filesystem::create_directory(file.parent_path());
  // A manuscript: a save outside one would offer to make it one.
  manuscript::ensure_manuscript(file.parent_path());
  dispatch_action(app, ActionKind::Save, loop);
  EXPECT_EQ(app.save_failures.failures, 0u);
  EXPECT_EQ(read_file(file), "AText.\n");
  // A new run speaks again.
  std::filesystem::remove_all(file.parent_path());
  type("B");
  clock.advance(seconds(1));
  about_to_wait(app, loop);
  EXPECT_EQ(dialogs.messages.size(), 2u);
}

TEST(SaveRetryDelay, DoublesUpToAMinute) {
  EXPECT_EQ(save_retry_delay(0), Duration::zero());
  EXPECT_EQ(save_retry_delay(1), seconds(1));
  EXPECT_EQ(save_retry_delay(6), seconds(32));
  EXPECT_EQ(save_retry_delay(7), seconds(60));
  EXPECT_EQ(save_retry_delay(UINT32_MAX), seconds(60));
}

}  // namespace
}  // namespace tessary::chrome::shell
