#pragma once
// Case-insensitive search with full Unicode lower-casing (root locale), with
// match offsets in the original text even where lower-casing changes the
// length of a character.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessary::find {

// One occurrence: a byte range of the searched text.
struct FindMatch {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool operator==(const FindMatch&) const = default;
};

// The standard lower case of a string: every character replaced by its full
// lower-case mapping (which may be longer), a capital sigma that ends a word
// made a final sigma.
std::string fold_case(std::string_view text);

// The occurrences of `query_folded` (already lower-cased) in `text`, compared
// without regard to case, ascending and non-overlapping (the leftmost wins and
// the search resumes after it). Where lower-casing keeps the byte length of
// every character of the text, the lower-cased text is searched as a plain
// substring; otherwise characters are compared one by one on the original
// text, and a character whose lower case is several characters (such as
// U+0130) matches nothing.
std::vector<FindMatch> find_matches(std::string_view text, std::string_view query_folded);

}  // namespace tessary::find
