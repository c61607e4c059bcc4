#include <algorithm>

#include "core/check.h"
#include "core/log.h"
#include "core/utf8.h"
#include "document/document.h"

namespace tessary::document {
namespace {

constexpr const char* LOG_TARGET = "tessary::document";

std::uint64_t count_line_feeds(std::string_view text) {
  return static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
}

InlineSpan empty_span() { return InlineSpan{0, 0, InlineStyle{}}; }

// The six cases of removing [a, b) from a range; false when the range goes.
template <class Ranged>
bool shrink_for_removal(Ranged& item, std::uint64_t a, std::uint64_t b) {
  const std::uint64_t d = b - a;
  if (item.end <= a) return true;
  if (item.start >= b) {
    item.start -= d;
    item.end -= d;
    return true;
  }
  if (a <= item.start && item.end <= b) return false;
  if (item.start >= a) {  // and end > b
    item.start = a;
    item.end -= d;
    return item.start < item.end;
  }
  if (item.end > b) {  // start < a: covers the range
    item.end -= d;
    return true;
  }
  item.end = a;  // start < a < end <= b
  return true;
}

// Drops empty spans and merges equal neighbours.
std::vector<InlineSpan> normalize_seam(std::vector<InlineSpan> spans) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const InlineSpan span = spans[i];
    if (span.start >= span.end) continue;
    if (out > 0 && spans[out - 1].style == span.style && spans[out - 1].end == span.start) {
      spans[out - 1].end = span.end;
      continue;
    }
    spans[out++] = span;
  }
  spans.resize(out);
  return spans;
}

}  // namespace

Document::Document() : blocks_{Block{}}, spans_(std::vector<InlineSpan>{empty_span()}) {}

Document Document::from_parsed(ParsedDocument parsed) {
  Document document;
  document.text_ = Rope(parsed.text);
  document.blocks_ = BlockList(std::move(parsed.blocks));
  document.spans_ = SpanList(parsed.spans);
  document.annotations_ = AnnotationList(parsed.annotations);
  document.front_matter_ = std::move(parsed.front_matter);
  return document;
}

ParsedDocument Document::to_parsed() const {
  return ParsedDocument{text_.to_string(), blocks_.to_vector(), spans_.to_vector(), annotations_.to_vector(),
                        front_matter_};
}

EditCounts Document::insert_text(std::uint64_t p, std::string_view inserted) {
  if (!TESSARY_PRECONDITION(is_valid_offset(p), LOG_TARGET)) return {};
  if (inserted.empty()) return {};
  const std::uint64_t line = text_.line_of_offset(p);
  const std::uint64_t k = inserted.size();
  const std::uint64_t n = count_line_feeds(inserted);
  text_.insert(p, inserted);

  // The span that takes the text: the one holding p, or its left neighbour
  // when p is its start, so text typed at a boundary continues the left style.
  // Later spans move with it, as their starts are the sums of the lengths.
  std::size_t index = std::min(spans_.first_ending_after(p), spans_.size() - 1);
  if (index > 0 && spans_.start_of(index) == p) --index;
  spans_.runs().modify(index, [k](SpanRun& run) { run.length += k; });

  if (annotations_.in_start_order()) {
    // Those starting at or after p move (all of them, by moving the first);
    // those before it that reach past p grow.
    const std::size_t first_moved = annotations_.first_starting_at_or_after(p);
    for (std::size_t i : annotations_.ending_after(p, first_moved)) {
      annotations_.set_end(i, annotations_[i].end + k);
    }
    annotations_.shift_from(first_moved, static_cast<std::int64_t>(k));
  } else {
    change_annotation_vector([p, k](std::vector<Annotation>& annotations) {
      for (Annotation& annotation : annotations) {
        if (annotation.start >= p) {
          annotation.start += k;
          annotation.end += k;
        } else if (annotation.end > p) {
          annotation.end += k;
        }
      }
    });
  }

  if (n > 0) {
    blocks_.insert(static_cast<std::size_t>(std::min<std::uint64_t>(line + 1, blocks_.size())),
                   std::vector<Block>(static_cast<std::size_t>(n), Block{}));
  }
  mark_changed();
  return {k, line, n};
}

