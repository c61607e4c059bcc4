#include "markdown/from_markdown.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/log.h"
#include "markdown/fence.h"
#include "markdown/escaped_equals.h"
#include "markdown/front_matter.h"
#include "markdown/parse_arena.h"
#include "markdown/reader_state.h"
#include "markdown/source_guard.h"

namespace tessary::markdown {

using namespace document;

namespace {

constexpr const char* LOG_TARGET = "tessary::markdown::from_markdown";

// The parser, its tree and the iterator live in the arena and go with it:
// none of them is freed on its own.
cmark_node* parse_markdown(std::string_view body, ParseArena& arena) {
  static std::once_flag registered;
  std::call_once(registered, [] { cmark_gfm_core_extensions_ensure_registered(); });
  // The source guard has already replaced invalid UTF-8 (as the parser's
  // own validation would), so the parser need not check it again.
  cmark_parser* parser = cmark_parser_new_with_mem(CMARK_OPT_DEFAULT, arena.allocator());
  for (const char* name : {"table", "strikethrough"}) {
    if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name)) {
      cmark_parser_attach_syntax_extension(parser, extension);
    } else {
      log::get(LOG_TARGET)->error("markdown extension {} is missing", name);
    }
  }
  cmark_parser_feed(parser, body.data(), body.size());
  return cmark_parser_finish(parser);
}

std::string_view literal_of(cmark_node* node) {
  const char* literal = cmark_node_get_literal(node);
  return literal ? std::string_view(literal) : std::string_view();
}

std::string string_of(const char* value) { return value ? std::string(value) : std::string(); }

// Line feeds and carriage returns inside inline text (from character
// references) would break the one-block-per-line rule: they become spaces.
std::string without_line_breaks(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return out;
}

bool has_line_break(std::string_view text) {
  return std::memchr(text.data(), '\n', text.size()) != nullptr || std::memchr(text.data(), '\r', text.size()) != nullptr;
}

enum class Kind {
  Other, Document, BlockQuote, List, Item, CodeBlock, HtmlBlock, Paragraph, Heading, Rule,
  Text, SoftBreak, LineBreak, Code, HtmlInline, Emph, Strong, Link, Image,
  Table, TableRow, TableCell, Strikethrough,
};

Kind kind_of(cmark_node* node) {
  switch (cmark_node_get_type(node)) {
    case CMARK_NODE_DOCUMENT: return Kind::Document;
    case CMARK_NODE_BLOCK_QUOTE: return Kind::BlockQuote;
    case CMARK_NODE_LIST: return Kind::List;
    case CMARK_NODE_ITEM: return Kind::Item;
    case CMARK_NODE_CODE_BLOCK: return Kind::CodeBlock;
    case CMARK_NODE_HTML_BLOCK: return Kind::HtmlBlock;
    case CMARK_NODE_PARAGRAPH: return Kind::Paragraph;
    case CMARK_NODE_HEADING: return Kind::Heading;
    case CMARK_NODE_THEMATIC_BREAK: return Kind::Rule;
    case CMARK_NODE_TEXT: return Kind::Text;
    case CMARK_NODE_SOFTBREAK: return Kind::SoftBreak;
    case CMARK_NODE_LINEBREAK: return Kind::LineBreak;
    case CMARK_NODE_CODE: return Kind::Code;
    case CMARK_NODE_HTML_INLINE: return Kind::HtmlInline;
    case CMARK_NODE_EMPH: return Kind::Emph;
    case CMARK_NODE_STRONG: return Kind::Strong;
    case CMARK_NODE_LINK: return Kind::Link;
    case CMARK_NODE_IMAGE: return Kind::Image;
    default: break;
  }
  const char* name = cmark_node_get_type_string(node);
  if (name == nullptr) return Kind::Other;
  if (std::strcmp(name, "table") == 0) return Kind::Table;
  if (std::strcmp(name, "table_row") == 0 || std::strcmp(name, "table_header") == 0) return Kind::TableRow;
  if (std::strcmp(name, "table_cell") == 0) return Kind::TableCell;
  if (std::strcmp(name, "strikethrough") == 0) return Kind::Strikethrough;
  return Kind::Other;
}

// Finds a node's source by its line and column. Only rules ask, and they
// come in document order, so one cursor moving forward through the body finds
// every line start (the parser's line endings: LF, CR, CR LF).
class SourceLines {
 public:
  explicit SourceLines(std::string_view body) : body_(body) {}
  // The first character of the node's source other than indentation.
  char first_char(cmark_node* node) {
    int line = cmark_node_get_start_line(node), column = cmark_node_get_start_column(node);
    if (line < 1 || column < 1) return '\0';
    std::size_t start = line_start(static_cast<std::size_t>(line));
    if (start == std::string_view::npos) return '\0';
    std::size_t at = start + static_cast<std::size_t>(column) - 1;
    while (at < body_.size() && (body_[at] == ' ' || body_[at] == '\t')) ++at;
    return at < body_.size() ? body_[at] : '\0';
  }

