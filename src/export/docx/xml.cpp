/*
 * Prepares strings for XML text, XML attributes and relationship targets. Both escaping functions
 * share one template, which copies unchanged stretches whole, writes references for special
 * characters and drops what forbidden_length finds. Percent-encoding is a separate step for URLs,
 * and its result still needs attribute escaping, since it leaves & alone.
 */
#include "export/docx/xml.h"

#include <array>

namespace tessary::exporting::docx {
namespace {

// The length of a run of bytes starting at `at` that XML forbids, 0 when the
// character there is allowed.
std::size_t forbidden_length(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x20) return byte == '\t' || byte == '\n' || byte == '\r' ? 0 : 1;
  // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
  if (byte == 0xEF && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0xBF &&
      (static_cast<unsigned char>(text[at + 2]) == 0xBE || static_cast<unsigned char>(text[at + 2]) == 0xBF)) {
    return 3;
  }
  return 0;
}

template <bool ATTRIBUTE>
void append_escaped(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size());
  // Start of the stretch not yet copied. For a<b, the < at index 1 appends "a" and "&lt;" and
  // moves this to 2; the append after the loop adds "b".
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::string_view replacement;
    std::size_t length = 1;
    switch (text[i]) {
      case '&': replacement = "&amp;"; break;
      case '<': replacement = "&lt;"; break;
      case '>': replacement = "&gt;"; break;
      // XML parsers turn a raw carriage return into a line feed; the reference survives.
      case '\r': replacement = "&#13;"; break;
      case '"':
        if (!ATTRIBUTE) { ++i; continue; }
        replacement = "&quot;";
        break;
      // In attributes, parsers turn raw tabs and line feeds into spaces, so both are written as
      // references there.
      case '\t':
        if (!ATTRIBUTE) { ++i; continue; }
        replacement = "&#9;";
        break;
      case '\n':
        if (!ATTRIBUTE) { ++i; continue; }
        replacement = "&#10;";
        break;
      default:
        // A forbidden character leaves the replacement empty and is dropped, with length skipping
        // its 1 or 3 bytes.
        length = forbidden_length(text, i);
        if (length == 0) { ++i; continue; }
        break;
    }
    out.append(text.substr(plain, i - plain));
    out.append(replacement);
    i += length;
    plain = i;
  }
  out.append(text.substr(plain));
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

}  // namespace

void append_xml_text(std::string& out, std::string_view text) { append_escaped<false>(out, text); }

void append_xml_attribute(std::string& out, std::string_view text) { append_escaped<true>(out, text); }

std::string without_forbidden_characters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = forbidden_length(text, i);
    if (length > 0) {
      i += length;
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string percent_encode_target(std::string_view url) {
  constexpr std::string_view DIGITS = "0123456789ABCDEF";
  constexpr std::string_view UNSAFE = "<>\"{}|\\^`";
  std::string out;
  out.reserve(url.size());
  bool fragment = false;
  for (std::size_t i = 0; i < url.size(); ++i) {
    const char c = url[i];
    const auto byte = static_cast<unsigned char>(c);
    bool encode = byte <= 0x20 || byte >= 0x7F || UNSAFE.find(c) != std::string_view::npos;
    // A % stays only before two hex digits: %41 is kept, while a final % becomes %25.
    if (c == '%') encode = !(i + 2 < url.size() && is_hex(url[i + 1]) && is_hex(url[i + 2]));
    if (c == '#') {
      // The first # starts the fragment and stays; later ones become %23.
      encode = fragment;
      fragment = true;
    }
    if (encode) {
      out += '%';
      out += DIGITS[byte >> 4];
      out += DIGITS[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace tessary::exporting::docx
