#pragma once
// The lists a document is made of, kept in persistent chunked storage: a copy
// (a style snapshot, an undo record) is one shared pointer, and an edit
// builds new chunks only where it changes something. Positions that every
// edit would move are not stored as such: a span stores its length (its
// start is the sum of the lengths before it) and an annotation its distance
// from the start of the one before it, so inserting text moves every later
// span and annotation by changing one of them.
//
// Reading gives InlineSpan and Annotation values with absolute offsets, as
// the document's operations take them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "document/types.h"
#include "persist/chunked.h"
#include "rope/rope.h"

namespace tessary::document {

// One Block per line.
using BlockList = persist::Chunked<Block>;

// A span as stored.
struct SpanRun {
  std::uint64_t length = 0;
  InlineStyle style;
  bool operator==(const SpanRun&) const = default;
};

struct SpanBytes {
  std::uint64_t bytes = 0;
  static SpanBytes of(const SpanRun& run) { return {run.length}; }
  void append(const SpanBytes& other) { bytes += other.bytes; }
};

// Index range [first, last) of the spans that overlap [start, end); for an
// empty range, the one span that holds the offset (the last at the end).
struct SpanIndexRange {
  std::size_t first = 0;
  std::size_t last = 0;
};

// The spans that partition the text, read as InlineSpan values.
class SpanList {
 public:
  using Runs = persist::Chunked<SpanRun, SpanBytes>;

  SpanList() = default;
  // Spans given with absolute offsets, each starting where the one before
  // ends (the first at 0).
  explicit SpanList(const std::vector<InlineSpan>& spans);
  explicit SpanList(Runs runs) : runs_(std::move(runs)) {}

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = InlineSpan;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = InlineSpan;

    const_iterator() = default;
    const_iterator(Runs::const_iterator run, std::uint64_t start) : run_(run), start_(start) {}

    InlineSpan operator*() const {
      const SpanRun& run = *run_;
      return {start_, start_ + run.length, run.style};
    }
    const_iterator& operator++() {
      start_ += run_->length;
      ++run_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.run_ == b.run_; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.run_ - b.run_; }
    std::size_t index() const { return run_.index(); }

   private:
    Runs::const_iterator run_;
    std::uint64_t start_ = 0;
  };

  // The spans [first, last) by index, iterable.
  struct Range {
    const_iterator first;
    const_iterator last;
    const_iterator begin() const { return first; }
    const_iterator end() const { return last; }
    std::size_t size() const { return static_cast<std::size_t>(last - first); }
    bool empty() const { return first == last; }
    InlineSpan operator[](std::size_t i) const;
  };

  std::size_t size() const { return runs_.size(); }
  bool empty() const { return runs_.empty(); }
  InlineSpan operator[](std::size_t i) const;
  InlineSpan front() const { return (*this)[0]; }
  InlineSpan back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return {runs_.begin(), 0}; }
  const_iterator end() const { return {runs_.end(), total_length()}; }
  // The spans from index i on (i may be size()).
  const_iterator iterator_at(std::size_t i) const { return {runs_.begin() + static_cast<std::ptrdiff_t>(i), start_of(i)}; }
  Range range(std::size_t first, std::size_t last) const { return {iterator_at(first), iterator_at(last)}; }

  std::uint64_t start_of(std::size_t i) const { return runs_.summary_before(i).bytes; }
  std::uint64_t total_length() const { return runs_.summary().bytes; }
  // The first span ending after the offset (size() when none does).
  std::size_t first_ending_after(std::uint64_t offset) const;
  // The first span starting at or after the offset (size() when none does).
  std::size_t first_starting_at_or_after(std::uint64_t offset) const;
  SpanIndexRange indices_overlapping(std::uint64_t start, std::uint64_t end) const;
  // The style of the first span ending after the offset; the last one's at
  // the end.
  InlineStyle style_at(std::uint64_t offset) const {
    return runs_[std::min(first_ending_after(offset), size() - 1)].style;
  }
  Range overlapping(std::uint64_t start, std::uint64_t end) const;

  std::vector<InlineSpan> to_vector() const;
  const Runs& runs() const { return runs_; }
  Runs& runs() { return runs_; }

  friend bool operator==(const SpanList& a, const SpanList& b) { return a.runs_ == b.runs_; }
  friend bool operator==(const SpanList& a, const std::vector<InlineSpan>& b) {
    return a.size() == b.size() && std::equal(b.begin(), b.end(), a.begin());
  }

 private:
  Runs runs_;
};

