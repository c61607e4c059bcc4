#include "export/html_writer.h"

#include <array>
#include <utility>
#include <variant>

namespace tessary::exporting {
namespace {

using document::BlockTag;

constexpr std::size_t RESERVED_BYTES = 4096;

struct Tags {
  std::string_view open;
  std::string_view close;
};

// Outermost first: the order in which style elements nest.
constexpr std::array<Tags, 5> STYLE_TAGS = {{
    {"<mark>", "</mark>"},
    {"<strong>", "</strong>"},
    {"<em>", "</em>"},
    {"<del>", "</del>"},
    {"<code>", "</code>"},
}};

bool style_flag(const document::InlineStyle& style, std::size_t element) {
  switch (element) {
    case 0: return style.highlight;
    case 1: return style.bold;
    case 2: return style.italic;
    case 3: return style.strikethrough;
    case 4: return style.code;
  }
  return false;
}

}  // namespace

void html_escape_into(std::string& out, std::string_view text) {
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view entity;
    switch (text[i]) {
      case '"': entity = "&quot;"; break;
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      default: continue;
    }
    out.append(text.substr(plain, i - plain));
    out.append(entity);
    plain = i + 1;
  }
  out.append(text.substr(plain));
}

HtmlWriter::HtmlWriter() { out_.reserve(RESERVED_BYTES); }

// Links cannot nest in a page: of the links open at once only the one begun
// last is an element, and one begun earlier becomes one again after it.
std::optional<std::size_t> HtmlWriter::innermost_link() const {
  for (std::size_t link = links_.size(); link > 0; --link) {
    if (links_[link - 1].open) return link - 1;
  }
  return std::nullopt;
}

bool HtmlWriter::wanted(const OpenElement& element) const {
  if (element.element == Element::Link) return innermost_link() == element.link;
  return style_flag(style_, static_cast<std::size_t>(element.element));
}

void HtmlWriter::close_element(const OpenElement& element) {
  if (element.element == Element::Link) {
    out_ += "</a>";
  } else {
    out_ += STYLE_TAGS[static_cast<std::size_t>(element.element)].close;
  }
}

void HtmlWriter::sync_elements() {
  std::size_t keep = 0;
  while (keep < open_.size() && wanted(open_[keep])) ++keep;
  while (open_.size() > keep) {
    close_element(open_.back());
    open_.pop_back();
  }
  if (const std::optional<std::size_t> link = innermost_link()) {
    bool is_open = false;
    for (const OpenElement& element : open_) is_open |= element.element == Element::Link && element.link == *link;
    if (!is_open) {
      out_ += links_[*link].start_tag;
      open_.push_back({Element::Link, *link});
    }
  }
  for (std::size_t flag = 0; flag < STYLE_TAGS.size(); ++flag) {
    if (!style_flag(style_, flag)) continue;
    bool is_open = false;
    for (const OpenElement& element : open_) is_open |= element.element == static_cast<Element>(flag);
    if (!is_open) {
      out_ += STYLE_TAGS[flag].open;
      open_.push_back({static_cast<Element>(flag), 0});
    }
  }
}

void HtmlWriter::close_elements() {
  while (!open_.empty()) {
    close_element(open_.back());
    open_.pop_back();
  }
  links_.clear();
  // The walk ends every image within its line or cell; one left open by a
  // writer's caller ends here.
  alt_.reset();
  open_images_ = 0;
}

void HtmlWriter::end_line() {
  can_continue_ = false;
  close_elements();
  out_ += pending_end_;
  pending_end_.clear();
}

void HtmlWriter::close_lists() {
  while (!lists_.empty()) {
    out_ += lists_.back().ordered ? "</li>\n</ol>\n" : "</li>\n</ul>\n";
    lists_.pop_back();
  }
}

void HtmlWriter::close_table() {
  if (!in_table_) return;
  out_ += "</tbody>\n</table>\n";
  in_table_ = false;
  header_row_ = false;
}

void HtmlWriter::list_step(bool ordered, std::uint8_t depth) {
  while (!lists_.empty() && lists_.back().depth > depth) {
    out_ += lists_.back().ordered ? "</li>\n</ol>\n" : "</li>\n</ul>\n";
    lists_.pop_back();
  }
  // Items at one depth share their list, so a numbered list counts on; a
  // change of kind starts a list of the other kind.
  if (!lists_.empty() && lists_.back().depth == depth) {
    if (lists_.back().ordered == ordered) {
      out_ += "</li>\n<li>";
      return;
    }
    out_ += lists_.back().ordered ? "</li>\n</ol>\n" : "</li>\n</ul>\n";
    lists_.pop_back();
  }
  out_ += ordered ? "<ol>\n" : "<ul>\n";
  lists_.push_back({ordered, depth});
  out_ += "<li>";
}

ExportStep HtmlWriter::begin_document() {
  out_ += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n";
  return {};
}

ExportStep HtmlWriter::document_break(std::string_view name) {
  end_line();
  close_lists();
  close_table();
  out_ += "<hr>\n<!-- ";
  // "--" may not appear inside a comment; a name holding it is still shown.
  std::string escaped;
  html_escape_into(escaped, name);
  for (std::size_t at = escaped.find("--"); at != std::string::npos; at = escaped.find("--", at)) {
    escaped.replace(at, 2, "-&#45;");
  }
  out_ += escaped;
  out_ += " -->\n";
  return {};
}