EditCounts Document::insert_char(std::uint64_t offset, char32_t character) {
  return insert_text(offset, utf8::encode(character));
}

EditCounts Document::remove_range(std::uint64_t a, std::uint64_t b) {
  if (!TESSARY_PRECONDITION(is_valid_offset(a) && is_valid_offset(b), LOG_TARGET)) return {};
  if (a >= b) return {};
  const std::uint64_t line = text_.line_of_offset(a);
  const std::uint64_t n = text_.line_of_offset(b) - line;
  text_.remove(a, b);

  // Spans that end at or before a are untouched and already merged; only the
  // ones from the first span reaching past a can change, shrink away or come
  // to touch an equal neighbour (the span before them included). The rest
  // just move back, which their lengths do by themselves.
  const std::uint64_t d = b - a;
  const std::size_t first = spans_.first_ending_after(a);
  const std::size_t window_first = first > 0 ? first - 1 : 0;
  const std::size_t window_last = std::min(spans_.first_starting_at_or_after(b) + 1, spans_.size());
  std::vector<InlineSpan> spans = span_window(window_first, window_last);
  std::size_t out = first - window_first;
  std::size_t i = out;
  for (; i < spans.size() && spans[i].start < b; ++i) {
    InlineSpan span = spans[i];
    if (shrink_for_removal(span, a, b) && span.start < span.end) {
      if (out > 0 && spans[out - 1].style == span.style) {
        spans[out - 1].end = span.end;
      } else {
        spans[out++] = span;
      }
    }
  }
  // The first span after the range may now touch an equal style.
  if (i < spans.size() && out > 0 && spans[out - 1].style == spans[i].style) {
    spans[out - 1].end = spans[i].end - d;
    ++i;
  }
  spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(out), spans.begin() + static_cast<std::ptrdiff_t>(i));
  if (spans.empty() && window_first == 0 && window_last == spans_.size()) spans.push_back(empty_span());
  replace_span_window(window_first, window_last, spans);

  if (annotations_.in_start_order()) {
    // Those before a keep their start and may lose their end; those starting
    // in the range move to a or go; those from b on move back.
    const std::size_t from_a = annotations_.first_starting_at_or_after(a);
    const std::size_t from_b = annotations_.first_starting_at_or_after(b);
    std::vector<Annotation> inside;
    for (std::size_t k = from_a; k < from_b; ++k) {
      Annotation annotation = annotations_[k];
      if (shrink_for_removal(annotation, a, b)) inside.push_back(std::move(annotation));
    }
    for (std::size_t k : annotations_.ending_after(a, from_a)) {
      Annotation annotation = annotations_[k];
      shrink_for_removal(annotation, a, b);
      annotations_.set_end(k, annotation.end);
    }
    annotations_.shift_from(from_b, -static_cast<std::int64_t>(d));
    if (from_a < from_b) annotations_.replace(from_a, from_b, inside);
  } else {
    change_annotation_vector([a, b](std::vector<Annotation>& annotations) {
      std::erase_if(annotations, [a, b](Annotation& annotation) { return !shrink_for_removal(annotation, a, b); });
    });
  }

  // The merged line keeps the block of the line where the removal starts.
  if (n > 0) {
    std::uint64_t first_line = std::min<std::uint64_t>(line + 1, blocks_.size());
    std::uint64_t last_line = std::min<std::uint64_t>(line + 1 + n, blocks_.size());
    blocks_.erase(static_cast<std::size_t>(first_line), static_cast<std::size_t>(last_line));
  }
  mark_changed();
  return {b - a, line, n};
}

