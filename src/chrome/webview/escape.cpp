/*
 * Escapes text for HTML and for scripts, and writes JSON values as text for a script.
 * js_string_escape and json_for_script share append_script_escape, so both treat "<" and the two
 * Unicode line separators alike. page_json repairs a copy of the value, dumps it and then escapes
 * the text. The repair has to come before the dump, because nlohmann's dump throws on invalid
 * UTF-8 by default.
 */
#include "chrome/webview/escape.h"

#include <nlohmann/json.hpp>

#include "core/utf8.h"

namespace tessary::chrome::webview {

namespace {

// U+2028 and U+2029 in UTF-8: E2 80 A8 and E2 80 A9.
constexpr std::string_view LINE_SEPARATOR = "\xE2\x80\xA8";
constexpr std::string_view PARAGRAPH_SEPARATOR = "\xE2\x80\xA9";

// Appends the script-context escape of `text[at]` and returns how many bytes
// it took, or 0 when the byte is not one of them.
std::size_t append_script_escape(std::string& out, std::string_view text, std::size_t at) {
  // The caller keeps `at` below text.size().
  if (text[at] == '<') {
    out += "\\u003c";
    return 1;
  }
  const std::string_view rest = text.substr(at);
  if (rest.starts_with(LINE_SEPARATOR)) {
    out += "\\u2028";
    return LINE_SEPARATOR.size();
  }
  if (rest.starts_with(PARAGRAPH_SEPARATOR)) {
    out += "\\u2029";
    return PARAGRAPH_SEPARATOR.size();
  }
  // Nothing was appended in this case, so the caller has to copy the byte itself and move on.
  return 0;
}

// Works in place and descends through arrays and objects; numbers, booleans and null stay as they
// are.
void repair_strings(nlohmann::json& value) {
  if (value.is_string()) {
    auto& text = value.get_ref<std::string&>();
    if (!utf8::is_valid(text)) text = utf8::lossy(text);
  } else if (value.is_array()) {
    for (auto& element : value) repair_strings(element);
  } else if (value.is_object()) {
    // Keys cannot be changed in place, so the object is rebuilt. Keys that become equal through
    // the repair share one entry, and the member visited last stays.
    nlohmann::json repaired = nlohmann::json::object();
    for (auto& [key, member] : value.items()) {
      repair_strings(member);
      repaired[utf8::is_valid(key) ? key : utf8::lossy(key)] = std::move(member);
    }
    value = std::move(repaired);
  }
}

}  // namespace

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input never looks at its own output, so the ampersand of an inserted entity
  // is not escaped again.
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string js_string_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (const std::size_t taken = append_script_escape(out, text, at)) {
      at += taken;
      continue;
    }
    // The index moves on here, before the byte is examined, so every case consumes exactly one
    // byte. Other multi-byte characters pass through byte by byte.
    switch (const char c = text[at++]) {
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string json_for_script(std::string_view json_text) {
  std::string out;
  out.reserve(json_text.size());
  for (std::size_t at = 0; at < json_text.size();) {
    if (const std::size_t taken = append_script_escape(out, json_text, at)) {
      at += taken;
    } else {
      out += json_text[at++];
    }
  }
  return out;
}

std::string page_json(const nlohmann::json& value) {
  nlohmann::json repaired = value;
  repair_strings(repaired);
  return json_for_script(repaired.dump());
}

}  // namespace tessary::chrome::webview
