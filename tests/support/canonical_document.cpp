/*
 * Builds a random document line by line and returns it as parsed parts. A builder appends styled
 * text to one growing string, recording a span for each append, a block for each line feed and
 * annotations over byte ranges, so offsets are right as soon as they are taken. When the last unit
 * is in, the final line feed is dropped, the spans are normalised, the spacing flags are derived
 * from the block order and the annotations are sorted. These closing steps depend on that order.
 */
#include "support/canonical_document.h"

#include <algorithm>

#include "document/document.h"

namespace tessary::testing {

using namespace document;

namespace {

// Many of these read as Markdown marks in the right place: a line holding just "---" is a rule,
// and "1." or "+" before a space opens a list item. None begins or ends with a space, so phrases
// joined from them stay bounded by words.
const char* const kWords[] = {
    "alpha", "beta", "x", "na\xC3\xAFve", "\xE2\x80\x94", "a_b", "snake_case", "2*3", "[sic]", "<tag>", "&amp;", "a==b",
    "=", "#1", "1.", "C++", "50%", "\"q\"", "it's", "path\\to", "`tick`", "~t~", "|p|", "!", "(p)", ":", "---", "+",
    "> q", "word", "words", "\xF0\x9D\x84\x9E",
};
// A space ends a bare link target in Markdown and a quotation mark closes a title, so "a b" and
// say "hi" come back whole only if the writer quotes or escapes them.
const char* const kUrls[] = {"u", "http://x.org/a==b", "a b", "p(q)", "x\\y", "", "#frag"};
const char* const kTitles[] = {"", "t", "say \"hi\""};

class Builder {
 public:
  explicit Builder(std::mt19937_64& random) : random_(random) {}
  ParsedDocument build();

 private:
  // Gives 0 to n - 1, so n must be at least 1. Taking the remainder of the engine's own output,
  // rather than using a standard distribution whose results differ between libraries, makes a seed
  // repeat its choices everywhere.
  std::size_t pick(std::size_t n) { return static_cast<std::size_t>(random_() % n); }
  bool chance(int percent) { return static_cast<int>(random_() % 100) < percent; }
  void append(std::string_view text, InlineStyle style) {
    if (text.empty()) return;
    // Each span starts where the text ended before, so spans cover the text without gaps or
    // overlaps. Empty text adds no span.
    doc_.spans.push_back({doc_.text.size(), doc_.text.size() + text.size(), style});
    doc_.text.append(text);
  }
  // The one place that adds a block, and it adds one line feed with it, so blocks and lines stay
  // in step. The line feed has a plain span of its own, which build relies on.
  void end_line(Block block) {
    append("\n", InlineStyle{});
    doc_.blocks.push_back(std::move(block));
  }
  std::string words(std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
      if (i) out += ' ';
      out += kWords[pick(std::size(kWords))];
    }
    return out;
  }
  void inline_line(bool allow_links);
  void paragraph();
  void list_run();
  void quote();
  void code_block();
  void table();

