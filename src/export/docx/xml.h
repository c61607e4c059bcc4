#pragma once
// The small pieces of XML writing the package needs: escaped text and
// attribute values, with the characters XML 1.0 forbids left out, and link
// targets made into URIs.

#include <string>
#include <string_view>

namespace tessary::exporting::docx {

// Appends `text` as element content: "&", "<" and ">" escaped, a carriage
// return as a character reference (a parser would read it as a line feed),
// and the characters XML 1.0 forbids (C0 controls other than tab, line feed
// and carriage return; U+FFFE and U+FFFF) dropped.
void append_xml_text(std::string& out, std::string_view text);

// The same for an attribute value in double quotes: the quote, tab, line
// feed and carriage return become character references too, so a parser
// reads them back unnormalised.
void append_xml_attribute(std::string& out, std::string_view text);

// `text` without the characters XML 1.0 forbids.
std::string without_forbidden_characters(std::string_view text);

// A link's text as a URI reference: every byte that cannot stand in one is
// percent-encoded (space, non-ASCII, controls, `<>"{}|\^` and the backquote,
// a "%" that does not begin an escape, and every "#" after the first).
// Office refuses a package whose relationship target is no URI.
std::string percent_encode_target(std::string_view url);

}  // namespace tessary::exporting::docx
