/*
 * Builds the markup as the export calls arrive: a block opens a line, text, links, images and
 * cells add to it, and the line's end is held back until the next block shows whether it continues
 * the line. Inline output goes through `target`, which picks the open buffer it belongs in, and a
 * closed link is written into the buffer beneath it. Table rows gather in `table_` until a block
 * of another kind, a document break or `take_markup` flushes them. Since ends and tables are
 * written late, `end_line` and then `flush_table` must run before anything that has to follow
 * them, and `finish` comes last.
 */
#include "export/typeset_writer.h"

#include <string_view>
#include <utility>
#include <variant>

namespace tessary::exporting {
namespace {

using document::BlockTag;

constexpr std::size_t RESERVED_BYTES = 4096;

// Special somewhere in the markup: the eleven of its syntax proper, and the
// ones that start comments, dashes, non-breaking spaces, headings, lists,
// terms, enumerations and ellipses. A backslash before any character is
// accepted, so none of these stays special anywhere.
constexpr std::string_view ESCAPED = "#$*<>@[\\]_`/~-=+.";

// The length of a character the engine reads as a line break at `at`, or 0.
std::size_t line_break_length(std::string_view text, std::size_t at) {
  // Reads past the end give 0, so a multi-byte sequence cut off at the end of the text is no match
  // and is never read out of bounds.
  const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const unsigned first = byte(at);
  if (first == 0x0B || first == 0x0C || first == 0x0D || first == 0x0A) return 1;
  if (first == 0xC2 && byte(at + 1) == 0x85) return 2;  // U+0085
  if (first == 0xE2 && byte(at + 1) == 0x80 && (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9)) return 3;
  return 0;
}

// Text as the content of a quoted string: backslashes and quotes escaped,
// line breaks as spaces, other control characters as escapes.
void string_escape_into(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t length = line_break_length(text, i)) {
      out += ' ';
      i += length;
      continue;
    }
    const char c = text[i++];
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      out += c == '\t' ? std::string_view(" ") : std::string_view("");
    } else {
      out += c;
    }
  }
}

std::string quoted(std::string_view text) {
  std::string result = "\"";
  string_escape_into(result, text);
  result += '"';
  return result;
}

// Nothing can be escaped between backticks, so text holding a backtick or a line break has to go
// through the quoted form instead.
bool raw_fits_backticks(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '`' || line_break_length(text, i) > 0) return false;
  }
  return true;
}

std::string_view alignment_name(document::ColumnAlign align) {
  switch (align) {
    case document::ColumnAlign::Center: return "center";
    case document::ColumnAlign::Right: return "right";
    case document::ColumnAlign::None:
    case document::ColumnAlign::Left: break;
  }
  return "left";
}

}  // namespace

// Works byte by byte, which leaves UTF-8 intact: the special characters are all ASCII and never
// occur inside a longer character. "a-b" becomes "a\-b", and a CR LF pair becomes two spaces, as
// each of its bytes counts as a break.
void typeset_escape_into(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t length = line_break_length(text, i)) {
      out += ' ';
      i += length;
      continue;
    }
    const char c = text[i++];
    if (ESCAPED.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
}

// The engine is kept as a plain pointer and not owned, so it must outlive the call of `finish`.
TypesetPdfWriter::TypesetPdfWriter(std::string paper, TypesettingEngine* engine)
    : paper_(std::move(paper)), engine_(engine) {
  out_.reserve(RESERVED_BYTES);
}

// The order of the tests is the nesting order. A link is asked first, so an image's marker lands
// in the text of the link around it; the image's own text never comes this way while it is open,
// as `write_text` appends it to `alt_` directly.
std::string& TypesetPdfWriter::target() {
  if (link_) return link_->text;
  if (alt_) return *alt_;
  if (table_) return table_->current;
  if (quote_) return *quote_;
  return out_;
}

void TypesetPdfWriter::emit(std::string_view markup) { target().append(markup); }

void TypesetPdfWriter::emit_link() {
  // The link is moved out and closed before anything is emitted; otherwise `target` would still
  // return the link's own text. A link to "u" with the text "a" gives #link("u")[a]; in the buffer
  // beneath.
  OpenLink link = std::move(*link_);
  link_.reset();
  // An empty target is no link; its text stands alone.
  if (link.url.empty()) {
    emit(link.text);
  } else {
    emit("#link(" + quoted(link.url) + ")[" + link.text + "];");
  }
}

