/*
 * Checks the list behind quick open without a window: how names are scored, ranked and labelled,
 * what is sent to the page, and how the selection moves. A QuickOpenState is built over candidates
 * in folder order; filter then rebuilds a list of positions into them, best score first. The
 * selection counts within that filtered list, not within the candidates. The last two tests cover
 * the selection arithmetic and the list on its own, including empty lists and very large numbers.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "chrome/popups/quick_open_model.h"
#include "chrome/popups/selection.h"

namespace tessary::chrome::popups {
namespace {

TEST(FuzzyScore, ScoresInOrderLetterMatchesWithItsBonuses) {
  struct Case {
    std::string query;
    std::string name;
    std::optional<std::uint32_t> score;
  };
  // The scores add up per character: 9 for a match at the start of the name, 4 after a separator,
  // 3 right after the previous match and 1 elsewhere. So "ch" gives 9 + 3 = 12 in "chapter" and 4
  // + 3 = 7 in "the-chase". "hc" fails because the characters must come in order, and an empty
  // query matches with 0.
  const Case cases[] = {
      {"ch", "chapter", 12},
      {"ch", "the-chase", 7},
      {"CH", "chapter", 12},
      {"ch", "CHAPTER", 12},
      {"xyz", "chapter", std::nullopt},
      {"hc", "chapter", std::nullopt},
      {"", "chapter", 0},
      {"", "", 0},
      {"a", "", std::nullopt},
      {" ", "chapter one", 1},
      {" ", "chapter", std::nullopt},
      // A character after "_" or "." counts as after a separator too.
      {"o", "one_two", 9},
      {"t", "one_two", 4},
      {"t", "one.two", 4},
      // "İ" lowers to "i" and a combining dot: two characters, so the "x"
      // after it sits at position 2 and earns no bonus.
      {"x", "İx", 1},
      {"i", "İx", 9},
      {"i\u0307x", "İx", 9 + 3 + 3},
      // A final capital sigma matches the sigma the writer types.
      {"σ", "ΟΔΟΣ", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fuzzy_score(c.query, c.name), c.score) << "'" << c.query << "' against '" << c.name << "'";
  }
}

std::vector<QuickOpenCandidate> candidates_of(std::initializer_list<const char*> names) {
  std::vector<QuickOpenCandidate> out;
  for (const char* name : names) out.push_back(quick_open_candidate(std::string("/m/") + name + ".md", std::nullopt));
  return out;
}

std::vector<std::string> shown(const QuickOpenState& state) {
  std::vector<std::string> names;
  // The filtered list holds positions, so the names have to be looked up in the candidates, which
  // keep their order.
  for (const std::size_t position : state.list.filtered) names.push_back(state.candidates[position].name);
  return names;
}

TEST(QuickOpenState, RanksBestFirstAndKeepsTheFoldersOrderForEqualScores) {
  QuickOpenState state = QuickOpenState::over(candidates_of({"the-chase", "zebra", "chapter", "march", "arch"}));
  state.filter("ch");
  // "march" and "arch" both score 1 + 3 = 4 and keep the folder's order; "zebra" has no "c" and
  // drops out.
  EXPECT_EQ(shown(state), (std::vector<std::string>{"chapter", "the-chase", "march", "arch"}));
  state.list.move(1);
  state.filter("xyz");
  EXPECT_TRUE(state.list.filtered.empty());
  // The selection stood at 1 before this filter. It goes back to 0, so it can't point past the end
  // of a shorter list.
  EXPECT_EQ(state.list.selected, 0u);
  EXPECT_EQ(state.accepted(), std::nullopt);
  EXPECT_EQ(state.items_json(), "[]");
  // The query is kept as typed, not trimmed.
  state.filter(" ");
  EXPECT_EQ(state.list.query, " ");
  EXPECT_TRUE(state.list.filtered.empty());
  state.filter("");
  EXPECT_EQ(shown(state), (std::vector<std::string>{"the-chase", "zebra", "chapter", "march", "arch"}));
}

TEST(QuickOpenCandidate, LabelsAreCutAt39CharactersAndCurrentIsJudgedByFileName) {
  const std::string stem39(39, 'a');
  const std::string stem40(40, 'b');
  // "é" takes two bytes, so this name has 45 characters in 46 bytes.
  const std::string stem45 = std::string(44, 'c') + "é";
  EXPECT_EQ(quick_open_candidate("/m/" + stem39 + ".md", std::nullopt).name, stem39);
  // A name of 40 characters is already too long: 39 are kept and "…" becomes the 40th. The
  // extension doesn't count, as it isn't part of the label.
  EXPECT_EQ(quick_open_candidate("/m/" + stem40 + ".md", std::nullopt).name, std::string(39, 'b') + "…");
  EXPECT_EQ(quick_open_candidate("/m/" + stem45 + ".md", std::nullopt).name, std::string(39, 'c') + "…");
  EXPECT_EQ(quick_open_candidate("/m/bad\xff.md", std::nullopt).name, "?");

  const std::filesystem::path current = "/elsewhere/one.md";
  // The folders differ and only the file name is compared, with its case.
  EXPECT_TRUE(quick_open_candidate("/m/one.md", current).current);
  EXPECT_FALSE(quick_open_candidate("/m/One.md", current).current);
  EXPECT_FALSE(quick_open_candidate("/m/one.md", std::nullopt).current);
}

TEST(QuickOpenState, ItemsAreCompactJsonThatCannotEndThePageScript) {
  std::vector<QuickOpenCandidate> candidates = candidates_of({"a<!--b", "x<b>"});
  candidates[1].current = true;
  const QuickOpenState state = QuickOpenState::over(std::move(candidates));
  const std::string json = state.items_json();
  EXPECT_EQ(json.find('<'), std::string::npos);
  // Neither name contains a space, so one found here could only come from the formatting of the
  // JSON.
  EXPECT_EQ(json.find(' '), std::string::npos);
  EXPECT_TRUE(json.starts_with("[{\"name\":"));
  const auto parsed = nlohmann::json::parse(json);
  // Parsing gives the "<" back, so it was escaped and not removed.
  EXPECT_EQ(parsed[0]["name"], "a<!--b");
  EXPECT_EQ(parsed[0]["current"], false);
  EXPECT_EQ(parsed[1]["name"], "x<b>");
  EXPECT_EQ(parsed[1]["current"], true);
  EXPECT_EQ(state.results(), "__tessary_dispatch({type:'results',items:" + json + ",selected:0})");
}

TEST(Selection, MovesWrapBothWaysAndLargeValuesNeitherOverflowNorAreCut) {
  struct Move {
    std::size_t selected;
    std::int64_t delta;
    std::size_t count;
    std::size_t expected;
  };
  // The C++ remainder keeps the sign of the dividend: 0 - 7 leaves -1 for a count of 3, and 3 must
  // be added to reach 2. In the same way -2147483648 leaves -48 for 200, which becomes 152.
  const Move moves[] = {
      {2, 1, 3, 0},
      {0, -1, 3, 2},
      {1, 0, 3, 1},
      {0, -7, 3, 2},
      {2, INT32_MAX, 3, (2 + 2147483647LL) % 3},
      {2, INT32_MIN, 3, 0},  // 2 - 2147483648 = -2147483646, ≡ 0 (mod 3)
      {0, INT32_MIN, 200, 152},
      {199, INT32_MAX, 200, (199 + 2147483647LL) % 200},
  };
  for (const Move& m : moves) {
    EXPECT_EQ(moved_selection(m.selected, m.delta, m.count), m.expected)
        << m.selected << " + " << m.delta << " mod " << m.count;
  }
  struct Select {
    std::uint64_t index;
    std::size_t count;
    std::size_t expected;
  };
  // The index must stay 64 bits wide. Cut to 32 bits, the last row would be 1 % 7 = 1 instead of
  // 5.
  const Select selects[] = {
      {7, 3, 1},
      {2, 3, 2},
      {std::numeric_limits<std::uint64_t>::max(), 3, 0},  // 2^64 - 1 ≡ 0 (mod 3)
      {std::numeric_limits<std::uint64_t>::max(), 10, 5},
      {(1ULL << 32) + 1, 7, ((1ULL << 32) + 1) % 7},
  };
  for (const Select& s : selects) EXPECT_EQ(selected_index(s.index, s.count), s.expected) << s.index;
}

TEST(FilteredList, AnEmptyListIgnoresMovesAndAcceptsNothing) {
  FilteredList list;
  // With a count of 0 there is nothing to divide by, so move and select must return before they
  // take a remainder.
  list.move(1);
  list.select(5);
  EXPECT_EQ(list.selected, 0u);
  EXPECT_EQ(list.chosen(), std::nullopt);
}

}  // namespace
}  // namespace tessary::chrome::popups
