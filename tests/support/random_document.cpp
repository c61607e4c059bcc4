/*
 * Builds test documents in two ways: by hand from text or compact span rows, and at random. The
 * random path draws text, wraps it as a plain document to learn its line count and character
 * boundaries, then fills in blocks, spans and annotations over those offsets. Its draws come from
 * the caller's engine, so adding or reordering one changes what a given seed produces from there
 * on.
 */
#include "support/random_document.h"

#include <algorithm>
#include <cstring>

namespace tessary::testing {

using namespace document;

// The modulus is length + 1 so that the end of the text can be drawn too. An offset inside a
// multi-byte character steps back to that character's first byte.
std::uint64_t random_offset(std::mt19937_64& random, const Document& doc) {
  std::uint64_t offset = random() % (doc.len() + 1);
  while (!doc.text().is_char_boundary(offset)) --offset;
  return offset;
}

// The limit counts characters, not bytes: each piece is one character of one to four bytes, so ten
// pieces may take up to 40 bytes.
std::string random_text(std::mt19937_64& random, std::size_t max_chars) {
  static const char* const kPieces[] = {"a", "b", "c", " ", " ", "\n", "é", "—", "𝄞", "x", "y", "z", "'"};
  std::string out;
  std::size_t count = max_chars == 0 ? 0 : random() % (max_chars + 1);
  for (std::size_t i = 0; i < count; ++i) out += kPieces[random() % std::size(kPieces)];
  return out;
}

InlineStyle random_style(std::mt19937_64& random) {
  InlineStyle style;
  std::uint64_t bits = random() % 8;  // keep styles few so merges happen
  style.bold = bits & 1;
  style.italic = bits & 2;
  style.highlight = bits & 4;
  return style;
}

Document random_document(std::mt19937_64& random, std::size_t max_chars) {
  ParsedDocument parsed;
  parsed.text = random_text(random, max_chars);
  Document probe = plain_document(parsed.text);
  // One block is pushed per line, the empty last line after a final LF included, so blocks and
  // lines stay paired by index.
  for (std::uint64_t line = 0; line < probe.text().len_lines(); ++line) {
    Block block;
    switch (random() % 5) {
      case 0: block.kind = BlockKind::heading(static_cast<std::uint8_t>(1 + random() % 3)); break;
      case 1: block.kind = BlockKind::unordered_list_item(); block.depth = static_cast<std::uint8_t>(random() % 3); break;
      case 2: block.kind = BlockKind::code_block(random() % 2 ? std::optional<std::string>("rust") : std::nullopt); break;
      default: break;
    }
    block.space_after = random() % 2;
    parsed.blocks.push_back(block);
  }
  // A random partition at character boundaries.
  std::vector<std::uint64_t> cuts{0};
  for (std::uint64_t i = 0, n = random() % 6; i < n; ++i) cuts.push_back(random_offset(random, probe));
  cuts.push_back(probe.len());
  std::sort(cuts.begin(), cuts.end());
  // Equal neighbouring cuts would make an empty span and are passed over: cuts 0, 4, 4, 9 give the
  // spans 0 to 4 and 4 to 9.
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    if (cuts[i] < cuts[i + 1]) parsed.spans.push_back({cuts[i], cuts[i + 1], random_style(random)});
  }
  parsed.spans = normalize_spans(std::move(parsed.spans), probe.len());
  // At most two annotations, whose ranges are drawn independently and so may overlap or nest; a
  // pair of equal offsets adds none.
  for (std::uint64_t i = 0, n = random() % 3; i < n; ++i) {
    std::uint64_t a = random_offset(random, probe);
    std::uint64_t b = random_offset(random, probe);
    if (a > b) std::swap(a, b);
    if (a == b) continue;
    if (random() % 2) {
      parsed.annotations.push_back({LinkData{"https://example.org/" + std::to_string(i), ""}, a, b});
    } else {
      parsed.annotations.push_back({TableData{{ColumnAlign::Left, ColumnAlign::Right}}, a, b});
    }
  }
  // Markdown reading appends an annotation when its element closes, so real
  // lists are in order of their ends.
  std::stable_sort(parsed.annotations.begin(), parsed.annotations.end(),
                   [](const Annotation& x, const Annotation& y) { return x.end < y.end; });
  return Document::from_parsed(std::move(parsed));
}

Document plain_document(const std::string& text) {
  ParsedDocument parsed;
  parsed.text = text;
  Rope rope(text);
  parsed.blocks.assign(static_cast<std::size_t>(rope.len_lines()), Block{});
  parsed.spans.push_back({0, text.size(), InlineStyle{}});
  return Document::from_parsed(std::move(parsed));
}

// Letters may come in any order, and unknown ones are ignored. An empty string gives a plain
// style, but the pointer must not be null because strchr reads it.
InlineSpan make_span(const SpanRow& row) {
  InlineStyle style;
  style.bold = std::strchr(row.flags, 'b') != nullptr;
  style.italic = std::strchr(row.flags, 'i') != nullptr;
  style.code = std::strchr(row.flags, 'c') != nullptr;
  style.strikethrough = std::strchr(row.flags, 's') != nullptr;
  style.highlight = std::strchr(row.flags, 'h') != nullptr;
  return {row.start, row.end, style};
}

std::vector<InlineSpan> make_spans(std::initializer_list<SpanRow> rows) {
  std::vector<InlineSpan> spans;
  for (const SpanRow& row : rows) spans.push_back(make_span(row));
  return spans;
}

}  // namespace tessary::testing
