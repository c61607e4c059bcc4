/*
 * Builds a document in three passes over one string: the lines first append text and one block
 * each, then spans are cut over the finished text, then links and images are placed on it. The
 * later passes work in byte offsets, so the text must not change once the first pass ends. Every
 * choice is drawn from the caller's generator in a fixed order, so equal seeds and arguments
 * repeat a document, and an added or removed draw changes what follows it.
 */
#pragma once
// Random documents for the export tests: every kind of line (table rows with
// tabs, quotes, lists at several depths, continuations), a random partition
// into styled spans, and links and images that may cross lines and cells.
// `alphabet` is what the lines are made of.

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "document/types.h"

namespace tessary::testing {

inline constexpr std::string_view EXPORT_ALPHABET =
    "abcdefghijklmnopqrstuvwxyzABC0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ \xC3\xA9\xE2\x80\x94";

// The alphabet must hold at least one character, because a character is picked by a remainder of
// their count. A newline in it would add a line of text that has no block. Zero lines give empty
// text without blocks, spans or annotations.
inline document::ParsedDocument random_export_document(std::mt19937_64& random, std::size_t lines,
                                                       std::string_view alphabet = EXPORT_ALPHABET,
                                                       bool overlapping_annotations = true) {
  using document::Block;
  using document::BlockKind;
  document::ParsedDocument parsed;
  // Whole characters of the alphabet (it may hold multi-byte ones).
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < alphabet.size();) {
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(alphabet[i]);
    // The lead byte gives the length of a UTF-8 sequence: 0xC3 takes two bytes and 0xE2 takes
    // three. Picking whole sequences keeps the text valid UTF-8.
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    characters.emplace_back(alphabet.substr(i, length));
    i += length;
  }
  for (std::size_t line = 0; line < lines; ++line) {
    if (line > 0) parsed.text += '\n';
    Block block;
    // Values 7 to 11 fall to the default, so five draws in twelve are paragraphs.
    const std::uint64_t kind = random() % 12;
    switch (kind) {
      case 0: block.kind = BlockKind::heading(static_cast<std::uint8_t>(1 + random() % 3)); break;
      case 1: block.kind = BlockKind::unordered_list_item(); break;
      case 2: block.kind = BlockKind::ordered_list_item(); break;
      case 3: block.kind = BlockKind::blockquote(); break;
      case 4: block.kind = BlockKind::table_row(); break;
      case 5: block.kind = BlockKind::code_block(); break;
      case 6: block.kind = random() % 2 ? BlockKind::scene_break() : BlockKind::horizontal_rule(); break;
      default: block.kind = BlockKind::paragraph(); break;
    }
    if (kind == 1 || kind == 2) block.depth = static_cast<std::uint8_t>(random() % 3);
    // A continuation goes on the line before it, of the same kind.
    const auto continues = [&] {
      const document::BlockTag before = parsed.blocks.back().kind.tag;
      return before != document::BlockTag::TableRow && before != document::BlockTag::SceneBreak &&
             before != document::BlockTag::HorizontalRule;
    };
    // The order of the tests matters: `continues` reads the last block, which exists only after
    // the first line. The copy replaces the kind and depth just drawn, so the continuation matches
    // the block above it.
    if (line > 0 && kind != 4 && continues() && random() % 6 == 0) {
      block = parsed.blocks.back();
      block.continuation = true;
    }
    block.space_after = random() % 4 == 0;
    // Taken after a continuation may have replaced the block. Rules and scene breaks have no text,
    // though their line still counts.
    const bool rule = block.kind.is(document::BlockTag::SceneBreak) || block.kind.is(document::BlockTag::HorizontalRule);
    const std::size_t length = rule ? 0 : random() % 14;
    for (std::size_t i = 0; i < length; ++i) {
      if (block.kind.is(document::BlockTag::TableRow) && random() % 5 == 0) {
        parsed.text += '\t';
      } else {
        parsed.text += characters[random() % characters.size()];
      }
    }
    parsed.blocks.push_back(block);
  }
  // Spans cover the text, cut at character boundaries.
  const std::string& text = parsed.text;
  std::uint64_t start = 0;
  while (start < text.size()) {
    // A span takes 1 to 8 bytes and then grows to the next character start, so an end between 0xC3
    // and 0xA9 moves past 0xA9.
    std::uint64_t end = std::min<std::uint64_t>(text.size(), start + 1 + random() % 8);
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    document::InlineStyle style;
    if (random() % 2) {
      style.bold = random() % 2;
      style.italic = random() % 2;
      style.code = random() % 5 == 0;
      style.strikethrough = random() % 4 == 0;
      style.highlight = random() % 4 == 0;
    }
    parsed.spans.push_back({start, end, style});
    start = end;
  }
  // Rounds down, where the spans round up, and clamps to the end of the text.
  const auto boundary = [&](std::uint64_t at) {
    at = std::min<std::uint64_t>(at, text.size());
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
  };
  const std::size_t count = text.empty() ? 0 : random() % 6;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t a = boundary(random() % text.size());
    const std::uint64_t b = boundary(a + 1 + random() % 20);
    // Rounding can empty a range: from the start of a two-byte character, an end one byte on falls
    // back to the start.
    if (a >= b) continue;
    // Ranges are half-open, so two that only touch are not an overlap.
    if (!overlapping_annotations &&
        std::ranges::any_of(parsed.annotations, [&](const auto& other) { return other.start < b && a < other.end; })) {
      continue;
    }
    const std::uint64_t choice = random() % 3;
    const std::string url = choice == 2 ? "" : "https://example.org/a\"b<c>&d " + std::to_string(i);
    if (choice == 1) {
      parsed.annotations.push_back({document::ImageData{url, random() % 2 ? "T\"itle" : ""}, a, b});
    } else {
      parsed.annotations.push_back({document::LinkData{url, random() % 2 ? "t<i>tle" : ""}, a, b});
    }
  }
  return parsed;
}

}  // namespace tessary::testing