void TypesetPdfWriter::flush_table() {
  if (!table_) return;
  Table table = std::move(*table_);
  table_.reset();
  if (table.cells.empty()) return;
  // Only `end_table_header` sets the column count, so rows without a header are laid out in one
  // column. With two header columns, left and right, and the cells a and b, the result is
  // #table(columns: 2, align: (left, right), [a], [b]).
  const std::size_t columns = table.columns == 0 ? 1 : table.columns;
  out_ += "#table(columns: ";
  out_ += std::to_string(columns);
  out_ += ", align: (";
  if (table.alignments.empty()) {
    for (std::size_t column = 0; column < columns; ++column) out_ += column == 0 ? "left" : ", left";
  } else {
    for (std::size_t column = 0; column < table.alignments.size(); ++column) {
      if (column > 0) out_ += ", ";
      out_ += alignment_name(table.alignments[column]);
    }
  }
  out_ += ")";
  for (const std::string& cell : table.cells) {
    out_ += ", [";
    out_ += cell;
    out_ += "]";
  }
  out_ += ")\n\n";
}

void TypesetPdfWriter::end_line() {
  can_continue_ = false;
  // A link or image left open by a line is dropped with it.
  link_.reset();
  alt_.reset();
  open_images_ = 0;
  if (quote_) {
    out_ += "#quote(block: true)[";
    out_ += *quote_;
    out_ += "]";
    quote_.reset();
  }
  // The held-back end comes after the quote's closing bracket, so it separates blocks and does not
  // become part of the quote.
  out_ += pending_end_;
  pending_end_.clear();
}

ExportStep TypesetPdfWriter::begin_document() {
  out_ += "#set page(paper: \"";
  out_ += paper_;
  out_ += "\", margin: (top: 2.5cm, bottom: 2.5cm, x: 3cm))\n#set text(size: 11pt)\n"
          "#set par(justify: false, leading: 0.65em)\n\n";
  return {};
}

ExportStep TypesetPdfWriter::document_break(std::string_view /*name*/) {
  end_line();
  // Must come before the page break, or the rows gathered so far would land on the page after it.
  flush_table();
  out_ += "#pagebreak()\n\n";
  return {};
}

ExportStep TypesetPdfWriter::begin_block(const document::Block& block) {
  // A continuation stays on its block's markup line after a forced break;
  // only lines of text can be continued, after a row or a rule it starts a
  // line of its own.
  continued_line_ = block.continuation && can_continue_ && !block.kind.is(BlockTag::TableRow);
  if (continued_line_) {
    emit(" \\ ");
    return {};
  }
  end_line();
  style_ = {};
  const BlockTag tag = block.kind.tag;
  // Consecutive rows share one table, so it is created only for the first of them. `end_line`
  // above has already written the end of the text before the table.
  if (tag == BlockTag::TableRow) {
    if (!table_) table_ = Table{};
    return {};
  }
  flush_table();
  switch (tag) {
    case BlockTag::Heading:
      out_.append(block.kind.level, '=');
      out_ += ' ';
      break;
    case BlockTag::HorizontalRule: out_ += "#line(length: 100%)\n"; break;
    case BlockTag::SceneBreak: out_ += "#align(center)[\\* \\* \\*]\n"; break;
    case BlockTag::UnorderedListItem:
      // Two spaces for each level of depth: an item at depth 2 starts with four spaces before its
      // marker.
      for (std::uint8_t level = 0; level < block.depth; ++level) out_ += "  ";
      out_ += "- ";
      break;
    case BlockTag::OrderedListItem:
      for (std::uint8_t level = 0; level < block.depth; ++level) out_ += "  ";
      out_ += "+ ";
      break;
    // The quote is collected apart from `out_`, and stays open after `end_block` until `end_line`
    // wraps it.
    case BlockTag::Blockquote: quote_ = std::string(); break;
    case BlockTag::Paragraph:
    case BlockTag::CodeBlock:
    case BlockTag::TableRow: break;
  }
  return {};
}

