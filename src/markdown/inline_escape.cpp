#include "markdown/inline_escape.h"

#include <string>

#include "markdown/unicode_class.h"

namespace tessary::markdown {

bool looks_like_character_reference(std::string_view text, std::size_t position) {
  std::size_t i = position + 1;
  if (i < text.size() && text[i] == '#') {
    ++i;
    if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) ++i;
  }
  std::size_t name_start = i;
  while (i < text.size() && i - name_start < 40 && is_ascii_alphanumeric(text[i])) ++i;
  return i > name_start && i < text.size() && text[i] == ';';
}

namespace {

bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }

// White space that the parser trims from the edges of a line or a table cell
// (form feeds and vertical tabs too).
bool is_edge_whitespace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

void append_whitespace_reference(std::string& out, char c) {
  out.append("&#");
  out.append(std::to_string(static_cast<unsigned char>(c)));
  out.push_back(';');
}

// Escapes the start of a line that would otherwise open a block: headings,
// quotes, list markers, rules, setext underlines and table delimiter rows.
// Returns how many characters of `text` it wrote.
std::size_t escape_block_start(std::string& out, std::string_view text) {
  char first = text[0];
  switch (first) {
    case '#': case '>': case '-': case '+': case '=': case '|':
      out.push_back('\\');
      out.push_back(first);
      return 1;
    case ':':
      if (text.find_first_not_of("|:- \t") == std::string_view::npos && text.find('-') != std::string_view::npos) {
        out.append("\\:");
        return 1;
      }
      return 0;
    default: break;
  }
  std::size_t digits = 0;
  while (digits < text.size() && digits < 10 && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits > 9 || digits >= text.size()) return 0;
  char delimiter = text[digits];
  if (delimiter != '.' && delimiter != ')') return 0;
  if (digits + 1 < text.size() && !is_space_or_tab(text[digits + 1])) return 0;
  out.append(text.substr(0, digits));
  out.push_back('\\');
  out.push_back(delimiter);
  return digits + 1;
}

}  // namespace

void append_escaped_text(std::string& out, std::string_view text, const TextEscapeContext& context) {
  std::size_t k = 0;
  std::size_t n = text.size();
  if (n == 0) return;
  if (context.segment_start) {
    if ((context.table_cell || context.line_start) && is_edge_whitespace(text[0])) {
      append_whitespace_reference(out, text[0]);
      k = 1;
    } else if (context.line_start) {
      k = escape_block_start(out, text);
    }
  }
  for (; k < n; ++k) {
    char c = text[k];
    bool last = k + 1 == n;
    if (last && context.segment_end) {
      if (is_edge_whitespace(c)) {
        append_whitespace_reference(out, c);
        continue;
      }
      if (context.heading && c == '#') {
        out.append("\\#");
        continue;
      }
    }
    switch (c) {
      case '\\': case '`': case '*': case '~': case '[': case ']': case '<':
        out.push_back('\\');
        out.push_back(c);
        break;
      case '|':
        if (context.table_cell) out.push_back('\\');
        out.push_back(c);
        break;
      case '_':
        // An underscore between two letters or digits can neither open nor
        // close emphasis.
        if (!(k > 0 && !last && is_ascii_alphanumeric(text[k - 1]) && is_ascii_alphanumeric(text[k + 1]))) {
          out.push_back('\\');
        }
        out.push_back(c);
        break;
      case '=':
        // Two bare "=" make a highlight marker; one at either end of the
        // text may meet a marker.
        if (k == 0 || last || text[k - 1] == '=' || text[k + 1] == '=') out.push_back('\\');
        out.push_back(c);
        break;
      case '&':
        if (looks_like_character_reference(text, k)) out.push_back('\\');
        out.push_back(c);
        break;
      case '!':
        // "!" before a link's "[" would make it an image.
        if (last) out.push_back('\\');
        out.push_back(c);
        break;
      case '\r':
        out.append("&#13;");
        break;
      default:
        out.push_back(c);
        break;
    }
  }
}

void append_code_span(std::string& out, std::string_view code, bool table_cell) {
  // The fence is the shortest backquote run that does not occur in the code.
  std::size_t fence = 1;
  for (;; ++fence) {
    bool found = false;
    for (std::size_t i = 0; i < code.size();) {
      if (code[i] != '`') {
        ++i;
        continue;
      }
      std::size_t run = 0;
      while (i < code.size() && code[i] == '`') ++i, ++run;
      if (run == fence) {
        found = true;
        break;
      }
    }
    if (!found) break;
  }
  bool all_spaces = code.find_first_not_of(' ') == std::string_view::npos;
  bool pad = code.front() == '`' || code.back() == '`' ||
             (!all_spaces && code.size() >= 2 && code.front() == ' ' && code.back() == ' ');
  out.append(fence, '`');
  if (pad) out.push_back(' ');
  for (char c : code) {
    if (table_cell && c == '|') out.push_back('\\');
    out.push_back(c);
  }
  if (pad) out.push_back(' ');
  out.append(fence, '`');
}

void append_link_destination(std::string& out, std::string_view url) {
  // White space and control characters are written as character references:
  // the parser trims a destination and ends it at a space.
  for (std::size_t i = 0; i < url.size(); ++i) {
    char c = url[i];
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) {
      out.append("&#");
      out.append(std::to_string(byte));
      out.push_back(';');
      continue;
    }
    // A bare "|" would end the table cell that holds the link; escaped, it
    // reads back as itself both inside a table and outside one.
    if (c == '(' || c == ')' || c == '\\' || c == '|' || (c == '<' && i == 0) ||
        (c == '&' && looks_like_character_reference(url, i))) {
      out.push_back('\\');
    }
    out.push_back(c);
  }
}

void append_link_title(std::string& out, std::string_view title) {
  out.append(" \"");
  for (std::size_t i = 0; i < title.size(); ++i) {
    char c = title[i];
    if (c == '"' || c == '\\' || c == '|' || (c == '&' && looks_like_character_reference(title, i))) {
      out.push_back('\\');
    }
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace tessary::markdown