bool Document::fragment_fits(std::uint64_t a, std::uint64_t b, const ParsedDocument& fragment) const {
  const std::uint64_t length = len();
  const std::uint64_t ca = std::min(a, length);
  const std::uint64_t cb = std::min(b, length);
  if (ca > cb || !is_valid_offset(ca) || !is_valid_offset(cb)) return false;
  return fragment_fits_clamped(ca, cb, b < length, fragment);
}

bool Document::fragment_fits_clamped(std::uint64_t ca, std::uint64_t cb, bool ends_inside,
                                     const ParsedDocument& fragment) const {
  const std::uint64_t inserted = fragment.text.size();
  // The fragment's spans partition its text, leaving nothing unstyled; only
  // a list without spans replacing everything is allowed, since the whole
  // text then gets one plain span.
  std::uint64_t covered = 0;
  for (const InlineSpan& span : fragment.spans) {
    if (span.start > span.end || (span.start != covered && span.start < span.end)) return false;
    covered = std::max(covered, span.end);
  }
  if (covered > inserted) return false;
  if (covered < inserted && !(covered == 0 && ca == 0 && cb == len())) return false;
  for (const Annotation& annotation : fragment.annotations) {
    if (annotation.start > annotation.end || annotation.end > inserted) return false;
  }
  // The blocks the document would have: those before the range's first line,
  // the fragment's, and those from the range's last line on (none when the
  // range runs to the end); an empty list becomes one default block.
  const std::uint64_t wa = std::min<std::uint64_t>(text_.line_of_offset(ca), blocks_.size());
  const std::uint64_t wb = ends_inside ? text_.line_of_offset(cb) : blocks_.size();
  const std::uint64_t kept_after = wb < blocks_.size() ? blocks_.size() - wb : 0;
  const std::uint64_t block_count = std::max<std::uint64_t>(wa + fragment.blocks.size() + kept_after, 1);
  const std::uint64_t lines_after =
      text_.len_lines() - (text_.line_of_offset(cb) - text_.line_of_offset(ca)) + count_line_feeds(fragment.text);
  return block_count == lines_after;
}

