/*
 * Looks for a second copy of the opening delimiter, line by line, and cuts the text just after it.
 * Both parts are views into the caller's text, which must outlive them, and joined they give back
 * the input byte for byte.
 */
#include "markdown/front_matter.h"

namespace tessary::markdown {

namespace {
bool is_trim_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

std::string_view trimmed_delimiter_line(std::string_view line) {
  while (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  while (!line.empty() && is_trim_space(line.front())) line.remove_prefix(1);
  while (!line.empty() && is_trim_space(line.back())) line.remove_suffix(1);
  return line;
}

FrontMatterSplit split_front_matter(std::string_view markdown) {
  FrontMatterSplit none{std::nullopt, markdown};
  std::string_view delimiter = markdown.substr(0, 3);
  if (delimiter != "---" && delimiter != "+++") return none;
  std::size_t first_end = markdown.find('\n', 3);
  if (first_end == std::string_view::npos) return none;
  // The three characters must be the whole line: "--- \r\n" opens a block, "----\n" does not.
  if (trimmed_delimiter_line(markdown.substr(0, first_end)) != delimiter) return none;
  std::size_t line_start = first_end + 1;
  while (line_start < markdown.size()) {
    std::size_t line_end = markdown.find('\n', line_start);
    // A last line without a line feed can still close the block, leaving an empty body.
    std::size_t after = line_end == std::string_view::npos ? markdown.size() : line_end + 1;
    if (trimmed_delimiter_line(markdown.substr(line_start, after - line_start)) == delimiter) {
      return {markdown.substr(0, after), markdown.substr(after)};
    }
    line_start = after;
  }
  return none;
}

}  // namespace tessary::markdown
