/*
 * Drives PanelHosts against a fake window system and checks the life of modal, dialog and overlay
 * panels: what is built, which slot it holds, whether the owner takes input and what runs when the
 * window goes. A test opens a panel through hosts, takes the fake's record of it from
 * system.last(), then posts, ticks, fails or closes that window as the platform would. The record
 * stays readable after the window is gone, so later checks can still look at its calls and
 * scripts.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chrome/webview/hosts.h"
#include "chrome/webview/log_target.h"
#include "support/fake_panel_system.h"
#include "support/log_capture.h"

namespace tessary::chrome::webview {
namespace {

using testing::FakePanelState;
using testing::FakePanelSystem;

const HostSpec ABOUT{"TessaryAboutPanel", "About Tessary", 360, 320, "#f0f0f0"};
const HostSpec REFLECTION{"TessaryReflectionPanel", "Tessary", 380, 180, "#f0f0f0"};
const HostSpec PREFS{"TessaryPrefsPanel", "Settings", 400, 270, "#f0f0f0"};

// Each test gets its own fake and its own hosts, so panel ids start again at 1 and the tests can
// name ids 1 and 2 outright.
class PanelHostsTest : public ::testing::Test {
 protected:
  // Declared before hosts, which is built from it, so that it is constructed first and destroyed
  // last.
  FakePanelSystem system;
  PanelHosts hosts{system};
  std::vector<std::string> received;

  MessageHandler recording_handler() {
    // emplace_back copies the text out of the view, so received does not depend on the sender's
    // buffer.
    return [this](std::string_view text) { received.emplace_back(text); };
  }
  // The returned builder counts its runs through a reference, so a test can tell whether a second
  // open composed the page again. The counter has to outlive the builder.
  std::function<std::optional<std::string>()> page(int& built) {
    return [&built]() -> std::optional<std::string> {
      ++built;
      return std::string("<p>prefs</p>");
    };
  }
};

TEST_F(PanelHostsTest, AModalHoldsTheOwnerUntilItsWindowIsDestroyed) {
  int closed = 0;
  ASSERT_TRUE(hosts.show_modal_webview(ABOUT, "<p>about</p>", recording_handler(), [&] { ++closed; }));
  FakePanelState& about = *system.last();
  EXPECT_TRUE(about.spec.modal);
  EXPECT_EQ(about.spec.title, "About Tessary");
  EXPECT_EQ(about.spec.html, "<p>about</p>");
  EXPECT_EQ(about.spec.background, "#f0f0f0");
  // Centred on the owner (100, 100) 800 × 600, frame-less here.
  EXPECT_EQ(about.rect, (platform::PhysicalRect{320, 240, 360, 320}));
  EXPECT_EQ(about.calls, (std::vector<std::string>{"show", "present"}));
  EXPECT_FALSE(system.owner_takes_input());
  EXPECT_EQ(hosts.active_modal(), std::optional<PanelId>(1));

  FakePanelSystem::post(about, R"({"type":"ready"})");
  EXPECT_EQ(received, (std::vector<std::string>{R"({"type":"ready"})"}));

  FakePanelSystem::close_from_window_manager(about);
  EXPECT_FALSE(about.exists);
  EXPECT_EQ(closed, 1);
  // Closing a modal presents the owner once. The dialog and overlay tests expect 0 here, because
  // those panels never took the owner's input.
  EXPECT_EQ(system.owner_presented, 1);
  EXPECT_TRUE(system.owner_takes_input());
  EXPECT_FALSE(hosts.active_modal());
  // Closing again (a late close key) changes nothing.
  FakePanelSystem::close_from_window_manager(about);
  hosts.close_panel(1);
  EXPECT_EQ(closed, 1);
}

TEST_F(PanelHostsTest, ASecondModalTakesTheSlotAndKeepsIt) {
  int closed_first = 0;
  int closed_second = 0;
  ASSERT_TRUE(hosts.show_modal_webview(ABOUT, "a", nullptr, [&] { ++closed_first; }));
  ASSERT_TRUE(hosts.show_modal_webview(REFLECTION, "r", nullptr, [&] { ++closed_second; }));
  const auto second = hosts.active_modal();
  ASSERT_TRUE(second);
  // Panel 1 no longer holds the slot. Its close must run its own action, yet neither clear the
  // slot nor free the owner, which the second modal still blocks.
  hosts.close_panel(1);
  EXPECT_EQ(closed_first, 1);
  EXPECT_EQ(hosts.active_modal(), second);
  EXPECT_FALSE(system.owner_takes_input());
  hosts.close_panel(*second);
  EXPECT_EQ(closed_second, 1);
  EXPECT_TRUE(system.owner_takes_input());
}

TEST_F(PanelHostsTest, ASecondOpenOfADialogPresentsTheOpenOne) {
  int built = 0;
  ASSERT_TRUE(hosts.show_dialog_webview(DialogSlot::PREFS_WINDOW, PREFS, page(built), nullptr));
  EXPECT_TRUE(system.owner_takes_input());
  // The builder is passed again but must not run: the open window gets a second present, and built
  // stays 1.
  ASSERT_TRUE(hosts.show_dialog_webview(DialogSlot::PREFS_WINDOW, PREFS, page(built), nullptr));
  EXPECT_EQ(built, 1);
  ASSERT_EQ(system.windows().size(), 1u);
  EXPECT_EQ(system.last()->calls, (std::vector<std::string>{"show", "present", "present"}));
  EXPECT_FALSE(hosts.dialog(DialogSlot::EXPORT_WINDOW));

  // Gone without its slot being cleared: opened anew.
  FakePanelSystem::vanish(*system.last());
  ASSERT_TRUE(hosts.show_dialog_webview(DialogSlot::PREFS_WINDOW, PREFS, page(built), nullptr));
  EXPECT_EQ(built, 2);
  // The vanished window stays in the fake's list, so the reopened one makes two.
  EXPECT_EQ(system.windows().size(), 2u);
  EXPECT_TRUE(hosts.dialog(DialogSlot::PREFS_WINDOW));

  FakePanelSystem::close_from_window_manager(*system.last());
  EXPECT_FALSE(hosts.dialog(DialogSlot::PREFS_WINDOW));
  EXPECT_EQ(system.owner_presented, 0);
}

TEST_F(PanelHostsTest, AFailedBuildLeavesNoWindowNoSlotAndAFreeOwner) {
  testing::TargetLogCapture capture(LOG_TARGET);
  int closed = 0;
  // The view cannot be made.
  system.fail_next_create = "no web process";
  EXPECT_FALSE(hosts.show_modal_webview(ABOUT, "a", nullptr, [&] { ++closed; }));
  int built = 0;
  // The setting is used up by one create, so it is set again for the dialog; the later opens
  // succeed without clearing it.
  system.fail_next_create = "no web process";
  EXPECT_FALSE(hosts.show_dialog_webview(DialogSlot::PREFS_WINDOW, PREFS, page(built), nullptr));
  EXPECT_FALSE(hosts.active_modal());
  EXPECT_FALSE(hosts.dialog(DialogSlot::PREFS_WINDOW));
  EXPECT_TRUE(system.windows().empty());
  // A close action belongs to a window that came into being, so a failed create must not run it.
  // The modal that fails after it was shown does run it, which gives the 1 below.
  EXPECT_EQ(closed, 0);

  // The load fails or the web process ends later.
  ASSERT_TRUE(hosts.show_modal_webview(ABOUT, "a", nullptr, [&] { ++closed; }));
  FakePanelSystem::fail(*system.last(), "the web process ended");
  ASSERT_TRUE(hosts.show_dialog_webview(DialogSlot::PREFS_WINDOW, PREFS, page(built), nullptr));
  FakePanelSystem::fail(*system.last(), "load failed");
  // The list holds just the two windows that were shown and then failed, as the failed creates
  // left nothing in it.
  for (const auto& window : system.windows()) EXPECT_FALSE(window->exists);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(system.owner_takes_input());
  EXPECT_FALSE(hosts.active_modal());
  EXPECT_FALSE(hosts.dialog(DialogSlot::PREFS_WINDOW));
  // Modals are logged under the word modal, dialogs under the name in their spec. A failed create
  // and a later failure share the same wording and differ only in the reason at the end.
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                 "error modal webview build failed: no web process",
                                 "error TessaryPrefsPanel webview build failed: no web process",
                                 "error modal webview build failed: the web process ended",
                                 "error TessaryPrefsPanel webview build failed: load failed",
                             }));
  // Opening again works.
  ASSERT_TRUE(hosts.show_modal_webview(ABOUT, "a", nullptr, nullptr));
  EXPECT_TRUE(system.last()->exists);
}

TEST_F(PanelHostsTest, DialogsAreCentredAndKeptInTheWorkArea) {
  // The frame adds 2 to the width and 25 to the height, so 360 × 320 becomes 362 × 345. The right
  // edge, 919 + 362 = 1281, passes 1280 by one and moves x to 918, while the bottom, 678 + 345 =
  // 1023, still fits. The client corner then lies 1 right of and 24 below the outer corner.
  system.frame = {1, 1, 24, 1};
  system.owner = platform::PhysicalRect{900, 700, 400, 300};
  system.work = platform::PhysicalRect{0, 0, 1280, 1024};
  ASSERT_TRUE(hosts.show_modal_webview(ABOUT, "a", nullptr, nullptr));
  // Outer 362 × 345 centred at (919, 678) would reach past the right edge.
  EXPECT_EQ(system.last()->rect, (platform::PhysicalRect{918 + 1, 678 + 24, 360, 320}));
}

TEST_F(PanelHostsTest, ResizePanelKeepsTheCornerAndClampsPageSizes) {
  ASSERT_TRUE(hosts.show_modal_webview(REFLECTION, "r", nullptr, nullptr));
  const PanelId id = *hosts.active_modal();
  FakePanelState& window = *system.last();
  const platform::PhysicalRect before = window.rect;
  // The window is not centred anew: its corner stays, and the 60 added pixels of height go
  // downwards.
  hosts.resize_panel(id, 380, 240);
  EXPECT_EQ(window.rect, (platform::PhysicalRect{before.x, before.y, 380, 240}));
  // Each side is clamped to 1..32767, so 100000 becomes 32767, and -3 by 0 becomes 1 by 1. An
  // out-of-range size is still applied in clamped form, not dropped, so both calls show up in the
  // window's list.
  hosts.resize_panel(id, 380, 100000);
  hosts.resize_panel(id, -3, 0);
  EXPECT_EQ(window.calls.back(), "resize 1x1");
  EXPECT_EQ(window.calls[window.calls.size() - 2], "resize 380x32767");
}

TEST_F(PanelHostsTest, ARefusedTextChangesNothing) {
  testing::TargetLogCapture capture(LOG_TARGET, "%l %v", spdlog::level::debug);
  int built = 0;
  std::vector<IpcMessage> messages;
  ASSERT_TRUE(hosts.show_dialog_webview(DialogSlot::PREFS_WINDOW, PREFS, page(built),
                                        ipc_handler([&](IpcMessage message) { messages.push_back(message); })));
  FakePanelState& window = *system.last();
  const auto calls_before = window.calls;
  // The repeated type member makes the parser refuse the text. The panel must stay open and
  // untouched, with one debug line as the only trace, and the valid text sent afterwards must
  // still reach the handler.
  FakePanelSystem::post(window, R"({"type":"close","type":"close"})");
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(window.calls, calls_before);
  EXPECT_TRUE(hosts.dialog(DialogSlot::PREFS_WINDOW));
  EXPECT_EQ(capture.lines().size(), 1u);
  FakePanelSystem::post(window, R"({"type":"close"})");
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(PanelHostsTest, NothingOfAWindowRunsAfterItIsDestroyed) {
  int ticks = 0;
  ASSERT_TRUE(hosts.show_modal_webview(ABOUT, "a", recording_handler(), nullptr));
  const PanelId id = *hosts.active_modal();
  FakePanelState& window = *system.last();
  // The callback itself returns true, so the false that tick gives after the close comes from the
  // destroyed window.
  hosts.window(id)->start_timer([&] {
    ++ticks;
    return true;
  });
  hosts.run_script(id, "__tessary_dispatch({type:'x'})");
  EXPECT_TRUE(FakePanelSystem::tick(window));
  hosts.close_panel(id);
  EXPECT_FALSE(FakePanelSystem::tick(window));
  // window still refers to the fake's record, while id no longer names a panel. The late message,
  // script and resize must all be dropped without a crash, and looking up the id gives null.
  FakePanelSystem::post(window, R"({"type":"ready"})");
  hosts.run_script(id, "late()");
  hosts.resize_panel(id, 10, 10);
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(window.scripts, (std::vector<std::string>{"__tessary_dispatch({type:'x'})"}));
  EXPECT_EQ(hosts.window(id), nullptr);
}

TEST_F(PanelHostsTest, AnOverlayIsMadeHiddenWithItsOwnCallbacks) {
  int destroyed = 0;
  std::vector<bool> activations;
  OverlayCallbacks callbacks;
  callbacks.message = recording_handler();
  callbacks.activation = [&](bool active) { activations.push_back(active); };
  callbacks.destroyed = [&] { ++destroyed; };
  // An overlay brings its own rectangle and is not centred on the owner. Its height of 0 is raised
  // to 1, the smallest side a panel may have.
  const auto id = hosts.build_overlay_webview({"TessaryQuickOpenPanel", {10, 20, 500, 0}, false, "#101010"}, "q",
                                              std::move(callbacks));
  ASSERT_TRUE(id);
  FakePanelState& overlay = *system.last();
  EXPECT_EQ(overlay.spec.kind, platform::PanelWindowKind::Overlay);
  EXPECT_FALSE(overlay.spec.focusable);
  EXPECT_EQ(overlay.rect, (platform::PhysicalRect{10, 20, 500, 1}));
  // Building an overlay neither shows nor presents it, so whoever asked for it has to show it.
  EXPECT_TRUE(overlay.calls.empty());
  EXPECT_TRUE(system.owner_takes_input());
  EXPECT_FALSE(hosts.active_modal());
  overlay.callbacks.activation(true);
  FakePanelSystem::post(overlay, "text");
  // A failure after the build ends the overlay through its destroyed callback, once, and leaves
  // the owner alone.
  FakePanelSystem::fail(overlay, "the web process ended");
  EXPECT_FALSE(overlay.exists);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(activations, (std::vector<bool>{true}));
  EXPECT_EQ(received, (std::vector<std::string>{"text"}));
  EXPECT_EQ(system.owner_presented, 0);
}

TEST_F(PanelHostsTest, ACloseActionMayOpenAnotherPanel) {
  // The action runs inside close_panel and fills the modal slot again. Panel 2 must still hold it
  // afterwards, so closing panel 1 must not clear the slot once its action has run.
  ASSERT_TRUE(hosts.show_modal_webview(ABOUT, "a", nullptr, [&] {
    EXPECT_TRUE(hosts.show_modal_webview(REFLECTION, "r", nullptr, nullptr));
  }));
  hosts.close_panel(*hosts.active_modal());
  ASSERT_EQ(system.windows().size(), 2u);
  EXPECT_TRUE(system.last()->exists);
  EXPECT_EQ(hosts.active_modal(), std::optional<PanelId>(2));
}

}  // namespace
}  // namespace tessary::chrome::webview
