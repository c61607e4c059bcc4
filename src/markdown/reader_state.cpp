/*
 * Builds a document as flat text with blocks and styled spans laid over it by offset. Text goes in
 * through append, which grows the last span or adds one; end_line closes the line and turns the
 * pending fields into its block, and push_block moves line_start, which is how an empty line is
 * recognised. finish comes last: it trims the final line feed, tidies the offsets and moves
 * everything out, so the state is spent afterwards.
 */
#include "markdown/reader_state.h"

#include <algorithm>

namespace tessary::markdown {

using namespace document;

InlineStyle ReaderState::current_style() const {
  InlineStyle style;
  style.bold = strong_depth.active();
  style.italic = emphasis_depth.active();
  style.strikethrough = strikethrough_depth.active();
  style.highlight = highlight_depth.active() || line_highlight;
  return style;
}

void ReaderState::append(std::string_view appended, const InlineStyle& style) {
  if (appended.empty()) return;
  std::string spaced;
  // A space is one byte like the tab, so offsets taken from the size still hold. spaced is
  // declared outside this block because the view points into it until the text is appended.
  if (in_table_cell && appended.find('\t') != std::string_view::npos) {
    spaced.assign(appended);
    std::replace(spaced.begin(), spaced.end(), '\t', ' ');
    appended = spaced;
  }
  if (!spans.empty() && spans.back().style == style && spans.back().end == text.size()) {
    spans.back().end += appended.size();
  } else {
    spans.push_back({text.size(), text.size() + appended.size(), style});
  }
  text.append(appended);
}

void ReaderState::push_block(Block block) {
  blocks.push_back(std::move(block));
  line_start = text.size();
  line_highlight = false;
}

// The pending fields stay set here; flush_pending_line resets them afterwards through
// clear_pending.
void ReaderState::end_line() {
  append("\n", InlineStyle{});
  Block block;
  block.kind = pending_kind.value_or(BlockKind::paragraph());
  block.depth = pending_depth;
  block.continuation = pending_continuation;
  push_block(std::move(block));
}

void ReaderState::clear_pending() {
  pending_kind.reset();
  pending_depth = 0;
  pending_continuation = false;
}

void ReaderState::flush_pending_line() {
  if (pending_kind && !line_is_empty()) {
    end_line();
    clear_pending();
    item_flag = false;
  }
}

void ReaderState::drop_empty_paragraph_line() { clear_pending(); }

// The outermost list is depth 0, so three open lists give 2; the cap keeps the narrowing cast from
// wrapping.
std::uint8_t ReaderState::list_depth() const {
  std::size_t depth = lists.empty() ? 0 : lists.size() - 1;
  return static_cast<std::uint8_t>(std::min<std::size_t>(depth, 255));
}

std::uint8_t ReaderState::quote_line_depth() const {
  std::uint32_t depth = quote_depth.value == 0 ? 0 : quote_depth.value - 1;
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(depth, 255));
}

ParsedDocument ReaderState::finish(std::optional<std::string> front_matter) {
  // Text left without its line (never expected) still gets one.
  if (!line_is_empty()) end_line();
  if (blocks.empty()) blocks.push_back(Block{});
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
    std::uint64_t length = text.size();
    for (InlineSpan& span : spans) {
      span.start = std::min(span.start, length);
      span.end = std::min(span.end, length);
    }
    // Bold "x" and its plain line feed have spans [0, 1) and [1, 2); with length 1 the second
    // clamps to [1, 1) and is dropped.
    std::erase_if(spans, [](const InlineSpan& s) { return s.start >= s.end; });
    for (Annotation& annotation : annotations) {
      annotation.start = std::min(annotation.start, length);
      annotation.end = std::min(annotation.end, length);
    }
    std::erase_if(annotations, [](const Annotation& a) { return a.start >= a.end; });
  }
  // Even an empty text leaves with one plain span.
  if (spans.empty()) {
    spans.push_back({0, text.size(), InlineStyle{}});
  } else {
    std::vector<InlineSpan> merged;
    merged.reserve(spans.size());
    for (const InlineSpan& span : spans) {
      if (!merged.empty() && merged.back().style == span.style && merged.back().end == span.start) {
        merged.back().end = span.end;
      } else {
        merged.push_back(span);
      }
    }
    spans = std::move(merged);
  }
  ParsedDocument result;
  result.text = std::move(text);
  result.blocks = std::move(blocks);
  result.spans = std::move(spans);
  result.annotations = std::move(annotations);
  result.front_matter = std::move(front_matter);
  return result;
}

}  // namespace tessary::markdown
