#pragma once
// The document the rich editor edits: the text of a Markdown file without its
// markers, in a rope, with one Block per line, the inline spans that
// partition the text, annotations, and the file's front matter kept verbatim.
//
// Offsets are UTF-8 byte offsets on character boundaries. An operation handed
// an offset past the end or inside a character refuses to run (and asserts in
// debug builds): the text is never corrupted.
//
// Every change increases `edit_version()`, so that results computed for an
// older text (find matches, spelling ranges) can be recognised as stale.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/types.h"
#include "rope/rope.h"

namespace tessary::document {

class Document {
 public:
  // An empty document: empty text, one default block, one span [0, 0).
  Document();
  // Takes the parsed contents over unchanged (no normalisation).
  static Document from_parsed(ParsedDocument parsed);

  // Fields. Code outside this module changes a document only through the
  // operations below and those of document/style.h.
  std::vector<Block> blocks;
  std::vector<InlineSpan> spans;
  std::vector<Annotation> annotations;
  std::optional<std::string> front_matter;
  Rope text;

  EditCounts insert_text(std::uint64_t offset, std::string_view inserted);
  // Inserts one character given as a code point.
  EditCounts insert_char(std::uint64_t offset, char32_t character);
  EditCounts remove_range(std::uint64_t start, std::uint64_t end);
  // Replaces [start, end) by a fragment with its blocks, spans and
  // annotations; offsets past the end are clamped. The fragment's front
  // matter is ignored.
  void replace_range(std::uint64_t start, std::uint64_t end, const ParsedDocument& fragment);
  // Replaces the spans of [start, end) by the given ones, which are expected
  // to tile the range (absolute offsets).
  void set_spans(std::uint64_t start, std::uint64_t end, std::vector<InlineSpan> replacement);
  // The fragment of [start, end), rebased to 0, without front matter.
  ParsedDocument slice(std::uint64_t start, std::uint64_t end) const;

  std::uint64_t len() const { return text.len_bytes(); }
  std::uint64_t edit_version() const { return edit_version_; }
  // Called by every operation that changes the document.
  void mark_changed() { ++edit_version_; }

  // True when the offset lies within the text on a character boundary.
  bool is_valid_offset(std::uint64_t offset) const {
    return offset <= text.len_bytes() && text.is_char_boundary(offset);
  }

  // The whole document as a ParsedDocument (text copied out of the rope).
  ParsedDocument to_parsed() const;

  // Checks the invariants (one block per line, spans partitioning the text,
  // annotations inside it, offsets on character boundaries). For tests and
  // debug checks; returns a description of the first violation, or nothing.
  std::optional<std::string> check_invariants() const;

 private:
  std::uint64_t edit_version_ = 0;
};

// Index range [first, last) of the spans that overlap [start, end); for an
// empty range, the one span that holds the offset (the last at the end).
struct SpanIndexRange {
  std::size_t first = 0;
  std::size_t last = 0;
};
SpanIndexRange span_indices_overlapping(std::span<const InlineSpan> spans, std::uint64_t start,
                                        std::uint64_t end);

std::span<const InlineSpan> spans_overlapping(const Document& document, std::uint64_t start,
                                              std::uint64_t end);
std::span<const InlineSpan> spans_overlapping(std::span<const InlineSpan> spans, std::uint64_t start,
                                              std::uint64_t end);

std::vector<InlineSpan> normalize_spans(std::vector<InlineSpan> spans, std::uint64_t text_length);

// Copies of the annotations with start < end and end > start, clipped to the
// range and moved back by start; empty ones dropped.
std::vector<Annotation> collect_annotations_in_range(std::span<const Annotation> annotations,
                                                     std::uint64_t start, std::uint64_t end);

}  // namespace tessary::document