 private:
  std::size_t line_start(std::size_t line) {
    if (line < line_) {
      line_ = 1;
      start_ = 0;
    }
    if (!checked_carriage_return_) {
      has_carriage_return_ = body_.find('\r') != std::string_view::npos;
      checked_carriage_return_ = true;
    }
    while (line_ < line) {
      std::size_t end = has_carriage_return_ ? body_.find_first_of("\r\n", start_) : body_.find('\n', start_);
      if (end == std::string_view::npos) return std::string_view::npos;
      start_ = end + (body_[end] == '\r' && end + 1 < body_.size() && body_[end + 1] == '\n' ? 2 : 1);
      ++line_;
    }
    return start_;
  }
  std::string_view body_;
  std::size_t line_ = 1;  // the line that starts at start_
  std::size_t start_ = 0;
  bool checked_carriage_return_ = false;
  bool has_carriage_return_ = false;
};

class EventWalker {
 public:
  EventWalker(std::string_view body, EscapedEquals marks) : source_(body), marks_(std::move(marks)) {}

  void enter(cmark_node* node, Kind kind);
  void exit(cmark_node* node, Kind kind);
  ReaderState state;

 private:
  void start_paragraph();
  void end_block_line();
  void text(cmark_node* node);
  void code_block(cmark_node* node);
  void html(cmark_node* node);
  void rule(cmark_node* node);
  void start_table(cmark_node* node);
  void end_link(Kind kind);

  // Text where a sentinel stands for "\=": in processed text it is "=", in
  // raw text (code, autolinks) the two characters written.
  std::string restored(std::string_view text, bool raw) const {
    if (marks_.sentinel.empty() || text.find(marks_.sentinel) == std::string_view::npos) return std::string(text);
    return restore_escaped_equals(text, marks_, raw ? "\\=" : "=");
  }

  SourceLines source_;
  EscapedEquals marks_;
  // Inside an autolink: its text is the address, taken as it stands.
  int autolink_depth_ = 0;
  // The open paragraph is a tight list item's own line (paragraphs do not
  // nest, so one flag is enough).
  bool paragraph_is_item_line_ = false;
};

bool is_list_item(const BlockKind& kind) {
  return kind.is(BlockTag::UnorderedListItem) || kind.is(BlockTag::OrderedListItem);
}

// An autolink is a link whose one child is text equal to the destination
// (or to it without "mailto:").
bool is_autolink(cmark_node* link) {
  cmark_node* child = cmark_node_first_child(link);
  if (child == nullptr || cmark_node_next(child) != nullptr || cmark_node_get_type(child) != CMARK_NODE_TEXT) return false;
  std::string_view url = cmark_node_get_url(link) ? cmark_node_get_url(link) : "";
  std::string_view text = literal_of(child);
  return url == text || (url.size() == text.size() + 7 && url.substr(0, 7) == "mailto:" && url.substr(7) == text);
}

// Whether a paragraph is the direct content of a tight list item (the parser
// keeps such paragraphs although Markdown draws no paragraph there).
bool in_tight_item(cmark_node* paragraph) {
  cmark_node* parent = cmark_node_parent(paragraph);
  if (parent == nullptr || cmark_node_get_type(parent) != CMARK_NODE_ITEM) return false;
  cmark_node* list = cmark_node_parent(parent);
  return list != nullptr && cmark_node_get_list_tight(list) != 0;
}

