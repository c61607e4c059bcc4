#pragma once
// "==" highlights are recognised in the parser's text nodes only, so that
// link destinations, autolinks, inline HTML and code never change. A "="
// written with a backslash is a literal, but the parser drops the backslash
// and merges the "=" into the same text node; so before parsing, every
// backslash-escaped "=" is replaced by a punctuation character that the
// source does not hold (punctuation, like "=", so emphasis is parsed the
// same), and the reader puts back "=" or "\=" depending on where it landed.

#include <string>
#include <string_view>

namespace tessary::markdown {

struct EscapedEquals {
  std::string sentinel;  // empty when the source holds no "\="
};

// Replaces each "\=" (a backslash escape, not an escaped backslash followed
// by "=") with the sentinel. Returns false when there is nothing to replace
// or no sentinel character is free.
bool mark_escaped_equals(std::string_view source, std::string& out, EscapedEquals& marks);

// Puts `replacement` back for every sentinel in `text`.
std::string restore_escaped_equals(std::string_view text, const EscapedEquals& marks, std::string_view replacement);

}  // namespace tessary::markdown
