/*
 * Changes the look of a document without touching its text, and turns one line into drawable runs.
 * A style change copies a small window of spans out of the document, splits it at the range's
 * ends, edits it, merges equal neighbours and writes it back. The range functions return the
 * earlier spans clipped to the range, and set_spans accepts such a list to put them back.
 * Annotation edits report or take list indexes, which hold only when replayed in the right order:
 * forwards to insert, backwards to remove. Line styling works from the text, blocks and spans it
 * is handed.
 */
#include "document/style.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/check.h"
#include "core/log.h"
#include "text_layout/pipeline.h"

namespace tessary::document {
namespace {

constexpr const char* LOG_TARGET = "tessary::document::style";

// Splits the span that strictly contains x, so that no span crosses x. The
// spans are sorted, so the one holding x is found by bisection.
void split_at(std::vector<InlineSpan>& spans, std::uint64_t x) {
  if (x == 0) return;
  auto found = std::partition_point(spans.begin(), spans.end(),
                                    [x](const InlineSpan& span) { return span.end <= x; });
  // A boundary already at x needs no split: with spans 0..5 and 5..9 and x = 5, the search finds
  // 5..9, whose start is not less than 5.
  if (found == spans.end() || !(found->start < x && x < found->end)) return;
  // The tail takes the old end, so it must be built before found->end is cut to x.
  InlineSpan tail{x, found->end, found->style};
  found->end = x;
  spans.insert(found + 1, tail);
}

// Merges neighbours of equal style. Outside [first, last) the list already
// has no equal neighbours (every operation leaves it so), so only that window
// and its two edges need looking at.
void merge_equal_neighbours(std::vector<InlineSpan>& spans, std::size_t first, std::size_t last) {
  if (spans.empty()) return;
  // One step to the left, so that the first changed span is compared with the neighbour before it.
  first = first == 0 ? 0 : first - 1;
  // The SIZE_MAX test keeps last + 1 from wrapping to 0.
  last = std::min(last == SIZE_MAX ? spans.size() : last + 1, spans.size());
  // Compacts in place: out is the next slot to write and i the next span to read. With styles A
  // 0..2, A 2..5, B 5..9 the second A extends the first to 0..5, B moves to slot 1, out ends at 2
  // and the leftover third slot is erased.
  std::size_t out = first;
  for (std::size_t i = first; i < last; ++i) {
    if (out > first && spans[out - 1].style == spans[i].style) {
      spans[out - 1].end = spans[i].end;
      continue;
    }
    spans[out++] = spans[i];
  }
  spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(out), spans.begin() + static_cast<std::ptrdiff_t>(last));
}

// The result is a copy, so it must be taken before the change it records. A span 0..10 read for
// the range 3..6 comes out as 3..6.
std::vector<InlineSpan> clipped_spans(const Document& document, std::uint64_t start, std::uint64_t end) {
  std::vector<InlineSpan> out;
  for (const InlineSpan& span : spans_overlapping(document, start, end)) {
    out.push_back({std::max(span.start, start), std::min(span.end, end), span.style});
  }
  return out;
}

// An offset beyond the text is judged as the text's end, so overshooting alone does not get a
// range refused.
bool valid_range(const Document& document, std::uint64_t start, std::uint64_t end) {
  return document.is_valid_offset(std::min(start, document.len())) &&
         document.is_valid_offset(std::min(end, document.len()));
}

// Offsets are not clamped here, unlike in valid_range. An empty annotation passes, and so does an
// empty list.
bool annotations_within_text(const Document& document, const std::vector<Annotation>& annotations) {
  return std::all_of(annotations.begin(), annotations.end(), [&document](const Annotation& annotation) {
    return annotation.start <= annotation.end && document.is_valid_offset(annotation.start) &&
           document.is_valid_offset(annotation.end);
  });
}

}  // namespace

// Returns an edited copy plus the index range in spans_ that it replaces; spans_ itself stays as
// it is. For spans 0..4, 4..10, 10..12, 12..20 and the range 5..8, the window is indexes 0 to 3
// (end excluded), and the splits turn its three spans into 0..4, 4..5, 5..8, 8..10, 10..12. The
// vector may thus be longer than last - first.
Document::RestyleWindow Document::restyle_window(std::uint64_t start, std::uint64_t end) const {
  const SpanIndexRange touched = spans_.indices_overlapping(start, end);
  RestyleWindow window;
  window.first = touched.first > 0 ? touched.first - 1 : 0;
  window.last = std::min(touched.last + 1, spans_.size());
  window.spans = span_window(window.first, window.last);
  split_at(window.spans, start);
  split_at(window.spans, end);
  return window;
}