void EventWalker::enter(cmark_node* node, Kind kind) {
  ReaderState& s = state;
  switch (kind) {
    case Kind::Paragraph: {
      // The first paragraph of a tight item is the item's own line. One that
      // follows another block of the item (a code block, a heading, a quote)
      // finds that line already ended: it is a line of its own, as in a
      // loose item, rather than text run into the next item's line.
      bool tight = in_tight_item(node);
      paragraph_is_item_line_ = tight && s.pending_kind && is_list_item(*s.pending_kind);
      if (!paragraph_is_item_line_) {
        if (tight) s.item_flag = false;
        start_paragraph();
      }
      break;
    }
    case Kind::Heading:
      s.flush_pending_line();
      s.pending_kind = BlockKind::heading(static_cast<std::uint8_t>(cmark_node_get_heading_level(node)));
      s.pending_depth = 0;
      break;
    case Kind::BlockQuote:
      s.flush_pending_line();
      if (!s.quote_depth.active() && s.last_block() && s.last_block()->kind.is(BlockTag::Paragraph) &&
          !s.last_block()->continuation) {
        s.last_block()->space_after = true;
      }
      s.quote_depth.raise();
      break;
    case Kind::CodeBlock: code_block(node); break;
    case Kind::List:
      if (s.lists.empty() && s.last_block() && s.last_block()->kind.is(BlockTag::Paragraph) &&
          !s.last_block()->continuation) {
        s.last_block()->space_after = true;
      }
      // The parser knows whether a list is loose before its first item; an
      // item without a paragraph (an empty one) would not tell.
      s.lists.push_back({cmark_node_get_list_type(node) == CMARK_ORDERED_LIST, cmark_node_get_list_tight(node) == 0});
      break;
    case Kind::Item: {
      bool loose = !s.lists.empty() && s.lists.back().loose;
      std::uint8_t depth = s.list_depth();
      Block* last = s.last_block();
      if (last && loose && last->depth == depth &&
          (last->kind.is(BlockTag::UnorderedListItem) || last->kind.is(BlockTag::OrderedListItem))) {
        last->space_after = true;
      }
      if (s.pending_kind) s.end_line();
      s.clear_pending();
      bool ordered = !s.lists.empty() && s.lists.back().ordered;
      s.pending_kind = ordered ? BlockKind::ordered_list_item() : BlockKind::unordered_list_item();
      s.pending_depth = depth;
      s.item_flag = true;
      break;
    }
    case Kind::Table: start_table(node); break;
    case Kind::TableRow:
      s.cell_index = 0;
      s.line_highlight = false;
      break;
    case Kind::TableCell:
      if (s.cell_index > 0) s.append("\t", InlineStyle{});
      if (s.cell_index < UINT32_MAX) ++s.cell_index;
      s.in_table_cell = true;
      s.line_highlight = false;
      break;
    case Kind::Emph: s.emphasis_depth.raise(); break;
    case Kind::Strong: s.strong_depth.raise(); break;
    case Kind::Strikethrough: s.strikethrough_depth.raise(); break;
    case Kind::Link:
    case Kind::Image: {
      bool autolink = kind == Kind::Link && is_autolink(node);
      if (autolink) ++autolink_depth_;
      std::string url = restored(string_of(cmark_node_get_url(node)), autolink);
      std::string title = restored(string_of(cmark_node_get_title(node)), false);
      if (has_line_break(url)) url = without_line_breaks(url);
      if (has_line_break(title)) title = without_line_breaks(title);
      s.links.push_back({kind == Kind::Image, std::move(url), std::move(title), s.text.size()});
      break;
    }
    case Kind::Text: text(node); break;
    case Kind::Code: {
      InlineStyle code;
      code.code = true;
      std::string literal = restored(literal_of(node), true);
      s.append(has_line_break(literal) ? without_line_breaks(literal) : literal, code);
      break;
    }
    case Kind::HtmlBlock:
    case Kind::HtmlInline: html(node); break;
    case Kind::SoftBreak:
      s.append(" ", s.current_style());
      s.line_highlight = false;
      break;
    case Kind::LineBreak: {
      // A break before any text of a paragraph would leave an empty line
      // that the Markdown form cannot hold.
      // Nor can it hold an empty line continued by a break.
      bool plain_line = !s.pending_kind || s.pending_kind->is(BlockTag::Paragraph) || s.pending_kind->is(BlockTag::Blockquote);
      if (s.line_is_empty() && (plain_line || s.pending_continuation)) break;
      s.append("\n", s.current_style());
      Block block;
      block.kind = s.pending_kind.value_or(BlockKind::paragraph());
      block.depth = s.pending_depth;
      block.continuation = s.pending_continuation;
      s.push_block(std::move(block));
      s.pending_continuation = true;
      break;
    }
    case Kind::Rule: rule(node); break;
    default: break;
  }
}

