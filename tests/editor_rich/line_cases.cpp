/*
 * Translates between the compact line notation and real documents, in both directions, so that
 * editing tests can compare a whole document and its selection as short strings. marked_document
 * strips the markers and builds the document a fixture starts from; marked_lines reads the editor
 * back into the same form after a command. The two block functions have to mirror each other: a
 * notation that parses but is not spelled the way format_block prints it, such as "U" for "U0",
 * never compares equal to the editor's result.
 */
#include "line_cases.h"

#include <cctype>

namespace tessary::editor::testing {

using document::Block;
using document::BlockKind;
using document::BlockTag;

// Reads left to right: letter, digits, language, flags. "C:rust/s" gives the language "rust" and
// then space_after; without the slash, "C:rusts" would be read as a language named "rusts".
Block parse_block(const std::string& notation) {
  Block block;
  std::size_t at = 1;
  std::uint32_t number = 0;
  while (at < notation.size() && std::isdigit(static_cast<unsigned char>(notation[at]))) {
    number = number * 10 + static_cast<std::uint32_t>(notation[at++] - '0');
  }
  std::optional<std::string> lang;
  if (at < notation.size() && notation[at] == ':') {
    const std::size_t end = notation.find('/', at);
    lang = notation.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    at = end == std::string::npos ? notation.size() : end;
  }
  // Characters other than the two flags are passed over, which is how the slash is skipped.
  for (; at < notation.size(); ++at) {
    if (notation[at] == 'c') block.continuation = true;
    if (notation[at] == 's') block.space_after = true;
  }
  const auto depth = static_cast<std::uint8_t>(number);
  // at(0) throws on an empty notation. Digits after R, S or T are read but have no effect.
  switch (notation.at(0)) {
    case 'P': block.kind = BlockKind::paragraph(); block.depth = depth; break;
    case 'H': block.kind = BlockKind::heading(static_cast<std::uint8_t>(number)); break;
    case 'R': block.kind = BlockKind::horizontal_rule(); break;
    case 'S': block.kind = BlockKind::scene_break(); break;
    case 'U': block.kind = BlockKind::unordered_list_item(); block.depth = depth; break;
    case 'O': block.kind = BlockKind::ordered_list_item(); block.depth = depth; break;
    case 'Q': block.kind = BlockKind::blockquote(); block.depth = depth; break;
    case 'T': block.kind = BlockKind::table_row(); break;
    case 'C': block.kind = BlockKind::code_block(lang); block.depth = depth; break;
    // This marks the test as failed without stopping it, and the block is returned with its
    // default kind.
    default: ADD_FAILURE() << "unknown block notation " << notation;
  }
  return block;
}

std::string format_block(const Block& block) {
  std::string out;
  switch (block.kind.tag) {
    case BlockTag::Paragraph: out = "P"; break;
    case BlockTag::Heading: out = "H" + std::to_string(block.kind.level); break;
    case BlockTag::HorizontalRule: out = "R"; break;
    case BlockTag::SceneBreak: out = "S"; break;
    case BlockTag::UnorderedListItem: out = "U"; break;
    case BlockTag::OrderedListItem: out = "O"; break;
    case BlockTag::Blockquote: out = "Q"; break;
    case BlockTag::TableRow: out = "T"; break;
    case BlockTag::CodeBlock: out = "C"; break;
  }
  const bool lists = block.kind.is(BlockTag::UnorderedListItem) || block.kind.is(BlockTag::OrderedListItem) ||
                     block.kind.is(BlockTag::Blockquote);
  // Items and quotes print their depth even when it is 0, other kinds only above 0, so a plain
  // paragraph is "P" and not "P0". A heading has already printed its level.
  if (lists || (block.depth > 0 && !block.kind.is(BlockTag::Heading))) out += std::to_string(block.depth);
  if (block.kind.lang) out += ":" + *block.kind.lang + ((block.continuation || block.space_after) ? "/" : "");
  // The order is fixed, "c" before "s", so tables must write "Pcs".
  if (block.continuation) out += "c";
  if (block.space_after) out += "s";
  return out;
}

MarkedDocument marked_document(const std::vector<Line>& lines) {
  document::ParsedDocument parsed;
  std::optional<std::uint64_t> caret, anchor, head;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Line feeds stand between lines and not after the last one, which keeps one block for each
    // line of text.
    if (i > 0) parsed.text += '\n';
    for (char c : lines[i].text) {
      if (c == '|') {
        // The length of the text so far is the marker's offset in the finished text, as markers
        // are never added to it.
        caret = parsed.text.size();
      } else if (c == '{') {
        anchor = parsed.text.size();
      } else if (c == '}') {
        head = parsed.text.size();
      } else {
        parsed.text += c;
      }
    }
    parsed.blocks.push_back(parse_block(lines[i].block));
  }
  parsed.spans.push_back({0, parsed.text.size(), {}});
  MarkedDocument out{document::Document::from_parsed(std::move(parsed)), {}};
  if (caret) out.selection = {*caret, *caret, 1};
  // A complete pair wins over a caret marker; a lone brace is dropped without notice.
  if (anchor && head) out.selection = {*anchor, *head, 1};
  return out;
}

std::vector<Line> marked_lines(const WysiwygEditor& editor) {
  const std::string text = editor.document().text().to_string();
  std::vector<Line> lines(1);
  // Runs one past the last byte so that a caret at the end of the text is still printed.
  for (std::uint64_t at = 0; at <= text.size(); ++at) {
    if (editor.caret().anchor == editor.caret().head) {
      if (at == editor.caret().head) lines.back().text += '|';
    } else {
      if (at == editor.caret().anchor) lines.back().text += '{';
      if (at == editor.caret().head) lines.back().text += '}';
    }
    if (at == text.size()) break;
    if (text[at] == '\n') {
      lines.emplace_back();
    } else {
      lines.back().text += text[at];
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A line without a block shows as "-", which format_block never returns, so the mismatch
    // appears in the failure message.
    lines[i].block = i < editor.document().blocks().size() ? format_block(editor.document().blocks()[i]) : "-";
  }
  return lines;
}

LineFixture::LineFixture(const std::vector<Line>& lines) : LineFixture(marked_document(lines)) {}

LineFixture::LineFixture(MarkedDocument marked) : EditorFixture(std::move(marked.document)) {
  editor.set_selection(marked.selection);
}

}  // namespace tessary::editor::testing
