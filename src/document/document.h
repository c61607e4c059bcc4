#pragma once
// The document the rich editor edits: the text of a Markdown file without its
// markers, in a rope, with one Block per line, the inline spans that
// partition the text, annotations, and the file's front matter kept verbatim.
//
// Offsets are UTF-8 byte offsets on character boundaries. An operation handed
// an offset inside a character, or past the end where it does not clamp,
// refuses to run and logs one error (or stops the program, as debug builds
// do by default; see core/check.h): the text is never corrupted.
//
// Every change increases `edit_version()`, so that results computed for an
// older text (find matches, spelling ranges) can be recognised as stale.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/storage.h"
#include "document/types.h"
#include "rope/rope.h"

namespace tessary::document {

class Document {
 public:
  // An empty document: empty text, one default block, one span [0, 0).
  Document();
  // Takes the parsed contents over unchanged (no normalisation).
  static Document from_parsed(ParsedDocument parsed);

  // The contents, read-only: code outside this class changes a document only
  // through the operations below and those of document/style.h, so every
  // change can be recorded and taken back. The lists are persistent: a copy
  // of one shares its storage and costs a reference count.
  const BlockList& blocks() const { return blocks_; }
  const SpanList& spans() const { return spans_; }
  const AnnotationList& annotations() const { return annotations_; }
  const std::optional<std::string>& front_matter() const { return front_matter_; }
  const Rope& text() const { return text_; }

  EditCounts insert_text(std::uint64_t offset, std::string_view inserted);
  // Inserts one character given as a code point.
  EditCounts insert_char(std::uint64_t offset, char32_t character);
  EditCounts remove_range(std::uint64_t start, std::uint64_t end);
  // Replaces [start, end) by a fragment with its blocks, spans and
  // annotations; offsets past the end are clamped. The fragment's front
  // matter is ignored.
  //
  // Fragments. A fragment's spans partition its own text (a fragment
  // replacing everything may have none: the text is then plain), and its
  // annotations lie within that text.
  // A whole document, and a fragment sliced up to the end of its document,
  // has one block per line. A fragment sliced at an offset before the end
  // lacks the block of its last line: when it is put back, that line joins
  // the text after the range, which keeps the block of the range's last
  // line. So a fragment fits where it lands when the document's blocks
  // before the range's first line, the fragment's blocks and the blocks from
  // the range's last line on (none when the range runs to the end) give
  // exactly one block per line of the new text; a slice put back where it
  // was cut always fits, a fragment with all its blocks fits a range that
  // runs to the end, one lacking its last block fits a range that ends
  // before the end. (A single line without blocks replacing everything gets
  // one default block.) A fragment that does not fit is refused before
  // anything changes, as a violated precondition.
  void replace_range(std::uint64_t start, std::uint64_t end, const ParsedDocument& fragment);
  // True when replace_range would take the fragment at [start, end): valid
  // offsets and a fragment that fits there (see above).
  bool fragment_fits(std::uint64_t start, std::uint64_t end, const ParsedDocument& fragment) const;
  // Replaces the spans of [start, end) by the given ones, which are expected
  // to tile the range (absolute offsets); a range past the end, or a span
  // outside the range, is refused.
  void set_spans(std::uint64_t start, std::uint64_t end, std::vector<InlineSpan> replacement);
  // The whole contents, sharing the document's storage (front matter left
  // out): a constant-time copy.
  Fragment contents() const { return Fragment{text_, blocks_, spans_, annotations_}; }
  // Replaces the whole text by the contents (the front matter stays): they
  // are taken over as they are, sharing their storage. Contents whose blocks
  // do not give one per line, whose spans do not cover the text or whose
  // annotations lie outside it are refused, as a violated precondition.
  void replace_contents(const Fragment& contents);
  // The fragment of [start, end), rebased to 0, without front matter;
  // offsets past the end are clamped. Cut before the end, it has no block
  // for its last line.
  ParsedDocument slice(std::uint64_t start, std::uint64_t end) const;