void EventWalker::exit(cmark_node* node, Kind kind) {
  ReaderState& s = state;
  switch (kind) {
    case Kind::Paragraph:
      if (!paragraph_is_item_line_) end_block_line();
      paragraph_is_item_line_ = false;
      break;
    case Kind::Heading: end_block_line(); break;
    case Kind::BlockQuote: s.quote_depth.lower(); break;
    case Kind::List:
      if (!s.lists.empty()) s.lists.pop_back();
      if (s.lists.empty() && s.last_block() &&
          (s.last_block()->kind.is(BlockTag::UnorderedListItem) || s.last_block()->kind.is(BlockTag::OrderedListItem))) {
        s.last_block()->space_after = true;
      }
      break;
    case Kind::Item:
      // An empty line after a break is dropped, as in a paragraph; an empty
      // item keeps its line.
      if (s.pending_kind && !(s.pending_continuation && s.line_is_empty())) s.end_line();
      s.clear_pending();
      s.item_flag = false;
      break;
    case Kind::Table:
      if (s.table_alignments && s.table_start + 1 < s.text.size()) {
        s.annotations.push_back({TableData{*s.table_alignments}, s.table_start, s.text.size() - 1});
      }
      s.table_alignments.reset();
      s.cell_index = 0;
      break;
    case Kind::TableCell: s.in_table_cell = false; break;
    case Kind::TableRow: {
      s.in_table_cell = false;
      s.append("\n", InlineStyle{});
      Block block;
      block.kind = BlockKind::table_row();
      s.push_block(std::move(block));
      break;
    }
    case Kind::Emph: s.emphasis_depth.lower(); break;
    case Kind::Strong: s.strong_depth.lower(); break;
    case Kind::Strikethrough: s.strikethrough_depth.lower(); break;
    case Kind::Link:
    case Kind::Image:
      if (kind == Kind::Link && is_autolink(node) && autolink_depth_ > 0) --autolink_depth_;
      end_link(kind);
      break;
    default: break;
  }
}

void EventWalker::start_paragraph() {
  ReaderState& s = state;
  if (s.item_flag) {
    if (!s.lists.empty()) s.lists.back().loose = true;
    return;
  }
  s.flush_pending_line();
  if (s.quote_depth.active()) {
    if (s.last_block() && s.last_block()->kind.is(BlockTag::Blockquote)) s.last_block()->space_after = true;
    s.pending_kind = BlockKind::blockquote();
    s.pending_depth = s.quote_line_depth();
    return;
  }
  for (auto block = s.blocks.rbegin(); block != s.blocks.rend(); ++block) {
    if (block->continuation) continue;
    BlockTag tag = block->kind.tag;
    if (tag == BlockTag::Heading || tag == BlockTag::HorizontalRule || tag == BlockTag::SceneBreak) break;
    if (tag == BlockTag::Paragraph) {
      block->space_after = true;
      break;
    }
  }
  s.pending_kind = BlockKind::paragraph();
  s.pending_depth = 0;
  s.item_flag = false;
}

void EventWalker::end_block_line() {
  ReaderState& s = state;
  // An empty line after a break (the break was followed by nothing the
  // document keeps, such as HTML) is dropped too: the Markdown form has no
  // empty continued line.
  bool plain_line = !s.pending_kind || s.pending_kind->is(BlockTag::Paragraph) || s.pending_kind->is(BlockTag::Blockquote);
  if (s.line_is_empty() && (plain_line || s.pending_continuation)) {
    s.drop_empty_paragraph_line();
    return;
  }
  s.end_line();
  s.clear_pending();
}

void EventWalker::text(cmark_node* node) {
  ReaderState& s = state;
  std::string_view literal = literal_of(node);
  std::string replaced;
  if (has_line_break(literal)) {
    replaced = without_line_breaks(literal);
    literal = replaced;
  }
  const std::string& sentinel = marks_.sentinel;
  bool has_sentinel = !sentinel.empty() && literal.find(sentinel) != std::string_view::npos;
  if (autolink_depth_ > 0) {
    s.append(has_sentinel ? restored(literal, true) : std::string(literal), s.current_style());
    return;
  }
  if (!has_sentinel && literal.find("==") == std::string_view::npos) {
    s.append(literal, s.current_style());
    return;
  }
  std::string piece;
  for (std::size_t i = 0; i < literal.size();) {
    if (has_sentinel && literal.compare(i, sentinel.size(), sentinel) == 0) {
      piece.push_back('=');
      i += sentinel.size();
    } else if (literal[i] == '=' && i + 1 < literal.size() && literal[i + 1] == '=') {
      s.append(piece, s.current_style());
      piece.clear();
      s.line_highlight = !s.line_highlight;
      i += 2;
    } else {
      piece.push_back(literal[i++]);
    }
  }
  s.append(piece, s.current_style());
}