  std::mt19937_64& random_;
  ParsedDocument doc_;
};

void Builder::inline_line(bool allow_links) {
  std::size_t phrases = 1 + pick(4);
  for (std::size_t p = 0; p < phrases; ++p) {
    if (p) append(" ", InlineStyle{});
    // Taken after the separating space, so a link or image over this phrase does not include it.
    std::size_t start = doc_.text.size();
    InlineStyle style;
    // Values 6 to 8 fall to the default, which leaves one phrase in three plain.
    switch (pick(9)) {
      case 0: style.bold = true; break;
      case 1: style.italic = true; break;
      case 2: style.bold = style.italic = true; break;
      case 3: style.strikethrough = true; break;
      case 4: style.highlight = true; break;
      case 5: style.code = true; break;
      default: break;
    }
    if (style.code) {
      // With this prefix a code phrase does not open with a backtick, even when `tick` is drawn.
      append("code " + words(1 + pick(2)), style);
    } else if (style.bold && !style.italic && chance(40)) {
      // One nested italic word inside a bold phrase.
      append(words(1) + " ", style);
      // The spaces around the inner word keep the outer style. "x", "word" and "beta" give "x "
      // bold, "word" bold italic and " beta" bold.
      InlineStyle inner = style;
      inner.italic = true;
      append(words(1), inner);
      append(" " + words(1), style);
    } else {
      append(words(1 + pick(3)), style);
    }
    if (allow_links && chance(15)) {
      std::string url = kUrls[pick(std::size(kUrls))];
      std::string title = kTitles[pick(std::size(kTitles))];
      if (chance(30)) {
        doc_.annotations.push_back({ImageData{url, title}, start, doc_.text.size()});
      } else {
        doc_.annotations.push_back({LinkData{url, title}, start, doc_.text.size()});
      }
    }
  }
}

void Builder::paragraph() {
  std::size_t lines = 1 + pick(3);
  for (std::size_t i = 0; i < lines; ++i) {
    inline_line(true);
    end_line(Block{BlockKind::paragraph(), 0, i > 0, false});
  }
}

void Builder::list_run() {
  std::size_t items = 1 + pick(5);
  std::uint8_t depth = 0;
  // One choice for each depth, so items at the same depth of a run share their kind.
  bool ordered[4] = {chance(50), chance(50), chance(50), chance(50)};
  for (std::size_t i = 0; i < items; ++i) {
    // From depth 1 this picks among 0, 1 and 2: one level deeper at most, or back to any level
    // above. Depth stops at 3, the last index of ordered.
    if (i > 0) depth = static_cast<std::uint8_t>(pick(std::min<std::size_t>(depth + 2u, 4u)));
    BlockKind kind = ordered[depth] ? BlockKind::ordered_list_item() : BlockKind::unordered_list_item();
    inline_line(true);
    end_line(Block{kind, depth, false, false});
    if (chance(20)) {
      inline_line(true);
      end_line(Block{kind, depth, true, false});
    }
  }
}

void Builder::quote() {
  std::size_t paragraphs = 1 + pick(2);
  for (std::size_t p = 0; p < paragraphs; ++p) {
    std::uint8_t depth = static_cast<std::uint8_t>(pick(3));
    std::size_t lines = 1 + pick(2);
    for (std::size_t i = 0; i < lines; ++i) {
      inline_line(true);
      end_line(Block{BlockKind::blockquote(), depth, i > 0, false});
    }
  }
}

void Builder::code_block() {
  // Several lines look like fences themselves, so a fixed fence of three backticks would close too
  // early. A language with a backtick in it cannot follow a backtick fence in CommonMark.
  static const char* const kCode[] = {"x = 1", "", "```", "  ````", "~~~", "a==b *c*", "<b>", "trailing  ", "\tindented", "# not"};
  static const char* const kLangs[] = {"toml", "c++", "a`b"};
  std::optional<std::string> lang;
  // Chosen once for the block, as every line's block carries the language.
  if (chance(60)) lang = kLangs[pick(std::size(kLangs))];
  std::size_t lines = 1 + pick(3);
  InlineStyle code;
  code.code = true;
  for (std::size_t i = 0; i < lines; ++i) {
    append(kCode[pick(std::size(kCode))], code);
    end_line(Block{BlockKind::code_block(lang), 0, false, false});
  }
}

void Builder::table() {
  std::size_t rows = 2 + pick(2), columns = 1 + pick(3);
  std::size_t start = doc_.text.size();
  std::vector<ColumnAlign> alignments;
  // The cast needs ColumnAlign to have the values 0 to 3.
  for (std::size_t c = 0; c < columns; ++c) alignments.push_back(static_cast<ColumnAlign>(pick(4)));
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      // Cells are split by tabs and none of the words holds one, so a row of 3 columns has exactly
      // 2 tabs.
      if (c) append("\t", InlineStyle{});
      inline_line(false);
    }
    end_line(Block{BlockKind::table_row(), 0, false, false});
  }
  // The end leaves out the last row's line feed, so it stays within the text even when build
  // removes that line feed.
  doc_.annotations.push_back({TableData{alignments}, start, doc_.text.size() - 1});
}

