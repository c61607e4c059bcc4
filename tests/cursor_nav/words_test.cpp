#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include "cursor_nav/boundaries.h"
#include "cursor_nav/unicode.h"
#include "rope/rope.h"

namespace tessary::cursor_nav {
namespace {

using Range = std::pair<std::uint64_t, std::uint64_t>;

TEST(WordBoundaries, NextAndPrevious) {
  struct Case {
    const char* text;
    std::uint64_t offset;
    std::uint64_t next;
    std::uint64_t prev;
  } cases[] = {
      {"hello world", 0, 5, 0},
      {"hello world", 5, 11, 0},
      {"hello world", 8, 11, 6},
      {"hello world", 6, 11, 0},
      {"hello world", 11, 11, 6},          // end of the last line
      {"hello world\nnext", 11, 12, 6},   // end of a line's text: the next line's start
      {"hello world\nnext", 12, 16, 11},  // a line's start: the previous line's text end
      {"a\n\nb", 2, 3, 1},                // an empty line
      {"--- ...", 0, 7, 0},               // no words: the line's text end / start
      {"--- ...", 7, 7, 0},
      {"don't stop", 0, 5, 0},            // a contraction is one word
      {"pi is 3.14 exactly", 7, 10, 6},   // so is a decimal number
      {"  (quoted)  next", 0, 9, 0},
      {"  (quoted)  next", 11, 16, 3},
      {"caf\u00e9 bar", 0, 5, 0},
      {"\u0915\u094D\u0937\u093E \u0928", 0, 12, 0},
      {"", 0, 0, 0},
  };
  for (const auto& c : cases) {
    Rope rope(c.text);
    EXPECT_EQ(next_word_boundary(rope, c.offset), c.next) << '"' << c.text << "\" at " << c.offset;
    EXPECT_EQ(prev_word_boundary(rope, c.offset), c.prev) << '"' << c.text << "\" at " << c.offset;
  }
}

TEST(WordBoundaries, RangeAt) {
  struct Case {
    const char* text;
    std::uint64_t offset;
    Range range;
  } cases[] = {
      {"foo, bar", 3, {3, 5}},  // the gap of comma and space
      {"foo, bar", 1, {0, 3}},
      {"foo, bar", 0, {0, 3}},
      {"foo, bar", 5, {5, 8}},
      {"foo, bar", 8, {8, 8}},          // at the end of the line's text
      {"a\n\nb", 2, {2, 2}},            // an empty line
      {"  foo", 0, {0, 2}},             // leading gap from the line's start
      {"foo!!", 4, {3, 5}},             // trailing gap to the line's text end
      {"x\n-- y", 3, {2, 5}},           // on a later line
      {"it's here", 2, {0, 4}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(word_range_at(Rope(c.text), c.offset), c.range) << '"' << c.text << "\" at " << c.offset;
  }
}

// The word rules applied literally to a whole line at once: the reference the
// windowed functions must agree with.
class WholeLineReference {
 public:
  explicit WholeLineReference(const std::string& text) : text_(text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    std::size_t line_start = 0;
    while (true) {
      std::size_t feed = text.find('\n', line_start);
      std::size_t line_end = feed == std::string::npos ? text.size() : feed;
      Line line{line_start, line_end, {}};
      std::string_view view(text.data() + line_start, line_end - line_start);
      UText utext = UTEXT_INITIALIZER;
      utext_openUTF8(&utext, view.empty() ? "" : view.data(), static_cast<std::int64_t>(view.size()), &status);
      iterator->setText(&utext, status);
      std::int32_t previous = iterator->first();
      for (std::int32_t b = iterator->next(); b != icu::BreakIterator::DONE; previous = b, b = iterator->next()) {
        auto segment = view.substr(static_cast<std::size_t>(previous), static_cast<std::size_t>(b - previous));
        if (detail::contains_alphanumeric(segment)) {
          line.words.push_back({static_cast<std::uint64_t>(previous), static_cast<std::uint64_t>(b)});
        }
      }
      utext_close(&utext);
      lines_.push_back(std::move(line));
      if (feed == std::string::npos) break;
      line_start = feed + 1;
    }
  }

  std::uint64_t next(std::uint64_t offset) const {
    if (offset >= text_.size()) return text_.size();
    const Line& line = line_of(offset);
    std::uint64_t off = offset - line.start;
    if (offset >= line.end) return std::min<std::uint64_t>(text_.size(), line.end + 1);
    // The first word whose end is greater than off.
    auto word = std::upper_bound(line.words.begin(), line.words.end(), off,
                                 [](std::uint64_t value, const Range& w) { return value < w.second; });
    return word == line.words.end() ? line.end : line.start + word->second;
  }

  std::uint64_t prev(std::uint64_t offset) const {
    if (offset == 0) return 0;
    const Line& line = line_of(offset);
    if (offset == line.start) return offset - 1;
    std::uint64_t off = offset - line.start;
    // The first word with off <= end holds off when it starts before it;
    // otherwise the word before it is the last one that ends before off.
    auto word = std::lower_bound(line.words.begin(), line.words.end(), off,
                                 [](const Range& w, std::uint64_t value) { return w.second < value; });
    if (word != line.words.end() && word->first < off) return line.start + word->first;
    if (word == line.words.begin()) return line.start;
    return line.start + std::prev(word)->first;
  }

  Range range(std::uint64_t offset) const {
    const Line& line = line_of(offset);
    std::uint64_t off = offset - line.start;
    if (offset >= line.end) return {offset, offset};
    // The first word whose end is greater than off either holds off or starts
    // after it; the word before it ended at or before off.
    auto word = std::upper_bound(line.words.begin(), line.words.end(), off,
                                 [](std::uint64_t value, const Range& w) { return value < w.second; });
    if (word != line.words.end() && word->first <= off) return {line.start + word->first, line.start + word->second};
    std::uint64_t running = word == line.words.begin() ? 0 : std::prev(word)->second;
    return {line.start + running, word == line.words.end() ? line.end : line.start + word->first};
  }

 private:
  struct Line {
    std::uint64_t start;
    std::uint64_t end;  // before the line feed
    std::vector<Range> words;
  };
  const Line& line_of(std::uint64_t offset) const {
    auto line = std::lower_bound(lines_.begin(), lines_.end(), offset,
                                 [](const Line& l, std::uint64_t value) { return l.end < value; });
    return line == lines_.end() ? lines_.back() : *line;
  }
  std::string text_;
  std::vector<Line> lines_;
};

// Short lines, and one line of 60 KB with a few runs of several KB without a
// word, in a rope of many chunks: the functions, which look at a few KB at a
// time, give what the whole-line rules give.
TEST(WordBoundaries, AgreeWithWholeLineRules) {
  const std::vector<std::string> pieces = {
      "word", "Other", " ", "  ", ", ", "don't", "3.14", "--", "caf\u00e9", "\u0915\u094D\u0937\u093E",
      "(x)", "\u00AB\u00A0", "\u2014", "e\u0301", "\U0001F1EB\U0001F1F7", "...", "\u4E2D\u6587", "42",
  };
  std::mt19937_64 random(11);
  std::string text;
  while (text.size() < 70000) {
    text += pieces[random() % pieces.size()];
    // Now and then a run of punctuation and spaces longer than any window.
    if (random() % 3000 == 0) {
      for (int i = 0; i < 1500; ++i) text += random() % 2 ? "- " : ". ";
    }
    if (text.size() > 60000 && random() % 20 == 0) text += random() % 3 == 0 ? "\n\n" : "\n";
  }
  Rope rope(text);
  WholeLineReference reference(text);
  std::size_t checked = 0;
  for (std::uint64_t offset = 0; offset <= text.size(); offset += 1 + random() % 5) {
    while (offset < text.size() && !rope.is_char_boundary(offset)) ++offset;
    ASSERT_EQ(next_word_boundary(rope, offset), reference.next(offset)) << "at " << offset;
    ASSERT_EQ(prev_word_boundary(rope, offset), reference.prev(offset)) << "at " << offset;
    ASSERT_EQ(word_range_at(rope, offset), reference.range(offset)) << "at " << offset;
    ++checked;
  }
  EXPECT_GT(checked, 10000u);
}

}  // namespace
}  // namespace tessary::cursor_nav