void EventWalker::code_block(cmark_node* node) {
  ReaderState& s = state;
  s.flush_pending_line();
  s.code_depth.raise();
  std::optional<std::string> lang = fence_info_language(restored(string_of(cmark_node_get_fence_info(node)), false));
  std::string buffer = restored(literal_of(node), true);
  // Carriage returns are line ends in Markdown; the document knows only LF.
  if (buffer.find('\r') != std::string::npos) {
    std::string normalised;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
      if (buffer[i] == '\r') {
        normalised.push_back('\n');
        if (i + 1 < buffer.size() && buffer[i + 1] == '\n') ++i;
      } else {
        normalised.push_back(buffer[i]);
      }
    }
    buffer = std::move(normalised);
  }
  if (!buffer.empty() && buffer.back() == '\n') buffer.pop_back();
  InlineStyle code;
  code.code = true;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = buffer.find('\n', start);
    std::string_view piece = std::string_view(buffer).substr(start, end == std::string::npos ? std::string::npos : end - start);
    s.append(piece, code);
    s.append("\n", InlineStyle{});
    s.push_block(Block{BlockKind::code_block(lang), 0, false, false});
    if (end == std::string::npos) break;
    start = end + 1;
  }
  s.code_depth.lower();
}

void EventWalker::html(cmark_node* node) {
  std::string_view literal = literal_of(node);
  std::size_t first = literal.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return;
  std::size_t last = literal.find_last_not_of(" \t\r\n\f\v");
  std::string_view trimmed = literal.substr(first, last + 1 - first);
  if (trimmed == "<mark>") state.highlight_depth.raise();
  if (trimmed == "</mark>") state.highlight_depth.lower();
}

void EventWalker::rule(cmark_node* node) {
  ReaderState& s = state;
  s.flush_pending_line();
  s.append("\n", InlineStyle{});
  bool scene = source_.first_char(node) == '*';
  s.push_block(Block{scene ? BlockKind::scene_break() : BlockKind::horizontal_rule(), 0, false, false});
}

void EventWalker::start_table(cmark_node* node) {
  ReaderState& s = state;
  s.flush_pending_line();
  std::vector<ColumnAlign> alignments;
  std::uint16_t columns = cmark_gfm_extensions_get_table_columns(node);
  const std::uint8_t* raw = cmark_gfm_extensions_get_table_alignments(node);
  for (std::uint16_t i = 0; i < columns; ++i) {
    std::uint8_t a = raw ? raw[i] : 0;
    alignments.push_back(a == 'l' ? ColumnAlign::Left : a == 'c' ? ColumnAlign::Center : a == 'r' ? ColumnAlign::Right : ColumnAlign::None);
  }
  s.table_alignments = std::move(alignments);
  s.table_start = s.text.size();
  s.cell_index = 0;
}

void EventWalker::end_link(Kind kind) {
  ReaderState& s = state;
  if (s.links.empty()) return;
  ReaderState::LinkEntry entry = std::move(s.links.back());
  s.links.pop_back();
  if (entry.start >= s.text.size()) return;
  if (kind == Kind::Image) {
    s.annotations.push_back({ImageData{std::move(entry.url), std::move(entry.title)}, entry.start, s.text.size()});
  } else {
    s.annotations.push_back({LinkData{std::move(entry.url), std::move(entry.title)}, entry.start, s.text.size()});
  }
}

}  // namespace

ParsedDocument from_markdown(std::string_view markdown) {
  FrontMatterSplit split = split_front_matter(markdown);
  std::string guarded;
  std::string_view body = guard_markdown_source(split.body, guarded) ? std::string_view(guarded) : split.body;
  std::string marked;
  EscapedEquals marks;
  if (mark_escaped_equals(body, marked, marks)) body = marked;

  ParseArena arena;
  cmark_node* root = parse_markdown(body, arena);
  EventWalker walker(body, std::move(marks));
  // One allocation for the text and the block list: the document is about
  // as long as its source.
  walker.state.text.reserve(body.size());
  walker.state.blocks.reserve(static_cast<std::size_t>(std::count(body.begin(), body.end(), '\n')) + 1);
  walker.state.spans.reserve(body.size() / 64 + 1);
  if (root) {
    cmark_iter* iter = cmark_iter_new(root);
    for (cmark_event_type event = cmark_iter_next(iter); event != CMARK_EVENT_DONE; event = cmark_iter_next(iter)) {
      cmark_node* node = cmark_iter_get_node(iter);
      Kind kind = kind_of(node);
      if (event == CMARK_EVENT_ENTER) {
        walker.enter(node, kind);
      } else if (event == CMARK_EVENT_EXIT) {
        walker.exit(node, kind);
      }
    }
  }
  std::optional<std::string> front_matter;
  if (split.front_matter) front_matter = std::string(*split.front_matter);
  return walker.state.finish(std::move(front_matter));
}

}  // namespace tessary::markdown
