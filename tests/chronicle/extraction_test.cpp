// Lost-passage extraction: deleted lines by the histogram diff, the line set
// of the newer manuscript, and the runs that survive nowhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "chronicle/diff.h"
#include "chronicle_test_support.h"

namespace tessary::chronicle {
namespace {

using namespace std::chrono_literals;
using testing::Documents;
using testing::hunks_between;
using testing::lines_text;
using testing::manuscript_text;

// Shared by the calls and the expected passages, so a test can tell new passages from older index
// entries, which carry other revisions or times.
const std::chrono::system_clock::time_point AT{1700000000s};
const std::string REV(40, 'a');

// Keeps order and duplicates, since both are part of what the extraction returns.
std::vector<std::string> texts_of(const std::vector<LostPassage>& passages) {
  std::vector<std::string> texts;
  for (const LostPassage& passage : passages) texts.push_back(passage.text);
  return texts;
}

// The found passages and the index are checked apart because they count differently: a passage
// found twice in one step is listed twice in lost but has one entry in the index.
struct ExtractionCase {
  const char* name;
  Documents older;
  Documents newer;
  std::vector<std::string> lost;
  std::size_t index_size;
};

// A deleted line is lost only if the newer manuscript has it in no document. In the removed
// document, the blank line ends the run "X\nY", and "A", which survives in a.md, separates "Z"
// from "W", giving three passages. With the line feed added at the end, the diff does report "B"
// as deleted, but the newer text still has that line and nothing is lost.
TEST(ExtractLostPassages, CasesOfTheManuscript) {
  const std::vector<ExtractionCase> cases = {
      {"one deleted line", {{"a.md", lines_text({"A", "B", "C"})}}, {{"a.md", lines_text({"A", "C"})}}, {"B"}, 1},
      {"a blank line splits the deletion",
       {{"a.md", lines_text({"A", "B", "", "C", "D"})}},
       {{"a.md", lines_text({"A", "D"})}},
       {"B", "C"},
       2},
      {"the line lives in another document",
       {{"a.md", lines_text({"A", "B", "C"})}, {"b.md", lines_text({"B"})}},
       {{"a.md", lines_text({"A", "C"})}, {"b.md", lines_text({"B"})}},
       {},
       0},
      {"only the line found nowhere is lost",
       {{"a.md", lines_text({"A", "B", "C", "D"})}, {"b.md", lines_text({"C"})}},
       {{"a.md", lines_text({"A", "D"})}, {"b.md", lines_text({"C"})}},
       {"B"},
       1},
      {"a line feed added at the end", {{"a.md", "A\nB"}}, {{"a.md", "A\nB\n"}}, {}, 0},
      {"a removed document loses its runs",
       {{"a.md", lines_text({"A"})}, {"b.md", lines_text({"X", "Y", "", "Z", "A", "W"})}},
       {{"a.md", lines_text({"A"})}},
       {"X\nY", "Z", "W"},
       3},
      {"one passage deleted twice in one step",
       {{"a.md", lines_text({"A", "B", "C", "B", "D"})}},
       {{"a.md", lines_text({"A", "C", "D"})}},
       {"B", "B"},
       1},
      {"leading spaces make another line",
       {{"a.md", lines_text({"A", "  B", "C"})}},
       {{"a.md", lines_text({"A", "B", "C"})}},
       {"  B"},
       1},
      {"a carriage return is not compared",
       {{"a.md", "A\nB\r\nC\n"}, {"b.md", lines_text({"B"})}},
       {{"a.md", lines_text({"A", "C"})}, {"b.md", lines_text({"B"})}},
       {},
       0},
      {"an empty newer manuscript keeps nothing", {{"a.md", lines_text({"A", "B"})}}, {}, {"A\nB"}, 1},
  };
  for (const ExtractionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh index for each case, since the extraction changes it in place and the size check
    // counts only this case's passages.
    std::vector<LostPassage> index;
    const std::vector<LostPassage> found =
        extract_lost_passages(index, hunks_between(c.older, c.newer), manuscript_text(c.newer), REV, AT);
    EXPECT_EQ(texts_of(found), c.lost);
    EXPECT_EQ(index.size(), c.index_size);
    for (const LostPassage& passage : found) {
      EXPECT_EQ(passage.rev, REV);
      EXPECT_EQ(passage.at, AT);
    }
  }
}

// An entry is the same passage only if both path and text match. The old "B" of a.md is therefore
// replaced at the end of the index, while the "B" of other.md keeps its place, revision and time.
TEST(ExtractLostPassages, PassageLostAgainMovesToTheEndWithItsNewRevision) {
  std::vector<LostPassage> index = {
      {"B", std::string(40, '1'), "a.md", AT}, {"B", std::string(40, '1'), "other.md", AT},
      {"Q", std::string(40, '1'), "a.md", AT}};
  const auto later = AT + 60s;
  const std::vector<DeletedHunk> hunks = {{"a.md", "B"}};
  const std::vector<LostPassage> found = extract_lost_passages(index, hunks, "A\nC\n", REV, later);
  ASSERT_EQ(found.size(), 1u);
  const std::vector<LostPassage> expected = {{"B", std::string(40, '1'), "other.md", AT},
                                             {"Q", std::string(40, '1'), "a.md", AT},
                                             {"B", REV, "a.md", later}};
  EXPECT_EQ(index, expected);
}

// Each inner list is one unbroken run of deleted lines that are not blank, without their
// terminators.
struct DeletedLinesCase {
  const char* name;
  std::string older;
  std::string newer;
  std::vector<std::vector<std::string>> groups;
};

// Terminators count when lines are compared but are left out of the result, so "b" against "b\n"
// is a deletion reported as "b". Blank lines are dropped and split a deletion: x, y and z are
// removed in one stretch but come back as three groups, because the lines between them hold
// nothing but spaces, ideographic and no-break ones included.
TEST(DiffDeletedLines, TerminatorsAndBlankLines) {
  const std::vector<DeletedLinesCase> cases = {
      {"carriage return and line feed", "a\r\nb\r\nc\r\n", "a\r\nc\r\n", {{"b"}}},
      {"a last line without a line feed", "a\nb", "a\n", {{"b"}}},
      {"only the terminator changed: the old line is removed", "a\nb", "a\nb\n", {{"b"}}},
      {"a hunk of blank lines only", "a\n\n   \n\t\r\nb\n", "a\nb\n", {}},
      {"ideographic and no-break spaces are blank",
       "a\nx\n\u3000\ny\n\u00a0\u3000\nz\nb\n",
       "a\nb\n",
       {{"x"}, {"y"}, {"z"}}},
      {"inner and leading white space kept", "a\n  x  y \nb\n", "a\nb\n", {{"  x  y "}}},
      {"a lone carriage return inside a line", "a\nx\ry\nb\n", "a\nb\n", {{"x\ry"}}},
      {"invalid UTF-8 is no blank", "a\n\xff\nb\n", "a\nb\n", {{"\xff"}}},
      {"two hunks", "a\nb\nc\nd\ne\n", "a\nc\ne\n", {{"b"}, {"d"}}},
      {"everything removed", "a\nb\n", "", {{"a", "b"}}},
      {"nothing before", "", "a\n", {}},
  };
  for (const DeletedLinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(diff_deleted_lines(c.older, c.newer), c.groups);
  }
}

// One carriage return is dropped, and only directly before a line feed: "x\r\r\n" keeps its first
// one, and the unterminated "b\r" keeps its own. A final line feed ends the last line and does not
// begin an empty one, so "a\n" would give one line and "a\n\n" adds the empty line.
TEST(CollectLineSet, LineEndsAndCarriageReturns) {
  struct Case {
    std::string text;
    LineSet lines;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"\n", {""}},
      {"a\n\n", {"a", ""}},
      {"a\r\nb\r", {"a", "b\r"}},
      {"x\r\r\n", {"x\r"}},
      {"  a \n", {"  a "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(collect_line_set(c.text), c.lines);
  }
}

// The extraction as plainly as it can be said: each piece tested against
// every line of the newer text, each passage taken into the index one by one.
std::vector<LostPassage> model_extraction(std::vector<LostPassage>& index, const std::vector<DeletedHunk>& hunks,
                                          const std::string& newer_text) {
  std::vector<std::string> newer_lines;
  std::size_t position = 0;
  while (position < newer_text.size()) {
    std::size_t end = newer_text.find('\n', position);
    std::string line = newer_text.substr(position, end == std::string::npos ? std::string::npos : end - position);
    // The carriage return belongs to the terminator only when a line feed follows, the same rule
    // that the line set keeps.
    if (end != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    newer_lines.push_back(line);
    if (end == std::string::npos) break;
    position = end + 1;
  }
  std::vector<LostPassage> found;
  for (const DeletedHunk& hunk : hunks) {
    // Unlike the newer text, a hunk has no closing line feed, so what follows its last line feed
    // is a piece even when empty. An empty hunk text gives one empty piece.
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = hunk.text.find('\n', start);
      pieces.push_back(hunk.text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    std::vector<std::string> run;
    // Ends the current run. The older entry is erased before the new one is appended; the other
    // way round, the erase would remove the new entry as well. Closing with no run open does
    // nothing, so surviving lines in a row add no empty passages.
    auto close = [&] {
      if (run.empty()) return;
      std::string text;
      for (std::size_t i = 0; i < run.size(); ++i) text += (i ? "\n" : "") + run[i];
      std::erase_if(index, [&](const LostPassage& p) { return p.path == hunk.path && p.text == text; });
      LostPassage passage{text, REV, hunk.path, AT};
      found.push_back(passage);
      index.push_back(passage);
      run.clear();
    };
    for (const std::string& piece : pieces) {
      bool survives = false;
      // Compares the piece exactly with each line of all documents together, so a survivor may
      // stand anywhere in the newer text. An empty piece has no special role here: it joins the
      // run unless the newer text has an empty line.
      for (const std::string& line : newer_lines) survives = survives || line == piece;
      if (survives) {
        close();
      } else {
        run.push_back(piece);
      }
    }
    // Takes in a run that reaches the end of the hunk. Runs do not continue into the next hunk,
    // even one of the same path.
    close();
  }
  return found;
}

// A small alphabet makes repeated passages, survivors and matches with older index entries
// frequent. Its special members test exact comparison: a leading space, a carriage return inside
// the line, and an empty line.
TEST(ExtractLostPassages, AgreesWithThePlainModelOnRandomInput) {
  std::mt19937_64 random(30104);
  const std::vector<std::string> alphabet = {"a", "b", "c", "d", "e", " a", "a\r", "", "f"};
  const std::vector<std::string> paths = {"one.md", "two.md", "three.md"};
  auto pick = [&](std::size_t bound) { return static_cast<std::size_t>(random() % bound); };
  for (int round = 0; round < 2000; ++round) {
    std::vector<LostPassage> index;
    for (std::size_t i = pick(4); i > 0; --i) {
      // The earlier time and other revision make an entry that was kept differ from one that was
      // found again, so comparing the indexes also shows which of them was replaced.
      index.push_back(LostPassage{alphabet[pick(6)], std::string(40, '0'), paths[pick(3)], AT - 1s});
    }
    std::vector<DeletedHunk> hunks;
    for (std::size_t h = pick(5); h > 0; --h) {
      std::string text;
      // The first draw reaches indices 0 to 5. One time in four 3 is added, which brings in 6 to
      // 8: the carriage return, the empty line and "f".
      for (std::size_t l = 1 + pick(5); l > 0; --l) text += (text.empty() ? "" : "\n") + alphabet[pick(6) + (pick(4) == 0 ? 3 : 0)];
      hunks.push_back(DeletedHunk{paths[pick(3)], text});
    }
    std::string newer;
    for (std::size_t l = pick(6); l > 0; --l) newer += alphabet[pick(alphabet.size())] + (pick(5) == 0 ? "\r\n" : "\n");
    // One text in three gets a last line without a line feed, where a carriage return must be
    // kept.
    if (pick(3) == 0) newer += alphabet[pick(alphabet.size())];

    // Copied before either extraction runs, since both change their index and must start from the
    // same entries.
    std::vector<LostPassage> model_index = index;
    const std::vector<LostPassage> expected = model_extraction(model_index, hunks, newer);
    const std::vector<LostPassage> found = extract_lost_passages(index, hunks, newer, REV, AT);
    ASSERT_EQ(found, expected) << "round " << round;
    ASSERT_EQ(index, model_index) << "round " << round;
  }
}

// Moves one paragraph in each of the first 30 chapters. The diff sees a deletion at the old place,
// but the lines still stand somewhere in the newer manuscript, so no passage may be found.
TEST(ExtractLostPassages, MovedParagraphIsNeverLost) {
  const Documents chapters = testing::corpus_chapters();
  ASSERT_EQ(chapters.size(), 40u);
  std::mt19937_64 random(7);
  int moves = 0;
  for (auto from = chapters.begin(); from != chapters.end() && moves < 30; ++from, ++moves) {
    Documents newer = chapters;
    std::vector<std::string> source = testing::paragraphs_of(from->second);
    // Ranges from 1 to the last paragraph, so the first one, where the chapter starts, stays in
    // place. A chapter needs at least two paragraphs, or the modulus would be zero.
    const std::size_t taken = 1 + random() % (source.size() - 1);
    const std::string paragraph = source[taken];
    source.erase(source.begin() + static_cast<std::ptrdiff_t>(taken));
    const bool across = moves % 2 == 1;
    auto to = across ? std::next(chapters.begin(), static_cast<std::ptrdiff_t>(random() % chapters.size())) : from;
    // Odd moves draw their target from all chapters and can draw the source itself. The paragraph
    // must then go back into the shortened list, because splitting the old chapter again would
    // leave it there twice.
    if (to == from) {
      source.insert(source.begin() + static_cast<std::ptrdiff_t>(random() % (source.size() + 1)), paragraph);
      newer[from->first] = testing::join_paragraphs(source);
    } else {
      newer[from->first] = testing::join_paragraphs(source);
      std::vector<std::string> target = testing::paragraphs_of(to->second);
      // The added 1 lets the paragraph land after the last one too: with 5 paragraphs the
      // positions are 0 to 5.
      target.insert(target.begin() + static_cast<std::ptrdiff_t>(random() % (target.size() + 1)), paragraph);
      newer[to->first] = testing::join_paragraphs(target);
    }
    std::vector<LostPassage> index;
    const std::vector<LostPassage> found =
        extract_lost_passages(index, hunks_between(chapters, newer), manuscript_text(newer), REV, AT);
    EXPECT_TRUE(found.empty()) << from->first << (across ? " across documents" : " within") << ": "
                               << (found.empty() ? "" : found.front().text);
  }
}

}  // namespace
}  // namespace tessary::chronicle
