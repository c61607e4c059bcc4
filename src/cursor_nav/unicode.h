#pragma once
// Character properties and ICU break iterators used by the boundary functions.

#include <cstddef>
#include <string_view>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

namespace tessary::cursor_nav::detail {

// Alphabetic, or a number (general category Nd, Nl or No).
bool is_alphanumeric(UChar32 c);

// True when a segment of UTF-8 text holds at least one alphanumeric character:
// what makes a word segment a word rather than a run of spaces or punctuation.
bool contains_alphanumeric(std::string_view text);

// The Indic conjunct rule of extended grapheme clusters: no break between a
// consonant followed by a virama (linker), possibly with combining marks or a
// joiner around it, and the consonant that follows, in the scripts that write
// conjuncts this way (Bengali, Devanagari, Gujarati, Malayalam, Oriya, Telugu).
// True when that rule forbids a break at byte position `at` of the text.
bool conjunct_joins_at(std::string_view text, std::size_t at);

// A break iterator set on a text for as long as it lives. Iterators are
// expensive to create, so each thread keeps one of each kind and reuses it;
// a Segmenter must not outlive the text it was given, and only one Segmenter
// of a kind may be alive on a thread at a time.
class Segmenter {
 public:
  enum class Kind { Grapheme, Word };
  Segmenter(Kind kind, std::string_view text);
  ~Segmenter();
  Segmenter(const Segmenter&) = delete;
  Segmenter& operator=(const Segmenter&) = delete;

  // Null when ICU could not create the iterator; callers then fall back.
  icu::BreakIterator* get() const { return iterator_; }

 private:
  UText text_ = UTEXT_INITIALIZER;
  icu::BreakIterator* iterator_ = nullptr;
};

}  // namespace tessary::cursor_nav::detail