void Document::replace_range(std::uint64_t a, std::uint64_t b, const ParsedDocument& fragment) {
  const std::uint64_t length = len();
  const std::uint64_t ca = std::min(a, length);
  const std::uint64_t cb = std::min(b, length);
  if (!TESSARY_PRECONDITION(ca <= cb && is_valid_offset(ca) && is_valid_offset(cb), LOG_TARGET)) return;
  // Checked before anything changes: a fragment whose blocks do not give one
  // block per line where it lands would put kinds on the wrong lines.
  if (!TESSARY_PRECONDITION(fragment_fits_clamped(ca, cb, b < length, fragment), LOG_TARGET)) return;
  const std::uint64_t wa = text_.line_of_offset(ca);
  const std::uint64_t wb = b < length ? text_.line_of_offset(cb) : blocks_.size();
  const std::uint64_t inserted = fragment.text.size();
  const std::uint64_t new_length = length - (cb - ca) + inserted;
  const std::uint64_t tail_shift_base = ca + inserted;  // where the old text from cb lands

  text_.remove(ca, cb);
  text_.insert(ca, fragment.text);

  // Blocks and spans before and after the range are kept as they are,
  // shared with any copy of the lists; only the seams are built anew.
  BlockList new_blocks = blocks_.slice(0, static_cast<std::size_t>(std::min<std::uint64_t>(wa, blocks_.size())));
  new_blocks.append(BlockList(fragment.blocks));
  if (wb < blocks_.size()) new_blocks.append(blocks_.slice(static_cast<std::size_t>(wb), blocks_.size()));
  if (new_blocks.empty()) new_blocks.push_back(Block{});

  // The spans: those before ca (the last one cut at ca), the fragment's, and
  // those after cb (the first one cut at cb). Only the seams can hold empty
  // spans or equal neighbours.
  const std::size_t before = ca > 0 ? spans_.first_starting_at_or_after(ca) : 0;
  const std::size_t after = cb < length ? spans_.first_ending_after(cb) : spans_.size();
  std::vector<InlineSpan> seam;
  std::size_t kept_before = before;
  if (before > 0) {
    InlineSpan last = spans_[before - 1];
    seam.push_back({last.start, std::min(last.end, ca), last.style});
    kept_before = before - 1;
  }
  for (const InlineSpan& span : fragment.spans) {
    if (span.start < span.end) seam.push_back({span.start + ca, span.end + ca, span.style});
  }
  std::size_t kept_after = after;
  if (after < spans_.size()) {
    InlineSpan next = spans_[after];
    const std::uint64_t start = std::max(next.start, cb) - cb + tail_shift_base;
    seam.push_back({start, next.end - cb + tail_shift_base, next.style});
    kept_after = after + 1;
  }
  SpanList::Runs new_runs = spans_.runs().slice(0, kept_before);
  new_runs.append(SpanList(normalize_seam(std::move(seam))).runs());
  if (kept_after < spans_.size()) new_runs.append(spans_.runs().slice(kept_after, spans_.size()));
  if (new_runs.empty()) new_runs.push_back(SpanRun{new_length, InlineStyle{}});

  std::vector<Annotation> old_annotations = annotations_.to_vector();
  std::vector<Annotation> new_annotations;
  for (const Annotation& annotation : old_annotations) {
    if (annotation.start < ca && annotation.end > 0) {
      Annotation copy = annotation;
      copy.end = std::min(copy.end, ca);
      if (copy.start < copy.end) new_annotations.push_back(std::move(copy));
    }
  }
  for (const Annotation& annotation : fragment.annotations) {
    Annotation copy = annotation;
    copy.start += ca;
    copy.end += ca;
    new_annotations.push_back(std::move(copy));
  }
  for (const Annotation& annotation : old_annotations) {
    if (annotation.start < length && annotation.end > cb) {
      Annotation copy = annotation;
      copy.start = std::max(copy.start, cb) - cb + tail_shift_base;
      copy.end = copy.end - cb + tail_shift_base;
      new_annotations.push_back(std::move(copy));
    }
  }

  blocks_ = std::move(new_blocks);
  spans_ = SpanList(std::move(new_runs));
  annotations_ = AnnotationList(new_annotations);

  mark_changed();
}

void Document::replace_contents(const Fragment& contents) {
  const std::uint64_t length = contents.text.len_bytes();
  // Spans covering nothing leave the text plain, as with a fragment.
  const bool plain = contents.spans.total_length() == 0;
  const bool spans_cover = plain || contents.spans.total_length() == length;
  const bool annotations_inside =
      contents.annotations.empty() || contents.annotations.summary_max_end() <= static_cast<std::int64_t>(length);
  const bool blocks_fit = std::max<std::size_t>(contents.blocks.size(), 1) == contents.text.len_lines();
  if (!TESSARY_PRECONDITION(spans_cover && annotations_inside && blocks_fit, LOG_TARGET)) return;
  text_ = contents.text;
  blocks_ = contents.blocks.empty() ? BlockList{Block{}} : contents.blocks;
  spans_ = plain ? SpanList(std::vector<InlineSpan>{{0, length, InlineStyle{}}}) : contents.spans;
  annotations_ = contents.annotations;
  mark_changed();
}

ParsedDocument Document::slice(std::uint64_t a, std::uint64_t b) const {
  const std::uint64_t length = len();
  const std::uint64_t ca = std::min(a, length);
  const std::uint64_t cb = std::min(b, length);
  ParsedDocument fragment;
  if (!TESSARY_PRECONDITION(ca <= cb && is_valid_offset(ca) && is_valid_offset(cb), LOG_TARGET)) return fragment;
  fragment.text = text_.slice(ca, cb);
  const std::uint64_t first_line = text_.line_of_offset(ca);
  const std::uint64_t wb = b < length ? text_.line_of_offset(cb) : blocks_.size();
  if (first_line < wb && first_line < blocks_.size()) {
    fragment.blocks = blocks_.slice(static_cast<std::size_t>(first_line),
                                    static_cast<std::size_t>(std::min<std::uint64_t>(wb, blocks_.size())))
                          .to_vector();
  }
  for (const InlineSpan& span : spans_overlapping(*this, ca, cb)) {
    std::uint64_t start = std::max(span.start, ca);
    std::uint64_t end = std::min(span.end, cb);
    if (start < end) fragment.spans.push_back({start - ca, end - ca, span.style});
  }
  fragment.annotations = collect_annotations_in_range(annotations_, ca, cb);
  return fragment;
}

