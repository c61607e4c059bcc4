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

}  // namespace

Document::Document() : blocks_{Block{}}, spans_{empty_span()} {}

Document Document::from_parsed(ParsedDocument parsed) {
  Document document;
  document.text_ = Rope(parsed.text);
  document.blocks_ = std::move(parsed.blocks);
  document.spans_ = std::move(parsed.spans);
  document.annotations_ = std::move(parsed.annotations);
  document.front_matter_ = std::move(parsed.front_matter);
  return document;
}

ParsedDocument Document::to_parsed() const {
  return ParsedDocument{text_.to_string(), blocks_, spans_, annotations_, front_matter_};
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
  auto holder = std::partition_point(spans_.begin(), spans_.end(),
                                     [p](const InlineSpan& span) { return span.end <= p; });
  std::size_t index = holder == spans_.end() ? spans_.size() - 1 : static_cast<std::size_t>(holder - spans_.begin());
  if (spans_[index].start == p && index > 0) --index;
  spans_[index].end += k;
  for (std::size_t i = index + 1; i < spans_.size(); ++i) {
    spans_[i].start += k;
    spans_[i].end += k;
  }

  for (Annotation& annotation : annotations_) {
    if (annotation.start >= p) {
      annotation.start += k;
      annotation.end += k;
    } else if (annotation.end > p) {
      annotation.end += k;
    }
  }

  if (n > 0) {
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(line + 1, blocks_.size())),
                  static_cast<std::size_t>(n), Block{});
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
  // to touch an equal neighbour. The rest just move back.
  const auto first_affected = std::partition_point(spans_.begin(), spans_.end(),
                                                   [a](const InlineSpan& span) { return span.end <= a; });
  const std::size_t first = static_cast<std::size_t>(first_affected - spans_.begin());
  std::size_t out = first;
  std::size_t i = first;
  for (; i < spans_.size() && spans_[i].start < b; ++i) {
    InlineSpan span = spans_[i];
    if (shrink_for_removal(span, a, b) && span.start < span.end) {
      if (out > 0 && spans_[out - 1].style == span.style) {
        spans_[out - 1].end = span.end;
      } else {
        spans_[out++] = span;
      }
    }
  }
  // The first span after the range may now touch an equal style.
  if (i < spans_.size() && out > 0 && spans_[out - 1].style == spans_[i].style) {
    spans_[out - 1].end = spans_[i].end - (b - a);
    ++i;
  }
  // Close the gap once, then move the tail back in place.
  spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(out), spans_.begin() + static_cast<std::ptrdiff_t>(i));
  for (std::size_t k = out; k < spans_.size(); ++k) {
    spans_[k].start -= b - a;
    spans_[k].end -= b - a;
  }
  if (spans_.empty()) spans_.push_back(empty_span());

  std::erase_if(annotations_, [a, b](Annotation& annotation) { return !shrink_for_removal(annotation, a, b); });

  // The merged line keeps the block of the line where the removal starts.
  if (n > 0) {
    std::uint64_t first = std::min<std::uint64_t>(line + 1, blocks_.size());
    std::uint64_t last = std::min<std::uint64_t>(line + 1 + n, blocks_.size());
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(first), blocks_.begin() + static_cast<std::ptrdiff_t>(last));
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

  std::vector<Block> new_blocks;
  new_blocks.reserve(blocks_.size() + fragment.blocks.size());
  new_blocks.insert(new_blocks.end(), blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(wa, blocks_.size())));
  new_blocks.insert(new_blocks.end(), fragment.blocks.begin(), fragment.blocks.end());
  if (wb < blocks_.size()) new_blocks.insert(new_blocks.end(), blocks_.begin() + static_cast<std::ptrdiff_t>(wb), blocks_.end());
  if (new_blocks.empty()) new_blocks.push_back(Block{});

  std::vector<InlineSpan> new_spans;
  new_spans.reserve(spans_.size() + fragment.spans.size() + 1);
  for (const InlineSpan& span : spans_overlapping(*this, 0, ca)) {
    InlineSpan clipped{span.start, std::min(span.end, ca), span.style};
    if (clipped.start < clipped.end) new_spans.push_back(clipped);
  }
  for (const InlineSpan& span : fragment.spans) {
    if (span.start < span.end) new_spans.push_back({span.start + ca, span.end + ca, span.style});
  }
  if (cb < length) {
    for (const InlineSpan& span : spans_overlapping(*this, cb, length)) {
      InlineSpan clipped{std::max(span.start, cb), span.end, span.style};
      if (clipped.start < clipped.end) {
        new_spans.push_back({clipped.start - cb + tail_shift_base, clipped.end - cb + tail_shift_base, span.style});
      }
    }
  }

  std::vector<Annotation> new_annotations;
  for (const Annotation& annotation : annotations_) {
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
  for (const Annotation& annotation : annotations_) {
    if (annotation.start < length && annotation.end > cb) {
      Annotation copy = annotation;
      copy.start = std::max(copy.start, cb) - cb + tail_shift_base;
      copy.end = copy.end - cb + tail_shift_base;
      new_annotations.push_back(std::move(copy));
    }
  }

  blocks_ = std::move(new_blocks);
  spans_ = normalize_spans(std::move(new_spans), new_length);
  annotations_ = std::move(new_annotations);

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
  for (std::uint64_t i = first_line; i < wb && i < blocks_.size(); ++i) fragment.blocks.push_back(blocks_[i]);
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

std::span<const InlineSpan> spans_overlapping(const Document& document, std::uint64_t a, std::uint64_t b) {
  return spans_overlapping(std::span<const InlineSpan>(document.spans()), a, b);
}

std::vector<InlineSpan> normalize_spans(std::vector<InlineSpan> spans, std::uint64_t text_length) {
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
  if (spans.empty()) spans.push_back({0, text_length, InlineStyle{}});
  return spans;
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
