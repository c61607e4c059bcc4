/*
 * Builds documents for benchmarks by filling a ParsedDocument by hand. Both builders set the text
 * and one block per line first, then lay spans over the finished text and move the result into a
 * Document. The number of blocks must stay one more than the number of newlines in the text.
 */
#include "corpus/corpus_document.h"

#include <algorithm>

namespace tessary::corpus {
namespace {

void add_alternating_spans(document::ParsedDocument& parsed) {
  const std::string& text = parsed.text;
  std::uint64_t position = 0;
  bool styled = false;
  while (position < text.size()) {
    // The loop below moves the end past UTF-8 continuation bytes, so no span splits a character:
    // if byte 150 is the second byte of "é", the span ends at 151.
    std::uint64_t end = std::min<std::uint64_t>(text.size(), position + 150);
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    document::InlineStyle style;
    style.italic = styled;
    parsed.spans.push_back({position, end, style});
    styled = !styled;
    position = end;
  }
  parsed.spans = document::normalize_spans(std::move(parsed.spans), text.size());
}

}  // namespace

document::Document styled_plain_document(std::string text) {
  document::ParsedDocument parsed;
  parsed.text = std::move(text);
  const std::size_t lines = static_cast<std::size_t>(std::count(parsed.text.begin(), parsed.text.end(), '\n')) + 1;
  parsed.blocks.assign(lines, document::Block{});
  add_alternating_spans(parsed);
  return document::Document::from_parsed(std::move(parsed));
}

document::Document styled_paragraph_document(const std::string& markdown) {
  document::ParsedDocument parsed;
  std::size_t start = 0;
  // Traced on "a\n\nb": "a" gets a block, the empty line sets its space_after, and "b" follows,
  // giving the text "a\nb" with two blocks. Blank lines before the first block are dropped.
  while (start <= markdown.size()) {
    std::size_t end = markdown.find('\n', start);
    if (end == std::string::npos) end = markdown.size();
    if (end == start) {
      if (!parsed.blocks.empty()) parsed.blocks.back().space_after = true;
    } else {
      if (!parsed.blocks.empty()) parsed.text += '\n';
      parsed.text.append(markdown, start, end - start);
      parsed.blocks.push_back(document::Block{});
    }
    start = end + 1;
  }
  // Empty or blank input still has one empty line, hence one block.
  if (parsed.blocks.empty()) parsed.blocks.push_back(document::Block{});
  add_alternating_spans(parsed);
  return document::Document::from_parsed(std::move(parsed));
}

}  // namespace tessary::corpus
