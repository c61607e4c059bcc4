/*
 * Takes the tutorial from its start, through its end by a key or by an empty queue, to the click
 * on the pill that opens a new document. Events go in through window_event and dispatch_action; a
 * pill click is merely noted in shared flags and acted on in the next about_to_wait, so a test
 * must run a turn after it. Flags on App decide whether the text may be dropped without a
 * question, and the tests follow them until the writer changes the text. The last test resumes
 * fresh apps to see which script starts.
 */
#include "chrome/shell/tutorial.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "app_fixture.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/demo_drive.h"
#include "chrome/shell/dispatch.h"
#include "chrome/shell/per_turn.h"
#include "chrome/shell/window_events.h"
#include "platform/shell/tutorial_pill.h"
#include "session/session.h"
#include "support/log_capture.h"
#include "support/temporary_folder.h"
#include "chrome/shell/resume.h"

namespace tessary::chrome::shell {
namespace {

using namespace std::chrono_literals;
using fakes::AppFixture;
using Names = std::vector<std::string>;

constexpr std::string_view EVENT_TARGET = "tessary::chrome::shell::event";

platform::WindowEvent key(std::string text) {
  platform::KeyInput input;
  input.text = std::move(text);
  return platform::KeyboardInput{input};
}

const platform::DialogResult DONT_SAVE{platform::DialogResultKind::Custom, "Don’t Save"};

// Starts each test from a stored session with default values, so that a tutorial_completed read
// back later was written by the test itself, and drops the render commands of opening the
// document.
class Tutorial : public AppFixture {
 protected:
  void SetUp() override {
    session::save_session(session::SessionState{});
    open("");
    app.awaiting_render_layout = false;
    render.take();
  }
  // The script typed its text and was cut short by a key.
  void end_by_a_key() {
    // Puts the text in directly instead of playing the steps. The key then ends the script and is
    // itself not typed, which leaves a modified document that still counts as the tutorial's.
    start_tutorial(app);
    app.editor->replace_range(0, 0, "Welcome to Tessary");
    window_event(app, loop, key("q"));
  }
  // Only marks the flags, as the window would; nothing happens before the next about_to_wait.
  void click_pill() { platform::pill_pressed(*app.pill_flags); }
  std::string text() const { return app.editor->to_markdown(); }
};

TEST_F(Tutorial, StartsWithThePillAndBottomRoom) {
  ::tessary::testing::TargetLogCapture log(EVENT_TARGET);
  start_tutorial(app);
  ASSERT_TRUE(app.demo);
  // The number is the length of the script, so a change to the script has to be followed here and
  // in the next test.
  EXPECT_EQ(log.lines(), Names{"info Tutorial started (1366 steps)"});
  EXPECT_TRUE(app.tutorial_active);
  EXPECT_TRUE(app.discard_without_prompt);
  EXPECT_EQ(commands(), Names{"SetBottomPadding"});
  EXPECT_EQ(main_window->pills_created, 1);
  EXPECT_EQ(main_window->pill_texts->during, "Press any key to skip tutorial");
  EXPECT_EQ(main_window->pill_texts->after, "Click to start a new document");
  // A second start while the pill exists makes no second pill.
  tutorial_pill_create(app);
  start_tutorial(app);
  EXPECT_EQ(main_window->pills_created, 1);
  // Stands for a pill whose window is gone. The object is still there, so creation has to ask
  // whether the pill is alive, not just whether there is one.
  main_window->pill->alive = false;
  tutorial_pill_create(app);
  EXPECT_EQ(main_window->pills_created, 2);
}

TEST_F(Tutorial, AnyKeyEndsItWithoutTypingTheKey) {
  ::tessary::testing::TargetLogCapture log(EVENT_TARGET);
  start_tutorial(app);
  app.editor->replace_range(0, 0, "Welcome");
  // A press of the mouse does not end it.
  window_event(app, loop, platform::MouseInput{platform::MouseButton::Left, true});
  EXPECT_TRUE(app.tutorial_active);
  window_event(app, loop, key("q"));
  EXPECT_FALSE(app.demo);
  EXPECT_FALSE(app.tutorial_active);
  // The script is over but the text is still the tutorial's own; this flag is what lasts beyond
  // tutorial_active.
  EXPECT_TRUE(app.tutorial_document);
  EXPECT_EQ(text(), "Welcome\n");
  // Read back from the store: completion is saved when the tutorial ends, not when the app closes.
  EXPECT_TRUE(session::load_session().tutorial_completed);
  EXPECT_TRUE(app.pill_flags->clickable);
  EXPECT_EQ(main_window->pill->finished_shown, 1);
  EXPECT_EQ(log.lines(), (Names{"info Tutorial started (1366 steps)",
                                "info Tutorial completed, showing post-tutorial pill"}));
}

TEST_F(Tutorial, RunningOutEndsItToo) {
  start_tutorial(app);
  // An empty queue stands for a script played to its end. The demo itself is still set, and the
  // next turn notices that nothing is left.
  app.demo->queue.clear();
  ::tessary::testing::TargetLogCapture demo_log(DEMO_LOG_TARGET);
  about_to_wait(app, loop);
  EXPECT_EQ(demo_log.lines(), Names{"info Demo finished"});
  EXPECT_FALSE(app.tutorial_active);
  EXPECT_TRUE(app.tutorial_document);
  EXPECT_TRUE(session::load_session().tutorial_completed);
  EXPECT_TRUE(app.pill_flags->clickable);
}

TEST_F(Tutorial, PillClickCountsOnlyOnceClickableAndOpensOneNewDocument) {
  start_tutorial(app);
  app.editor->replace_range(0, 0, "Welcome");
  // The click must be dropped, not kept for later: the key below makes the pill clickable, and the
  // turn after it must still leave the text alone.
  click_pill();  // during the tutorial: nothing
  about_to_wait(app, loop);
  window_event(app, loop, key("q"));
  about_to_wait(app, loop);
  EXPECT_EQ(text(), "Welcome\n");

  click_pill();
  about_to_wait(app, loop);
  EXPECT_EQ(text(), "");
  EXPECT_EQ(main_window->title, "Untitled — Tessary");
  EXPECT_TRUE(dialogs.messages.empty());
  // The pill fades out, the bottom room goes, the text is an ordinary one.
  EXPECT_FALSE(app.tutorial_document);
  EXPECT_FALSE(app.pill_flags->clickable);
  EXPECT_EQ(main_window->pill->leaves, 1);
  const Names sent = commands();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "SetBottomPadding"), sent.end());

