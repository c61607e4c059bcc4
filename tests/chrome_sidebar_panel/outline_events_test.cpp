/*
 * Covers both directions between the app and the sidebar page. Outwards, the outline becomes JSON
 * inside a script, and each outline script raises a process-wide epoch. Inwards, a message becomes
 * an event, a pending goal edit or nothing; messages that reorder scenes or files or toggle scenes
 * must carry the current epoch, because their indices refer to the outline the page had when it
 * sent them. Events then wait in a queue until they are taken.
 */
#include <gtest/gtest.h>

#include <string>

#include "chrome/sidebar_panel/events.h"
#include "chrome/sidebar_panel/goal_edits.h"
#include "chrome/sidebar_panel/log_target.h"
#include "chrome/sidebar_panel/outline.h"
#include "chrome/webview/ipc_message.h"
#include "support/log_capture.h"

namespace tessary::chrome::sidebar_panel {
namespace {

std::vector<OutlineFile> two_documents() {
  return {OutlineFile{"/m/one.md", "one", {{"Arrival", true}, {"", false}}, true, true},
          OutlineFile{{}, "Untitled", {}, false, false}};
}

TEST(Outline, JsonKeepsTheKeyOrderOfThePage) {
  // The fileId is the document's place in the list and the path is not sent, so the page names a
  // file by index alone. Keys come in alphabetical order.
  EXPECT_EQ(outline_files_text(two_documents()),
            R"([{"fileId":0,"name":"one","reorderable":true,"scenes":[{"draggable":true,"label":"Arrival"},)"
            R"({"draggable":false,"label":""}],"showScenes":true},)"
            R"({"fileId":1,"name":"Untitled","reorderable":false,"scenes":[],"showScenes":false}])");
  EXPECT_EQ(outline_files_text({}), "[]");
}

TEST(Outline, NamesThatCouldEndTheScriptAreEscapedAndBadBytesRepaired) {
  // \xff is not valid UTF-8 and becomes U+FFFD, the bytes ef bf bd. U+2028 is a line separator
  // that older JavaScript does not allow in a string literal, so it is escaped. Of the closing
  // script tag just the < is escaped, as that breaks up the tag.
  const std::vector<OutlineFile> files{OutlineFile{{}, "a</script>\xff", {{"\xe2\x80\xa8", true}}, true, true}};
  EXPECT_EQ(outline_files_text(files),
            "[{\"fileId\":0,\"name\":\"a\\u003c/script>\xef\xbf\xbd\",\"reorderable\":true,"
            "\"scenes\":[{\"draggable\":true,\"label\":\"\\u2028\"}],\"showScenes\":true}]");
}

// Each test runs in a process of its own, so the epoch starts at 0 here.
TEST(Outline, TheFirstOutlineCarriesEpochOneAndEachNextTheNextValue) {
  EXPECT_EQ(current_outline_epoch(), 0u);
  EXPECT_EQ(outline_update_script({}), "__tessary_dispatch({type:'outlineUpdate',epoch:1,files:[]})");
  EXPECT_EQ(current_outline_epoch(), 1u);
  // 56 characters reach just past the opening bracket of files, so the comparison covers the epoch
  // and leaves out the documents.
  EXPECT_EQ(outline_update_script(two_documents()).substr(0, 56),
            "__tessary_dispatch({type:'outlineUpdate',epoch:2,files:[");
  EXPECT_EQ(select_pane_script(SidebarPane::Goals), "__tessary_dispatch({type:'selectPane',pane:'goals'})");
  EXPECT_EQ(select_pane_script(SidebarPane::Structure), "__tessary_dispatch({type:'selectPane',pane:'structure'})");
}

TEST(SidebarEvents, EachMessageKindGivesItsEvent) {
  namespace ipc = webview::ipc;
  // Makes an epoch current for the three kinds that are checked against it. It serves the check
  // and is not part of the resulting event.
  const std::uint64_t epoch = next_outline_epoch();
  struct Case {
    webview::IpcMessage message;
    std::optional<SidebarEvent> event;
  };
  // Pane names must match exactly, so "Goals" gives nothing. Goto and OpenFile carry no epoch and
  // pass without the check.
  const Case cases[] = {
      {ipc::SidebarSelectPane{"goals"}, sidebar_event::SelectPane{SidebarPane::Goals}},
      {ipc::SidebarSelectPane{"structure"}, sidebar_event::SelectPane{SidebarPane::Structure}},
      {ipc::SidebarSelectPane{"Goals"}, std::nullopt},
      {ipc::SidebarSelectPane{""}, std::nullopt},
      {ipc::SidebarGoto{2, 5}, sidebar_event::Goto{2, 5}},
      {ipc::SidebarOpenFile{3}, sidebar_event::OpenFile{3}},
      {ipc::SidebarReorder{0, 1, 2, 3, epoch}, sidebar_event::Reorder{0, 1, 2, 3}},
      {ipc::SidebarReorderFile{4, 0, epoch}, sidebar_event::ReorderFile{4, 0}},
      {ipc::SidebarToggleScenes{1, true, epoch}, sidebar_event::ToggleScenes{1, true}},
      {ipc::Close{}, sidebar_event::Close{}},
      {ipc::AutoHeight{300}, std::nullopt},
      {ipc::QueryChanged{"x"}, std::nullopt},
      {ipc::Ready{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(webview::ipc_type(c.message)));
    EXPECT_EQ(sidebar_event_from_ipc(c.message, std::nullopt), c.event);
  }
}

TEST(SidebarEvents, StaleMovesAreDroppedWithTheirDebugLine) {
  namespace ipc = webview::ipc;
  next_outline_epoch();
  const std::uint64_t now = next_outline_epoch();
  testing::TargetLogCapture log(LOG_TARGET, "%l %v", spdlog::level::debug);
  EXPECT_FALSE(sidebar_event_from_ipc(ipc::SidebarReorder{0, 1, 0, 3, now - 1}, std::nullopt));
  EXPECT_FALSE(sidebar_event_from_ipc(ipc::SidebarReorderFile{0, 2, 0}, std::nullopt));
  // An epoch ahead of the current one is dropped too: the check is for equality, not for age.
  EXPECT_FALSE(sidebar_event_from_ipc(ipc::SidebarToggleScenes{0, false, now + 1}, std::nullopt));
  const std::vector<std::string> expected{
      "debug dropping stale sidebar reorder (epoch " + std::to_string(now - 1) + " != " + std::to_string(now) + ")",
      "debug dropping stale sidebar file reorder (epoch 0 != " + std::to_string(now) + ")",
      "debug dropping stale sidebar toggle (epoch " + std::to_string(now + 1) + " != " + std::to_string(now) + ")"};
  EXPECT_EQ(log.lines(), expected);
}

TEST(SidebarEvents, GoalKindsBecomePendingEditsOnlyWithAManuscript) {
  namespace ipc = webview::ipc;
  neuro::NeuroState neuro;
  EXPECT_FALSE(sidebar_event_from_ipc(ipc::DailyGoalChanged{700}, std::nullopt));
  EXPECT_FALSE(sidebar_event_from_ipc(ipc::DeadlineChanged{"2027-01-01"}, std::nullopt));
  // Without a config path there is no file the edits could belong to, so nothing was stored.
  EXPECT_EQ(apply_pending_goal_edits(neuro).outcome, GoalEditOutcome::NothingPending);

  const std::filesystem::path config = std::filesystem::temp_directory_path() / "tessary-none" / "manuscript.toml";
  // A goal message gives no event even when its edit is stored; the edit shows up through
  // apply_pending_goal_edits.
  EXPECT_FALSE(sidebar_event_from_ipc(ipc::WordTargetChanged{9}, config));
  const AppliedGoalEdits applied = apply_pending_goal_edits(neuro);
  EXPECT_EQ(applied.outcome, GoalEditOutcome::AppliedWithTarget);
  EXPECT_EQ(applied.word_target, 9u);
  EXPECT_EQ(applied.target_config, config);
  std::filesystem::remove_all(config.parent_path());
}

TEST(SidebarEvents, TheQueueAndTheActivationAreTakenWhole) {
  push_sidebar_event(sidebar_event::Close{});
  push_sidebar_event(sidebar_event::OpenFile{1});
  EXPECT_EQ(take_sidebar_events(), (std::vector<SidebarEvent>{sidebar_event::Close{}, sidebar_event::OpenFile{1}}));
  EXPECT_TRUE(take_sidebar_events().empty());
  EXPECT_EQ(take_sidebar_activation(), std::nullopt);
  // The activation is one slot, not a queue: the later false replaces the true, and taking it
  // empties the slot.
  note_sidebar_activation(true);
  note_sidebar_activation(false);
  EXPECT_EQ(take_sidebar_activation(), false);
  EXPECT_EQ(take_sidebar_activation(), std::nullopt);
}

}  // namespace
}  // namespace tessary::chrome::sidebar_panel
