// Preferences, the export form, About and the reflection as the shell
// drives them: the menu's requests, the export form's request on the next
// turn, and the reflection standing between a close and the end.

#include <gtest/gtest.h>

#include <fstream>

#include "app_fixture.h"
#include "chrome/dialog_panels/export_form.h"
#include "chrome/dialog_panels/reflection.h"
#include "chrome/shell/closing.h"
#include "chrome/shell/dialog_panels.h"
#include "chrome/shell/dispatch.h"
#include "chrome/shell/per_turn.h"
#include "chrome/shell/window_events.h"
#include "manuscript/manuscript.h"
#include "support/fake_panel_system.h"
#include "support/temporary_folder.h"

namespace tessary::chrome::shell {
namespace {

using actions::ActionKind;
using testing::FakePanelSystem;

// Fixture that puts a fake panel system under the app's real panel hosts, so a test can drive a
// panel by posting messages to it and read what its window was given.
class DialogPanels : public fakes::AppFixture {
 protected:
  void SetUp() override {
    // The open flag and the pending export live outside the fixture, so a test that ended with
    // either set would leak it into the next one.
    dialog_panels::REFLECTION_OPEN = false;
    (void)dialog_panels::take_pending_export();
    open("Text\n");
    auto system = std::make_unique<FakePanelSystem>();
    // Taken before the move, which leaves `system` null. The app owns the fake from then on.
    panels = system.get();
    app.panel_system = std::move(system);
    // The hosts are built on the system the app holds, so that has to be in place first.
    app.panel_hosts = std::make_unique<webview::PanelHosts>(*app.panel_system);
    install_dialog_panel_hooks(app);
  }
  // Handlers set by a test capture its locals by reference, so they must not outlive it into the
  // next test.
  void TearDown() override { export_form_calls() = ExportFormCalls{}; }

  void run(ActionKind kind) { dispatch_action(app, actions::Action{kind}, loop); }
  void close() { window_event(app, loop, platform::CloseRequested{}); }
  // A session past a daily goal of 100: "You hit your mark today."
  void write_past_the_goal() {
    app.neuro.daily_goal = 100;
    app.neuro.words_at_start = 0;
    app.neuro.current_words = 120;
  }