  // Once: the next turn opens nothing, and a click on the fading pill does
  // not count.
  app.editor->replace_range(0, 0, "Mine");
  click_pill();
  about_to_wait(app, loop);
  EXPECT_EQ(text(), "Mine\n");
  // Another open while it fades leaves the fade alone.
  dialogs.message_answers.push_back(DONT_SAVE);
  // The text is the writer's by now, so the answer queued above is there to let the new document
  // replace it.
  dispatch_action(app, actions::ActionKind::NewDocument, loop);
  EXPECT_EQ(main_window->pill->leaves, 1);
}

// How the writer may change the finished tutorial's text; none leaves it
// untouched.
struct Change {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  void (*apply)(App&, EventLoop&, fakes::MemoryClipboard&);
};

const Change CHANGES[] = {
    {"untouched", nullptr},
    {"typed", [](App& a, EventLoop& l, fakes::MemoryClipboard&) { window_event(a, l, key("x")); }},
    {"edit_action",
     [](App& a, EventLoop& l, fakes::MemoryClipboard&) { dispatch_action(a, actions::ActionKind::Backspace, l); }},
    {"paste",
     [](App& a, EventLoop& l, fakes::MemoryClipboard& clipboard) {
       // The clipboard is filled first, as the paste reads it during the dispatch.
       clipboard.text = "pasted";
       dispatch_action(a, actions::ActionKind::Paste, l);
     }},
};

// The parameter is an index into CHANGES and whether the text is given up by closing the window
// (true) or by a click on the pill (false); four changes and two ways make eight tests.
class TutorialExemption : public Tutorial, public ::testing::WithParamInterface<std::tuple<std::size_t, bool>> {};

