// The histogram line diff: every result is a valid edit script, on random
// lists full of repeats and on inputs built to defeat it; on prose its
// removed lines are the ones git's own histogram diff removes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "chronicle/diff.h"
#include "chronicle/line_diff.h"
#include "chronicle_test_support.h"
#include "support/temporary_folder.h"
#include "support/test_requirements.h"

namespace tessary::chronicle {
namespace {

// Applies the hunks to the older list, checking their order on the way.
::testing::AssertionResult applies_to(const std::vector<LineHunk>& hunks, const std::vector<std::string_view>& older,
                                      const std::vector<std::string_view>& newer) {
  // Rebuilds the newer list from unchanged stretches of the older one and the hunks' new lines.
  // old_at and new_at stand just past the last hunk in each list.
  std::vector<std::string_view> result;
  std::size_t old_at = 0;
  std::size_t new_at = 0;
  for (const LineHunk& hunk : hunks) {
    if (hunk.old_count == 0 && hunk.new_count == 0) return ::testing::AssertionFailure() << "an empty hunk";
    // Has to come before the next check, whose unsigned subtractions would wrap if a hunk began
    // before the place reached.
    if (hunk.old_start < old_at || hunk.new_start < new_at) return ::testing::AssertionFailure() << "out of order";
    if (hunk.old_start - old_at != hunk.new_start - new_at) {
      return ::testing::AssertionFailure() << "unequal stretches between hunks";
    }
    // Checked before the ranges are copied, since the iterators below would otherwise run past the
    // lists.
    if (hunk.old_start + hunk.old_count > older.size() || hunk.new_start + hunk.new_count > newer.size()) {
      return ::testing::AssertionFailure() << "past the end";
    }
    // Taken from the older list on purpose: if the diff passes over lines that differ, the old
    // text lands in the result and the final comparison fails.
    result.insert(result.end(), older.begin() + static_cast<std::ptrdiff_t>(old_at),
                  older.begin() + static_cast<std::ptrdiff_t>(hunk.old_start));
    result.insert(result.end(), newer.begin() + static_cast<std::ptrdiff_t>(hunk.new_start),
                  newer.begin() + static_cast<std::ptrdiff_t>(hunk.new_start + hunk.new_count));
    old_at = hunk.old_start + hunk.old_count;
    new_at = hunk.new_start + hunk.new_count;
  }
  if (older.size() - old_at != newer.size() - new_at) return ::testing::AssertionFailure() << "uneven tails";
  result.insert(result.end(), older.begin() + static_cast<std::ptrdiff_t>(old_at), older.end());
  if (result != newer) return ::testing::AssertionFailure() << "applying the hunks does not give the newer list";
  return ::testing::AssertionSuccess();
}

TEST(HistogramDiff, RandomListsGiveValidEditScripts) {
  // A fixed seed, so a failing round comes out the same on the next run.
  std::mt19937_64 random(30104);
  // "a\n" and "a" are different lines, as is usual for a last line without a line feed.
  const std::vector<std::string_view> alphabet = {"a\n", "b\n", "c\n", "d\n", "\n", "a", "e\n"};
  for (int round = 0; round < 5000; ++round) {
    // Uses the first 2 to 7 entries; with only two, nearly every line is a repeat, which makes
    // matches ambiguous.
    const std::size_t letters = 2 + random() % (alphabet.size() - 1);
    auto draw = [&](std::size_t length) {
      std::vector<std::string_view> lines;
      for (std::size_t i = 0; i < length; ++i) lines.push_back(alphabet[random() % letters]);
      return lines;
    };
    // 0 to 39 lines, so empty lists come up too.
    const std::vector<std::string_view> older = draw(random() % 40);
    std::vector<std::string_view> newer = older;
    // Mostly edits of the older list, sometimes an unrelated one.
    if (random() % 5 == 0) {
      newer = draw(random() % 40);
    } else {
      for (std::size_t edits = random() % 6; edits > 0; --edits) {
        // An empty list would make the modulo divide by zero; the next line then also turns the
        // edit into an insertion.
        const std::size_t at = newer.empty() ? 0 : random() % newer.size();
        if (random() % 2 == 0 && !newer.empty()) {
          newer.erase(newer.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
          newer.insert(newer.begin() + static_cast<std::ptrdiff_t>(at), alphabet[random() % letters]);
        }
      }
    }
    ASSERT_TRUE(applies_to(histogram_diff(older, newer), older, newer)) << "round " << round;
  }
}

TEST(HistogramDiff, CommonLinesFallBackToTheBoundedSearch) {
  // Two lines alternating against a shuffled copy: every shared line occurs
  // thousands of times, so the histogram has nothing to anchor on.
  std::vector<std::string_view> older;
  for (int i = 0; i < 20000; ++i) older.push_back(i % 2 == 0 ? "a\n" : "b\n");
  std::vector<std::string_view> newer = older;
  std::mt19937_64 random(5);
  // The order std::shuffle gives may differ between standard libraries, so only the validity of
  // the script is checked here, not particular hunks.
  std::shuffle(newer.begin(), newer.end(), random);
  EXPECT_TRUE(applies_to(histogram_diff(older, newer), older, newer));

  // Identical lines against one fewer: a single removed line.
  const std::vector<std::string_view> same(20000, "x\n");
  const std::vector<std::string_view> one_fewer(19999, "x\n");
  const std::vector<LineHunk> hunks = histogram_diff(same, one_fewer);
  // Which of the equal lines is removed is left open, so the hunk's position isn't checked.
  ASSERT_EQ(hunks.size(), 1u);
  EXPECT_EQ(hunks[0].old_count, 1u);
  EXPECT_EQ(hunks[0].new_count, 0u);
}

TEST(HistogramDiff, SmallCases) {
  struct Case {
    std::vector<std::string_view> older;
    std::vector<std::string_view> newer;
    std::vector<LineHunk> hunks;
  };
  const std::vector<Case> cases = {
      {{}, {}, {}},
      {{"a\n"}, {}, {{0, 1, 0, 0}}},
      {{}, {"a\n"}, {{0, 0, 0, 1}}},
      {{"a\n", "b\n", "c\n"}, {"a\n", "c\n"}, {{1, 1, 1, 0}}},
      {{"a\n", "b\n"}, {"a\n", "b"}, {{1, 1, 1, 1}}},
      {{"a\n", "b\n", "c\n"}, {"x\n", "y\n"}, {{0, 3, 0, 2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(histogram_diff(c.older, c.newer), c.hunks);
}

// The removed lines of git's histogram diff of two files, by count.
std::map<std::string, int> removed_by_git(const std::string& folder, const std::string& older,
                                          const std::string& newer) {
  tessary::testing::write_text_file(std::filesystem::path(folder) / "older", older);
  tessary::testing::write_text_file(std::filesystem::path(folder) / "newer", newer);
  // -U0 leaves out context lines, and --no-index compares plain files outside any repository. The
  // indent heuristic is off because it can slide a hunk to another position with an equal result.
  const chronicle::testing::CommandResult diff = chronicle::testing::run_git(
      folder, folder, {"diff", "--no-index", "--no-color", "--histogram", "--no-indent-heuristic", "-U0", "older", "newer"});
  std::map<std::string, int> removed;
  std::size_t position = 0;
  // Stays false until the first "@@", so the "--- a/older" header isn't taken for a removed line.
  // Inside a hunk, a removed line that itself begins with "--" is still counted.
  bool in_hunk = false;
  while (position < diff.output.size()) {
    std::size_t end = diff.output.find('\n', position);
    if (end == std::string::npos) end = diff.output.size();
    const std::string line = diff.output.substr(position, end - position);
    position = end + 1;
    if (line.starts_with("@@")) {
      in_hunk = true;
    } else if (in_hunk && line.starts_with("-")) {
      ++removed[line.substr(1)];
    }
  }
  return removed;
}

TEST(HistogramDiff, RemovesWhatGitsHistogramDiffRemovesOnProse) {
  TESSARY_REQUIRE_OR_SKIP(tessary::testing::tool_available("git"), "git is not installed");
  tessary::testing::TemporaryFolder folder;
  const testing::Documents chapters = testing::corpus_chapters();
  std::mt19937_64 random(30104);
  for (const auto& [name, text] : chapters) {
    SCOPED_TRACE(name);
    std::vector<std::string> paragraphs = testing::paragraphs_of(text);
    for (int edit = 0; edit < 6; ++edit) {
      // Between 1 and the last index, so the first paragraph is never touched. At least two
      // paragraphs must remain before each edit, which six removals in a row ensure only for a
      // chapter of seven or more.
      const std::size_t at = 1 + random() % (paragraphs.size() - 1);
      switch (random() % 3) {
        case 0: paragraphs.erase(paragraphs.begin() + static_cast<std::ptrdiff_t>(at)); break;
        case 1: paragraphs[at] = "Edited: " + paragraphs[at]; break;
        default: paragraphs.insert(paragraphs.begin() + static_cast<std::ptrdiff_t>(at), "A new paragraph " + std::to_string(edit) + ".\n");
      }
    }
    const std::string newer = testing::join_paragraphs(paragraphs);
    const std::vector<std::string_view> old_lines = split_lines_keeping_ends(text);
    const std::vector<std::string_view> new_lines = split_lines_keeping_ends(newer);
    std::map<std::string, int> removed;
    for (const LineHunk& hunk : histogram_diff(old_lines, new_lines)) {
      for (std::size_t i = hunk.old_start; i < hunk.old_start + hunk.old_count; ++i) {
        std::string line(old_lines[i]);
        // Git's output was split at line feeds, so the keys on both sides must be without them.
        if (line.ends_with('\n')) line.pop_back();
        ++removed[line];
      }
    }
    const std::map<std::string, int> expected = removed_by_git(folder.path().string(), text, newer);
    // If git failed to run the diff, its map would be empty; this keeps two empty maps from
    // passing as agreement.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(removed, expected);
  }
}

}  // namespace
}  // namespace tessary::chronicle
