/*
 * Turns block kinds into readable text, reads and writes the flags of an inline style by
 * attribute, and checks a whole document for consistency. The check compares the block, span and
 * annotation lists with the text they describe, then asks the rope and the list storage to check
 * themselves. It changes nothing and stops at the first violation, so a later one shows up once
 * the earlier is gone.
 */
#include <fmt/format.h>

#include "document/document.h"

namespace tessary::document {

std::string debug_form(const BlockKind& kind) {
  switch (kind.tag) {
    case BlockTag::Paragraph: return "Paragraph";
    case BlockTag::Heading: return fmt::format("Heading({})", kind.level);
    case BlockTag::HorizontalRule: return "HorizontalRule";
    case BlockTag::SceneBreak: return "SceneBreak";
    case BlockTag::UnorderedListItem: return "UnorderedListItem";
    case BlockTag::OrderedListItem: return "OrderedListItem";
    case BlockTag::Blockquote: return "Blockquote";
    case BlockTag::TableRow: return "TableRow";
    case BlockTag::CodeBlock: {
      // An absent language and an empty one stay distinct: None against Some("").
      if (!kind.lang) return "CodeBlock { lang: None }";
      std::string escaped;
      for (char c : *kind.lang) {
        // Quotes and backslashes get a backslash in front, so a"b comes out as a\"b; a line feed
        // becomes the two characters \n, which keeps the result on one line.
        if (c == '"' || c == '\\') escaped += '\\';
        if (c == '\n') {
          escaped += "\\n";
          continue;
        }
        escaped += c;
      }
      return "CodeBlock { lang: Some(\"" + escaped + "\") }";
    }
  }
  // Reached only when the tag holds none of the values listed above.
  return "Paragraph";
}

bool InlineStyle::get(InlineAttr attr) const {
  switch (attr) {
    case InlineAttr::Bold: return bold;
    case InlineAttr::Italic: return italic;
    case InlineAttr::Code: return code;
    case InlineAttr::Strikethrough: return strikethrough;
    case InlineAttr::Highlight: return highlight;
  }
  return false;
}

// A value outside the five attributes changes nothing, just as get answers false for it.
void InlineStyle::set(InlineAttr attr, bool value) {
  switch (attr) {
    case InlineAttr::Bold: bold = value; break;
    case InlineAttr::Italic: italic = value; break;
    case InlineAttr::Code: code = value; break;
    case InlineAttr::Strikethrough: strikethrough = value; break;
    case InlineAttr::Highlight: highlight = value; break;
  }
}

std::optional<std::string> Document::check_invariants() const {
  const std::uint64_t length = len();
  if (blocks_.size() != text_.len_lines()) {
    return fmt::format("{} blocks for {} lines", blocks_.size(), text_.len_lines());
  }
  if (spans_.empty()) return "no spans";
  // Empty text is handled apart because its single span [0, 0) would fail the non-empty test
  // below.
  if (length == 0) {
    if (spans_.size() != 1 || spans_.front().start != 0 || spans_.front().end != 0 || spans_.front().style.any()) {
      return "empty text must have exactly one plain span [0, 0)";
    }
  } else {
    // Each span must start where the previous one ended: [0, 3) followed by [4, 6) is reported as
    // span 1 starting at 4, expected 3. Starts need no boundary test of their own, being 0 or an
    // end already tested. Neighbours of equal style pass.
    std::uint64_t expected_start = 0;
    std::size_t i = 0;
    for (auto it = spans_.begin(); it != spans_.end(); ++it, ++i) {
      const InlineSpan span = *it;
      if (span.start != expected_start) return fmt::format("span {} starts at {}, expected {}", i, span.start, expected_start);
      if (span.start >= span.end) return fmt::format("span {} is empty", i);
      if (!text_.is_char_boundary(span.end)) return fmt::format("span {} ends inside a character", i);
      expected_start = span.end;
    }
    if (expected_start != length) return fmt::format("spans end at {}, text length {}", expected_start, length);
  }
  std::size_t i = 0;
  for (const Annotation& annotation : annotations_) {
    // An annotation with start equal to end passes, and so do overlapping ones.
    if (annotation.start > annotation.end || annotation.end > length) {
      return fmt::format("annotation {} [{}, {}) lies outside the text", i, annotation.start, annotation.end);
    }
    if (!text_.is_char_boundary(annotation.start) || !text_.is_char_boundary(annotation.end)) {
      return fmt::format("annotation {} is not on character boundaries", i);
    }
    ++i;
  }
  if (!text_.check_structure()) return "rope structure is damaged";
  if (!blocks_.check_structure() || !spans_.runs().check_structure()) return "list storage is damaged";
  return std::nullopt;
}

}  // namespace tessary::document
