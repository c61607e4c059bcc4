#pragma once
// Writing a document as Markdown in the system's own form. The writer never
// fails. Ordinary text is written as it stands; a character is escaped only
// where it would otherwise be read as Markdown syntax, so that reading the
// output gives the text back and writing what was read is a fixed point.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "document/types.h"

namespace tessary::markdown {

// What the writer reads of a document.
struct WriterSource {
  std::string_view text;
  std::span<const document::Block> blocks;
  std::span<const document::InlineSpan> spans;
  std::span<const document::Annotation> annotations;
  const std::optional<std::string>* front_matter = nullptr;
};

// Where a segment stands, which decides the escapes it needs.
struct SegmentPlace {
  bool line_start = false;  // the segment begins a line (block syntax possible)
  bool table_cell = false;  // inside a table cell ("|" separates cells)
  bool heading = false;     // a heading's text (a trailing "#" would close it)
};

std::string to_markdown(std::string_view text, const document::Document& document);
std::string to_markdown(const document::ParsedDocument& document);
std::string to_markdown(const WriterSource& source);

// The same output, and for each document line the Markdown line on which the
// writer put it (or, for a line it does not write, the line after the last
// one written before it).
std::string to_markdown_with_line_map(const WriterSource& source, std::vector<std::uint64_t>& line_map);

// Writes one line's text (or what follows a prefix): a leading tab or space
// as a character reference, then the inline runs.
void push_line_segment(std::string& out, std::uint64_t start, std::uint64_t end, const WriterSource& source,
                       SegmentPlace place);
// Writes [start, end) of the text with inline markers, code spans, links and
// images, escaping what would otherwise be read as syntax.
void push_inline_runs(std::string& out, std::uint64_t start, std::uint64_t end, const WriterSource& source,
                      SegmentPlace place);
// Markers for the flags that change between two styles.
void push_open_markers(std::string& out, const document::InlineStyle& current, const document::InlineStyle& next);
void push_close_markers(std::string& out, const document::InlineStyle& current, const document::InlineStyle& next);

}  // namespace tessary::markdown
