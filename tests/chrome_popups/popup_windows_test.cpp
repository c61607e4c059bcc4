// The popups' windows over the recording panel system, with a clock moved
// by hand: what they show, how they fade, what the page's messages do.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>

#include "chrome/popups/find_bar.h"
#include "chrome/popups/find_bar_model.h"
#include "chrome/popups/quick_open_panel.h"
#include "chrome/popups/recover_panel.h"
#include "chronicle/diff.h"
#include "core/clock.h"
#include "support/fake_panel_system.h"
#include "support/temporary_folder.h"

namespace tessary::chrome::popups {
namespace {

using namespace std::chrono_literals;
using testing::FakePanelState;
using testing::FakePanelSystem;
using testing::TemporaryFolder;

// Gives each test its own clock, fake window system and folder. The order of the members matters:
// hosts is built from system, so system comes first, and members are destroyed in reverse. A panel
// declared in a test body goes before all of them, while what it refers to still exists.
class PopupWindowsTest : public ::testing::Test {
 protected:
  // The owner as the fake reports it: {100, 100, 800, 600}.
  void tick_for(FakePanelState& window, std::chrono::milliseconds total) {
    // The clock moves before the tick, so each tick sees the new time. Steps are 16 ms and the
    // total is rounded up to a whole step: asking for 200 would run 13 ticks, 208 ms.
    for (auto elapsed = 0ms; elapsed < total; elapsed += 16ms) {
      clock.advance(16ms);
      FakePanelSystem::tick(window);
    }
  }
  void make_documents(std::initializer_list<std::string> names) {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // panel reads the folder.
    for (const std::string& name : names) std::ofstream(folder.path() / name) << "text\n";
  }
  bool has_call(const FakePanelState& window, std::string_view call) {
    return std::ranges::find(window.calls, call) != window.calls.end();
  }