// Sets one flag, or all five when attr is absent, on every span of the range.
std::vector<InlineSpan> Document::restyle_range(std::uint64_t start, std::uint64_t end, const InlineAttr* attr,
                                                bool value) {
  if (start >= end) return {};
  if (!TESSARY_PRECONDITION(valid_range(*this, start, end), LOG_TARGET)) return {};
  std::vector<InlineSpan> previous = clipped_spans(*this, start, end);
  // The spans of the range with a neighbour on each side are all that can
  // change: they are restyled as a vector and put back in their place.
  auto [window_first, window_last, spans] = restyle_window(start, end);
  // Looked up again in the split copy, where indexes differ from those in spans_. Both ends are
  // span boundaries now, so restyling whole spans cannot leak outside the range.
  SpanIndexRange range = span_indices_overlapping(spans, start, end);
  for (std::size_t i = range.first; i < range.last; ++i) {
    if (attr != nullptr) {
      spans[i].style.set(*attr, value);
    } else {
      spans[i].style = InlineStyle{};
    }
  }
  // Must run before the window goes back, since later merges rely on the list having no equal
  // neighbours.
  merge_equal_neighbours(spans, range.first, range.last);
  replace_span_window(window_first, window_last, spans);
  mark_changed();
  return previous;
}

std::vector<InlineSpan> set_attr_in_range(Document& document, std::uint64_t start, std::uint64_t end,
                                          InlineAttr attr, bool value) {
  return document.restyle_range(start, end, &attr, value);
}

// The null attr selects the full reset, in which the value argument is not read.
std::vector<InlineSpan> clear_styles_in_range(Document& document, std::uint64_t start, std::uint64_t end) {
  return document.restyle_range(start, end, nullptr, false);
}

std::vector<InlineSpan> toggle_attr_in_range(Document& document, std::uint64_t start, std::uint64_t end,
                                             InlineAttr attr) {
  if (start >= end) return {};
  std::vector<InlineSpan> previous = clipped_spans(document, start, end);
  // A mixed range is switched on as a whole: with bold on 0..3 and plain on 3..6, the first toggle
  // makes 0..6 bold and the next clears it.
  bool all_have = std::all_of(previous.begin(), previous.end(),
                              [attr](const InlineSpan& span) { return span.style.get(attr); });
  set_attr_in_range(document, start, end, attr, !all_have);
  return previous;
}

bool range_has_attr(const Document& document, std::uint64_t start, std::uint64_t end, InlineAttr attr) {
  // An empty range counts as having the attribute.
  if (start >= end) return true;
  for (const InlineSpan& span : spans_overlapping(document, start, end)) {
    if (!span.style.get(attr)) return false;
  }
  return true;
}

void Document::set_spans(std::uint64_t start, std::uint64_t end, std::vector<InlineSpan> replacement) {
  // An empty range with a non-empty replacement goes on to the checks below.
  if (start >= end && replacement.empty()) return;
  if (!TESSARY_PRECONDITION(start <= end && is_valid_offset(start) && is_valid_offset(end), LOG_TARGET)) return;
  // Tests each span's own bounds only; keeping the replacement sorted and without gaps is up to
  // the caller.
  if (!TESSARY_PRECONDITION(std::all_of(replacement.begin(), replacement.end(),
                                        [start, end](const InlineSpan& span) {
                                          return start <= span.start && span.start <= span.end && span.end <= end;
                                        }),
                            LOG_TARGET)) {
    return;
  }
  // Only the spans of the range and one neighbour on each side change.
  auto [window_first, window_last, spans] = restyle_window(start, end);
  // The window was split at start and end, so each span erased here lies wholly inside the range
  // and no style outside it is lost.
  std::erase_if(spans, [start, end](const InlineSpan& span) { return span.start < end && span.end > start; });
  auto at = std::partition_point(spans.begin(), spans.end(),
                                 [start](const InlineSpan& span) { return span.end <= start; });
  const std::size_t first = static_cast<std::size_t>(at - spans.begin());
  spans.insert(at, replacement.begin(), replacement.end());
  merge_equal_neighbours(spans, first, first + replacement.size());
  // When the window was the whole list and nothing is left, one plain span over the text takes its
  // place. spans_ still has its old size here, which is what window_last is compared with.
  if (spans.empty() && window_first == 0 && window_last == spans_.size()) spans.push_back(InlineSpan{0, len(), InlineStyle{}});
  replace_span_window(window_first, window_last, spans);
  mark_changed();
}

