#pragma once
// Reading an exported page back: its tags must nest (every end tag closes
// the innermost open element; hr, br, img and meta are void), and its text,
// entities decoded, is what a browser shows.

#include <string>
#include <string_view>
#include <vector>

namespace tessary::testing {

struct PageReading {
  bool balanced = true;
  std::string problem;
  // The text outside tags and comments, entities decoded.
  std::string text;
};

inline std::string decode_entities(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      const std::size_t end = text.find(';', i);
      const std::string_view entity = text.substr(i, end - i + 1);
      if (entity == "&amp;") out += '&';
      else if (entity == "&lt;") out += '<';
      else if (entity == "&gt;") out += '>';
      else if (entity == "&quot;") out += '"';
      else out += "<bad entity>";
      i = end;
      continue;
    }
    out += text[i];
  }
  return out;
}

inline PageReading read_page(std::string_view page) {
  PageReading reading;
  std::vector<std::string> open;
  std::size_t i = 0;
  while (i < page.size()) {
    if (page[i] != '<') {
      const std::size_t next = page.find('<', i);
      reading.text += decode_entities(page.substr(i, next - i));
      i = next == std::string_view::npos ? page.size() : next;
      continue;
    }
    if (page.substr(i).starts_with("<!--")) {
      const std::size_t end = page.find("-->", i + 4);
      if (end == std::string_view::npos) return {false, "unclosed comment", reading.text};
      i = end + 3;
      continue;
    }
    const std::size_t end = page.find('>', i);
    if (end == std::string_view::npos) return {false, "unclosed tag", reading.text};
    const std::string_view tag = page.substr(i + 1, end - i - 1);
    i = end + 1;
    if (tag.starts_with("!")) continue;
    // Attribute values never hold a raw "<", ">" or double quote.
    if (tag.find('<') != std::string_view::npos) return {false, "'<' in a tag", reading.text};
    if (tag.starts_with("/")) {
      const std::string name(tag.substr(1));
      if (open.empty() || open.back() != name) {
        return {false, "</" + name + "> closes " + (open.empty() ? std::string("nothing") : open.back()),
                reading.text};
      }
      open.pop_back();
      continue;
    }
    const std::string name(tag.substr(0, tag.find(' ')));
    if (name == "hr" || name == "br" || name == "img" || name == "meta") continue;
    open.push_back(name);
  }
  if (!open.empty()) return {false, "<" + open.back() + "> never closed", reading.text};
  return reading;
}

inline std::string without_white_space(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r' && c != '\v' && c != '\f') out += c;
  }
  return out;
}

}  // namespace tessary::testing
