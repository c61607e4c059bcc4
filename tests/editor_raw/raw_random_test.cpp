// Random sequences of raw edits, undos and redos. Every state the history
// returns to holds exactly the text it held before, undoing everything gives
// back the original, the selection always lies on character boundaries, no
// group is left open, and every hint that is not None describes exactly how
// the text changed.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

#include "raw_fixture.h"
#include "support/fake_layout.h"

namespace tessary::editor {
namespace {

using testing::RawFixture;

// Orders history points by serial, then by ops, so they can be keys of a std::map. Points equal in
// both fields count as the same state, and remember() relies on that.
struct PointOrder {
  bool operator()(const HistoryPoint& x, const HistoryPoint& y) const {
    return std::tie(x.serial, x.ops) < std::tie(y.serial, y.ops);
  }
};

std::uint64_t line_feeds(std::string_view text) {
  return static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
}

// The hint, if known, must turn the old text into the new one.
void check_hint(const EditHint& hint, const std::string& before, const std::string& after) {
  // A hint of None claims nothing about the change, so there is nothing to compare.
  if (hint.kind == EditHintKind::None) return;
  if (hint.kind == EditHintKind::Deleted) {
    namespace d = deleted_word;
    const std::uint64_t start = hint.words[d::start];
    const std::uint64_t end = hint.words[d::end];
    // A failed ASSERT leaves the function, which matters here because substr throws when its start
    // lies past the end of the text.
    ASSERT_LE(end, before.size());
    // For "ab\ncd" with start 1 and end 4 this expects "a" + "d". The removed "b\nc" holds one
    // line feed, and none stands before offset 1, so the hint's line is 0.
    EXPECT_EQ(after, before.substr(0, start) + before.substr(end));
    EXPECT_EQ(hint.words[d::lines_removed], line_feeds(before.substr(start, end - start)));
    EXPECT_EQ(hint.words[d::line], line_feeds(before.substr(0, start)));
    return;
  }
  ASSERT_EQ(hint.kind, EditHintKind::Inserted);
  namespace w = inserted_word;
  const std::uint64_t start = hint.words[w::start];
  const std::uint64_t inserted = hint.words[w::inserted];
  const std::uint64_t removed = hint.words[w::removed];
  // The two ranges lie in different texts: the removed bytes are counted in the old one, the
  // inserted bytes in the new one.
  ASSERT_LE(start + removed, before.size());
  ASSERT_LE(start + inserted, after.size());
  // The inserted bytes are taken from the new text, so this proves that nothing outside the range
  // changed. With "ab\ncd" becoming "axd", start 1, inserted 1 and removed 3 give "a" + "x" + "d".
  EXPECT_EQ(after, before.substr(0, start) + after.substr(start, inserted) + before.substr(start + removed));
  EXPECT_EQ(hint.words[w::lines_removed], line_feeds(before.substr(start, removed)));
  EXPECT_EQ(hint.words[w::lines_inserted], line_feeds(after.substr(start, inserted)));
  EXPECT_EQ(hint.words[w::line], line_feeds(before.substr(0, start)));
}

// The fence lines of a text, in order: what the colouring of every line
// depends on beyond the line itself.
std::vector<std::string> fence_lines(const std::string& text) {
  std::vector<std::string> found;
  std::size_t start = 0;
  // The bound is inclusive so that the empty line after a final line feed is visited too. For that
  // line end becomes text.size(), and start then moves past it and ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    // On a blank line find_first_not_of gives npos. Clamping it to the line's size makes rest
    // empty, where substr would otherwise throw.
    const std::string_view rest = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
    // The whole line is kept, with its indentation and info word, so turning "```" into "```r"
    // counts as a change.
    if (rest.starts_with("```") || rest.starts_with("~~~")) found.emplace_back(line);
    start = end + 1;
  }
  return found;
}

// UTF-8 continuation bytes have the form 10xxxxxx, which the mask 0xC0 reduces to 0x80. In "é" (C3
// A9) offsets 0 and 2 are boundaries and 1 is not. The end of the text counts, anything past it
// does not. A combining accent starts a character of its own here.
bool is_boundary(const std::string& text, std::uint64_t offset) {
  return offset == text.size() || (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80);
}

// One run over one editor, driven by a single seeded generator, so a failing seed can be replayed
// on the same build. The clipboard and the remembered states last for the whole run.
class RandomRawEditing {
 public:
  explicit RandomRawEditing(std::uint64_t seed) : random_(seed) {
    fixture_.editor = RawEditor(Rope("Some *text*\n\n- item\n  - nested\n```\ncode\n```\n> quote é 中\n"), 0,
                                RawThemeColours{}, fixture_.clock);
  }