ExportStep HtmlWriter::begin_block(const document::Block& block) {
  // A continuation goes on inside the element of the line it continues,
  // whose end is still to come. Only lines of text can be continued; after
  // a row or a rule it starts a line of its own.
  continued_line_ = block.continuation && can_continue_ && !block.kind.is(BlockTag::TableRow);
  if (continued_line_) {
    close_elements();
    out_ += "<br>";
    return {};
  }
  end_line();
  const BlockTag tag = block.kind.tag;
  const bool list_item = tag == BlockTag::UnorderedListItem || tag == BlockTag::OrderedListItem;
  if (!list_item) close_lists();
  if (tag == BlockTag::TableRow) {
    if (!in_table_) {
      out_ += "<table>\n<thead>\n";
      in_table_ = true;
      header_row_ = true;
    }
    out_ += "<tr>";
    return {};
  }
  close_table();
  switch (tag) {
    case BlockTag::Heading:
      out_ += "<h" + std::to_string(block.kind.level) + ">";
      break;
    case BlockTag::HorizontalRule: out_ += "<hr>"; break;
    case BlockTag::SceneBreak:
      out_ += "<p class=\"scene-break\" style=\"text-align:center\">* * *</p>\n";
      break;
    case BlockTag::UnorderedListItem: list_step(false, block.depth); break;
    case BlockTag::OrderedListItem: list_step(true, block.depth); break;
    case BlockTag::Blockquote: out_ += "<blockquote><p>"; break;
    case BlockTag::Paragraph:
    case BlockTag::CodeBlock:
    case BlockTag::TableRow: out_ += "<p>"; break;
  }
  return {};
}

ExportStep HtmlWriter::end_block(const document::Block& block) {
  close_elements();
  // A continuation line ends with the element it continues.
  if (continued_line_) return {};
  can_continue_ = true;
  switch (block.kind.tag) {
    case BlockTag::Paragraph:
    case BlockTag::CodeBlock: pending_end_ = "</p>\n"; break;
    case BlockTag::Heading: pending_end_ = "</h" + std::to_string(block.kind.level) + ">\n"; break;
    case BlockTag::Blockquote: pending_end_ = "</p></blockquote>\n"; break;
    case BlockTag::TableRow:
      pending_end_ = "</tr>\n";
      can_continue_ = false;
      break;
    case BlockTag::HorizontalRule:
    case BlockTag::SceneBreak: can_continue_ = false; break;
    case BlockTag::UnorderedListItem:
    case BlockTag::OrderedListItem: break;
  }
  return {};
}

ExportStep HtmlWriter::set_inline_style(const document::InlineStyle& style) {
  style_ = style;
  return {};
}

ExportStep HtmlWriter::write_text(std::string_view text) {
  if (alt_) {
    alt_->append(text);
    return {};
  }
  sync_elements();
  html_escape_into(out_, text);
  return {};
}

ExportStep HtmlWriter::begin_annotation(const document::Annotation& annotation) {
  if (const auto* link = std::get_if<document::LinkData>(&annotation.kind)) {
    std::string tag = "<a href=\"";
    html_escape_into(tag, link->url);
    if (!link->title.empty()) {
      tag += "\" title=\"";
      html_escape_into(tag, link->title);
    }
    tag += "\">";
    links_.push_back({std::move(tag), true});
  } else if (std::holds_alternative<document::ImageData>(annotation.kind)) {
    alt_ = std::string();
    ++open_images_;
  }
  return {};
}

ExportStep HtmlWriter::end_annotation(const document::Annotation& annotation) {
  if (std::holds_alternative<document::LinkData>(annotation.kind)) {
    // The innermost link still open ends.
    for (auto link = links_.rbegin(); link != links_.rend(); ++link) {
      if (link->open) {
        link->open = false;
        break;
      }
    }
  } else if (const auto* image = std::get_if<document::ImageData>(&annotation.kind)) {
    const std::string alt = alt_.value_or(std::string());
    alt_.reset();
    // Text of an image still open (they may overlap) stays out of the page.
    if (open_images_ > 0) --open_images_;
    if (open_images_ > 0) alt_ = std::string();
    sync_elements();
    out_ += "<img src=\"";
    html_escape_into(out_, image->url);
    out_ += "\" alt=\"";
    html_escape_into(out_, alt);
    if (!image->title.empty()) {
      out_ += "\" title=\"";
      html_escape_into(out_, image->title);
    }
    out_ += "\">";
  }
  return {};
}

ExportStep HtmlWriter::begin_cell(std::size_t /*index*/) {
  close_elements();
  out_ += header_row_ ? "<th>" : "<td>";
  return {};
}

ExportStep HtmlWriter::end_cell() {
  close_elements();
  out_ += header_row_ ? "</th>" : "</td>";
  return {};
}

ExportStep HtmlWriter::end_table_header(std::span<const document::ColumnAlign> /*alignments*/) {
  // Only the row that opened the table is its header; a first row that
  // joins a table still open adds nothing.
  if (!header_row_) return {};
  end_line();
  out_ += "</thead>\n<tbody>\n";
  header_row_ = false;
  return {};
}

ExportBytes HtmlWriter::finish() {
  end_line();
  close_lists();
  close_table();
  out_ += "</body>\n</html>\n";
  return std::move(out_);
}

}  // namespace tessary::exporting