ExportStep TypesetPdfWriter::end_block(const document::Block& block) {
  style_ = {};
  // A continuation line ends with the line it continues.
  if (continued_line_) return {};
  const BlockTag tag = block.kind.tag;
  can_continue_ = tag != BlockTag::TableRow && tag != BlockTag::HorizontalRule && tag != BlockTag::SceneBreak;
  // Ends are only stored here, as a forced break has to go before them if a continuation follows.
  switch (tag) {
    case BlockTag::Paragraph:
    case BlockTag::CodeBlock: pending_end_ = "\n\n"; break;
    case BlockTag::Heading:
    case BlockTag::Blockquote: pending_end_ = block.space_after ? "\n\n" : "\n"; break;
    case BlockTag::HorizontalRule:
    // `begin_block` has already written a newline after the rule or scene break, so one more makes
    // the blank line.
    case BlockTag::SceneBreak: pending_end_ = block.space_after ? "\n" : ""; break;
    case BlockTag::UnorderedListItem:
    case BlockTag::OrderedListItem: pending_end_ = "\n"; break;
    case BlockTag::TableRow: pending_end_.clear(); break;
  }
  return {};
}

ExportStep TypesetPdfWriter::set_inline_style(const document::InlineStyle& style) {
  style_ = style;
  return {};
}

ExportStep TypesetPdfWriter::write_text(std::string_view text) {
  if (text.empty()) return {};
  if (alt_) {
    // Escaped when the image ends.
    alt_->append(text);
    return {};
  }
  std::string piece;
  // Code text returns before the other styles are looked at. The backtick form is also refused
  // when the buffer already ends in a backtick, so that two backticks never meet.
  if (style_.code) {
    std::string& into = target();
    if (raw_fits_backticks(text) && !into.ends_with('`')) {
      piece = "`";
      piece += text;
      piece += "`";
    } else {
      piece = "#raw(" + quoted(text) + ");";
    }
    into += piece;
    return {};
  }
  typeset_escape_into(piece, text);
  // Each style wraps the result of the one before, so italic is innermost: bold italic "a" becomes
  // #strong[#emph[a];];.
  if (style_.italic) piece = "#emph[" + piece + "];";
  if (style_.bold) piece = "#strong[" + piece + "];";
  if (style_.strikethrough) piece = "#strike[" + piece + "];";
  if (style_.highlight) piece = "#highlight[" + piece + "];";
  emit(piece);
  return {};
}

ExportStep TypesetPdfWriter::begin_annotation(const document::Annotation& annotation) {
  if (const auto* link = std::get_if<document::LinkData>(&annotation.kind)) {
    // Links do not nest; one still open is ended here rather than dropped
    // with its text.
    if (link_) emit_link();
    link_ = OpenLink{link->url, {}};
  } else if (std::holds_alternative<document::ImageData>(annotation.kind)) {
    alt_ = std::string();
    ++open_images_;
  }
  return {};
}

ExportStep TypesetPdfWriter::end_annotation(const document::Annotation& annotation) {
  if (std::holds_alternative<document::LinkData>(annotation.kind)) {
    if (link_) emit_link();
  } else if (const auto* image = std::get_if<document::ImageData>(&annotation.kind)) {
    std::string alt = alt_.value_or(std::string());
    alt_.reset();
    // Text of an image still open (they may overlap) stays its text.
    if (open_images_ > 0) --open_images_;
    if (open_images_ > 0) alt_ = std::string();
    if (alt.empty()) alt = image->title.empty() ? image->url : image->title;
    std::string marker = "\\[Image: ";
    typeset_escape_into(marker, alt);
    marker += "\\]";
    emit(marker);
  }
  return {};
}

ExportStep TypesetPdfWriter::begin_cell(std::size_t /*index*/) {
  if (table_) table_->current.clear();
  return {};
}

ExportStep TypesetPdfWriter::end_cell() {
  link_.reset();
  alt_.reset();
  open_images_ = 0;
  if (table_) {
    // The cell's text is moved away, which leaves `current` unspecified until the clear below
    // empties it.
    table_->cells.push_back(std::move(table_->current));
    table_->current.clear();
  }
  return {};
}

ExportStep TypesetPdfWriter::end_table_header(std::span<const document::ColumnAlign> alignments) {
  if (table_) {
    table_->alignments.assign(alignments.begin(), alignments.end());
    table_->columns = alignments.size();
  }
  return {};
}

std::string TypesetPdfWriter::take_markup() {
  // The last line and table are still pending at this point and would otherwise be missing. The
  // buffer is then moved out, not copied.
  end_line();
  flush_table();
  return std::move(out_);
}

ExportBytes TypesetPdfWriter::finish() {
  // The markup is taken before the engine is checked, so a failed call uses it up as well.
  std::string markup = take_markup();
  if (!engine_) return std::unexpected(ExportError::format("PDF generation failed: no typesetting program"));
  return engine_->typeset(markup);
}

}  // namespace tessary::exporting
