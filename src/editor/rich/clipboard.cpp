/*
 * Hashes text, finds the visual line under a caret, captures the styles of a range and lays them
 * over inserted text. A captured fragment counts its offsets from the start of its range, so
 * apply_fragment can shift it to wherever the text lands. The text must already be in the document
 * when apply_fragment runs, since it reads the landing line and the document length after the
 * insertion.
 */
#include "editor/rich/clipboard.h"

#include <algorithm>

#include "core/check.h"
#include "document/style.h"
#include "editor/rich/lines.h"
#include "editor/shared/outside_text.h"
#include "editor/undo/undo_apply.h"

namespace tessary::editor {

using document::Block;
using document::InlineSpan;

namespace {

constexpr const char* LOG_TARGET = "tessary::editor::clipboard";

}  // namespace

std::uint64_t fnv1a_64(std::string_view bytes) {
  std::uint64_t hash = FNV1A_64_OFFSET_BASIS;
  for (const char byte : bytes) {
    // The cast keeps a byte above 0x7F from being sign-extended where char is signed, which would
    // disturb the upper bits of the hash.
    hash ^= static_cast<unsigned char>(byte);
    hash *= FNV1A_64_PRIME;
  }
  return hash;
}

std::optional<ByteRange> caret_visual_line(const text_layout::TextLayout& layout, std::uint64_t caret,
                                           std::uint8_t affinity, const Rope& text) {
  const auto& lines = layout.lines;
  if (lines.empty()) return std::nullopt;
  // The search needs the lines in ascending order of end. With lines [0, 5) and [5, 9), caret 5
  // gives index 1, and affinity 0 then steps back to 0; caret 9 is past both ends and is held to
  // the last line.
  auto first_after = std::partition_point(lines.begin(), lines.end(),
                                          [caret](const text_layout::LayoutLine& line) { return line.end <= caret; });
  std::size_t index = std::min(static_cast<std::size_t>(first_after - lines.begin()), lines.size() - 1);
  if (index > 0 && affinity == 0 && lines[index].start == caret) --index;
  return ByteRange{snap_to_text(text, lines[index].start), snap_to_text(text, lines[index].end)};
}

ClipboardFragment capture_fragment(const document::Document& document, std::uint64_t start, std::uint64_t end) {
  ClipboardFragment fragment;
  if (!TESSARY_PRECONDITION(start < end && end <= document.len(), LOG_TARGET)) return fragment;
  const std::uint64_t last_block = document.blocks().size() - 1;
  const std::uint64_t first = std::min(document.text().line_of_offset(start), last_block);
  const std::uint64_t last = std::min(document.text().line_of_offset(std::max(start, end - 1)), last_block);
  fragment.blocks.assign(document.blocks().begin() + static_cast<std::ptrdiff_t>(first),
                         document.blocks().begin() + static_cast<std::ptrdiff_t>(last) + 1);
  // A range that ends with an LF also holds the empty start of the next line.
  if (document.text().byte_at(end - 1) == '\n') fragment.blocks.push_back(Block{});

  for (const InlineSpan& span : document::spans_overlapping(document, start, end)) {
    fragment.spans.push_back({std::max(span.start, start) - start, std::min(span.end, end) - start, span.style});
  }
  fragment.annotations = document::collect_annotations_in_range(document.annotations(), start, end);
  return fragment;
}

void WysiwygEditor::apply_fragment(std::uint64_t offset, const document::EditCounts& inserted,
                                   const ClipboardFragment& fragment) {
  // A fragment whose block count does not fit the inserted LFs is ignored whole, spans and
  // annotations included.
  if (fragment.blocks.size() != inserted.line_feeds + 1) return;
  const std::uint64_t end = offset + inserted.bytes;

  if (!fragment.spans.empty()) {
    std::vector<InlineSpan> restyled;
    restyled.reserve(fragment.spans.size());
    for (const InlineSpan& span : fragment.spans) {
      const std::uint64_t span_start = std::min(span.start, inserted.bytes);
      const std::uint64_t span_end = std::min(span.end, inserted.bytes);
      if (span_start < span_end) restyled.push_back({offset + span_start, offset + span_end, span.style});
    }
    set_spans_recorded(offset, end, std::move(restyled));
  }

  if (!fragment.annotations.empty()) {
    std::vector<document::Annotation> moved = fragment.annotations;
    for (document::Annotation& annotation : moved) {
      annotation.start += offset;
      annotation.end += offset;
    }
    add_annotations_recorded(std::move(moved));
  }

  if (inserted.line_feeds == 0) return;
  const std::uint64_t landing_line = inserted.line;
  // This is a copy because the landing line's block is overwritten below, while its old kind is
  // still needed for the last line.
  const Block landing = document().blocks()[landing_line];
  const std::uint64_t landing_start = document().text().line_start(landing_line);
  const Block& first = fragment.blocks.front();
  // Text inserted at a line start brings its own kind; further in, the line keeps the kind it had.
  if (offset == landing_start) {
    set_block_recorded(landing_line, Block{first.kind, first.depth, landing.continuation, first.space_after});
  } else {
    set_block_recorded(landing_line, Block{landing.kind, landing.depth, landing.continuation, first.space_after});
  }
  for (std::uint64_t i = 1; i < inserted.line_feeds; ++i) {
    set_block_recorded(landing_line + i, fragment.blocks[i]);
  }
  // The line after the inserted text goes on with the rest of the landing
  // line (or at least its LF) unless the text reached the end of the document.
  const std::uint64_t last_line = landing_line + inserted.line_feeds;
  if (end < document().len()) {
    set_block_recorded(last_line, Block{landing.kind, landing.depth, false, landing.space_after});
  } else {
    set_block_recorded(last_line, fragment.blocks.back());
  }
}

}  // namespace tessary::editor
