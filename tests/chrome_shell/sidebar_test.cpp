/*
 * Tests the sidebar from showing to hiding, and the outline and word statistics behind its two
 * panes. In SidebarTest, input arrives through show_sidebar, menu actions, window events or
 * messages posted as if by the page; posted messages wait until turn() runs the hooks. Results are
 * read from the app's fields, the render commands, the scripts sent to the page and the settings
 * file. StructureModel adds a manuscript of three files on disk and mostly calls the functions
 * that build the outline and the statistics directly.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app_fixture.h"
#include "chrome/shell/dispatch.h"
#include "chrome/shell/rhythm_step.h"
#include "chrome/shell/sidebar.h"
#include "chrome/shell/sidebar_window.h"
#include "chrome/shell/wakeup.h"
#include "chrome/shell/window_events.h"
#include "chrome/sidebar_panel/events.h"
#include "chrome/webview/hosts.h"
#include "config/config_dir.h"
#include "manuscript/manuscript.h"
#include "settings/settings.h"
#include "settings/settings_globals.h"
#include "support/fake_panel_system.h"
#include "support/temporary_folder.h"

namespace tessary::chrome::shell {
namespace {

namespace sp = sidebar_panel;
using testing::FakePanelState;
using testing::FakePanelSystem;

std::filesystem::path settings_file() { return **config::CONFIG_DIR / "settings.toml"; }

// Binary mode keeps line ends as given, so "\r\n" and the file size are the same on each platform.
// The stream is a temporary that closes at the end of the statement, so the text is in the file
// when the function returns.
void write(const std::filesystem::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

class SidebarTest : public fakes::AppFixture {
 protected:
  // The settings file and the two sidebar queues are not part of the fixture and can hold
  // leftovers of an earlier test. The file is deleted and the queues are taken and thrown away, so
  // each test starts from defaults.
  SidebarTest() {
    std::filesystem::remove(settings_file());
    sp::take_sidebar_events();
    sp::take_sidebar_activation();
    install_sidebar(app);
  }

  // The window after the first resume, with a panel system.
  void open_with_panels(std::string text) {
    open(std::move(text));
    auto system = std::make_unique<FakePanelSystem>();
    // app owns the system from the next step on; the raw pointer is kept so that tests can still
    // reach the fake. The hosts are built from *app.panel_system and therefore come after the
    // move.
    panels = system.get();
    app.panel_system = std::move(system);
    app.panel_hosts = std::make_unique<webview::PanelHosts>(*app.panel_system);
  }

  // Takes all waiting render commands and keeps only the insets; the other kinds are lost. For
  // this reason it cannot be combined with inactive_commands() over the same stretch, and a call
  // whose result is ignored serves to clear the queue.
  std::vector<float> insets() {
    std::vector<float> values;
    for (const render_thread::RenderCommand& command : render.take()) {
      if (const auto* inset = std::get_if<render_thread::SetSidebarInset>(&command)) values.push_back(inset->inset);
    }
    return values;
  }

  // Empties the same queue as insets(), with the same loss of the other kinds of command.
  std::vector<bool> inactive_commands() {
    std::vector<bool> values;
    for (const render_thread::RenderCommand& command : render.take()) {
      if (const auto* inactive = std::get_if<render_thread::SetInactive>(&command)) values.push_back(inactive->inactive);
    }
    return values;
  }

  // Needs a panel window to exist, so a test calls open_with_panels and a successful show_sidebar
  // first.
  FakePanelState& sidebar() { return *panels->last(); }
  void post(std::string_view text) { FakePanelSystem::post(sidebar(), text); }
  // One pass of the shell's loop, reduced to what the sidebar needs. rhythm_step comes last, so
  // what the hooks change or mark stale is already in place when it decides on refreshes.
  void turn() {
    app.hooks.goal_edits(app);
    app.hooks.sidebar_activation(app);
    app.hooks.sidebar_events(app, loop);
    app.hooks.scene_settings(app);
    rhythm_step(app);
  }

  // Null until open_with_panels; owned by app.panel_system.
  FakePanelSystem* panels = nullptr;
};

TEST_F(SidebarTest, ShowingTheGoalsPaneTwiceWritesTheSettingsOnce) {
  open_with_panels("Some words here");
  show_sidebar(app, SidebarPane::Goals, true);
  ASSERT_EQ(panels->windows().size(), 1u);
  EXPECT_TRUE(app.sidebar_open);
  // A single inset: the column is reserved once, at the full panel width.
  EXPECT_EQ(insets(), std::vector<float>{280.0f});
  // 10 px inside the drawing area, 280 px wide, the margins off its height.
  EXPECT_EQ(sidebar().spec.rect, (platform::PhysicalRect{120, 170, 280, 510}));
  EXPECT_TRUE(sidebar().visible);
  // Visible but fully transparent: the fade in waits for the page's ready message, which this test
  // does not post.
  EXPECT_EQ(sidebar().opacity, 0.0);
  EXPECT_EQ(settings::load_settings().sidebar, (settings::SidebarState{true, settings::SidebarPane::Goals}));

  // With the file gone only a new save could bring it back, so its absence afterwards shows that
  // the second call wrote nothing. The page still gets fresh statistics.
  std::filesystem::remove(settings_file());
  show_sidebar(app, SidebarPane::Goals, true);
  EXPECT_FALSE(std::filesystem::exists(settings_file()));
  EXPECT_EQ(panels->windows().size(), 1u);
  ASSERT_FALSE(sidebar().scripts.empty());
  EXPECT_TRUE(sidebar().scripts.back().starts_with("__tessary_dispatch({type:'statsUpdate'"));
}

// Goes through the menu actions instead of show_sidebar. One window serves the whole test:
// switching panes, closing and opening again must not make a second one.
TEST_F(SidebarTest, TheMenuActionsOpenSwitchAndCloseTheSidebar) {
  open_with_panels("## One\n\nText");
  dispatch_action(app, actions::ActionKind::ShowStructure, loop);
  EXPECT_TRUE(app.sidebar_open);
  EXPECT_TRUE(app.sidebar_pane_structure);
  EXPECT_EQ(app.outline_files.size(), 1u);
  dispatch_action(app, actions::ActionKind::ShowGoals, loop);
  EXPECT_FALSE(app.sidebar_pane_structure);
  // Another script follows the pane switch, so the switch is looked for second from the end.
  EXPECT_EQ(sidebar().scripts.at(sidebar().scripts.size() - 2), "__tessary_dispatch({type:'selectPane',pane:'goals'})");
  dispatch_action(app, actions::ActionKind::ToggleSidebar, loop);
  EXPECT_FALSE(app.sidebar_open);
  dispatch_action(app, actions::ActionKind::ToggleSidebar, loop);
  EXPECT_TRUE(app.sidebar_open);
  // ToggleSidebar names no pane; it opens the one shown last, here the goals.
  EXPECT_FALSE(app.sidebar_pane_structure);
  EXPECT_EQ(panels->windows().size(), 1u);
}

// open_with_panels is left out on purpose. The wish for a pane is kept and saved, but the saved
// state says closed, since nothing could be shown.
TEST_F(SidebarTest, BeforeTheWindowExistsOnlyThePaneIsRecorded) {
  show_sidebar(app, SidebarPane::Structure, true);
  EXPECT_FALSE(app.sidebar_open);
  EXPECT_TRUE(app.sidebar_pane_structure);
  EXPECT_EQ(settings::load_settings().sidebar, (settings::SidebarState{false, settings::SidebarPane::Structure}));
}

TEST_F(SidebarTest, AWindowThatCannotBeMadeGivesTheColumnBack) {
  open_with_panels("Text");
  panels->fail_next_create = "no display";
  show_sidebar(app, SidebarPane::Structure, true);
  EXPECT_FALSE(app.sidebar_open);
  // The column is reserved before the window is made, hence 280 first and then 0 to undo it.
  // Without the second command the text would stay shifted beside an empty strip.
  EXPECT_EQ(insets(), (std::vector<float>{280.0f, 0.0f}));
  EXPECT_EQ(app.sidebar_window, nullptr);
}

TEST_F(SidebarTest, HidingFadesTheWindowOutAndStoresTheSettings) {
  open_with_panels("Text");
  show_sidebar(app, SidebarPane::Goals, false);
  // The ready message starts the fade in, and 400 ms later one tick finds it complete.
  post(R"({"type":"ready"})");
  clock.advance(std::chrono::milliseconds(400));
  FakePanelSystem::tick(sidebar());
  EXPECT_EQ(sidebar().opacity, 1.0);
  // Throws away the inset of 280 from the opening, so the next read holds only what hiding sends.
  insets();

  hide_sidebar(app);
  EXPECT_FALSE(app.sidebar_open);
  EXPECT_EQ(insets(), std::vector<float>{0.0f});
  EXPECT_EQ(settings::load_settings().sidebar, (settings::SidebarState{false, settings::SidebarPane::Goals}));
  clock.advance(std::chrono::milliseconds(250));
  // 250 ms are enough for the fade out, and the tick reports that nothing is left to animate. The
  // window is hidden and not destroyed, which lets the next show use it again.
  EXPECT_FALSE(FakePanelSystem::tick(sidebar()));
  EXPECT_FALSE(sidebar().visible);
  EXPECT_TRUE(sidebar().exists);

  // Shown again: the page is asked for a new ready, and fades in after it.
  show_sidebar(app, SidebarPane::Goals, false);
  EXPECT_TRUE(sidebar().visible);
  EXPECT_EQ(sidebar().opacity, 0.0);
  EXPECT_NE(std::find(sidebar().scripts.begin(), sidebar().scripts.end(), "__tessarySignalReady()"),
            sidebar().scripts.end());
  EXPECT_EQ(panels->windows().size(), 1u);
}

TEST_F(SidebarTest, PaneSwitchesWriteOnlyWhenThePaneChanges) {
  open_with_panels("# One\n\nText\n\n# Two\n\nMore");
  show_sidebar(app, SidebarPane::Structure, true);
  // Deleted to make a save visible: choosing the pane that is already shown must not bring the
  // file back, while the change to goals below does.
  std::filesystem::remove(settings_file());
  post(R"({"type":"sidebarSelectPane","pane":"structure"})");
  turn();
  EXPECT_FALSE(std::filesystem::exists(settings_file()));
  post(R"({"type":"sidebarSelectPane","pane":"goals"})");
  turn();
  EXPECT_FALSE(app.sidebar_pane_structure);
  EXPECT_EQ(settings::load_settings().sidebar, (settings::SidebarState{true, settings::SidebarPane::Goals}));
  EXPECT_TRUE(sidebar().scripts.back().starts_with("__tessary_dispatch({type:'statsUpdate'"));
}

// The outline has one file, so 0 is the only valid file number and both 1 and 7 are out of range.
// Such messages can come from a page that still shows an older, longer outline.
TEST_F(SidebarTest, JumpsBeyondTheOutlineDoNothing) {
  open_with_panels("# One\n\nText");
  show_sidebar(app, SidebarPane::Structure, true);
  ASSERT_EQ(app.outline_files.size(), 1u);
  const std::size_t shown = main_window->shown;
  const std::uint64_t epoch = sp::current_outline_epoch();
  post(R"({"type":"sidebarGoto","file":1,"index":0})");
  post(R"({"type":"sidebarOpenFile","file":7})");
  turn();
  EXPECT_EQ(main_window->shown, shown);
  // An unchanged epoch shows that the messages did not cause a new outline either.
  EXPECT_EQ(sp::current_outline_epoch(), epoch);
}

TEST_F(SidebarTest, ActivationChangesTellTheRenderer) {
  open_with_panels("Text");
  show_sidebar(app, SidebarPane::Goals, true);
  // Clears the commands of the opening, so that the lists below hold only what activation causes.
  render.take();
  sidebar().callbacks.activation(true);
  turn();
  EXPECT_EQ(inactive_commands(), std::vector<bool>{true});
  // The same state reported again must not send a second command; only a change from true to false
  // or back does.
  sidebar().callbacks.activation(true);
  turn();
  EXPECT_EQ(inactive_commands(), std::vector<bool>{});
  sidebar().callbacks.activation(false);
  turn();
  EXPECT_EQ(inactive_commands(), std::vector<bool>{false});
}

TEST_F(SidebarTest, EscapeClosesTheSidebarOnlyWhileTheFindBarIsClosed) {
  open_with_panels("Text");
  show_sidebar(app, SidebarPane::Goals, true);
  platform::KeyboardInput escape;
  escape.key.pressed = true;
  escape.key.named = platform::NamedKey::Escape;
  // The same key event is sent twice and only this flag differs. While the find bar is open,
  // Escape must leave the sidebar alone.
  app.find_bar_open = true;
  window_event(app, loop, escape);
  EXPECT_TRUE(app.sidebar_open);
  app.find_bar_open = false;
  window_event(app, loop, escape);
  EXPECT_FALSE(app.sidebar_open);
}

TEST_F(SidebarTest, ResizesAndMovesPlaceTheSidebarAgain) {
  open_with_panels("Text");
  show_sidebar(app, SidebarPane::Goals, true);
  // Set before the event is sent, because the panel is placed from this rectangle; Moved carries
  // no position here. The 10 px margin turns 300, 200 into 310, 210, and 700 less two margins
  // gives the height of 680.
  panels->client = platform::PhysicalRect{300, 200, 1000, 700};
  window_event(app, loop, platform::Resized{1000, 700});
  EXPECT_EQ(sidebar().rect, (platform::PhysicalRect{310, 210, 280, 680}));
  // Two margins need 20 px and only 15 are there. The height stops at 0 instead of becoming -5,
  // while x is still 50 + 10 = 60.
  panels->client = platform::PhysicalRect{50, 60, 1000, 15};
  window_event(app, loop, platform::Moved{});
  EXPECT_EQ(sidebar().rect.x, 60);
  EXPECT_EQ(sidebar().rect.height, 0);  // no height left
}

TEST_F(SidebarTest, TheOutlineWaitsForHalfASecondOfQuiet) {
  open_with_panels("# One\n\nText");
  show_sidebar(app, SidebarPane::Structure, true);
  const std::size_t scripts = sidebar().scripts.size();
  // Set by hand in place of typing; together with the time of the last key it starts the quiet
  // period.
  app.outline_stale = true;
  app.last_key_time = app.now();
  clock.advance(std::chrono::milliseconds(300));
  rhythm_step(app);
  EXPECT_EQ(sidebar().scripts.size(), scripts);
  // The wakeup has to name the time still missing, 500 - 300 = 200 ms, or the loop would sleep
  // past the refresh or wake too often.
  const std::optional<Duration> wait = shell_wakeup_slots(app, app.now()).outline_refresh;
  ASSERT_TRUE(wait.has_value());
  EXPECT_NEAR(std::chrono::duration<double>(*wait).count(), 0.2, 0.002);
  // 300 + 201 = 501 ms since the last key, just past the limit, so exactly one outline goes out.
  clock.advance(std::chrono::milliseconds(201));
  rhythm_step(app);
  ASSERT_EQ(sidebar().scripts.size(), scripts + 1);
  EXPECT_TRUE(sidebar().scripts.back().starts_with("__tessary_dispatch({type:'outlineUpdate'"));
  EXPECT_FALSE(app.outline_stale);
  // Once the outline is fresh there is no wakeup for it, so an idle shell is not woken again.
  EXPECT_FALSE(shell_wakeup_slots(app, app.now()).outline_refresh.has_value());
}

TEST_F(SidebarTest, GoalsArePushedAfterAWordRefreshOrAGoalEdit) {
  testing::TemporaryFolder folder;
  manuscript::ensure_manuscript(folder.path());
  open_with_panels("Text");
  app.document_path = app_actions::DocumentPath::file(folder / "a.md");
  set_manuscript_config(app, manuscript::manuscript_config_path(folder.path()));
  show_sidebar(app, SidebarPane::Goals, true);
  const std::size_t scripts = sidebar().scripts.size();
  // A turn with nothing pending sends no script, which makes the counts below exact.
  turn();
  EXPECT_EQ(sidebar().scripts.size(), scripts);
  post(R"({"type":"dailyGoalChanged","value":1200})");
  turn();
  EXPECT_EQ(sidebar().scripts.size(), scripts + 1);
  // The label is worked out with the new goal at once: no words written today out of 1200. The
  // goal is also stored in the manuscript's config file.
  EXPECT_NE(sidebar().scripts.back().find("todayLabel:'0 / 1200 (0%)'"), std::string::npos);
  EXPECT_EQ(manuscript::read_manuscript_config(*app.manuscript_config).daily_goal_words, 1200u);
  // The second cause of a push: the word count is marked stale and the last key lies five seconds
  // back, so the turn counts again and sends the statistics.
  app.neuro.words_dirty = true;
  app.last_key_time = app.now();
  clock.advance(std::chrono::seconds(5));
  turn();
  EXPECT_EQ(sidebar().scripts.size(), scripts + 2);
}

// The page is made once per window, but the goals it edits are those of the
// document open when the edit arrives, and the pane is built again when it
// no longer fits.
TEST_F(SidebarTest, GoalEditsFollowTheOpenDocumentsManuscript) {
  testing::TemporaryFolder first;
  testing::TemporaryFolder second;
  manuscript::ensure_manuscript(first.path());
  manuscript::ensure_manuscript(second.path());
  open_with_panels("Text");
  app.document_path = app_actions::DocumentPath::untitled();
  show_sidebar(app, SidebarPane::Goals, true);
  // An untitled document has no manuscript to keep goals in, so the page is first built with the
  // hint showing.
  EXPECT_NE(sidebar().spec.html.find("Save your document first"), std::string::npos);

  app.document_path = app_actions::DocumentPath::file(first / "a.md");
  set_manuscript_config(app, manuscript::manuscript_config_path(first.path()));
  refresh_sidebar_page(app);
  // The first refresh replaces the page, because the hint no longer applies. The second finds a
  // page that fits and leaves it, so the count stays at 1.
  ASSERT_EQ(sidebar().pages.size(), 1u);
  EXPECT_NE(sidebar().pages[0].find("id=\"hint\" class=\"hint hidden\""), std::string::npos);
  refresh_sidebar_page(app);
  EXPECT_EQ(sidebar().pages.size(), 1u);

  app.document_path = app_actions::DocumentPath::file(second / "b.md");
  set_manuscript_config(app, manuscript::manuscript_config_path(second.path()));
  // The page was built while the first manuscript was open. The target must still go to the
  // second, and the first must stay without one.
  post(R"({"type":"wordTargetChanged","value":50000})");
  turn();
  EXPECT_EQ(manuscript::read_manuscript_config(manuscript::manuscript_config_path(second.path())).manuscript_word_target,
            50000u);
  EXPECT_EQ(manuscript::read_manuscript_config(manuscript::manuscript_config_path(first.path())).manuscript_word_target,
            std::nullopt);
  EXPECT_EQ(app.manuscript_word_target, 50000u);

  // With no config set there is nowhere to store the deadline, so the edit is dropped and the
  // manuscript that was open before keeps none.
  set_manuscript_config(app, std::nullopt);
  post(R"({"type":"deadlineChanged","value":"2027-05-05"})");
  turn();
  EXPECT_EQ(manuscript::read_manuscript_config(manuscript::manuscript_config_path(second.path())).deadline,
            std::nullopt);
}

// A manuscript whose saved order (c, a, b) differs from the order of names, so a test can tell
// which one was used. The flag beside each name comes back as show_scenes, false for c.md. The
// config has to be saved before load_manuscript reads the folder.
class StructureModel : public SidebarTest {
 protected:
  StructureModel() {
    manuscript::ensure_manuscript(folder.path());
    write(folder / "b.md", "## B one\n\ntext\n\n## B two\n\nmore\n");
    write(folder / "a.md", "## A one\n\ntext\n");
    write(folder / "c.md", "no scenes\n");
    manuscript::ManuscriptConfig config;
    config.files = {{"c.md", false}, {"a.md", true}, {"b.md", true}};
    manuscript::save_manuscript_config(config, manuscript::manuscript_config_path(folder.path()));
    found = *manuscript::load_manuscript(folder.path());
  }
  // Calls within one test share the cache, so cache.parsed adds up over them. live plays the
  // scenes of the text in the editor, with a label that is in none of the files and so shows where
  // a list came from.
  std::vector<sp::OutlineFile> model(const std::optional<std::filesystem::path>& open,
                                     std::vector<sp::OutlineScene> live = {{"Live", true}}) {
    return build_structure_model(cache, found, open, live, settings::scene_detection());
  }
  static std::vector<std::string> labels(const sp::OutlineFile& file) {
    std::vector<std::string> result;
    for (const sp::OutlineScene& scene : file.scenes) result.push_back(scene.label);
    return result;
  }

  testing::TemporaryFolder folder;
  manuscript::Manuscript found;
  StructureCache cache;
};

TEST_F(StructureModel, DocumentsComeInManuscriptOrderWithTheOpenOnesLiveScenes) {
  const std::vector<sp::OutlineFile> files = model(folder / "a.md");
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].name, "c");
  EXPECT_FALSE(files[0].show_scenes);
  EXPECT_TRUE(files[0].scenes.empty());
  // The open document uses the live scenes and not "A one" from its file, since the editor may
  // hold text that is not saved yet.
  EXPECT_EQ(labels(files[1]), std::vector<std::string>{"Live"});
  EXPECT_EQ(labels(files[2]), (std::vector<std::string>{"B one", "B two"}));
  EXPECT_TRUE(files[2].reorderable);
  EXPECT_EQ(cache.parsed, 2u);

  // An untitled document is last, pinned, with the live scenes.
  const std::vector<sp::OutlineFile> untitled = model(std::nullopt);
  // Three files and the untitled document. As a.md is no longer the open one, its scenes now come
  // from disk.
  ASSERT_EQ(untitled.size(), 4u);
  EXPECT_EQ(untitled[3].name, "Untitled");
  EXPECT_FALSE(untitled[3].reorderable);
  EXPECT_TRUE(untitled[3].path.empty());
  EXPECT_EQ(labels(untitled[3]), std::vector<std::string>{"Live"});
  EXPECT_EQ(labels(untitled[1]), std::vector<std::string>{"A one"});
}

TEST_F(StructureModel, TheCacheKeepsScenesOfUnchangedFilesUntilSceneSettingsChange) {
  model(folder / "a.md");
  const std::filesystem::file_time_type stamp = std::filesystem::last_write_time(folder / "b.md");
  // Same size, same time: taken for unchanged.
  write(folder / "b.md", "## B 1ne\n\ntext\n\n## B tw0\n\nmore\n");
  // Writing changed the time, so the old one is put back. The size is the same because single
  // characters were swapped, "one" to "1ne" and "two" to "tw0". The cache then has no sign of a
  // change and gives the old labels.
  std::filesystem::last_write_time(folder / "b.md", stamp);
  EXPECT_EQ(labels(model(folder / "a.md")[2]), (std::vector<std::string>{"B one", "B two"}));
  EXPECT_EQ(cache.parsed, 2u);

  open_with_panels("Text");
  // The app gets a copy with entries in it, so that the hook has something to clear.
  app.structure_cache = cache;
  // Storing the same value again is enough to make the hook drop the cache. All entries go, as a
  // scene list is only valid for the settings it was parsed with.
  settings::set_scene_detection(settings::scene_detection());
  app.hooks.scene_settings(app);
  EXPECT_TRUE(app.outline_stale);
  EXPECT_TRUE(app.structure_cache.entries.empty());
  EXPECT_EQ(labels(build_structure_model(app.structure_cache, found, folder / "a.md", {},
                                         settings::scene_detection())[2]),
            (std::vector<std::string>{"B 1ne", "B tw0"}));
}

TEST_F(StructureModel, AnUnreadableFileHasNoScenes) {
  // A missing file gives an empty list and no error, so one lost document does not stop the
  // outline.
  EXPECT_TRUE(structure_entry_for_file(cache, folder / "gone.md", settings::scene_detection()).empty());
  write(folder / "d.md", "# Hidden\n\ntext\n");
  // The file stays in the folder and is listed, but opening it fails, unlike the missing file
  // above.
  std::filesystem::permissions(folder / "d.md", std::filesystem::perms::none);
  // The super-user reads it all the same.
  if (std::ifstream(folder / "d.md").good()) return;
  // d.md is not in the saved config; the reload finds it in the folder and puts it after the three
  // listed files.
  found = *manuscript::load_manuscript(folder.path());
  const std::vector<sp::OutlineFile> files = model(folder / "a.md");
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[3].name, "d");
  EXPECT_TRUE(files[3].scenes.empty());
  EXPECT_EQ(labels(files[2]), (std::vector<std::string>{"B one", "B two"}));
}

// app.outline_files has to match the outline entry by entry, because messages from the page name a
// document by its number.
TEST_F(StructureModel, TheSidebarOutlineRewritesTheFileList) {
  open_with_panels("## Open\n\ntext");
  app.document_path = app_actions::DocumentPath::file(folder / "b.md");
  build_sidebar_outline(app);
  EXPECT_EQ(app.outline_files, (std::vector<std::optional<std::filesystem::path>>{
                                   folder / "c.md", folder / "a.md", folder / "b.md"}));
  app.document_path = app_actions::DocumentPath::untitled();
  const std::vector<sp::OutlineFile> alone = build_sidebar_outline(app);
  // The document stands alone, although the fixture's manuscript still exists. Its entry in the
  // file list is nullopt, as it has no path.
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].name, "Untitled");
  EXPECT_EQ(labels(alone[0]), std::vector<std::string>{"Open"});
  EXPECT_EQ(app.outline_files, (std::vector<std::optional<std::filesystem::path>>{std::nullopt}));
}

TEST_F(StructureModel, StatisticsCountTheManuscriptOnceAndThenFollowTheOpenDocument) {
  // Three words split by CR LF line ends, which must not change the count.
  write(folder / "c.md", "one\r\ntwo\r\nthree\r\n");
  open_with_panels("alpha beta");
  const editor::Editor& editor = *app.editor;
  const sp::GoalsPaneState counted = sidebar_stats(app.neuro, editor, folder / "a.md", std::nullopt);
  // a.md counts live (2), b.md 6 words, c.md 3.
  EXPECT_EQ(counted.manuscript_words, 2u + 6u + 3u);
  // Counted from the editor's "alpha beta" and not from a.md on disk. The 10 characters include
  // the space.
  EXPECT_EQ(counted.document_words, 2u);
  EXPECT_EQ(counted.characters, 10u);
  ASSERT_TRUE(counted.manuscript.has_value());
  // The fixture's config sets no daily goal, so this is the default.
  EXPECT_EQ(counted.manuscript->daily_goal, 500u);

  // With totals, nothing is read: 100 others plus the document's 2.
  std::filesystem::remove(folder / "b.md");
  // The totals are 130 for the manuscript, of which 30 were the open document when it was counted.
  // 130 - 30 = 100 for the others, plus the live 2, gives 102. b.md is already deleted, so a fresh
  // count would come out differently.
  EXPECT_EQ(sidebar_stats(app.neuro, editor, folder / "a.md", WordTotals{130, 30}).manuscript_words, 102u);
  // Adding 2 to the largest 32-bit value would wrap round to 1; the sum stays at the maximum
  // instead.
  EXPECT_EQ(sidebar_stats(app.neuro, editor, folder / "a.md", WordTotals{4294967295u, 0}).manuscript_words,
            4294967295u);
  // 1 - 30 would fall below zero. The others count as 0, which leaves the document's own 2 words.
  EXPECT_EQ(sidebar_stats(app.neuro, editor, folder / "a.md", WordTotals{1, 30}).manuscript_words, 2u);
  app.neuro.current_words = 2;
  // The same limit in the session statistics: 4294967295 - 1 + 2 is one more than fits, so the
  // result is again the maximum.
  EXPECT_EQ(session_stats(app.neuro, editor, 0, WordTotals{4294967295u, 1}).manuscript_words, 4294967295u);
  // Outside a manuscript the document is the whole count.
  EXPECT_EQ(sidebar_stats(app.neuro, editor, std::nullopt, std::nullopt).manuscript_words, 2u);
}

}  // namespace
}  // namespace tessary::chrome::shell
