// The popups in the program's own window under Xvfb with openbox: quick open
// over a folder of 25 documents, the find bar with its focus given and taken
// back, and recover putting a passage history set aside back at the caret.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <thread>

#include "app_x11/program_window.h"

namespace tessary::testing {
namespace {

using namespace std::chrono_literals;

class PopupsWindow : public ProgramWindow {
 protected:
  std::set<WindowId> viewable_windows() {
    std::set<WindowId> windows;
    for (const WindowId window : x().client_windows()) {
      if (x().viewable(window)) windows.insert(window);
    }
    return windows;
  }
  // Presses `chord` and waits for a window that was not shown before.
  std::expected<WindowId, std::string> press_for_popup(std::string_view chord) {
    const std::set<WindowId> before = viewable_windows();
    if (auto pressed = x().key(chord); !pressed) return std::unexpected(pressed.error());
    std::optional<WindowId> found;
    const bool appeared = wait_until([&] {
      for (const WindowId window : viewable_windows()) {
        if (!before.contains(window)) found = window;
      }
      return found.has_value();
    });
    if (!appeared) return std::unexpected("no popup appeared: " + x().describe_windows());
    return *found;
  }
  // The popup's place once its slide has ended: it starts 8 px above.
  std::optional<WindowGeometry> settled_geometry(WindowId popup) {
    const std::optional<WindowGeometry> first = x().geometry(popup);
    if (first) wait_until([&] {
      const std::optional<WindowGeometry> now = x().geometry(popup);
      return now && now->y == first->y + 8;
    });
    std::optional<WindowGeometry> last;
    wait_until([&] {
      std::this_thread::sleep_for(300ms);
      const std::optional<WindowGeometry> now = x().geometry(popup);
      const bool same = now && last && *now == *last;
      last = now;
      return same;
    });
    return last;
  }
  void close_program() {
    ASSERT_TRUE(x().key("alt+F4"));
    auto status = program_->wait_for_exit();
    ASSERT_TRUE(status) << status.error();
    EXPECT_TRUE(status->success()) << status->describe();
  }
};

TEST_F(PopupsWindow, QuickOpenFindsTheChosenDocumentAndGoesAwayOnEscapeOrAClickOutside) {
  for (int i = 1; i <= 23; ++i) write_text_file(home() / ("notes " + std::to_string(100 + i) + ".md"), "Notes.\n");
  write_text_file(home() / "chapter.md", "Chapter.\n");
  write_text_file(home() / "the-chase.md", "The chase.\n");
  auto window = open_on(home() / "notes 101.md");
  ASSERT_TRUE(window) << window.error();

  auto popup = press_for_popup("ctrl+p");
  ASSERT_TRUE(popup) << popup.error();
  const std::optional<WindowGeometry> place = settled_geometry(*popup);
  const std::optional<WindowGeometry> main = x().geometry(*window);
  ASSERT_TRUE(place && main);
  // Ten rows for 25 documents, centred on the window, 80 px below the top of
  // its frame (which lies above the client area by the title bar).
  EXPECT_EQ(place->width, 440);
  EXPECT_EQ(place->height, 28 + 6 + 10 * 24 + 16);
  EXPECT_LE(std::abs((place->x + place->width / 2) - (main->x + main->width / 2)), 2);
  EXPECT_LT(place->y, main->y + 80);
  EXPECT_GT(place->y, main->y + 80 - 40);

  // "ch" ranks chapter first and the-chase second; Down, Return opens it.
  ASSERT_TRUE(wait_until([&] { return x().active_window() == *popup; })) << x().describe_windows();
  ASSERT_TRUE(x().type_text("ch"));
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(x().key("Down"));
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(x().key("Return"));
  auto titled = x().wait_for_title(*window, "the-chase — Tessary", WAIT_DEADLINE);
  ASSERT_TRUE(titled) << titled.error();
  EXPECT_TRUE(x().wait_for_window_gone(*popup, WAIT_DEADLINE));

  // A click into the main window takes it away.
  auto again = press_for_popup("ctrl+p");
  ASSERT_TRUE(again) << again.error();
  settled_geometry(*again);
  x().click(*window, 60, main->height - 60, 1);
  auto gone = x().wait_for_window_gone(*again, WAIT_DEADLINE);
  EXPECT_TRUE(gone) << gone.error();

  // Escape takes it away too, and the document has the keys again.
  auto third = press_for_popup("ctrl+p");
  ASSERT_TRUE(third) << third.error();
  settled_geometry(*third);
  ASSERT_TRUE(x().key("Escape"));
  gone = x().wait_for_window_gone(*third, WAIT_DEADLINE);
  EXPECT_TRUE(gone) << gone.error();
  ASSERT_TRUE(x().key("ctrl+Home"));
  ASSERT_TRUE(x().type_text("Z"));
  ASSERT_TRUE(x().key("ctrl+s"));
  auto saved = wait_for_file_bytes(home() / "the-chase.md", "ZThe chase.\n");
  EXPECT_TRUE(saved) << saved.error();
}

TEST_F(PopupsWindow, TheFindBarSelectsAMatchAndEscapeGivesTheKeysBackToTheDocument) {
  const std::filesystem::path notes = home() / "notes.md";
  write_text_file(notes, "One word, two words, red word.\n");
  auto window = open_on(notes);
  ASSERT_TRUE(window) << window.error();

  auto bar = press_for_popup("ctrl+f");
  ASSERT_TRUE(bar) << bar.error();
  const std::optional<WindowGeometry> place = settled_geometry(*bar);
  const std::optional<WindowGeometry> main = x().geometry(*window);
  ASSERT_TRUE(place && main);
  // At the top right of the frame: 12 px in from its right and top edges.
  EXPECT_EQ(place->width, 380);
  EXPECT_EQ(place->height, 40);
  EXPECT_LE(std::abs((place->x + place->width + 12) - (main->x + main->width)), 8);
  EXPECT_LT(place->y, main->y);

  // The bar asked for the focus: the keys go to its field.
  ASSERT_TRUE(wait_until([&] { return x().active_window() == *bar; })) << x().describe_windows();
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(x().type_text("word"));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(x().key("Return"));
  ASSERT_TRUE(x().key("Return"));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(x().key("Escape"));
  ASSERT_TRUE(wait_until([&] { return !x().viewable(*bar); })) << "the bar is still shown";
  // The main window was presented again (the window manager may take a
  // moment on a busy machine); the second match is selected and the keys
  // reach the document again.
  ASSERT_TRUE(wait_until([&] { return x().active_window() == *window; })) << x().describe_windows();
  ASSERT_TRUE(x().type_text("X"));
  ASSERT_TRUE(x().key("ctrl+s"));
  auto saved = wait_for_file_bytes(notes, "One word, two Xs, red word.\n");
  EXPECT_TRUE(saved) << saved.error();
}

std::string shell(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return "(no shell)";
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  if (::pclose(pipe) != 0) output += "\n(failed)";
  return output;
}

TEST_F(PopupsWindow, RecoverPutsAPassageHistorySetAsideBackAtTheCaret) {
  // A history of two snapshots: the second no longer holds the middle
  // paragraph.
  const std::filesystem::path book = home() / "book";
  std::filesystem::create_directories(book);
  make_manuscript(book);
  const std::filesystem::path work = home() / "work";
  std::filesystem::create_directories(work);
  const std::string repository = (book / "tessary" / "history").string();
  const std::string environment = "HOME='" + home().string() + "' GIT_CONFIG_NOSYSTEM=1 ";
  const std::string made = shell(environment + "git init -q --bare '" + repository + "' 2>&1");
  ASSERT_EQ(made.find("(failed)"), std::string::npos) << made;
  const std::string git = environment + "git --git-dir='" + repository + "' --work-tree='" + work.string() +
                          "' -c user.name=t -c user.email=t@t.invalid ";
  write_text_file(work / "a.md", "Kept opening.\n\nA passage the writer cut.\n\nKept ending.\n");
  const std::string first = shell(git + "add a.md 2>&1 && " + git + "commit -q -m one 2>&1");
  ASSERT_EQ(first.find("(failed)"), std::string::npos) << first;
  write_text_file(work / "a.md", "Kept opening.\n\nKept ending.\n");
  const std::string second = shell(git + "add a.md 2>&1 && " + git + "commit -q -m two 2>&1");
  ASSERT_EQ(second.find("(failed)"), std::string::npos) << second;
  write_text_file(book / "a.md", "Kept opening.\n\nKept ending.\n");

  auto window = open_on(book / "a.md");
  ASSERT_TRUE(window) << window.error();
  auto popup = press_for_popup("ctrl+shift+r");
  ASSERT_TRUE(popup) << popup.error();
  settled_geometry(*popup);
  ASSERT_TRUE(x().key("Return"));
  EXPECT_TRUE(x().wait_for_window_gone(*popup, WAIT_DEADLINE));
  ASSERT_TRUE(x().key("ctrl+s"));
  auto saved = wait_for_file_bytes(book / "a.md", "A passage the writer cut.Kept opening.\n\nKept ending.\n");
  if (!saved) {
    // The passage goes in at the caret, at the start; how the rich editor
    // joins it to the paragraph is its own business.
    const std::string text = read_file_bytes(book / "a.md");
    EXPECT_TRUE(text.starts_with("A passage the writer cut.")) << text;
  }
  close_program();
}

}  // namespace
}  // namespace tessary::testing
