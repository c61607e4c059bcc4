// The program under Xvfb with the real spelling library: misspelled words
// underlined, a suggestion chosen from the context menu and saved, and the
// menu of a correct word closed with Escape.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app_x11/program_window.h"
#include "app_x11/screen_analysis.h"
#include "platform/linux/enchant_checker.h"
#include "support/temporary_folder.h"

namespace tessary::testing {
namespace {

// The first check waits for the dictionary to load on the worker, on a
// sanitizer build of a shared machine.
constexpr std::chrono::milliseconds UNDERLINE_DEADLINE{20000};
constexpr std::chrono::milliseconds POPUP_DEADLINE{2000};
// A right-click whose suggestions come later than the program waits for
// opens no menu; the writer clicks again.
constexpr int RIGHT_CLICK_TRIES = 3;
// Letters of one word stand closer together than this; spaces are wider.
constexpr int WORD_GAP = 4;

bool red_dominant(std::uint32_t colour) {
  const int r = static_cast<int>((colour >> 16) & 0xff);
  const int g = static_cast<int>((colour >> 8) & 0xff);
  const int b = static_cast<int>(colour & 0xff);
  return r > 120 && r > g + 60 && r > b + 60;
}

struct Column {
  int left = 0;
  int right = 0;  // inclusive
};

// The first line's words as column spans of its ink (red left out), and
// the columns that hold red below or inside the line.
struct LineView {
  RowBand band;
  std::vector<Column> words;
  std::vector<int> red_columns;
};

std::optional<LineView> read_first_line(const ScreenImage& image) {
  const std::uint32_t paper = commonest_colour(image);
  LineView view;
  const std::optional<RowBand> band = first_ink_band(image, paper);
  if (!band) return std::nullopt;
  view.band = *band;
  std::vector<bool> ink(static_cast<std::size_t>(image.width), false);
  std::vector<bool> red(static_cast<std::size_t>(image.width), false);
  const int red_bottom = std::min(static_cast<int>(image.height), band->bottom + (band->bottom - band->top) + 8);
  for (int x = 0; x < static_cast<int>(image.width); ++x) {
    for (int y = band->top; y < red_bottom; ++y) {
      const std::uint32_t colour = image.at(x, y);
      if (red_dominant(colour)) {
        red[static_cast<std::size_t>(x)] = true;
      } else if (y < band->bottom && far_from(colour, paper)) {
        ink[static_cast<std::size_t>(x)] = true;
      }
    }
    if (red[static_cast<std::size_t>(x)]) view.red_columns.push_back(x);
  }
  int gap = WORD_GAP;
  for (int x = 0; x < static_cast<int>(image.width); ++x) {
    if (!ink[static_cast<std::size_t>(x)]) {
      ++gap;
      continue;
    }
    if (gap >= WORD_GAP || view.words.empty()) {
      view.words.push_back({x, x});
    } else {
      view.words.back().right = x;
    }
    gap = 0;
  }
  return view;
}

bool red_under(const LineView& view, const Column& word) {
  return std::ranges::any_of(view.red_columns, [&](int x) { return x >= word.left && x <= word.right; });
}

bool red_only_under(const LineView& view, const std::vector<std::size_t>& misspelled) {
  for (const int x : view.red_columns) {
    const bool inside = std::ranges::any_of(misspelled, [&](std::size_t i) {
      return i < view.words.size() && x >= view.words[i].left - 2 && x <= view.words[i].right + 2;
    });
    if (!inside) return false;
  }
  return true;
}

class SpellingWindow : public ProgramWindow {
 protected:
  // Right-clicks until a popup menu maps; the number of popups before it.
  std::optional<std::size_t> right_click_until_menu(WindowId area, int x_at, int y_at) {
    const std::size_t before = x().viewable_popups();
    for (int attempt = 0; attempt < RIGHT_CLICK_TRIES; ++attempt) {
      x().click(area, x_at, y_at, 3);
      if (wait_until([&] { return x().viewable_popups() > before; }, POPUP_DEADLINE)) return before;
    }
    return std::nullopt;
  }

};

TEST_F(SpellingWindow, MisspellingsAreUnderlinedAndASuggestionReplacesOne) {
  const std::filesystem::path file = home() / "spelling.md";
  const std::string content = "Ths is a tst of the checker.\n";
  write_text_file(file, content);
  auto window = open_on(file);
  ASSERT_TRUE(window) << window.error();
  const WindowId area = x().text_area(*window);

  // "Ths is a tst of the checker.": words 0 and 3 are misspelled.
  auto underlined = x().wait_for_capture(
      area,
      [](const ScreenImage& image) {
        const std::optional<LineView> view = read_first_line(image);
        return view && view->words.size() == 7 && red_under(*view, view->words[0]) &&
               red_under(*view, view->words[3]);
      },
      UNDERLINE_DEADLINE);
  ASSERT_TRUE(underlined) << underlined.error();
  const LineView view = *read_first_line(*underlined);
  EXPECT_TRUE(red_only_under(view, {0, 3}));

  // The first suggestion the library gives for the word, as the menu lists it.
  TemporaryFolder config;
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  const std::unique_ptr<spellcheck::DictionaryProvider> provider = platform::make_enchant_provider();
  const std::unique_ptr<spellcheck::WordDictionary> dictionary = provider->request_dictionary("en_US");
  ASSERT_TRUE(dictionary);
  const std::vector<std::string> suggestions = dictionary->suggest("tst");
  ASSERT_FALSE(suggestions.empty());

  const Column tst = view.words[3];
  const int middle_y = (view.band.top + view.band.bottom) / 2;
  const std::optional<std::size_t> before = right_click_until_menu(area, (tst.left + tst.right) / 2, middle_y);
  ASSERT_TRUE(before) << x().describe_windows();
  ASSERT_TRUE(x().key("Down"));
  ASSERT_TRUE(x().key("Return"));
  ASSERT_TRUE(wait_until([&] { return x().viewable_popups() == *before; }, POPUP_DEADLINE))
      << x().viewable_popups() << " popups, " << *before << " before";
  ASSERT_TRUE(x().key("ctrl+s"));
  std::string expected = content;
  expected.replace(9, 3, suggestions.front());
  auto saved = wait_for_file_bytes(file, expected);
  ASSERT_TRUE(saved) << saved.error() << ": " << read_file_bytes(file);

  auto cleared = x().wait_for_capture(
      area,
      [](const ScreenImage& image) {
        const std::optional<LineView> line = read_first_line(image);
        // The suggestion may be of another length: only the first word is
        // underlined now.
        return line && !line->words.empty() && red_under(*line, line->words[0]) && red_only_under(*line, {0});
      },
      UNDERLINE_DEADLINE);
  if (!cleared) {
    std::string seen;
    if (auto image = x().capture(area)) {
      if (auto line = read_first_line(*image)) {
        for (const Column& word : line->words) seen += std::to_string(word.left) + "-" + std::to_string(word.right) + " ";
        seen += "| red:";
        for (int column : line->red_columns) seen += " " + std::to_string(column);
      }
    }
    ADD_FAILURE() << cleared.error() << ": " << seen;
  }
}

TEST_F(SpellingWindow, TheMenuOfACorrectWordClosesWithEscape) {
  const std::filesystem::path file = home() / "correct.md";
  write_text_file(file, "Every word here is right.\n");
  auto window = open_on(file);
  ASSERT_TRUE(window) << window.error();
  const WindowId area = x().text_area(*window);
  auto shown = x().wait_for_capture(
      area,
      [](const ScreenImage& image) {
        const std::optional<LineView> view = read_first_line(image);
        return view && view->words.size() == 5;
      },
      WAIT_DEADLINE);
  ASSERT_TRUE(shown) << shown.error();
  const LineView view = *read_first_line(*shown);
  const Column word = view.words[1];
  const std::size_t before = x().viewable_popups();
  x().click(area, (word.left + word.right) / 2, (view.band.top + view.band.bottom) / 2, 3);
  ASSERT_TRUE(wait_until([&] { return x().viewable_popups() > before; }, POPUP_DEADLINE));
  ASSERT_TRUE(x().key("Escape"));
  EXPECT_TRUE(wait_until([&] { return x().viewable_popups() == before; }, POPUP_DEADLINE));
  EXPECT_TRUE(view.red_columns.empty());
}

}  // namespace
}  // namespace tessary::testing
