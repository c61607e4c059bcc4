/*
 * Picks between two routes by the path's extension: a Markdown file's text is copied through,
 * while other text is escaped character by character so that its punctuation is read literally.
 */
#include "markdown/import.h"

#include "core/try.h"
#include "markdown/unicode_class.h"

namespace tessary::markdown {

namespace {

bool is_markdown_extension(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.find_last_of('.');
  // A leading dot marks a hidden file, not an extension, so ".md" is not Markdown while "a.b.MD"
  // is.
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string_view extension = name.substr(dot + 1);
  auto equals_ignoring_case = [&](std::string_view expected) {
    if (extension.size() != expected.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      char c = extension[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != expected[i]) return false;
    }
    return true;
  };
  return equals_ignoring_case("md") || equals_ignoring_case("markdown");
}

}  // namespace

std::string import_as_markdown(std::string_view path, std::string_view text) {
  if (is_markdown_extension(path)) return std::string(text);
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  bool line_start = true;
  for (char c : text) {
    // Only the first blank of a line needs a reference: those after it no longer lead the line, so
    // four spaces can't start an indented code block.
    if (line_start && c == '\t') {
      out.append("&#9;");
    } else if (line_start && c == ' ') {
      out.append("&#32;");
    } else {
      if (is_ascii_punctuation(c)) out.push_back('\\');
      out.push_back(c);
    }
    line_start = c == '\n';
  }
  return out;
}

std::expected<std::string, TextFileError> import_file(const std::filesystem::path& path) {
  const std::string text = TESSARY_TRY(read_utf8_file(path));
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only the carriage return touching a line feed is dropped: "a\r\r\n" becomes "a\r\n", and a
    // lone one stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines.push_back(text[i]);
  }
  return import_as_markdown(path.native(), lines);
}

}  // namespace tessary::markdown
