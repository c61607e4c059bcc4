#pragma once
// "==" highlights are recognised in the parser's text nodes only, so that
// link destinations, autolinks, inline HTML and code never change. A "="
// written with a backslash or as a character reference is a literal: the
// parser merges it into the same text node, so the node's source is read to
// tell the two apart.

#include <string_view>
#include <vector>

namespace tessary::markdown {

// For each "=" of `literal`, in order, whether it was written as a bare "="
// in `source` (the node's source text) and so may form a highlight marker.
// When the source does not account for the literal's "=" characters (the
// parser's positions are off, as in lazy continuation lines), every "=" is
// taken as bare.
std::vector<bool> bare_equals_signs(std::string_view literal, std::string_view source);

}  // namespace tessary::markdown