  void run(int steps) {
    const std::string original = fixture_.text();
    // The starting state is remembered before any step, so undoing back to it is compared with the
    // original text.
    remember();
    for (int i = 0; i < steps && !::testing::Test::HasFailure(); ++i) {
      const std::string before = fixture_.text();
      // The shell takes the hint after every action.
      editor().take_edit_hint();
      // The hint was taken just before, so what is found afterwards covers this step alone. A hint
      // left from an earlier step could merge with this one or be forgotten, and would not fit the
      // text in before.
      const int chosen = step();
      SCOPED_TRACE("step " + std::to_string(i) + " operation " + std::to_string(chosen));
      const std::string after = fixture_.text();
      check_hint(editor().edit_hint(), before, after);
      // An edit that keeps its hint changed no fence line.
      if (editor().edit_hint().kind != EditHintKind::None) {
        EXPECT_EQ(fence_lines(before), fence_lines(after));
      }
      EXPECT_FALSE(editor().history().has_open_group());
      EXPECT_LE(editor().caret().anchor, after.size());
      EXPECT_LE(editor().caret().head, after.size());
      EXPECT_TRUE(is_boundary(after, editor().caret().anchor));
      EXPECT_TRUE(is_boundary(after, editor().caret().head));
      EXPECT_TRUE(editor().text().check_structure());
      remember();
    }
    const std::string final_text = fixture_.text();
    // The random steps may end with some edits undone. With 7 entries to undo and 3 to redo, the
    // loops below undo 7, redo all 10, and then 3 undos must lead back to final_text.
    const std::size_t undone = editor().history().redo.size();
    while (!editor().history().undo.empty()) {
      editor().undo();
      remember();
    }
    EXPECT_EQ(fixture_.text(), original);
    while (!editor().history().redo.empty()) {
      editor().redo();
      remember();
    }
    for (std::size_t i = 0; i < undone; ++i) editor().undo();
    EXPECT_EQ(fixture_.text(), final_text);
  }

 private:
  RawEditor& editor() { return fixture_.editor; }

  // Every state of the history always holds the same text.
  void remember() {
    // emplace leaves an existing entry alone, so the text seen first for a point stays the
    // reference for all later visits. A step that leaves the point unchanged must therefore leave
    // the text unchanged too.
    const auto [place, inserted] = states_.emplace(editor().history().effective_generation(), fixture_.text());
    if (!inserted) {
      EXPECT_EQ(place->second, fixture_.text());
    }
  }

  std::uint64_t offset() {
    const std::string text = fixture_.text();
    // Both ends are included, so the end of the text can be drawn. An offset inside a character
    // moves back to its first byte: in "é" a drawn 1 becomes 0.
    std::uint64_t at = std::uniform_int_distribution<std::uint64_t>(0, text.size())(random_);
    while (!is_boundary(text, at)) --at;
    return at;
  }

  std::string piece() {
    // The pieces mix characters of one to four bytes, a combining accent, both carriage return
    // forms and Markdown markers. As up to four are joined, three backquotes can come together as
    // a fence.
    static const char* const pieces[] = {"a", "b ", "\n", "`", "~", "*", "é", "中", "\xF0\x9F\x98\x80",
                                         "e\xCC\x81", "- ", "  ", "1. ", "\r\n", "\r", "==", "#"};
    std::string result;
    const int count = std::uniform_int_distribution<int>(1, 4)(random_);
    // The upper bound 16 is the index of the last piece and has to follow the length of the array.
    for (int i = 0; i < count; ++i) result += pieces[std::uniform_int_distribution<std::size_t>(0, 16)(random_)];
    return result;
  }

  int step() {
    fixture_.clock.advance(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 800)(random_)));
    // Inserting a character and undoing own two numbers each, so they come up twice as often as
    // the other operations. The number 17 goes to the default case.
    const int chosen = std::uniform_int_distribution<int>(0, 17)(random_);
    // The layout is built from the text as it is before the operation, because cut and
    // delete_to_line_start receive it as a description of the current visual lines.
    const auto layout = tessary::testing::build_fake_layout(fixture_.text(), {.wrap_column = 8});
    static const char* const markers[] = {"**", "*", "~~", "=="};
    static const char* const prefixes[] = {"# ", "## ", "- ", "1. ", "> "};
    switch (chosen) {
      case 0:
      case 1: {
        static const char32_t characters[] = {U'a', U' ', U'\n', U'`', U'~', U'é', U'中', U'😀', U'\r'};
        editor().insert_char(characters[std::uniform_int_distribution<std::size_t>(0, 8)(random_)]);
        break;
      }
      case 2:
        editor().insert_text(piece());
        break;
      case 3:
        editor().backspace();
        break;
      case 4:
        editor().delete_forward();
        break;
      case 5:
        editor().delete_word_backward();
        break;
      case 6:
        editor().delete_word_forward();
        break;
      case 7:
        editor().set_selection({offset(), offset(), static_cast<std::uint8_t>(random_() % 2)});
        break;
      case 8:
        editor().toggle_wrap_marker(markers[random_() % 4]);
        break;
      case 9:
        editor().toggle_line_prefix(prefixes[random_() % 5]);
        break;
      case 10:
        if (random_() % 2 == 0) {
          editor().insert_horizontal_rule();
        } else {
          editor().insert_scene_break();
        }
        break;
      case 11:
        if (random_() % 2 == 0) {
          editor().indent_list_line();
        } else {
          editor().outdent();
        }
        break;
      case 12:
        // The two offsets are drawn independently, so the range may be reversed, and about a third
        // of the replacements are empty.
        editor().replace_range(offset(), offset(), random_() % 3 == 0 ? std::string() : piece());
        break;
      case 13:
      case 14:
        editor().undo();
        break;
      case 15:
        editor().redo();
        break;
      case 16:
        if (random_() % 2 == 0) {
          editor().cut(clipboard_, layout.get());
        } else {
          editor().paste(clipboard_);
        }
        break;
      default:
        editor().delete_to_line_start(layout->lines);
        break;
    }
    return chosen;
  }

  std::mt19937_64 random_;
  RawFixture fixture_;
  MemoryClipboard clipboard_;
  std::map<HistoryPoint, std::string, PointOrder> states_;
};

TEST(RawRandomEditing, HistoryStatesHintsAndSelectionsHold) {
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomRawEditing(seed).run(300);
    // HasFailure stays true for the rest of the test, so the loop in run() would take no steps for
    // later seeds.
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace tessary::editor