// The tutorial's own text goes without a question; once the writer has
// changed it after the tutorial ended, it is theirs and is asked about.
TEST_P(TutorialExemption, OnlyTheTutorialsOwnTextGoesWithoutAQuestion) {
  const Change& change = CHANGES[std::get<0>(GetParam())];
  const bool by_close = std::get<1>(GetParam());
  end_by_a_key();
  // Guards the meaning of the untouched case: the document does have unsaved changes, so the
  // missing question is owed to the exemption and not to an unmodified text.
  ASSERT_TRUE(app.editor->is_modified());
  if (change.apply) change.apply(app, loop, clipboard);
  const bool changed = change.apply != nullptr;
  if (by_close) {
    window_event(app, loop, platform::CloseRequested{});
    // No answer is queued for the dialog, and the fake takes that as a cancel.
    EXPECT_EQ(dialogs.messages.size(), changed ? 1u : 0u);
    // A cancelled question keeps the window.
    EXPECT_EQ(loop.exiting(), !changed);
  } else {
    click_pill();
    about_to_wait(app, loop);
    EXPECT_EQ(dialogs.messages.size(), changed ? 1u : 0u);
    // Cancelled: the writing stays and the pill still works; untouched: a
    // new document.
    EXPECT_EQ(text().empty(), !changed);
    // After a cancel the document keeps its mark, so the pill can be clicked again; a new document
    // clears it.
    EXPECT_EQ(app.tutorial_document, changed);
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, TutorialExemption,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(CHANGES)), ::testing::Bool()),
                         [](const auto& info) {
                           // Gives names such as typed_closing and paste_pill_click, each of them
                           // unique as the framework demands.
                           return std::string(CHANGES[std::get<0>(info.param)].name) +
                                  (std::get<1>(info.param) ? "_closing" : "_pill_click");
                         });

TEST_F(Tutorial, ChangesDuringTheScriptAreTheTutorials) {
  start_tutorial(app);
  // The script types while it plays; that never makes the text the writer's.
  app.editor->rich()->type_char(U'W');
  record_keystroke(app);
  // The same call that makes the text the writer's in the edit_action case above; here the
  // tutorial is still active, and that alone makes the difference.
  dispatch_action(app, actions::ActionKind::InsertNewline, loop);
  EXPECT_FALSE(app.tutorial_text_changed);
  EXPECT_TRUE(app.discard_without_prompt);
  window_event(app, loop, platform::CloseRequested{});
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(loop.exiting());
}

}  // namespace
}  // namespace tessary::chrome::shell

namespace tessary::chrome::shell {
namespace {

// Which script the first resume starts.
class StartScript : public fakes::AppFixture {
 protected:
  ::tessary::testing::TemporaryFolder folder;
};

TEST_F(StartScript, TheFirstResumeChoosesTheScript) {
  struct Case {
    const char* name;
    bool demo, tutorial, completed, with_document;
    bool runs_script, is_tutorial;
  };
  // A requested script wins over everything else, even a completed tutorial or a given document.
  // Without a request the tutorial runs only if it was never completed and no document was named.
  const Case cases[] = {
      {"--demo ignores the document", true, false, true, true, true, false},
      {"--tutorial ignores the document", false, true, true, true, true, true},
      {"first start without a document", false, false, false, false, true, true},
      {"later start without a document", false, false, true, false, false, false},
      {"a document never starts the tutorial", false, false, false, true, false, false},
  };
  const std::filesystem::path file = folder.path() / "notes.md";
  std::ofstream(file) << "Notes.\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an app of its own, since the choice is made on the first resume and leaves
    // its marks on the app. Only the services are shared with the fixture.
    App fresh;
    fresh.services = app.services;
    // Has to be set before the next line, which hands out a reference to the store.
    fresh.neuro_store = std::make_unique<fakes::MemoryHistoryStore>();
    fresh.neuro = neuro::create_neuro_state(clock, *fresh.neuro_store);
    fresh.render_thread = std::make_unique<fakes::RecordingRenderHandle>();
    fresh.demo_requested = c.demo;
    fresh.tutorial_requested = c.tutorial;
    fresh.session.tutorial_completed = c.completed;
    if (c.with_document) fresh.cli_path = file;
    EventLoop fresh_loop;
    resumed(fresh, fresh_loop);
    ASSERT_TRUE(fresh.editor);
    // A document named on the command line is not opened when a script runs; the script gets an
    // untitled one.
    EXPECT_EQ(fresh.document_path.is_file(), c.with_document && !c.runs_script);
    EXPECT_EQ(fresh.demo.has_value(), c.runs_script);
    EXPECT_EQ(fresh.tutorial_active, c.is_tutorial);
    // Only the tutorial's text may go without a question; the plain demo leaves this flag down.
    EXPECT_EQ(fresh.discard_without_prompt, c.is_tutorial);
    EXPECT_FALSE(fresh.demo_requested);
    EXPECT_EQ(static_cast<fakes::FakeMainWindow*>(fresh.window.get())->pills_created, c.is_tutorial ? 1 : 0);
    if (c.runs_script) {
      // Resuming loads the script but plays none of it: the queue is still full and the text
      // empty.
      EXPECT_EQ(fresh.demo->queue.size(), build_demo_script().size());
      EXPECT_EQ(fresh.editor->to_markdown(), "");
    }
  }
}

}  // namespace
}  // namespace tessary::chrome::shell
