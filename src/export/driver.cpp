/*
 * Walks documents line by line and tells an ExportWriter what it meets: blocks, table cells,
 * styled pieces of text, and the beginnings and ends of links and images. walk_lines pairs line k
 * of the text with block k and sends table rows through export_row; both paths end in
 * export_inline, which cuts a byte range wherever the style or an annotation changes. All offsets
 * are bytes into the whole text, and SoundContents first makes sure that they fall on character
 * boundaries. The public functions differ in whether they also begin and finish the output.
 */
#include "export/driver.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/try.h"
#include "document/document.h"

namespace tessary::exporting {
namespace {

using document::Annotation;
using document::Block;
using document::BlockTag;
using document::InlineSpan;
using document::InlineStyle;

// Offsets are meant to lie on character boundaries inside the text; one that
// does not is clamped to the text and moved back to the start of its
// character, so that no piece is ever cut inside a character.
std::uint64_t snap(std::string_view text, std::uint64_t offset) {
  // In UTF-8 a byte of the form 10xxxxxx continues a character. In "a" followed by a two-byte
  // character, offset 2 moves back to 1, offset 3 is the end and stays, and offset 9 becomes 3.
  std::uint64_t at = std::min<std::uint64_t>(offset, text.size());
  while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

bool on_boundary(std::string_view text, std::uint64_t offset) { return snap(text, offset) == offset; }

// The spans and annotations the walk reads: the document's own when every
// offset is sound (the usual case, no copy), else snapped copies.
class SoundContents {
 public:
  SoundContents(std::string_view text, const document::ParsedDocument& contents) {
    spans_ = contents.spans;
    annotations_ = contents.annotations;
    const bool spans_sound = std::ranges::all_of(contents.spans, [&](const InlineSpan& span) {
      return on_boundary(text, span.start) && on_boundary(text, span.end) && span.start <= span.end;
    });
    if (!spans_sound) {
      spans_copy_.reserve(contents.spans.size());
      for (InlineSpan span : contents.spans) {
        span.start = snap(text, span.start);
        // A span whose end lies before its start becomes empty, and export_inline skips it.
        span.end = std::max(span.start, snap(text, span.end));
        spans_copy_.push_back(span);
      }
      std::ranges::stable_sort(spans_copy_, {}, &InlineSpan::start);
      spans_ = spans_copy_;
    }
    const bool annotations_sound = std::ranges::all_of(contents.annotations, [&](const Annotation& annotation) {
      return on_boundary(text, annotation.start) && on_boundary(text, annotation.end);
    });
    if (!annotations_sound) {
      // The copies keep their places in the list, since by_start_ and the callers refer to
      // annotations by index.
      annotations_copy_ = contents.annotations;
      for (Annotation& annotation : annotations_copy_) {
        annotation.start = snap(text, annotation.start);
        annotation.end = snap(text, annotation.end);
      }
      annotations_ = annotations_copy_;
    }
    for (std::size_t i = 0; i < annotations_.size(); ++i) {
      const Annotation& annotation = annotations_[i];
      // Alternative 2 of the kind variant is left out by its position, so reordering the
      // alternatives would change which kind is skipped. Empty and reversed ranges are dropped
      // here too.
      if (annotation.kind.index() != 2 && annotation.start < annotation.end) by_start_.push_back(i);
    }
    std::ranges::stable_sort(by_start_, {}, [&](std::size_t i) { return annotations_[i].start; });
    std::uint64_t reach = 0;
    for (const std::size_t i : by_start_) {
      // A running maximum never falls, which is what allows the binary search in overlapping,
      // although the ends themselves are in no order.
      reach = std::max(reach, annotations_[i].end);
      reach_.push_back(reach);
    }
  }

  // The links and images overlapping [start, end), in list order. The ones
  // sorted by start up to the first whose running maximum of ends passes
  // `start` cannot overlap, so a long document is not scanned per line.
  void overlapping(std::uint64_t start, std::uint64_t end, std::vector<std::size_t>& found) const {
    found.clear();
    // With annotations [0, 4), [2, 10) and [5, 6) the maxima are 4, 10 and 10. A query for [7, 9)
    // starts at the second, finds it, and drops the third because it ends at 6.
    auto first = std::ranges::upper_bound(reach_, start);
    for (std::size_t at = static_cast<std::size_t>(first - reach_.begin()); at < by_start_.size(); ++at) {
      const Annotation& annotation = annotations_[by_start_[at]];
      // The rest start at least as late, so none of them can overlap either.
      if (annotation.start >= end) break;
      if (annotation.end > start) found.push_back(by_start_[at]);
    }
    // Back from order of start to list order, which decides the order of begins and ends that fall
    // on the same offset.
    std::ranges::sort(found);
  }

  std::span<const InlineSpan> spans() const { return spans_; }
  std::span<const Annotation> annotations() const { return annotations_; }

 private:
  // These may view the copies below, so the object has to stay in place while they are used;
  // walk_lines keeps it as a local and passes it by reference.
  std::span<const InlineSpan> spans_;
  std::span<const Annotation> annotations_;
  std::vector<InlineSpan> spans_copy_;
  std::vector<Annotation> annotations_copy_;
  std::vector<std::size_t> by_start_;
  std::vector<std::uint64_t> reach_;
};

// An annotation cut to the current line or cell. A link over [3, 20) across the lines [0, 10) and
// [11, 25) becomes [3, 10) and then [11, 20), so the writer sees it begin and end once on each
// line.
struct Clipped {
  const Annotation* annotation;
  std::uint64_t start;
  std::uint64_t end;
  bool begun = false;
  bool ended = false;
};

// The walk of one line or one cell, the bytes [start, end) of the document.
ExportStep export_inline(std::string_view text, std::uint64_t start, std::uint64_t end, const SoundContents& contents,
                         ExportWriter& writer) {
  if (start >= end) return {};
  // Kept between calls to reuse its storage. Its contents are turned into `annotations` before the
  // writer is first called.
  thread_local std::vector<std::size_t> found;
  contents.overlapping(start, end, found);
  std::vector<Clipped> annotations;
  annotations.reserve(found.size());
  for (const std::size_t i : found) {
    const Annotation& annotation = contents.annotations()[i];
    annotations.push_back({&annotation, std::max(annotation.start, start), std::min(annotation.end, end)});
  }
  // Only annotations that were begun are ended, so begins and ends balance
  // even where spans leave a gap.
  const auto end_at = [&](std::uint64_t at) -> ExportStep {
    for (Clipped& clipped : annotations) {
      if (clipped.begun && !clipped.ended && clipped.end == at) {
        clipped.ended = true;
        TESSARY_TRY(writer.end_annotation(*clipped.annotation));
      }
    }
    return {};
  };
  const auto begin_at = [&](std::uint64_t at) -> ExportStep {
    for (Clipped& clipped : annotations) {
      if (!clipped.begun && clipped.start == at) {
        clipped.begun = true;
        TESSARY_TRY(writer.begin_annotation(*clipped.annotation));
      }
    }
    return {};
  };

  // Writers are taken to be in the plain style at the start of a range, which the reset at the end
  // of this function ensures for the next one.
  InlineStyle current;
  // Text is written only where a span covers it.
  for (const InlineSpan& span : document::spans_overlapping(contents.spans(), start, end)) {
    std::uint64_t u = std::max(span.start, start);
    const std::uint64_t v = std::min(span.end, end);
    if (u >= v) continue;
    // The style is set before annotations begin, because a writer may produce text in
    // begin_annotation, as the Word writers do for an image's URL.
    if (span.style != current) TESSARY_TRY(writer.set_inline_style(span.style));
    // Closes what ended exactly where the previous span did, before anything new begins. At the
    // start of the range nothing has begun yet.
    if (u > start) TESSARY_TRY(end_at(u));
    TESSARY_TRY(begin_at(u));
    while (u < v) {
      // The piece runs to the nearest annotation edge after u, or to the end of the span. A span
      // [0, 10) with a link over [3, 6) is written as [0, 3), [3, 6) and [6, 10).
      std::uint64_t w = v;
      for (const Clipped& clipped : annotations) {
        if (clipped.start > u && clipped.start < w) w = clipped.start;
        if (clipped.end > u && clipped.end < w) w = clipped.end;
      }
      TESSARY_TRY(writer.write_text(text.substr(u, w - u)));
      // An edge at the very end of the span is left to the next span or to the closing loop below.
      if (w < v) {
        TESSARY_TRY(end_at(w));
        TESSARY_TRY(begin_at(w));
      }
      u = w;
    }
    current = span.style;
  }
  // Ends what reaches the end of the range, so no link stays open when the writer is told that the
  // cell or block ends.
  for (Clipped& clipped : annotations) {
    if (clipped.begun && !clipped.ended) {
      clipped.ended = true;
      TESSARY_TRY(writer.end_annotation(*clipped.annotation));
    }
  }
  if (current.any()) TESSARY_TRY(writer.set_inline_style(InlineStyle{}));
  return {};
}

// Gives the first table annotation in list order that covers the offset, or null when there is
// none.
const document::TableData* table_at(const SoundContents& contents, std::uint64_t offset) {
  for (const Annotation& annotation : contents.annotations()) {
    const auto* table = std::get_if<document::TableData>(&annotation.kind);
    if (table && annotation.start <= offset && annotation.end > offset) return table;
  }
  return nullptr;
}

ExportStep export_row(std::string_view text, std::uint64_t line_start, std::string_view line, bool first_row,
                      const Block& block, const SoundContents& contents, ExportWriter& writer) {
  TESSARY_TRY(writer.begin_block(block));
  std::uint64_t cell_start = line_start;
  std::size_t index = 0;
  while (true) {
    // find works within the line while cell offsets count from the start of the text. For "a\tb"
    // at offset 20 the tab is found at 1, giving the cells [20, 21) and [22, 23). A line without
    // tabs is a single cell, and a trailing tab adds an empty last one.
    const std::size_t tab = line.find('\t', cell_start - line_start);
    const std::uint64_t cell_end = tab == std::string_view::npos ? line_start + line.size() : line_start + tab;
    TESSARY_TRY(writer.begin_cell(index));
    TESSARY_TRY(export_inline(text, cell_start, cell_end, contents, writer));
    TESSARY_TRY(writer.end_cell());
    if (tab == std::string_view::npos) break;
    cell_start = cell_end + 1;
    ++index;
  }
  TESSARY_TRY(writer.end_block(block));
  // The header ends only after its row's end_block. Without a table annotation at the row the
  // writer gets an empty list of alignments.
  if (first_row) {
    const document::TableData* table = table_at(contents, line_start);
    TESSARY_TRY(writer.end_table_header(table ? std::span<const document::ColumnAlign>(table->alignments)
                                      : std::span<const document::ColumnAlign>()));
  }
  return {};
}

ExportStep walk_lines(std::string_view text, const document::ParsedDocument& contents, ExportWriter& writer) {
  const SoundContents sound(text, contents);
  const std::span<const Block> blocks = contents.blocks;
  std::uint64_t line_start = 0;
  for (std::size_t k = 0;; ++k) {
    const std::size_t feed = text.find('\n', line_start);
    const std::uint64_t line_end = feed == std::string_view::npos ? text.size() : feed;
    const std::string_view line = text.substr(line_start, line_end - line_start);
    // Lines beyond the last block have no kind and are not exported.
    if (k >= blocks.size()) break;
    const Block& block = blocks[k];
    if (block.kind.is(BlockTag::TableRow)) {
      const bool first_row = k == 0 || !blocks[k - 1].kind.is(BlockTag::TableRow);
      TESSARY_TRY(export_row(text, line_start, line, first_row, block, sound, writer));
    } else if (!line.empty() || !block.kind.is(BlockTag::Paragraph) || block.space_after) {
      TESSARY_TRY(writer.begin_block(block));
      TESSARY_TRY(export_inline(text, line_start, line_end, sound, writer));
      TESSARY_TRY(writer.end_block(block));
    }
    // Checked after the line is handled, so a last line without a line feed is still exported.
    if (feed == std::string_view::npos) break;
    line_start = line_end + 1;
  }
  return {};
}

}  // namespace

// Leaves begin_document and finish to the caller, so other output can surround these lines.
ExportStep export_paragraphs(std::string_view text, const document::ParsedDocument& contents, ExportWriter& writer) {
  return walk_lines(text, contents, writer);
}

ExportBytes export_documents(std::span<const NamedDocument> documents, ExportWriter& writer) {
  if (auto step = writer.begin_document(); !step) return std::unexpected(step.error());
  bool first = true;
  for (const NamedDocument& named : documents) {
    // The break falls between documents only. With no documents at all the writer is still begun
    // and finished.
    if (!first) {
      if (auto step = writer.document_break(named.name); !step) return std::unexpected(step.error());
    }
    first = false;
    if (auto step = walk_lines(named.document.text, named.document, writer); !step) {
      return std::unexpected(step.error());
    }
  }
  return writer.finish();
}

// Any failed step ends the export at once with its error, and finish is then not called.
ExportBytes export_single_document(std::string_view text, const document::ParsedDocument& contents,
                                   ExportWriter& writer) {
  if (auto step = writer.begin_document(); !step) return std::unexpected(step.error());
  if (auto step = walk_lines(text, contents, writer); !step) return std::unexpected(step.error());
  return writer.finish();
}

}  // namespace tessary::exporting
