// The block layout of the writer: one document line after another, with the
// separators, prefixes, list numbering, tables and fenced code of the
// system's Markdown form.
#include "markdown/to_markdown.h"

#include <algorithm>
#include <array>

#include "markdown/inline_escape.h"

namespace tessary::markdown {

using namespace document;

namespace {

constexpr std::size_t COUNTER_DEPTHS = 9;

bool is_list(const Block& block) {
  return block.kind.is(BlockTag::UnorderedListItem) || block.kind.is(BlockTag::OrderedListItem);
}

struct LineRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// Per written list line: its effective depth (an item is never deeper than
// one level below the item before it, so that it nests in Markdown), the
// list it belongs to and whether it begins a list of its own.
struct ListLine {
  std::uint8_t depth = 0;
  std::size_t list = 0;
  bool starts_list = false;
  BlockTag tag = BlockTag::UnorderedListItem;  // the marker written
};

// The links and images of the document, sorted by start and swept forward
// as the lines are written, so that each line looks only at those that reach
// it instead of at every annotation of the document.
class LinkSweep {
 public:
  explicit LinkSweep(std::span<const Annotation> annotations) : all_(annotations) {
    for (std::size_t i = 0; i < all_.size(); ++i) {
      if (std::holds_alternative<LinkData>(all_[i].kind) || std::holds_alternative<ImageData>(all_[i].kind)) {
        by_start_.push_back(i);
      }
    }
    std::stable_sort(by_start_.begin(), by_start_.end(),
                     [&](std::size_t a, std::size_t b) { return all_[a].start < all_[b].start; });
  }

  // Those overlapping [start, end), in document order. Successive calls come
  // with ranges that do not go backwards.
  std::span<const Annotation> overlapping(std::uint64_t start, std::uint64_t end) {
    while (next_ < by_start_.size() && all_[by_start_[next_]].start < end) active_.push_back(by_start_[next_++]);
    std::erase_if(active_, [&](std::size_t i) { return all_[i].end <= start; });
    std::vector<std::size_t> reaching;
    for (std::size_t i : active_) {
      if (all_[i].start < end && all_[i].end > start) reaching.push_back(i);
    }
    std::sort(reaching.begin(), reaching.end());
    found_.clear();
    for (std::size_t i : reaching) found_.push_back(all_[i]);
    return found_;
  }

 private:
  std::span<const Annotation> all_;
  std::vector<std::size_t> by_start_;
  std::size_t next_ = 0;
  std::vector<std::size_t> active_;
  std::vector<Annotation> found_;
};

class BlockWriter {
 public:
  explicit BlockWriter(const WriterSource& source) : source_(source), links_(source.annotations) {}
  std::string write(std::vector<std::uint64_t>* line_map);

 private:
  std::string_view line_text(std::size_t i) const {
    return source_.text.substr(lines_[i].start, lines_[i].end - lines_[i].start);
  }
  const Block& block(std::size_t i) const { return source_.blocks[i]; }
  // The source with only the links and images that reach the line.
  WriterSource line_source(std::size_t line) {
    WriterSource source = source_;
    source.annotations = links_.overlapping(lines_[line].start, lines_[line].end);
    return source;
  }
  void plan_lines();
  void plan_lists();
  void plan_tables();
  bool list_gap_is_blank(std::size_t line, std::size_t previous) const;
  void write_separator(std::size_t line, std::optional<std::size_t> previous);
  void write_line(std::size_t line);
  void write_list_item(std::size_t line);
  void write_table_row(std::size_t line, bool header);
  void open_code_block(std::size_t line);
  void close_code_block();
  std::uint64_t current_line();
  bool ends_with_line_feed() const { return !out_.empty() && out_.back() == '\n'; }

