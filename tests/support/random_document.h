#pragma once
// Builders of documents for tests: random ones with a fixed seed, and small
// hand-made ones from a compact description.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "document/document.h"

namespace tessary::testing {

// A random character-boundary offset in [0, text length].
std::uint64_t random_offset(std::mt19937_64& random, const document::Document& document);
// A random text of up to max_chars characters: letters, spaces, LF, and
// multi-byte characters.
std::string random_text(std::mt19937_64& random, std::size_t max_chars);
// A random valid document: random blocks per line, a random span partition,
// and a few random annotations.
document::Document random_document(std::mt19937_64& random, std::size_t max_chars);
// A random style.
document::InlineStyle random_style(std::mt19937_64& random);

// A document whose text is `text` with plain spans and default blocks.
document::Document plain_document(const std::string& text);

// Spans written as {start, end, "bi"} where the letters b, i, c, s, h name the
// flags that are set.
struct SpanRow {
  std::uint64_t start;
  std::uint64_t end;
  const char* flags;
};
document::InlineSpan make_span(const SpanRow& row);
std::vector<document::InlineSpan> make_spans(std::initializer_list<SpanRow> rows);

}  // namespace tessary::testing
