#pragma once
// Reading Markdown into a document: front matter kept verbatim, CommonMark
// with tables and strikethrough, "==" highlights in text. Reading never
// fails: any text, however malformed, gives a document whose invariants hold.

#include <string_view>

#include "document/types.h"

namespace tessary::markdown {

document::ParsedDocument from_markdown(std::string_view markdown);

}  // namespace tessary::markdown