  FakeClock clock;
  FakePanelSystem system;
  webview::PanelHosts hosts{system};
  TemporaryFolder folder;
};

TEST_F(PopupWindowsTest, QuickOpenSlidesInFiltersAcceptsAndGoesAway) {
  make_documents({"the-chase.md", "chapter.md", "notes.md", "ignored.txt"});
  QuickOpenPanel panel(hosts, system, clock, QuickOpenTexts{});
  panel.open(folder.path(), folder.path() / "notes.md");
  ASSERT_TRUE(panel.is_open());
  // The reference is used to the end of the test, even after the window is gone: the fake keeps
  // the record of a removed window, with exists set to false.
  FakePanelState& window = *system.last();
  EXPECT_EQ(window.spec.kind, platform::PanelWindowKind::Overlay);
  // Three rows: 28 + 6 + 3 × 24 + 16 high, centred, 80 below the top less the slide.
  EXPECT_EQ(window.spec.rect, (platform::PhysicalRect{100 + (800 - 440) / 2, 180 - 8, 440, 122}));
  // The window is created fully transparent and 8 above its place, the first frame of the fade-in,
  // so nothing flashes up before the first tick.
  EXPECT_EQ(window.opacity, 0.0);
  EXPECT_FALSE(window.shape.empty());
  EXPECT_TRUE(window.visible);
  EXPECT_EQ(window.focus_count, 1);
  EXPECT_NE(window.spec.html.find("notes"), std::string::npos);

  // Half-way it is partly transparent and above its place; at 200 ms it rests.
  tick_for(window, 96ms);
  // At 96 ms t = .48 and e = 1 - .52³ = .86, with about one pixel of the slide left, so y is 179.
  EXPECT_GT(window.opacity, 0.5);
  EXPECT_LT(window.opacity, 1.0);
  EXPECT_LT(window.rect.y, 180);
  // 96 + 112 = 208 ms, the first tick past the 200 of the fade.
  tick_for(window, 112ms);
  EXPECT_EQ(window.opacity, 1.0);
  EXPECT_EQ(window.rect, (platform::PhysicalRect{280, 180, 440, 122}));
  EXPECT_EQ(panel.phase(), FadePhase::Idle);
  EXPECT_FALSE(window.timer) << "no tick may remain once the fade ends";

  // Cleared so that the count below covers just the two messages posted next.
  window.scripts.clear();
  FakePanelSystem::post(window, R"({"type":"quickOpenQuery","query":"ch"})");
  FakePanelSystem::post(window, R"({"type":"quickOpenMove","delta":1})");
  ASSERT_EQ(window.scripts.size(), 2u);
  // "chapter" comes before "the-chase" because its match at the start scores higher, and a new
  // query puts the selection back to 0. The move then resends the same items with selected 1.
  EXPECT_EQ(window.scripts[0],
            R"(__tessary_dispatch({type:'results',items:[{"name":"chapter","current":false},)"
            R"({"name":"the-chase","current":false}],selected:0}))");
  EXPECT_TRUE(window.scripts[1].ends_with(",selected:1})"));

  // Another panel's message and texts that do not parse change nothing.
  for (const char* text : {R"({"type":"queryChanged","query":"x"})", "", "{", R"({"type":"quickOpenMove"})",
                           R"({"type":"quickOpenMove","delta":"1"})", R"(["quickOpenSelect",-1])"}) {
    FakePanelSystem::post(window, text);
  }
  EXPECT_EQ(window.scripts.size(), 2u);
  EXPECT_EQ(panel.state()->list.selected, 1u);

  FakePanelSystem::post(window, R"({"type":"quickOpenAccept"})");
  // The second accept arrives during the fade-out. It neither restarts the fade nor leaves a
  // second path to take.
  FakePanelSystem::post(window, R"({"type":"quickOpenAccept"})");
  EXPECT_EQ(panel.phase(), FadePhase::FadingOut);
  // 144 ms is still short of the 150 of the fade-out, so the window must exist; the next tick
  // reaches 160 and removes it.
  tick_for(window, 144ms);
  EXPECT_TRUE(window.exists);
  EXPECT_GT(window.opacity, 0.0);
  tick_for(window, 16ms);
  EXPECT_FALSE(window.exists);
  EXPECT_FALSE(panel.state().has_value());
  // The chosen path outlives the window and the state, and taking it empties it, so the caller
  // opens the document once.
  EXPECT_EQ(panel.take_pending(), folder.path() / "the-chase.md");
  EXPECT_EQ(panel.take_pending(), std::nullopt);
}

TEST_F(PopupWindowsTest, QuickOpenKeepsOnlyTheLastAcceptAndEnterWithoutAMatchOpensNothing) {
  make_documents({"a.md", "b.md"});
  QuickOpenPanel panel(hosts, system, clock, QuickOpenTexts{});
  panel.open(folder.path(), std::nullopt);
  FakePanelState& window = *system.last();
  FakePanelSystem::post(window, R"({"type":"quickOpenSelect","index":0})");
  FakePanelSystem::post(window, R"({"type":"quickOpenAccept"})");
  // The page still answers during the fade-out that the first accept began. The index is taken
  // modulo the count of 2, which picks "b.md", and the next accept replaces the pending "a.md".
  FakePanelSystem::post(window, R"({"type":"quickOpenSelect","index":18446744073709551615})");
  EXPECT_EQ(panel.state()->list.selected, 1u);  // 2^64 - 1 is odd
  FakePanelSystem::post(window, R"({"type":"quickOpenAccept"})");
  EXPECT_EQ(panel.take_pending(), folder.path() / "b.md");

  tick_for(window, 400ms);
  panel.open(folder.path(), std::nullopt);
  FakePanelState& second = *system.last();
  FakePanelSystem::post(second, R"({"type":"quickOpenQuery","query":"xyz"})");
  // With nothing listed, accept still closes the popup but leaves no path pending.
  EXPECT_NE(second.scripts.back().find("items:[]"), std::string::npos);
  FakePanelSystem::post(second, R"({"type":"quickOpenAccept"})");
  tick_for(second, 400ms);
  EXPECT_FALSE(second.exists);
  EXPECT_EQ(panel.take_pending(), std::nullopt);
}

TEST_F(PopupWindowsTest, QuickOpenAskedAgainWhileFadingOutComesBackInPlaceWithItsQuery) {
  make_documents({"a.md"});
  QuickOpenPanel panel(hosts, system, clock, QuickOpenTexts{});
  panel.open(folder.path(), std::nullopt);
  FakePanelState& window = *system.last();
  // One document gives one row: 28 + 6 + 24 + 16 = 74 high.
  EXPECT_EQ(window.spec.rect.height, 28 + 6 + 24 + 16);
  tick_for(window, 208ms);
  FakePanelSystem::post(window, R"({"type":"quickOpenQuery","query":"a"})");

  // A click into the main window: the popup loses the activation and fades.
  window.callbacks.activation(true);
  window.callbacks.activation(false);
  EXPECT_EQ(panel.phase(), FadePhase::FadingOut);
  // The fade started because the activation was lost, so presenting the owner here would take the
  // focus from whatever the user clicked.
  EXPECT_EQ(system.owner_presented, 0) << "the main window took the focus itself";
  // 64 of 150 ms: the window is partly faded but not yet removed, which is the moment in which it
  // can be brought back.
  tick_for(window, 64ms);
  const platform::PhysicalRect place = window.rect;
  panel.open(folder.path(), std::nullopt);
  // The same window is reused, so its page and query remain. Opacity jumps to full and the timer
  // stops; otherwise the old fade would go on and remove it.
  EXPECT_EQ(system.windows().size(), 1u);
  EXPECT_EQ(window.opacity, 1.0);
  EXPECT_EQ(window.rect, place);
  EXPECT_EQ(panel.phase(), FadePhase::Idle);
  EXPECT_FALSE(window.timer);
  EXPECT_EQ(panel.state()->list.query, "a");
  EXPECT_EQ(window.scripts.back(), OVERLAY_FOCUS_SCRIPT);

  // Escape with the popup active gives the focus straight back.
  window.callbacks.activation(true);
  FakePanelSystem::post(window, R"({"type":"quickOpenDismiss"})");
  // This time the popup holds the activation when it is dismissed, so the owner is presented at
  // once, before the fade has run.
  EXPECT_EQ(system.owner_presented, 1);
  tick_for(window, 160ms);
  EXPECT_FALSE(window.exists);
}

// Only the .md files count as documents. With none, neither a window nor a state is made, and
// later calls find the panel closed.
TEST_F(PopupWindowsTest, QuickOpenOverAFolderWithoutDocumentsOpensNothing) {
  make_documents({"notes.txt"});
  QuickOpenPanel panel(hosts, system, clock, QuickOpenTexts{});
  panel.open(folder.path(), std::nullopt);
  EXPECT_TRUE(system.windows().empty());
  EXPECT_FALSE(panel.state().has_value());
}

// Covers both moments of failure: while the page is created, and after it has been running. The
// open between them succeeds, so a failure doesn't block the next try.
TEST_F(PopupWindowsTest, AFailedPageLeavesNoStateBehind) {
  make_documents({"a.md"});
  QuickOpenPanel panel(hosts, system, clock, QuickOpenTexts{});
  system.fail_next_create = "no web process";
  panel.open(folder.path(), std::nullopt);
  EXPECT_FALSE(panel.is_open());
  EXPECT_FALSE(panel.state().has_value());
  panel.open(folder.path(), std::nullopt);
  // Must stop the test on failure, because the next line uses the newest window.
  ASSERT_TRUE(panel.is_open());
  FakePanelSystem::fail(*system.last(), "the web process ended");
  EXPECT_FALSE(panel.is_open());
  EXPECT_FALSE(panel.state().has_value());
}

// Sets only the text and the path, and leaves the other fields at their defaults.
chronicle::LostPassage lost(std::string text) {
  chronicle::LostPassage passage;
  passage.text = std::move(text);
  passage.path = "chapter.md";
  return passage;
}

TEST_F(PopupWindowsTest, RecoverShowsNewestFirstAndKeepsItsListWhenShownAgain) {
  RecoverPanel panel(hosts, system, clock);
  // An empty list opens no window, just as an empty folder does for quick open.
  panel.open({});
  EXPECT_TRUE(system.windows().empty());

  std::vector<chronicle::LostPassage> passages;
  for (int i = 0; i < 12; ++i) passages.push_back(lost("passage " + std::to_string(i)));
  passages.push_back(lost("</script><b>x</b>"));
  panel.open(passages);
  FakePanelState& window = *system.last();
  // 13 passages are passed but the height stops at 8 rows: 28 + 6 + 352 + 16 = 402.
  EXPECT_EQ(window.spec.rect.height, 28 + 6 + 8 * 44 + 16);
  EXPECT_EQ(window.spec.rect.width, 520);
  // The page never holds a closing script tag of the passages.
  EXPECT_EQ(window.spec.html.find("</script><b>"), std::string::npos);

  FakePanelSystem::post(window, R"({"type":"recoverQuery","query":" PASSAGE 1"})");
  // The match ignores case and the leading space of the query, although the query itself is kept
  // as typed, as checked below.
  EXPECT_EQ(panel.state()->list.filtered.size(), 3u);  // 11, 10, 1
  panel.open({lost("another")});
  EXPECT_EQ(system.windows().size(), 1u);
  // Opening while the window is up keeps the 13 passages and drops the new list; replacing it
  // would change what the user is choosing from.
  EXPECT_EQ(panel.state()->items.size(), 13u);
  EXPECT_EQ(panel.state()->list.query, " PASSAGE 1");

  // From row 0 the move wraps to the last of the three. Newest first they are 11, 10 and 1, so
  // "passage 1" is chosen.
  FakePanelSystem::post(window, R"({"type":"recoverMove","delta":-1})");
  FakePanelSystem::post(window, R"({"type":"quickOpenAccept"})");
  // The accept of the other popup has no effect here: each panel answers only to its own message
  // types.
  EXPECT_EQ(panel.take_pending(), std::nullopt);
  FakePanelSystem::post(window, R"({"type":"recoverAccept"})");
  EXPECT_EQ(panel.take_pending(), "passage 1");
}

// As a member of the derived class, the bar is built after the clock, system and hosts it refers
// to and destroyed before them.
class FindBarTest : public PopupWindowsTest {
 protected:
  FindBar bar{hosts, system, clock, FindBarTexts{}, "{} of {}", "No matches"};
};

TEST_F(FindBarTest, CtrlFMakesAFocusedBarThatFadesInOnceItsPageIsReady) {
  bar.show_empty();
  ASSERT_TRUE(bar.has_window());
  FakePanelState& window = *system.last();
  // The owner's right edge is 100 + 800 = 900, so x = 508. The top is 100 + 12 = 112, less the
  // slide of 8 at the start.
  EXPECT_EQ(window.spec.rect, (platform::PhysicalRect{900 - 380 - 12, 112 - 8, 380, 40}));
  EXPECT_TRUE(window.accept_focus);
  EXPECT_EQ(window.opacity, 0.0);
  EXPECT_EQ(window.focus_count, 1);
  EXPECT_EQ(window.scripts.back(), FOCUS_SCRIPT);
  // It refused the focus before it was shown, so only the explicit request
  // gives it the focus.
  const auto refused = std::ranges::find(window.calls, "accept_focus false");
  const auto shown = std::ranges::find(window.calls, "show");
  // find returns the end when nothing matches, so this also fails if the refusal was never
  // recorded.
  EXPECT_LT(refused, shown);
  EXPECT_EQ(bar.phase(), RevealPhase::WaitReady);

  tick_for(window, 160ms);
  // Without the ready message the bar stays transparent: 160 ms is below the limit of 400, and
  // showing it earlier could reveal an empty page.
  EXPECT_EQ(window.opacity, 0.0);
  FakePanelSystem::post(window, R"({"type":"ready"})");
  EXPECT_EQ(bar.phase(), RevealPhase::FadingIn);
  // The fade counts from the ready message and not from the creation, so it needs its full 200 ms,
  // here 13 ticks.
  tick_for(window, 208ms);
  EXPECT_EQ(bar.phase(), RevealPhase::Idle);
  EXPECT_EQ(window.rect, (platform::PhysicalRect{508, 112, 380, 40}));
  EXPECT_EQ(window.opacity, 1.0);
  EXPECT_FALSE(window.timer);

  // Losing the focus: a click on the bar must not take it again.
  window.callbacks.activation(true);
  window.callbacks.activation(false);
  EXPECT_FALSE(window.accept_focus);
}

TEST_F(FindBarTest, WithoutReadyTheFadeStartsAfter400Ms) {
  bar.show_with_query("word");
  FakePanelState& window = *system.last();
  // Shown with a query, the bar leaves the focus where it is; the query is already part of the
  // page it is created with.
  EXPECT_FALSE(window.accept_focus);
  EXPECT_EQ(window.focus_count, 0);
  EXPECT_NE(window.spec.html.find("value=\"word\""), std::string::npos);
  // 24 ticks make 384 ms, one short of the limit. The next reaches exactly 400, which already
  // starts the fade.
  tick_for(window, 384ms);
  EXPECT_EQ(bar.phase(), RevealPhase::WaitReady);
  tick_for(window, 16ms);
  EXPECT_EQ(bar.phase(), RevealPhase::FadingIn);
}

TEST_F(FindBarTest, DismissHidesAndAShowClearsOrKeepsTheQuery) {
  bar.show_empty();
  FakePanelState& window = *system.last();
  FakePanelSystem::post(window, R"({"type":"ready"})");
  tick_for(window, 96ms);
  window.callbacks.activation(true);

  // Dismissed during the fade-in: from full opacity, where it is, and the
  // main window gets the focus back at once.
  const platform::PhysicalRect place = window.rect;
  bar.dismiss();
  EXPECT_EQ(system.owner_presented, 1);
  EXPECT_FALSE(window.accept_focus);
  clock.advance(16ms);
  FakePanelSystem::tick(window);
  // The fade-out begins at full opacity although the fade-in had reached only .86. After 16 ms t =
  // .107 and t³ = .001, so it is still above .99.
  EXPECT_GT(window.opacity, 0.95);
  EXPECT_EQ(window.rect, place);
  tick_for(window, 144ms);
  // The bar is hidden, not removed: its window and page remain and serve the next show. A second
  // dismiss must not start the timer again.
  EXPECT_TRUE(bar.hidden());
  EXPECT_FALSE(window.visible);
  EXPECT_FALSE(window.timer);
  bar.dismiss();
  EXPECT_FALSE(window.timer);

  // Ctrl+F on the hidden bar: cleared before it shows, then focused.
  window.scripts.clear();
  bar.show_empty();
  // The order counts: the old query is cleared first so it doesn't show, then the page is asked
  // for a new ready message, and the focus comes last.
  ASSERT_EQ(window.scripts.size(), 3u);
  EXPECT_EQ(window.scripts[0], CLEAR_SCRIPT);
  EXPECT_EQ(window.scripts[1], READY_AGAIN_SCRIPT);
  EXPECT_EQ(window.scripts[2], FOCUS_SCRIPT);
  EXPECT_EQ(window.rect.y, 112 - 8);
  EXPECT_EQ(window.opacity, 0.0);
  EXPECT_EQ(bar.phase(), RevealPhase::WaitReady);

  // Ctrl+F on the visible bar keeps its query and selects it.
  window.scripts.clear();
  bar.show_empty();
  EXPECT_EQ(window.scripts, std::vector<std::string>{std::string(FOCUS_SCRIPT)});

  // A show during the fade-out: full opacity, no slide, no new fade.
  tick_for(window, 640ms);
  // No ready message was posted, so the 640 ms cover the wait of 400 and the fade of 200, and the
  // bar is at rest when it is dismissed.
  bar.dismiss();
  tick_for(window, 48ms);
  const platform::PhysicalRect resting = window.rect;
  bar.show_with_query("again");
  EXPECT_EQ(window.opacity, 1.0);
  EXPECT_EQ(window.rect, resting);
  // Coming back in the middle of a fade-out goes straight to idle, without waiting for the page,
  // since it is already loaded and on screen.
  EXPECT_EQ(bar.phase(), RevealPhase::Idle);
  EXPECT_EQ(window.scripts.back(), set_query_script("again"));
  EXPECT_EQ(system.windows().size(), 1u);
}

TEST_F(FindBarTest, ThePagesMessagesBecomeEventsAndTheCounterIsPushed) {
  bar.update_counter(2, 12);  // no window: nothing happens
  bar.show_empty();
  FakePanelState& window = *system.last();
  for (const char* text : {R"({"type":"queryChanged","query":"it's"})", R"({"type":"findNext"})",
                           R"({"type":"quickOpenQuery","query":"x"})", "not json", R"({"type":"findPrevious"})",
                           R"({"type":"queryChanged"})", R"({"type":"findDismiss"})"}) {
    FakePanelSystem::post(window, text);
  }
  // Seven texts give four events, in the order they were posted. The message of another popup, the
  // text that isn't JSON and the query change without a query are dropped.
  const std::vector<FindBarEvent> expected{find_bar_event::QueryChanged{"it's"}, find_bar_event::Next{},
                                           find_bar_event::Previous{}, find_bar_event::Dismiss{}};
  EXPECT_EQ(bar.take_events(), expected);
  // Taking the events empties the queue, so none is handled twice.
  EXPECT_TRUE(bar.take_events().empty());

  bar.update_counter(2, 12);
  EXPECT_EQ(window.scripts.back(), "__tessary_dispatch({type:'counterUpdate',text:'3 of 12'})");
}

}  // namespace
}  // namespace tessary::chrome::popups

namespace tessary::chrome::popups {
namespace {

// The window's callbacks point into the popup: a popup that goes while its
// window lives (the shell ends) must take the window with it.
TEST_F(PopupWindowsTest, APopupTakesItsWindowWithItWhenItGoes) {
  make_documents({"a.md"});
  {
    QuickOpenPanel panel(hosts, system, clock, QuickOpenTexts{});
    panel.open(folder.path(), std::nullopt);
    // The panel is made active first, so the check on the owner below means something: dismissing
    // an active popup presents the owner, destroying it must not.
    system.last()->callbacks.activation(true);
  }
  EXPECT_FALSE(system.last()->exists);
  EXPECT_EQ(system.owner_presented, 0);
  {
    FindBar bar(hosts, system, clock, FindBarTexts{}, "{} of {}", "No matches");
    bar.show_empty();
  }
  EXPECT_FALSE(system.last()->exists);
  // A timer left running would tick into the destroyed bar.
  EXPECT_FALSE(system.last()->timer);
}

}  // namespace
}  // namespace tessary::chrome::popups