SpanIndexRange span_indices_overlapping(std::span<const InlineSpan> spans, std::uint64_t a, std::uint64_t b) {
  auto first = std::partition_point(spans.begin(), spans.end(),
                                    [a](const InlineSpan& span) { return span.end <= a; });
  if (a >= b) {
    if (spans.empty()) return {};
    std::size_t index = first == spans.end() ? spans.size() - 1 : static_cast<std::size_t>(first - spans.begin());
    return {index, index + 1};
  }
  auto last = std::partition_point(first, spans.end(),
                                   [b](const InlineSpan& span) { return span.start < b; });
  return {static_cast<std::size_t>(first - spans.begin()), static_cast<std::size_t>(last - spans.begin())};
}

std::span<const InlineSpan> spans_overlapping(std::span<const InlineSpan> spans, std::uint64_t a, std::uint64_t b) {
  SpanIndexRange range = span_indices_overlapping(spans, a, b);
  return spans.subspan(range.first, range.last - range.first);
}

SpanList::Range spans_overlapping(const Document& document, std::uint64_t a, std::uint64_t b) {
  return document.spans().overlapping(a, b);
}

std::vector<InlineSpan> Document::span_window(std::size_t first, std::size_t last) const {
  std::vector<InlineSpan> out;
  out.reserve(last - first);
  for (const InlineSpan& span : spans_.range(first, last)) out.push_back(span);
  return out;
}

void Document::replace_span_window(std::size_t first, std::size_t last, const std::vector<InlineSpan>& spans) {
  std::vector<SpanRun> runs;
  runs.reserve(spans.size());
  for (const InlineSpan& span : spans) runs.push_back({span.end - span.start, span.style});
  spans_.runs().replace(first, last, std::move(runs));
}

std::vector<InlineSpan> normalize_spans(std::vector<InlineSpan> spans, std::uint64_t text_length) {
  spans = normalize_seam(std::move(spans));
  if (spans.empty()) spans.push_back({0, text_length, InlineStyle{}});
  return spans;
}

std::vector<Annotation> collect_annotations_in_range(const AnnotationList& annotations, std::uint64_t a,
                                                     std::uint64_t b) {
  std::vector<Annotation> out;
  // In start order, none from the first starting at b on can overlap.
  const std::size_t limit = annotations.in_start_order() ? annotations.first_starting_at_or_after(b) : annotations.size();
  for (std::size_t i : annotations.ending_after(a, limit)) {
    Annotation copy = annotations[i];
    if (copy.start < b && copy.end > a) {
      copy.start = std::max(copy.start, a) - a;
      copy.end = std::min(copy.end, b) - a;
      if (copy.start < copy.end) out.push_back(std::move(copy));
    }
  }
  return out;
}

std::vector<Annotation> collect_annotations_in_range(std::span<const Annotation> annotations,
                                                     std::uint64_t a, std::uint64_t b) {
  std::vector<Annotation> out;
  for (const Annotation& annotation : annotations) {
    if (annotation.start < b && annotation.end > a) {
      Annotation copy = annotation;
      copy.start = std::max(copy.start, a) - a;
      copy.end = std::min(copy.end, b) - a;
      if (copy.start < copy.end) out.push_back(std::move(copy));
    }
  }
  return out;
}

}  // namespace tessary::document