  // Borrowed from `app.panel_system`, so it is valid for as long as the app keeps that object.
  FakePanelSystem* panels = nullptr;
};

// A repeated request for a panel that is still open adds no window: two requests for preferences
// leave one, two for the export form bring the total to two.
TEST_F(DialogPanels, TheMenuOpensEachPanelOnce) {
  run(ActionKind::ShowPreferences);
  run(ActionKind::ShowPreferences);
  ASSERT_EQ(panels->windows().size(), 1u);
  EXPECT_EQ(panels->last()->spec.title, "Settings");
  run(ActionKind::ShowExportManuscript);
  run(ActionKind::ShowExportManuscript);
  ASSERT_EQ(panels->windows().size(), 2u);
  EXPECT_EQ(panels->last()->spec.title, "Export Manuscript");
  run(ActionKind::ShowAbout);
  ASSERT_EQ(panels->windows().size(), 3u);
  EXPECT_TRUE(panels->last()->spec.modal);
}

// With no sender to the render thread, the request must be dropped before a window is made.
TEST_F(DialogPanels, WithoutTheRenderThreadPreferencesStayShut) {
  app.render_sender.reset();
  run(ActionKind::ShowPreferences);
  EXPECT_TRUE(panels->windows().empty());
}

// This reflection comes from the menu and not from a close, so closing it must leave the session
// running. The support and footnote elements stay in the page, but empty.
TEST_F(DialogPanels, AReflectionAskedForWithTooLittleWritingSaysSoAndEndsNothing) {
  run(ActionKind::ShowReflection);
  ASSERT_EQ(panels->windows().size(), 1u);
  auto& panel = *panels->last();
  EXPECT_NE(panel.spec.html.find(R"(<div class="headline">Nothing to reflect on yet.</div>)"), std::string::npos);
  EXPECT_NE(panel.spec.html.find(R"(<div class="support"></div>)"), std::string::npos);
  EXPECT_NE(panel.spec.html.find(R"(<div class="footnote"></div>)"), std::string::npos);
  FakePanelSystem::post(panel, R"({"type":"close"})");
  // The turn is needed for the check to mean anything, because a closing session would end here
  // and not when the panel closes.
  about_to_wait(app, loop);
  EXPECT_FALSE(loop.exiting());
  EXPECT_FALSE(app.reflection_shown);
}

TEST_F(DialogPanels, AClosingSessionEndsOnTheTurnAfterItsReflectionCloses) {
  using Close = void (*)(testing::FakePanelState&);
  // The three ways a panel can go: its own close message, the window manager, and a failure of the
  // web process. Each has to lead to the same end.
  const Close roads[] = {
      [](testing::FakePanelState& panel) { FakePanelSystem::post(panel, R"({"type":"close"})"); },
      [](testing::FakePanelState& panel) { FakePanelSystem::close_from_window_manager(panel); },
      [](testing::FakePanelState& panel) { FakePanelSystem::fail(panel, "web process ended"); },
  };
  for (std::size_t i = 0; i < std::size(roads); ++i) {
    write_past_the_goal();
    // Each pass needs its own loop, since the one before is already exiting.
    EventLoop fresh;
    window_event(app, fresh, platform::CloseRequested{});
    ASSERT_TRUE(app.reflection_shown);
    auto& panel = *panels->last();
    EXPECT_NE(panel.spec.html.find("You hit your mark today."), std::string::npos);
    EXPECT_NE(panel.spec.html.find("120 words"), std::string::npos);
    // A turn that passes while the panel is still open must not end the session.
    about_to_wait(app, fresh);
    EXPECT_FALSE(fresh.exiting());
    // A second close while it is open is ignored.
    window_event(app, fresh, platform::CloseRequested{});
    // The fake keeps closed windows in its list, so the count grows by one a pass: in the third
    // pass, with `i` at 2, it is 3. A second reflection would make it 4.
    EXPECT_EQ(panels->windows().size(), i + 1);
    EXPECT_FALSE(fresh.exiting());
    roads[i](panel);
    // Closing the panel does not exit by itself; the next `about_to_wait` does.
    EXPECT_FALSE(fresh.exiting());
    about_to_wait(app, fresh);
    EXPECT_TRUE(fresh.exiting());
    EXPECT_FALSE(app.reflection_shown);
    EXPECT_EQ(commands().back(), "Shutdown");
  }
}

TEST_F(DialogPanels, WordsTypedJustBeforeTheCloseCount) {
  app.neuro.daily_goal = 100;
  app.neuro.words_at_start = 0;
  app.neuro.current_words = 0;
  std::string words;
  for (int i = 0; i < 120; ++i) words += "word ";
  app.editor = app_actions::editor_for_text(words, EditingMode::Wysiwyg);
  // The editor was replaced without the dispatcher, so the flag is set by hand. `current_words`
  // still says 0, and the close must count the 120 words anew before it weighs them against the
  // goal of 100.
  app.neuro.words_dirty = true;
  close();
  EXPECT_TRUE(app.reflection_shown);
  ASSERT_EQ(panels->windows().size(), 1u);
  EXPECT_NE(panels->last()->spec.html.find("120 words"), std::string::npos);
}

// When the panel can't be created, nothing will ever close it, so the close must not wait for
// that. The open flag stays down and the following turn ends the session.
TEST_F(DialogPanels, AReflectionThatCannotShowEndsTheSessionOnTheNextTurn) {
  write_past_the_goal();
  panels->fail_next_create = "no view";
  close();
  EXPECT_FALSE(loop.exiting());
  EXPECT_FALSE(dialog_panels::REFLECTION_OPEN);
  about_to_wait(app, loop);
  EXPECT_TRUE(loop.exiting());
}

TEST_F(DialogPanels, WithoutAReflectionOrWithoutPanelsTheSessionEndsAtOnce) {
  close();
  EXPECT_TRUE(loop.exiting());
  EXPECT_TRUE(panels->windows().empty());

  // The first loop is already exiting and could not show whether the second close worked.
  EventLoop second;
  write_past_the_goal();
  // The goal is met this time, so the missing hosts alone are what keeps the reflection away.
  app.panel_hosts.reset();
  window_event(app, second, platform::CloseRequested{});
  EXPECT_TRUE(second.exiting());
}

TEST_F(DialogPanels, TheExportRequestIsCarriedOutOnTheNextTurn) {
  ::tessary::testing::TemporaryFolder folder;
  // The form's title is read back below from this manuscript's config.
  manuscript::ensure_manuscript(folder.path());
  const std::filesystem::path file = folder.path() / "one.md";
  std::ofstream(file) << "Text\n";
  app.document_path = app_actions::DocumentPath::file(file);
  std::vector<std::string> calls;
  // Stands in for the real export and records the document's file name, with " paused" added if
  // rendering was paused during the call.
  export_form_calls().shunn = [&](const std::optional<std::filesystem::path>& document, exporting::ExportContext& context) {
    calls.push_back("shunn " + document.value_or("-").filename().string() + (app.render_paused ? " paused" : ""));
    EXPECT_EQ(context.dialogs, &dialogs);
  };
  export_form_calls().manuscript = [&](exporting::ExportFormat format, const std::optional<std::filesystem::path>& document,
                                       exporting::ExportContext&) {
    calls.push_back("manuscript " + std::to_string(static_cast<int>(format)) + " " + document.value_or("-").filename().string());
  };

  run(ActionKind::ShowExportManuscript);
  auto& form = *panels->last();
  // The title has spaces around it on purpose: the config must hold "Tide".
  FakePanelSystem::post(form, R"({"type":"exportManuscript","firstName":"A","lastName":"B","address":"","phone":"",)"
                              R"("email":"","title":" Tide ","family":"standard","stdFormat":"html"})");
  // The form closes at once, but the export waits for the next turn.
  EXPECT_FALSE(form.exists);
  EXPECT_TRUE(calls.empty());
  about_to_wait(app, loop);
  EXPECT_EQ(calls, std::vector<std::string>{"manuscript 1 one.md"});
  EXPECT_EQ(manuscript::read_manuscript_config(manuscript::manuscript_config_path(folder.path())).title, "Tide");
  // The request is taken when it is carried out, so another turn must not export again.
  about_to_wait(app, loop);
  EXPECT_EQ(calls.size(), 1u);

  // Queued directly, without the form. The `shunn` flag picks the other handler, which must see
  // rendering paused, and the pause must be over afterwards.
  dialog_panels::ExportRequest standard;
  standard.shunn = true;
  dialog_panels::put_pending_export(standard);
  about_to_wait(app, loop);
  EXPECT_EQ(calls.back(), "shunn one.md paused");
  EXPECT_FALSE(app.render_paused);
}

}  // namespace
}  // namespace tessary::chrome::shell