  const WriterSource& source_;
  LinkSweep links_;
  std::string out_;
  std::vector<LineRange> lines_;
  std::vector<bool> written_, continued_;
  std::vector<ListLine> list_lines_;
  std::vector<bool> loose_;
  std::vector<bool> blank_before_;  // list lines that need a blank line before them
  std::vector<bool> table_start_;   // table rows that begin a table (its header)
  std::array<std::uint64_t, COUNTER_DEPTHS> counters_{};
  std::array<std::size_t, 256> content_column_{};
  std::size_t item_column_ = 0;
  std::size_t table_columns_ = 0;  // of the table being written
  std::string fence_;
  std::size_t counted_ = 0;
  std::uint64_t line_feeds_ = 0;
};

std::uint64_t BlockWriter::current_line() {
  line_feeds_ += static_cast<std::uint64_t>(std::count(out_.begin() + static_cast<std::ptrdiff_t>(counted_), out_.end(), '\n'));
  counted_ = out_.size();
  return line_feeds_;
}

void BlockWriter::plan_lines() {
  std::uint64_t start = 0;
  for (;;) {
    std::size_t end = source_.text.find('\n', start);
    if (end == std::string_view::npos) {
      lines_.push_back({start, source_.text.size()});
      break;
    }
    lines_.push_back({start, end});
    start = end + 1;
  }
  written_.assign(lines_.size(), false);
  continued_.assign(lines_.size(), false);
  for (std::size_t i = 0; i < lines_.size() && i < source_.blocks.size(); ++i) {
    const Block& b = block(i);
    bool empty = lines_[i].start == lines_[i].end;
    // Empty paragraph and quote lines are not lines of the Markdown form
    // (a paragraph with a blank line after it is the exception).
    if (empty && ((b.kind.is(BlockTag::Paragraph) && !b.space_after) || b.kind.is(BlockTag::Blockquote))) continue;
    written_[i] = true;
    // A hard break joins two lines of one paragraph, list item or quote;
    // anywhere else the line is written as a block of its own.
    BlockTag tag = b.kind.tag;
    bool joinable = tag == BlockTag::Paragraph || tag == BlockTag::UnorderedListItem ||
                    tag == BlockTag::OrderedListItem || tag == BlockTag::Blockquote;
    continued_[i] = b.continuation && joinable && !empty && i > 0 && written_[i - 1] &&
                    block(i - 1).kind.tag == tag && block(i - 1).depth == b.depth &&
                    lines_[i - 1].start != lines_[i - 1].end;
  }
}

void BlockWriter::plan_tables() {
  // A table begins at a row after any other line, and at a row where a table
  // annotation begins: two tables read in a row stay two tables.
  std::vector<std::uint64_t> starts;
  for (const Annotation& annotation : source_.annotations) {
    if (std::holds_alternative<TableData>(annotation.kind)) starts.push_back(annotation.start);
  }
  std::sort(starts.begin(), starts.end());
  table_start_.assign(lines_.size(), false);
  for (std::size_t i = 0; i < lines_.size() && i < source_.blocks.size(); ++i) {
    if (!block(i).kind.is(BlockTag::TableRow)) continue;
    table_start_[i] = i == 0 || !block(i - 1).kind.is(BlockTag::TableRow) ||
                      std::binary_search(starts.begin(), starts.end(), lines_[i].start);
  }
}

void BlockWriter::plan_lists() {
  list_lines_.assign(lines_.size(), ListLine{});
  blank_before_.assign(lines_.size(), false);
  struct Open {
    std::uint8_t depth;        // as written
    std::uint8_t model_depth;  // as the document has it
    BlockTag tag;
    std::size_t list;
  };
  std::vector<Open> open;
  std::optional<std::size_t> previous;  // previous written line
  std::size_t item = 0;                 // line of the current item
  for (std::size_t i = 0; i < lines_.size() && i < source_.blocks.size(); ++i) {
    if (!written_[i]) continue;
    if (!is_list(block(i))) {
      open.clear();
      previous = i;
      continue;
    }
    if (continued_[i]) {
      list_lines_[i] = list_lines_[item];
      list_lines_[i].starts_list = false;
      previous = i;
      continue;
    }
    bool in_run = previous && is_list(block(*previous));
    if (!in_run) open.clear();
    // Items at one depth of the document stay siblings, and an item nests at
    // most one level below the item it follows: the written depth follows
    // the open lists, so a run that starts deeper than 0 (after a paragraph)
    // keeps its shape one level up.
    std::uint8_t model_depth = block(i).depth;
    auto parent = std::find_if(open.rbegin(), open.rend(), [&](const Open& o) { return o.model_depth <= model_depth; });
    std::uint8_t depth = 0;
    if (parent != open.rend()) {
      depth = parent->model_depth == model_depth ? parent->depth : static_cast<std::uint8_t>(parent->depth + 1);
    }
    BlockTag tag = block(i).kind.tag;
    while (!open.empty() && open.back().depth > depth) open.pop_back();
    bool continues_list = !open.empty() && open.back().depth == depth && open.back().tag == tag;
    // An empty item cannot begin a list right below another item's text (it
    // would read as that text's continuation): a blank line goes before it,
    // which makes the list around it loose.
    bool empty = lines_[i].start == lines_[i].end;
    if (in_run && empty && !continues_list && lines_[*previous].start != lines_[*previous].end) {
      blank_before_[i] = true;
      auto around = std::find_if(open.rbegin(), open.rend(), [&](const Open& o) { return o.depth + 1 == depth; });
      if (around != open.rend()) loose_[around->list] = true;
    }
    ListLine line{depth, 0, false, tag};
    if (continues_list) {
      line.list = open.back().list;
      open.back().model_depth = model_depth;
      // A blank line between two items of one list makes the whole list
      // loose in Markdown, so looseness is decided per list.
      if (list_lines_[item].depth == depth && block(*previous).space_after) loose_[line.list] = true;
    } else {
      if (!open.empty() && open.back().depth == depth) open.pop_back();
      line.list = loose_.size();
      line.starts_list = true;
      loose_.push_back(false);
      open.push_back({depth, model_depth, tag, line.list});
    }
    list_lines_[i] = line;
    item = i;
    previous = i;
  }
}

bool BlockWriter::list_gap_is_blank(std::size_t line, std::size_t previous) const {
  const ListLine& now = list_lines_[line];
  const ListLine& before = list_lines_[previous];
  if (blank_before_[line]) return true;
  if (now.depth > before.depth) return false;
  // A new outermost list after another one: reading ends the first list
  // with a blank line after its last item.
  if (now.starts_list) return now.depth == 0;
  if (now.depth == before.depth) return loose_[now.list];
  return false;
}

void BlockWriter::write_separator(std::size_t line, std::optional<std::size_t> previous) {
  bool has_front_matter = source_.front_matter && source_.front_matter->has_value();
  if (has_front_matter && line == 0) {
    out_.push_back('\n');
    return;
  }
  if (out_.empty()) return;
  if (continued_[line]) {
    if (!ends_with_line_feed()) out_.append("\\\n");
    return;
  }
  const Block& b = block(line);
  bool code_pair = previous && block(*previous).kind.is(BlockTag::CodeBlock) && b.kind.is(BlockTag::CodeBlock);
  if (!ends_with_line_feed() || code_pair) out_.push_back('\n');
  if (!previous) {
    out_.push_back('\n');
    return;
  }
  const Block& p = block(*previous);
  if (p.kind.is(BlockTag::Blockquote) && b.kind.is(BlockTag::Blockquote)) {
    out_.push_back('>');
    for (unsigned i = 0; i < b.depth; ++i) out_.append(" >");
    out_.push_back('\n');
  } else if (is_list(p) && is_list(b)) {
    if (list_gap_is_blank(line, *previous)) out_.push_back('\n');
  } else if ((p.kind.is(BlockTag::CodeBlock) && b.kind.is(BlockTag::CodeBlock)) ||
             (p.kind.is(BlockTag::TableRow) && b.kind.is(BlockTag::TableRow) && !table_start_[line])) {
  } else {
    out_.push_back('\n');
  }
}

void BlockWriter::write_list_item(std::size_t line) {
  const ListLine& list_line = list_lines_[line];
  SegmentPlace place{true, false, false};
  if (continued_[line]) {
    out_.append(item_column_, ' ');
    push_line_segment(out_, lines_[line].start, lines_[line].end, line_source(line), place);
    return;
  }
  std::size_t indent = list_line.depth == 0 ? 0 : content_column_[list_line.depth - 1];
  out_.append(indent, ' ');
  std::size_t marker_width = 2;
  if (list_line.tag == BlockTag::OrderedListItem) {
    // Items deeper than the counters reach share the deepest counter.
    std::size_t level = std::min<std::size_t>(list_line.depth, COUNTER_DEPTHS - 1);
    ++counters_[level];
    for (std::size_t deeper = level + 1; deeper < COUNTER_DEPTHS; ++deeper) counters_[deeper] = 0;
    std::string marker = std::to_string(counters_[level]) + ". ";
    out_.append(marker);
    marker_width = marker.size();
  } else {
    out_.append("- ");
  }
  item_column_ = indent + marker_width;
  content_column_[list_line.depth] = item_column_;
  push_line_segment(out_, lines_[line].start, lines_[line].end, line_source(line), place);
}

void BlockWriter::write_table_row(std::size_t line, bool header) {
  // Every row of a table is written with as many cells as its widest row:
  // the parser pads short rows and drops cells past the header's width. The
  // width is measured once, at the header.
  if (header) {
    table_columns_ = 0;
    for (std::size_t i = line; i < lines_.size() && i < source_.blocks.size() && block(i).kind.is(BlockTag::TableRow) &&
                               (i == line || !table_start_[i]);
         ++i) {
      table_columns_ = std::max<std::size_t>(
          table_columns_, static_cast<std::size_t>(std::count(line_text(i).begin(), line_text(i).end(), '\t')) + 1);
    }
  }
  std::size_t columns = table_columns_;
  SegmentPlace place{false, true, false};
  WriterSource row_source = line_source(line);
  out_.push_back('|');
  std::uint64_t cell_start = lines_[line].start;
  std::size_t cells = 0;
  for (;;) {
    std::size_t tab = source_.text.find('\t', cell_start);
    std::uint64_t cell_end = tab == std::string_view::npos || tab > lines_[line].end ? lines_[line].end : tab;
    out_.push_back(' ');
    push_inline_runs(out_, cell_start, cell_end, row_source, place);
    out_.append(" |");
    ++cells;
    if (cell_end >= lines_[line].end) break;
    cell_start = cell_end + 1;
  }
  for (; cells < columns; ++cells) out_.append("  |");
  if (!header) return;
  const TableData* table = nullptr;
  for (const Annotation& annotation : source_.annotations) {
    const auto* data = std::get_if<TableData>(&annotation.kind);
    if (data && annotation.start <= lines_[line].start && lines_[line].start < annotation.end) {
      table = data;
      break;
    }
  }
  out_.append("\n|");
  for (std::size_t column = 0; column < columns; ++column) {
    ColumnAlign align = table && column < table->alignments.size() ? table->alignments[column] : ColumnAlign::None;
    switch (align) {
      case ColumnAlign::Left: out_.append(" :--- |"); break;
      case ColumnAlign::Center: out_.append(" :---: |"); break;
      case ColumnAlign::Right: out_.append(" ---: |"); break;
      default: out_.append(" --- |"); break;
    }
  }
}

void BlockWriter::open_code_block(std::size_t line) {
  const std::optional<std::string>& lang = block(line).kind.lang;
  // Backquotes cannot stand in a backquote fence's info string.
  char marker = lang && lang->find('`') != std::string::npos ? '~' : '`';
  // The fence is longer than any run of its character that starts a line of
  // the block, so that no code line closes it.
  std::size_t longest = 0;
  for (std::size_t i = line; i < lines_.size() && i < source_.blocks.size() && block(i).kind.is(BlockTag::CodeBlock); ++i) {
    std::string_view text = line_text(i);
    std::size_t spaces = 0;
    while (spaces < text.size() && spaces < 3 && text[spaces] == ' ') ++spaces;
    std::size_t run = 0;
    while (spaces + run < text.size() && text[spaces + run] == marker) ++run;
    longest = std::max(longest, run);
  }
  fence_.assign(std::max<std::size_t>(3, longest + 1), marker);
  out_.append(fence_);
  if (lang) {
    // A language starting with the fence character would lengthen the fence.
    if (!lang->empty() && lang->front() == marker) out_.push_back(' ');
    for (std::size_t i = 0; i < lang->size(); ++i) {
      char c = (*lang)[i];
      if (c == '\\' || (c == '&' && looks_like_character_reference(*lang, i))) out_.push_back('\\');
      out_.push_back(c);
    }
  }
  out_.push_back('\n');
}

void BlockWriter::close_code_block() {
  out_.push_back('\n');
  out_.append(fence_);
}

void BlockWriter::write_line(std::size_t line) {
  const Block& b = block(line);
  SegmentPlace place{true, false, false};
  switch (b.kind.tag) {
    case BlockTag::Paragraph:
      push_line_segment(out_, lines_[line].start, lines_[line].end, line_source(line), place);
      break;
    case BlockTag::Heading: {
      out_.append(std::clamp<unsigned>(b.kind.level, 1, 6), '#');
      out_.push_back(' ');
      place.heading = true;
      push_line_segment(out_, lines_[line].start, lines_[line].end, line_source(line), place);
      break;
    }
    case BlockTag::HorizontalRule: out_.append("---"); break;
    case BlockTag::SceneBreak: out_.append("***"); break;
    case BlockTag::UnorderedListItem:
    case BlockTag::OrderedListItem: write_list_item(line); break;
    case BlockTag::Blockquote:
      for (unsigned i = 0; i <= b.depth; ++i) out_.append("> ");
      push_line_segment(out_, lines_[line].start, lines_[line].end, line_source(line), place);
      break;
    case BlockTag::TableRow:
      write_table_row(line, table_start_[line]);
      break;
    case BlockTag::CodeBlock:
      out_.append(line_text(line));
      break;
  }
}

std::string BlockWriter::write(std::vector<std::uint64_t>* line_map) {
  bool has_front_matter = source_.front_matter && source_.front_matter->has_value();
  if (has_front_matter) out_.append(**source_.front_matter);
  plan_lines();
  plan_lists();
  plan_tables();
  // The line after the last one written: where an unwritten line maps.
  std::uint64_t first_body_line = has_front_matter ? current_line() + 1 : 0;
  std::optional<std::uint64_t> after_written;
  std::optional<std::size_t> previous;
  if (line_map) line_map->assign(lines_.size() + 1, 0);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i >= source_.blocks.size() || !written_[i]) {
      if (line_map) (*line_map)[i] = after_written.value_or(first_body_line);
      continue;
    }
    const Block& b = block(i);
    // A rule first in a file without front matter is written "___": "---"
    // there would open front matter when the file is read again.
    bool leading_rule = out_.empty() && b.kind.is(BlockTag::HorizontalRule);
    write_separator(i, previous);
    if (!(is_list(b) && list_lines_[i].tag == BlockTag::OrderedListItem)) counters_.fill(0);
    bool opens_code = b.kind.is(BlockTag::CodeBlock) && (!previous || *previous != i - 1 || !block(i - 1).kind.is(BlockTag::CodeBlock));
    if (opens_code) open_code_block(i);
    if (line_map) (*line_map)[i] = current_line();
    if (leading_rule) {
      out_.append("___");
    } else {
      write_line(i);
    }
    bool closes_code = b.kind.is(BlockTag::CodeBlock) &&
                       (i + 1 >= lines_.size() || i + 1 >= source_.blocks.size() || !block(i + 1).kind.is(BlockTag::CodeBlock));
    if (closes_code) close_code_block();
    after_written = current_line() + 1;
    previous = i;
  }
  if (line_map) line_map->back() = after_written.value_or(first_body_line);
  if (!out_.empty() && out_.back() != '\n') out_.push_back('\n');
  return std::move(out_);
}

}  // namespace

std::string to_markdown(const WriterSource& source) { return BlockWriter(source).write(nullptr); }

std::string to_markdown_with_line_map(const WriterSource& source, std::vector<std::uint64_t>& line_map) {
  return BlockWriter(source).write(&line_map);
}

std::string to_markdown(std::string_view text, const Document& document) {
  // The writer reads the lists by index many times over: one flat copy each.
  const std::vector<Block> blocks = document.blocks().to_vector();
  const std::vector<InlineSpan> spans = document.spans().to_vector();
  const std::vector<Annotation> annotations = document.annotations().to_vector();
  WriterSource source{text, blocks, spans, annotations, &document.front_matter()};
  return to_markdown(source);
}

std::string to_markdown(const ParsedDocument& document) {
  WriterSource source{document.text, document.blocks, document.spans, document.annotations, &document.front_matter};
  return to_markdown(source);
}

}  // namespace tessary::markdown
