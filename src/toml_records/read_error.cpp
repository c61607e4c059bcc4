/*
 * Renders a reader error as text for the logs. With a position it gives a heading, then, if the
 * source is attached and the line is not empty, that line with a caret under the column; the
 * message and the dotted key path follow.
 */
#include "toml_records/read_error.h"

#include <string_view>

#include <fmt/format.h>

namespace tessary::toml_records {

namespace {

// The text of one line of the source (1-based), without its line end.
std::string_view source_line(std::string_view text, std::uint32_t line) {
  std::size_t start = 0;
  for (std::uint32_t current = 1; current < line; ++current) {
    std::size_t feed = text.find('\n', start);
    // A line number past the end of the text gives an empty view, which to_string takes as no line
    // to show.
    if (feed == std::string_view::npos) return {};
    start = feed + 1;
  }
  std::size_t end = text.find('\n', start);
  std::string_view result = text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
  if (!result.empty() && result.back() == '\r') result.remove_suffix(1);
  return result;
}

}  // namespace

std::string TomlReadError::to_string() const {
  std::string result;
  if (position) {
    result = fmt::format("TOML parse error at line {}, column {}", position->begin.line, position->begin.column);
    if (source && position->begin.line > 0) {
      std::string_view line = source_line(*source, position->begin.line);
      if (!line.empty()) {
        std::string number = fmt::format("{}", position->begin.line);
        std::string gutter(number.size(), ' ');
        std::uint32_t column = position->begin.column > 0 ? position->begin.column : 1;
        result += fmt::format("\n{} |\n{} | {}\n{} | {}^", gutter, number, line, gutter,
                              std::string(column - 1, ' '));
      }
    }
    result += '\n';
  }
  result += message;
  if (!key_path.empty()) {
    std::string path;
    for (const std::string& key : key_path) {
      if (!path.empty()) path += '.';
      path += key;
    }
    result += fmt::format(" (under `{}`)", path);
  }
  return result;
}

}  // namespace tessary::toml_records
