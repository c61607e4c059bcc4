#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "syntax/fence.h"
#include "syntax/highlighter.h"

namespace tessary::syntax {
namespace {

// The model: the state before each line, from splitting the text into lines
// and applying the fence rule to each in turn.
std::vector<FenceState> model_states(const std::string& text) {
  std::vector<FenceState> states;
  FenceState state;
  std::size_t start = 0;
  while (true) {
    states.push_back(state);
    std::size_t end = text.find('\n', start);
    std::string_view line = std::string_view(text).substr(start, end == std::string::npos ? end : end - start);
    state = fence_state_after(state, fence_line_run(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  states.push_back(state);  // the state at the end, for lines past the last
  return states;
}

// Lines that exercise the fence rule, with long prefixes of white space that
// make a line's start cross a chunk boundary of the rope.
std::string random_line(std::mt19937& random) {
  static const std::vector<std::string> kinds = {
      "```",      "````",       "```rust", "~~~",  "~~~~~", "``",   "  ```",  "\xC2\xA0```",
      "\t~~~ x",  "`` `",       "",        "text", "# h",   "- a",  "\xE3\x80\x80````",
  };
  std::string line = kinds[random() % kinds.size()];
  if (random() % 8 == 0) line = std::string(random() % 1500, ' ') + line;
  if (random() % 6 == 0) line += std::string(random() % 2000, 'w');
  return line;
}

std::string random_text(std::mt19937& random, int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    if (i > 0) text += '\n';
    text += random_line(random);
  }
  return text;
}

TEST(FenceLine, RecognisesRunsAfterLeadingWhiteSpace) {
  EXPECT_EQ(fence_line_run("```"), (FenceRun{'`', 3}));
  EXPECT_EQ(fence_line_run("  ~~~~ info ~"), (FenceRun{'~', 4}));
  EXPECT_EQ(fence_line_run("\xE2\x80\x83```x"), (FenceRun{'`', 3}));  // em space
  EXPECT_FALSE(fence_line_run("``"));
  EXPECT_FALSE(fence_line_run("x```"));
  EXPECT_FALSE(fence_line_run("`~`"));
  EXPECT_FALSE(fence_line_run(""));
}

TEST(FenceState, ScanningFromTheStartMatchesTheModel) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::string text = random_text(random, 120);
    Rope rope(text);
    std::vector<FenceState> expected = model_states(text);
    for (std::uint64_t line = 0; line <= rope.len_lines() + 1; ++line) {
      std::size_t index = std::min<std::size_t>(line, expected.size() - 1);
      ASSERT_EQ(scan_fence_state(rope, line), expected[index]) << "round " << round << " line " << line;
    }
  }
}

TEST(FenceIndex, AnswersLikeAFullScanThroughEditsAndCopies) {
  std::mt19937 random(11);
  std::string text = random_text(random, 200);
  Rope rope(text);
  FenceIndex index;
  for (int step = 0; step < 300; ++step) {
    switch (random() % 4) {
      case 0:
      case 1: {
        std::uint64_t line = random() % (rope.len_lines() + 2);
        std::vector<FenceState> expected = model_states(text);
        ASSERT_EQ(index.state_before_line(rope, line), expected[std::min<std::size_t>(line, expected.size() - 1)])
            << "step " << step << " line " << line;
        break;
      }
      case 2: {
        // Insert a line (often a fence line) before a random line.
        std::uint64_t line = random() % rope.len_lines();
        std::uint64_t at = rope.line_start(line);
        std::string inserted = random_line(random) + "\n";
        rope.insert(at, inserted);
        text.insert(at, inserted);
        index.invalidate_from(line);
        break;
      }
      case 3: {
        // Remove a stretch of text, possibly joining lines.
        if (rope.len_bytes() < 10) break;
        std::uint64_t start = random() % rope.len_bytes();
        std::uint64_t end = std::min<std::uint64_t>(rope.len_bytes(), start + random() % 3000);
        while (!rope.is_char_boundary(start)) --start;
        while (!rope.is_char_boundary(end)) ++end;
        std::uint64_t line = rope.line_of_offset(start);
        rope.remove(start, end);
        text.erase(start, end - start);
        index.invalidate_from(line);
        break;
      }
    }
    if (step % 50 == 0) {
      // A copy answers for the text it was taken with, whatever happens to
      // the original afterwards.
      Rope old_rope = rope;
      std::vector<FenceState> old_states = model_states(text);
      FenceIndex copy = index;
      rope.insert(0, "```\n");
      text.insert(0, "```\n");
      index.invalidate_from(0);
      for (std::uint64_t line = 0; line < old_rope.len_lines(); line += 7) {
        ASSERT_EQ(copy.state_before_line(old_rope, line), old_states[line]);
      }
    }
  }
}

// Edits that leave the end of the text alone: the index keeps what it knew of
// the unchanged tail and takes it over when a scan reaches it in the same
// state, which must answer exactly like a full scan, whether or not an edit
// opened or closed a block above the tail.
TEST(FenceIndex, KeepsTheUnchangedTailThroughEdits) {
  std::mt19937 random(29);
  std::string text = random_text(random, 300);
  Rope rope(text);
  FenceIndex index;
  index.state_before_line(rope, rope.len_lines());
  for (int step = 0; step < 400; ++step) {
    // One to three edits, then one scan, as a snapshot after a burst of keys.
    std::uint64_t first_line = UINT64_MAX;
    std::uint64_t tail = UINT64_MAX;
    for (int edit = 0, edits = 1 + static_cast<int>(random() % 3); edit < edits; ++edit) {
      std::uint64_t start = random() % (rope.len_bytes() + 1);
      while (!rope.is_char_boundary(start)) --start;
      std::uint64_t end = start;
      if (random() % 2 == 0 && rope.len_bytes() > 0) {
        end = std::min<std::uint64_t>(rope.len_bytes(), start + random() % 200);
        while (!rope.is_char_boundary(end)) ++end;
        rope.remove(start, end);
        text.erase(start, end - start);
        end = start;
      } else {
        const std::string inserted = random() % 2 ? random_line(random) + "\n" : std::string("x");
        rope.insert(start, inserted);
        text.insert(start, inserted);
        end = start + inserted.size();
      }
      first_line = std::min(first_line, rope.line_of_offset(start));
      tail = std::min(tail, rope.len_lines() - 1 - rope.line_of_offset(end));
    }
    index.invalidate_lines(first_line, tail, rope.len_lines());
    const std::vector<FenceState> expected = model_states(text);
    if (step % 2 == 0) index.state_before_line(rope, rope.len_lines());
    for (std::uint64_t line = 0; line < rope.len_lines(); line += 1 + random() % 5) {
      ASSERT_EQ(index.state_before_line(rope, line), expected[line]) << "step " << step << " line " << line;
    }
    ASSERT_EQ(index.state_before_line(rope, rope.len_lines()), expected.back()) << "step " << step;
  }
}

TEST(FenceIndex, RemembersWhatItScannedAndForgetsFromAnEditedLine) {
  Rope rope("```\na\n```\nb\n~~~\nc");
  FenceIndex index;
  EXPECT_EQ(index.known_lines(), 0u);
  EXPECT_TRUE(index.state_before_line(rope, 5).in_fence);
  EXPECT_EQ(index.known_lines(), 5u);
  EXPECT_FALSE(index.state_before_line(rope, 3).in_fence);
  EXPECT_EQ(index.known_lines(), 5u);
  index.invalidate_from(2);
  EXPECT_EQ(index.known_lines(), 2u);
  EXPECT_TRUE(index.state_before_line(rope, 2).in_fence);
  EXPECT_EQ(index.known_lines(), 2u);
}

TEST(RawLineStyler, ASnapshotStylesTheOldTextAfterTheEditorMovesOn) {
  theme::Theme theme;
  theme.text = {1, 1, 1, 1};
  theme.decoration = {0, 1, 0, 1};
  RawLineStyler styler{SyntaxHighlighter::from_theme(theme), {}};
  Rope source("intro\n```\ncode\n```\n# title");
  styler.prepare_line(source, 4);

  RawLineStyler snapshot = styler.snapshot();
  Rope old_source = source;
  EXPECT_FALSE(snapshot.highlighter.in_fence);

  // The editor opens a fence above everything and moves on.
  source.insert(0, "~~~\n");
  styler.fences.invalidate_from(0);
  styler.prepare_line(source, 5);
  EXPECT_TRUE(styler.highlighter.in_fence);
  EXPECT_EQ(styler.style_line(source, 5, 12).runs.size(), 1u);

  // The snapshot still styles the old band: line 2 is code, line 4 a heading.
  snapshot.prepare_line(old_source, 2);
  EXPECT_TRUE(snapshot.highlighter.in_fence);
  document::StyledLine code = snapshot.style_line(old_source, 2, 12);
  ASSERT_EQ(code.runs.size(), 1u);
  EXPECT_EQ(code.runs[0].color, snapshot.highlighter.code_color);
  snapshot.style_line(old_source, 3, 12);
  document::StyledLine heading = snapshot.style_line(old_source, 4, 12);
  EXPECT_EQ(heading.text, "# title");
  ASSERT_EQ(heading.runs.size(), 2u);
  EXPECT_EQ(heading.runs[1].face, FACE_BOLD);
}

}  // namespace
}  // namespace tessary::syntax