  // Annotation records for undo. Each list operation keeps the order of the
  // list, so that taking a change back gives the list exactly as it was.
  //
  // Adds annotations the way insert_annotations does (each before the first
  // whose start is not less than its own) and returns where each one landed.
  std::vector<PlacedAnnotation> place_annotations(std::vector<Annotation> added);
  // Puts placed annotations back at the indices they first took (Redo).
  void reinsert_placed_annotations(const std::vector<PlacedAnnotation>& placed);
  // Takes back what place_annotations added, last first (Undo).
  void remove_placed_annotations(const std::vector<PlacedAnnotation>& placed);
  // Puts back the annotations a deletion changed, at their places in the
  // list, once the deleted text is back: the shortened parts left behind are
  // removed and the recorded whole copies inserted where they were. Other
  // annotations are not touched.
  void restore_deleted_annotations(const std::vector<DeletedAnnotation>& recorded);

  std::uint64_t len() const { return text_.len_bytes(); }
  std::uint64_t edit_version() const { return edit_version_; }
  // Called by every operation that changes the document.
  void mark_changed() { ++edit_version_; }

  // True when the offset lies within the text on a character boundary.
  bool is_valid_offset(std::uint64_t offset) const {
    return offset <= text_.len_bytes() && text_.is_char_boundary(offset);
  }

  // The whole document as a ParsedDocument (text copied out of the rope).
  ParsedDocument to_parsed() const;

  // Checks the invariants (one block per line, spans partitioning the text,
  // annotations inside it, offsets on character boundaries). For tests and
  // debug checks; returns a description of the first violation, or nothing.
  std::optional<std::string> check_invariants() const;

 private:
  // The style operations of document/style.h work on the lists in place.
  friend void insert_annotations(Document& document, std::vector<Annotation> added);
  friend void set_annotations(Document& document, std::uint64_t start, std::uint64_t end,
                              std::vector<Annotation> replacement);
  friend Block set_block(Document& document, std::uint64_t line, Block block);
  friend std::vector<InlineSpan> set_attr_in_range(Document& document, std::uint64_t start, std::uint64_t end,
                                                   InlineAttr attr, bool value);
  friend std::vector<InlineSpan> clear_styles_in_range(Document& document, std::uint64_t start, std::uint64_t end);

  // Sets one flag, or all five when attr is absent, on every span of
  // [start, end); returns the spans of the range as they were.
  std::vector<InlineSpan> restyle_range(std::uint64_t start, std::uint64_t end, const InlineAttr* attr, bool value);

  bool fragment_fits_clamped(std::uint64_t start, std::uint64_t end, bool ends_inside,
                             const ParsedDocument& fragment) const;

  // Runs `change` on the annotations as a vector and stores the result: the
  // path of operations that are rare or meet a list out of start order.
  template <class Change>
  void change_annotation_vector(Change&& change) {
    std::vector<Annotation> list = annotations_.to_vector();
    change(list);
    annotations_ = AnnotationList(list);
  }
  // Replaces the spans [first, last) by the given ones, which cover the same
  // bytes (absolute offsets).
  void replace_span_window(std::size_t first, std::size_t last, const std::vector<InlineSpan>& spans);
  // The spans [first, last), absolute offsets.
  std::vector<InlineSpan> span_window(std::size_t first, std::size_t last) const;
  // The spans a change of styles over [start, end) can touch: those of the
  // range and one neighbour on each side, split at start and end.
  struct RestyleWindow {
    std::size_t first = 0;
    std::size_t last = 0;
    std::vector<InlineSpan> spans;
  };
  RestyleWindow restyle_window(std::uint64_t start, std::uint64_t end) const;

  BlockList blocks_;
  SpanList spans_;
  AnnotationList annotations_;
  std::optional<std::string> front_matter_;
  Rope text_;
  std::uint64_t edit_version_ = 0;
};

SpanIndexRange span_indices_overlapping(std::span<const InlineSpan> spans, std::uint64_t start,
                                        std::uint64_t end);

SpanList::Range spans_overlapping(const Document& document, std::uint64_t start, std::uint64_t end);
std::span<const InlineSpan> spans_overlapping(std::span<const InlineSpan> spans, std::uint64_t start,
                                              std::uint64_t end);

std::vector<InlineSpan> normalize_spans(std::vector<InlineSpan> spans, std::uint64_t text_length);

// Copies of the annotations with start < end and end > start, clipped to the
// range and moved back by start; empty ones dropped.
std::vector<Annotation> collect_annotations_in_range(std::span<const Annotation> annotations,
                                                     std::uint64_t start, std::uint64_t end);
std::vector<Annotation> collect_annotations_in_range(const AnnotationList& annotations, std::uint64_t start,
                                                     std::uint64_t end);

}  // namespace tessary::document