// The whole list is checked before the first insertion, so it goes in completely or not at all.
void insert_annotations(Document& document, std::vector<Annotation> added) {
  if (added.empty()) return;
  if (!TESSARY_PRECONDITION(annotations_within_text(document, added), LOG_TARGET)) return;
  document.place_annotations(std::move(added));
  document.mark_changed();
}

void set_annotations(Document& document, std::uint64_t start, std::uint64_t end, std::vector<Annotation> replacement) {
  // The new annotations are checked before the old ones go, so that a
  // refusal leaves the list as it was.
  if (!TESSARY_PRECONDITION(annotations_within_text(document, replacement), LOG_TARGET)) return;
  // Erasing can only shrink the list, so a differing size is enough to tell that something was
  // removed.
  std::size_t before = document.annotations_.size();
  document.change_annotation_vector([start, end](std::vector<Annotation>& annotations) {
    // Annotations that merely touch the range stay: one at 2..5 is kept for the range 5..8,
    // because its end is not greater than 5.
    std::erase_if(annotations,
                  [start, end](const Annotation& annotation) { return annotation.start < end && annotation.end > start; });
  });
  if (before != document.annotations_.size()) document.mark_changed();
  insert_annotations(document, std::move(replacement));
}

// On refusal the caller gets its own block back and the document is unchanged.
Block set_block(Document& document, std::uint64_t line, Block block) {
  if (!TESSARY_PRECONDITION(line < document.blocks_.size(), LOG_TARGET)) return block;
  Block old = document.blocks_[static_cast<std::size_t>(line)];
  auto logger = log::get(LOG_TARGET);
  // The level is tested first so that the debug strings are built only when they will be written.
  // A change of depth alone is not logged.
  if (logger->should_log(spdlog::level::trace) &&
      (!(old.kind == block.kind) || old.space_after != block.space_after)) {
    logger->trace("[set_block] para={} {}(sa={}) → {}(sa={})", line, debug_form(old.kind), old.space_after,
                  debug_form(block.kind), block.space_after);
  }
  document.blocks_.set(static_cast<std::size_t>(line), std::move(block));
  document.mark_changed();
  return old;
}

// Each recorded index is the one taken at the moment of insertion, and later insertions may shift
// it. Adding starts 4 and then 2 to a list with starts 0 and 10 records index 1 for both, and the
// first ends up at 2. The records must therefore stay in this order.
std::vector<PlacedAnnotation> Document::place_annotations(std::vector<Annotation> added) {
  std::vector<PlacedAnnotation> placed;
  if (added.empty()) return placed;
  placed.reserve(added.size());
  for (Annotation& annotation : added) {
    // Before the first whose start is not less than its own: found by
    // descent in a list in start order, by bisection of the vector otherwise.
    std::size_t index = 0;
    if (annotations_.in_start_order()) {
      index = annotations_.first_starting_at_or_after(annotation.start);
      annotations_.replace(index, index, {annotation});
    } else {
      change_annotation_vector([&](std::vector<Annotation>& annotations) {
        auto at = std::partition_point(annotations.begin(), annotations.end(),
                                       [&](const Annotation& existing) { return existing.start < annotation.start; });
        index = static_cast<std::size_t>(at - annotations.begin());
        annotations.insert(at, annotation);
      });
    }
    // The list received a copy above, so the original can be moved into the record, but only as
    // the last step.
    placed.push_back(PlacedAnnotation{std::move(annotation), index});
  }
  mark_changed();
  return placed;
}

// Replays the insertions in recorded order, which makes each index right when it is used. An index
// past the end appends.
void Document::reinsert_placed_annotations(const std::vector<PlacedAnnotation>& placed) {
  if (placed.empty()) return;
  for (const PlacedAnnotation& entry : placed) {
    const std::size_t at = std::min(entry.index, annotations_.size());
    annotations_.replace(at, at, {entry.annotation});
  }
  mark_changed();
}

void Document::remove_placed_annotations(const std::vector<PlacedAnnotation>& placed) {
  if (placed.empty()) return;
  // Backwards, so that each removal finds the list as it was just after that annotation went in.
  for (auto entry = placed.rbegin(); entry != placed.rend(); ++entry) {
    if (entry->index < annotations_.size() && annotations_[entry->index] == entry->annotation) {
      annotations_.replace(entry->index, entry->index + 1, {});
      continue;
    }
    // The list is not as the record expects; remove an equal copy rather
    // than whatever sits at the recorded index.
    change_annotation_vector([&entry](std::vector<Annotation>& annotations) {
      auto found = std::find(annotations.begin(), annotations.end(), entry->annotation);
      if (found != annotations.end()) annotations.erase(found);
    });
  }
  mark_changed();
}

