#pragma once
// Escapes for text, code spans and link destinations and titles, chosen so
// that the parser reads back exactly the characters written.

#include <string>
#include <string_view>

namespace tessary::markdown {

struct TextEscapeContext {
  bool segment_start = false;  // the text begins the segment
  bool segment_end = false;    // the text ends the segment
  bool line_start = false;     // the segment begins a line
  bool table_cell = false;
  bool heading = false;
};

void append_escaped_text(std::string& out, std::string_view text, const TextEscapeContext& context);
void append_code_span(std::string& out, std::string_view code, bool table_cell);
void append_link_destination(std::string& out, std::string_view url);
void append_link_title(std::string& out, std::string_view title);
// True when "&" at `position` starts something the parser would read as a
// character reference.
bool looks_like_character_reference(std::string_view text, std::size_t position);

}  // namespace tessary::markdown
