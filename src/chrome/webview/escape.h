#pragma once
// Escaping for the places a value lands in a panel page: element text and
// quoted attributes, single-quoted script strings, and JSON placed inside a
// script (in the page or in a script the program runs in it).

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tessary::chrome::webview {

// "&", "<", ">", the double quote and the apostrophe become entities, the
// ampersand first so that no entity is escaped twice. Every other byte stays.
std::string html_escape(std::string_view text);

// For a single-quoted script string: backslash, apostrophe, line feed and
// carriage return get a backslash (the last two as \n and \r). So that the
// string cannot end the page's script element or open a comment in it, "<"
// is written as \u003c; U+2028 and U+2029, line ends to older script
// engines, become \u2028 and \u2029.
std::string js_string_escape(std::string_view text);

// JSON text made safe inside a script element: "<" as \u003c, U+2028 and
// U+2029 as escapes. Only JSON string contents can hold these characters, and
// there the escapes mean the same characters, so the value does not change.
std::string json_for_script(std::string_view json_text);

// Writes a JSON value for a page: every string (keys too) with invalid UTF-8
// replaced by U+FFFD, one U+FFFD per maximal bad sequence as the program
// repairs text everywhere, then made safe for a script element. One bad file
// name thus spoils only its own characters, not the whole list.
std::string page_json(const nlohmann::json& value);

}  // namespace tessary::chrome::webview