// Expects the records in ascending index order. Say the annotation at index 1 was dropped and the
// one at 3 shortened: the remainder now sits at 3 - 1 = 2 and is removed, then the originals go in
// at 1 and 3.
void Document::restore_deleted_annotations(const std::vector<DeletedAnnotation>& recorded) {
  if (recorded.empty()) return;
  // Where each surviving part sits now: its old index less the number of
  // recorded annotations before it that the deletion dropped.
  std::vector<std::size_t> survivor_places;
  std::size_t dropped_before = 0;
  for (const DeletedAnnotation& entry : recorded) {
    if (entry.survived) {
      survivor_places.push_back(entry.index - dropped_before);
    } else {
      ++dropped_before;
    }
  }
  // From the highest place down, so that a removal does not shift the places still to come.
  for (auto place = survivor_places.rbegin(); place != survivor_places.rend(); ++place) {
    if (*place < annotations_.size()) annotations_.replace(*place, *place + 1, {});
  }
  // Ascending order puts everything that belongs before an entry in place first, so its old index
  // is right again.
  for (const DeletedAnnotation& entry : recorded) {
    const std::size_t at = std::min(entry.index, annotations_.size());
    annotations_.replace(at, at, {entry.annotation});
  }
  mark_changed();
}

std::uint32_t heading_size(const BlockKind& kind, std::uint32_t size) {
  if (kind.tag != BlockTag::Heading) return size;
  // Zero marks a level without a scale, which keeps the plain size. Size 16 at level 2 gives 24,
  // and 15 at level 3 gives 18.75, cut to 18.
  float scale = kind.level == 1 ? 2.0f : kind.level == 2 ? 1.5f : kind.level == 3 ? 1.25f : 0.0f;
  if (scale == 0.0f) return size;
  float scaled = static_cast<float>(size) * scale;
  if (!(scaled > 0.0f)) return 0;
  // Converting a float that does not fit the integer type is undefined, so sizes from 2^32 up are
  // capped before the cast.
  if (scaled >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(scaled);
}

StyledLine wysiwyg_style_line(const Rope& text, const BlockList& blocks, const SpanList& spans, std::uint64_t line,
                              std::uint32_t font_size, std::array<float, 4> base_color,
                              const LinePalette& palette) {
  StyledLine styled;
  styled.start = text.line_start(line);
  styled.end = text.line_end(line);
  styled.has_newline = line + 1 < text.len_lines();
  static const Block DEFAULT_BLOCK{};
  // A line past the last block borrows that last block, and an empty list yields a default
  // paragraph. The default is static because block is a reference to it.
  const Block& block = blocks.empty() ? DEFAULT_BLOCK : blocks[std::min<std::size_t>(line, blocks.size() - 1)];
  styled.kind = block.kind;
  styled.space_after = block.space_after;
  styled.depth = block.depth;
  // An empty line has no runs, but its kind, spacing and depth are already filled in for layout.
  if (styled.start >= styled.end) return styled;

  bool fits = false;
  std::string_view view = text.line_view(line, fits);
  // When the view does not cover the line, its text is copied out of the rope by range instead.
  styled.text = fits ? std::string(view) : text.slice(styled.start, styled.end);

  const std::uint32_t size = heading_size(block.kind, font_size);
  const bool in_code_block = block.kind.tag == BlockTag::CodeBlock;
  for (const InlineSpan& span : spans.overlapping(styled.start, styled.end)) {
    std::uint64_t start = std::max(span.start, styled.start);
    std::uint64_t end = std::min(span.end, styled.end);
    if (start >= end) continue;
    const InlineStyle& style = span.style;
    const text_layout::RunStyleFlags flags{.bold = style.bold,
                                           .italic = style.italic,
                                           .code = style.code,
                                           .strikethrough = style.strikethrough,
                                           .highlight = style.highlight};
    text_layout::RunDrawAttributes attributes =
        text_layout::run_draw_attributes(flags, base_color, palette.highlight_text);
    StyledRun run;
    // Runs count from the line's start: for a line at 10..20, a span 5..14 is clipped to 10..14
    // and becomes the run 0..4.
    run.start = start - styled.start;
    run.end = end - styled.start;
    run.color = attributes.color;
    run.size = size;
    // Text in a code block is monospace whatever its spans say; bold and italic bits are kept.
    run.face = in_code_block ? static_cast<std::uint8_t>(attributes.face | 4) : attributes.face;
    run.strikethrough = attributes.strikethrough;
    run.highlight = attributes.highlight;
    run.inline_code = !in_code_block && span.style.code;
    styled.runs.push_back(run);
  }
  return styled;
}

}  // namespace tessary::document