// An annotation as stored: its start less the start of the one before it
// (the first: less 0), and its length.
struct AnnotationEntry {
  std::int64_t delta = 0;
  std::uint64_t length = 0;
  AnnotationKind kind;
  bool operator==(const AnnotationEntry&) const = default;
};

// Offsets relative to the start of the annotation before the ones covered.
struct AnnotationReach {
  static constexpr std::int64_t NONE = std::numeric_limits<std::int64_t>::min();
  // The start of the last one covered.
  std::int64_t last_start = 0;
  // The largest end among them.
  std::int64_t max_end = NONE;
  // The smallest step from one start to the next: negative when the list is
  // out of start order.
  std::int64_t min_delta = std::numeric_limits<std::int64_t>::max();

  static AnnotationReach of(const AnnotationEntry& entry) {
    return {entry.delta, entry.delta + static_cast<std::int64_t>(entry.length), entry.delta};
  }
  void append(const AnnotationReach& other) {
    if (other.max_end == NONE) return;
    max_end = std::max(max_end, last_start + other.max_end);
    min_delta = std::min(min_delta, other.min_delta);
    last_start += other.last_start;
  }
};

// The annotations in list order, read as Annotation values. Every operation
// of the document keeps them in order of start; a list given out of order
// still reads back exactly, and is then edited by slower whole-list paths.
class AnnotationList {
 public:
  using Entries = persist::Chunked<AnnotationEntry, AnnotationReach>;

  AnnotationList() = default;
  explicit AnnotationList(const std::vector<Annotation>& annotations);

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Annotation;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Annotation;

    const_iterator() = default;
    const_iterator(Entries::const_iterator entry, std::int64_t previous_start)
        : entry_(entry), previous_start_(previous_start) {}

    Annotation operator*() const;
    const_iterator& operator++() {
      previous_start_ += entry_->delta;
      ++entry_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.entry_ == b.entry_; }

   private:
    Entries::const_iterator entry_;
    std::int64_t previous_start_ = 0;
  };

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  Annotation operator[](std::size_t i) const;
  const_iterator begin() const { return {entries_.begin(), 0}; }
  const_iterator end() const { return {entries_.end(), 0}; }
  std::vector<Annotation> to_vector() const;

  // True when every start is at least the one before it.
  bool in_start_order() const { return entries_.summary().min_delta >= 0; }
  std::uint64_t start_of(std::size_t i) const {
    return static_cast<std::uint64_t>(entries_.summary_before(i + 1).last_start);
  }
  // The largest end of all (NONE when empty).
  std::int64_t summary_max_end() const { return entries_.summary().max_end; }
  // In a list in start order: the first annotation starting at or after the
  // offset (size() when none does).
  std::size_t first_starting_at_or_after(std::uint64_t offset) const;
  // The indices in [0, limit) of the annotations ending after the offset,
  // in order.
  std::vector<std::size_t> ending_after(std::uint64_t offset, std::size_t limit) const;

  // Replaces [first, last) by annotations given with absolute offsets; the
  // annotation after them keeps its start.
  void replace(std::size_t first, std::size_t last, const std::vector<Annotation>& annotations);
  // Moves annotation i and every later one by `shift` bytes.
  void shift_from(std::size_t i, std::int64_t shift);
  // Sets the end of annotation i, whose start stays.
  void set_end(std::size_t i, std::uint64_t end);

  friend bool operator==(const AnnotationList& a, const AnnotationList& b) { return a.entries_ == b.entries_; }
  friend bool operator==(const AnnotationList& a, const std::vector<Annotation>& b) {
    return a.size() == b.size() && std::equal(b.begin(), b.end(), a.begin());
  }

 private:
  Entries entries_;
};

// A document's contents (without front matter) in the same shared storage:
// what undo records of whole-document replacements keep, for the price of
// five reference counts however long the document is.
struct Fragment {
  Rope text;
  BlockList blocks;
  SpanList spans;
  AnnotationList annotations;
  bool operator==(const Fragment&) const = default;
};

}  // namespace tessary::document