bool is_list(const Block& b) { return b.kind.is(BlockTag::UnorderedListItem) || b.kind.is(BlockTag::OrderedListItem); }

// `space_after` as reading sets it from the block order.
void assign_space_after(std::vector<Block>& blocks) {
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    Block& b = blocks[i];
    Block* previous = i > 0 ? &blocks[i - 1] : nullptr;
    // Tested before continuation lines are skipped, because a list run may end on one.
    bool run_ends = is_list(b) && (i + 1 >= blocks.size() || !is_list(blocks[i + 1]));
    if (run_ends) b.space_after = true;
    if (b.continuation) continue;
    if (b.kind.is(BlockTag::Paragraph)) {
      // Looks back for the nearest paragraph, passing over lists, quotes, code and tables, and
      // marks its first line. For paragraph, list, paragraph the first paragraph is marked; a
      // heading, rule or scene break in between stops the search.
      for (std::size_t j = i; j-- > 0;) {
        if (blocks[j].continuation) continue;
        BlockTag tag = blocks[j].kind.tag;
        if (tag == BlockTag::Heading || tag == BlockTag::HorizontalRule || tag == BlockTag::SceneBreak) break;
        if (tag == BlockTag::Paragraph) {
          blocks[j].space_after = true;
          break;
        }
      }
    } else if (b.kind.is(BlockTag::Blockquote)) {
      if (previous && previous->kind.is(BlockTag::Blockquote)) {
        previous->space_after = true;
      } else if (previous && previous->kind.is(BlockTag::Paragraph) && !previous->continuation) {
        previous->space_after = true;
      }
    } else if (is_list(b)) {
      if (!previous || !is_list(*previous)) {
        if (previous && previous->kind.is(BlockTag::Paragraph) && !previous->continuation) previous->space_after = true;
      }
    }
  }
}

ParsedDocument Builder::build() {
  if (chance(30)) doc_.front_matter = "---\ntitle: x\n---\n";
  std::size_t units = 1 + pick(10);
  int previous = -1;
  for (std::size_t u = 0; u < units; ++u) {
    int unit = static_cast<int>(pick(8));
    // Lists, code blocks and tables next to their own kind would merge.
    if (unit == previous && (unit == 3 || unit == 5 || unit == 6)) unit = 0;
    switch (unit) {
      case 0: paragraph(); break;
      case 1: {
        inline_line(true);
        end_line(Block{BlockKind::heading(static_cast<std::uint8_t>(1 + pick(6))), 0, false, false});
        break;
      }
      case 2: end_line(Block{chance(50) ? BlockKind::horizontal_rule() : BlockKind::scene_break(), 0, false, false}); break;
      case 3: list_run(); break;
      case 4: quote(); break;
      case 5: code_block(); break;
      case 6: table(); break;
      default: paragraph(); break;
    }
    previous = unit;
  }
  // The last line feed closes the last line; the document has none.
  doc_.text.pop_back();
  // The last span is exactly that line feed's, since append does not merge spans. This has to come
  // before they are normalised.
  doc_.spans.pop_back();
  doc_.spans = normalize_spans(std::move(doc_.spans), doc_.text.size());
  assign_space_after(doc_.blocks);
  // On equal ends, a kind with a lower index goes before a table; other ties keep the order in
  // which they were added.
  std::stable_sort(doc_.annotations.begin(), doc_.annotations.end(), [](const Annotation& a, const Annotation& b) {
    if (a.end != b.end) return a.end < b.end;
    return a.kind.index() < b.kind.index() && std::holds_alternative<TableData>(b.kind);
  });
  // Moves the document out, so a builder serves for one build.
  return std::move(doc_);
}

}  // namespace

ParsedDocument canonical_document(std::mt19937_64& random) { return Builder(random).build(); }

}  // namespace tessary::testing
