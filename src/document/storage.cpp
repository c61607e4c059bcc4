/*
 * Translates between absolute offsets and the lengths and distances that the lists store. Lookups
 * turn an offset into a predicate on running summaries and let find_first locate the first element
 * where it holds, so no list of absolute positions is kept. Edits to annotations repair only the
 * distance at the seam, and everything behind it follows.
 */
#include "document/storage.h"

#include <algorithm>

namespace tessary::document {

// Only lengths survive, so a gap or overlap in the input would be lost: [0, 4) and [4, 9) are
// stored as 4 and 5.
SpanList::SpanList(const std::vector<InlineSpan>& spans) {
  std::vector<SpanRun> runs;
  runs.reserve(spans.size());
  for (const InlineSpan& span : spans) runs.push_back({span.end - span.start, span.style});
  runs_ = Runs(std::move(runs));
}

InlineSpan SpanList::operator[](std::size_t i) const {
  const SpanRun& run = runs_[i];
  const std::uint64_t start = start_of(i);
  return {start, start + run.length, run.style};
}

InlineSpan SpanList::Range::operator[](std::size_t i) const {
  // Steps one by one because the iterator adds up the start as it goes; the cost grows with i.
  auto it = first;
  for (; i > 0; --i) ++it;
  return *it;
}

// For spans ending at 4, 9 and 12, offset 4 gives index 1: a span that ends exactly at the offset
// is passed over.
std::size_t SpanList::first_ending_after(std::uint64_t offset) const {
  return runs_.find_first([offset](const SpanBytes& through) { return through.bytes > offset; });
}

std::size_t SpanList::first_starting_at_or_after(std::uint64_t offset) const {
  // Offset 0 needs its own answer, since the first span already reaches it and the search below
  // would return 1. With ends 4, 9 and 12, offset 4 gives 1 and offset 5 gives 2.
  if (offset == 0) return 0;
  // Span i starts where the spans before it end: the first one after the
  // first span whose end reaches the offset.
  const std::size_t reaching = runs_.find_first([offset](const SpanBytes& through) { return through.bytes >= offset; });
  return std::min(reaching + 1, size());
}

SpanIndexRange SpanList::indices_overlapping(std::uint64_t start, std::uint64_t end) const {
  const std::size_t first = first_ending_after(start);
  // A caret between two spans picks the later one: with ends 4, 9 and 12, [4, 4) gives [1, 2). At
  // 12 no span ends later, so the last one is used. By contrast, [2, 9) gives [0, 2).
  if (start >= end) {
    if (empty()) return {};
    const std::size_t index = first == size() ? size() - 1 : first;
    return {index, index + 1};
  }
  return {first, std::max(first, first_starting_at_or_after(end))};
}

SpanList::Range SpanList::overlapping(std::uint64_t start, std::uint64_t end) const {
  const SpanIndexRange indices = indices_overlapping(start, end);
  return range(indices.first, indices.last);
}

std::vector<InlineSpan> SpanList::to_vector() const {
  std::vector<InlineSpan> out;
  out.reserve(size());
  for (const InlineSpan& span : *this) out.push_back(span);
  return out;
}

namespace {

Annotation absolute(const AnnotationEntry& entry, std::int64_t previous_start) {
  const auto start = static_cast<std::uint64_t>(previous_start + entry.delta);
  return Annotation{entry.kind, start, start + entry.length};
}

// Starts 10, 25, 40 after a previous start of 0 become distances 10, 15, 15. The distance is
// signed so that a start lower than the one before it can be stored as well.
std::vector<AnnotationEntry> relative(const std::vector<Annotation>& annotations, std::uint64_t previous_start) {
  std::vector<AnnotationEntry> entries;
  entries.reserve(annotations.size());
  for (const Annotation& annotation : annotations) {
    entries.push_back({static_cast<std::int64_t>(annotation.start) - static_cast<std::int64_t>(previous_start),
                       annotation.end - annotation.start, annotation.kind});
    previous_start = annotation.start;
  }
  return entries;
}

}  // namespace

Annotation AnnotationList::const_iterator::operator*() const { return absolute(*entry_, previous_start_); }

AnnotationList::AnnotationList(const std::vector<Annotation>& annotations)
    : entries_(relative(annotations, 0)) {}

Annotation AnnotationList::operator[](std::size_t i) const {
  return absolute(entries_[i], entries_.summary_before(i).last_start);
}

std::vector<Annotation> AnnotationList::to_vector() const {
  std::vector<Annotation> out;
  out.reserve(size());
  for (const Annotation& annotation : *this) out.push_back(annotation);
  return out;
}

std::size_t AnnotationList::first_starting_at_or_after(std::uint64_t offset) const {
  const auto target = static_cast<std::int64_t>(offset);
  return entries_.find_first([target](const AnnotationReach& through) { return through.last_start >= target; });
}

// limit must not exceed size(): a failed search returns size(), and that ends the loop only if it
// reaches limit.
std::vector<std::size_t> AnnotationList::ending_after(std::uint64_t offset, std::size_t limit) const {
  std::vector<std::size_t> out;
  const auto target = static_cast<std::int64_t>(offset);
  std::size_t from = 0;
  while (from < limit) {
    // The largest end so far only grows along the list, so the first
    // annotation past `from` ending after the offset is found by descent.
    const std::int64_t base = entries_.summary_before(from).last_start;
    // Summaries taken from `from` on are relative to the annotation before it, so base makes them
    // absolute. For [0, 20), [5, 8), [10, 30) and offset 15, the first search finds 0 and the
    // second skips 1 and finds 2.
    const std::size_t found = entries_.find_first(
        [base, target](const AnnotationReach& through) { return base + through.max_end > target; }, from);
    if (found >= limit) break;
    out.push_back(found);
    from = found + 1;
  }
  return out;
}

void AnnotationList::replace(std::size_t first, std::size_t last, const std::vector<Annotation>& annotations) {
  // Both starts are read before the list changes, as they are sums over the distances about to be
  // replaced.
  const std::int64_t previous_start = entries_.summary_before(first).last_start;
  const bool has_next = last < size();
  const std::int64_t next_start = has_next ? entries_.summary_before(last + 1).last_start : 0;
  entries_.replace(first, last, relative(annotations, static_cast<std::uint64_t>(previous_start)));
  // With starts 10, 20, 30, replacing [1, 2) by starts 12 and 18 sets the next distance to 30 - 18
  // = 12. Replacing it by nothing sets 30 - 10 = 20.
  if (has_next) {
    const std::int64_t new_previous =
        annotations.empty() ? previous_start : static_cast<std::int64_t>(annotations.back().start);
    entries_.modify(first + annotations.size(),
                    [&](AnnotationEntry& entry) { entry.delta = next_start - new_previous; });
  }
}

// Changing one distance is enough, because each later start is summed through it.
void AnnotationList::shift_from(std::size_t i, std::int64_t shift) {
  if (i >= size() || shift == 0) return;
  entries_.modify(i, [shift](AnnotationEntry& entry) { entry.delta += shift; });
}

// end must not lie before the start, or the unsigned length wraps around. Later annotations stay
// put, since distances run from start to start.
void AnnotationList::set_end(std::size_t i, std::uint64_t end) {
  const std::uint64_t start = start_of(i);
  entries_.modify(i, [&](AnnotationEntry& entry) { entry.length = end - start; });
}

}  // namespace tessary::document
