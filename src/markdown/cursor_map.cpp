/*
 * Translates caret lines by a different method in each direction. Towards Markdown it runs the
 * real writer and reads the line map that the writer fills. Back to the document it scans the
 * Markdown line by line and counts those that stand for document lines, passing over front matter,
 * fences, blank lines and table separators.
 */
#include "markdown/cursor_map.h"

#include <vector>

#include "markdown/fence.h"
#include "markdown/front_matter.h"
#include "markdown/to_markdown.h"

namespace tessary::markdown {

using namespace document;

std::uint64_t doc_line_to_markdown_line(std::span<const Block> blocks, std::string_view text, std::uint64_t line,
                                        const std::optional<std::string>& front_matter) {
  // The layout does not depend on styles or links: the writer itself is run
  // over plain text, so the mapping always agrees with what it writes.
  std::vector<InlineSpan> plain{{0, text.size(), InlineStyle{}}};
  WriterSource source{text, blocks, plain, {}, &front_matter};
  std::vector<std::uint64_t> line_map;
  to_markdown_with_line_map(source, line_map);
  if (line < line_map.size()) return line_map[static_cast<std::size_t>(line)];
  // A line past the end takes the last mapped one; back() needs the map to hold at least one
  // entry.
  return line_map.back();
}

namespace {

// Dropping the carriage return lets the table test see the closing bar on a line ended by CR LF.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool is_quoted_blank(std::string_view trimmed) {
  if (trimmed.empty() || trimmed.front() != '>') return false;
  return trimmed.find_first_not_of("> \t") == std::string_view::npos;
}

bool is_table_separator(std::string_view trimmed) {
  if (trimmed.size() < 3 || trimmed.front() != '|' || trimmed.back() != '|') return false;
  return trimmed.substr(1, trimmed.size() - 2).find_first_not_of(" -:|") == std::string_view::npos;
}

}  // namespace

std::uint64_t markdown_line_to_doc_line(std::string_view markdown, std::uint64_t line) {
  std::uint64_t index = 0;
  std::size_t position = 0;
  auto next_line = [&](std::string_view& out) {
    if (position > markdown.size()) return false;
    std::size_t end = markdown.find('\n', position);
    if (end == std::string_view::npos) end = markdown.size();
    out = markdown.substr(position, end - position);
    position = end + 1;
    return true;
  };
  std::string_view current;
  FrontMatterSplit split = split_front_matter(markdown);
  if (split.front_matter) {
    std::size_t skipped_lines = 0;
    for (char c : *split.front_matter) skipped_lines += c == '\n';
    if (split.front_matter->back() != '\n') ++skipped_lines;
    position = split.front_matter->size();
    if (position == markdown.size() && split.front_matter->back() != '\n') position = markdown.size() + 1;
    // A line inside the front matter is below this index, so the loop does not run and the result
    // is 0.
    index = skipped_lines;
  }
  std::uint64_t counted = 0;
  std::optional<FenceRun> open_fence;
  while (index <= line && next_line(current)) {
    ++index;
    // Inside a fence blank lines are document lines too, so they are counted before the blank test
    // below can skip them.
    if (open_fence) {
      if (closes_fence(current, *open_fence)) {
        open_fence.reset();
      } else {
        ++counted;
      }
      continue;
    }
    if (std::optional<FenceRun> run = fence_run_at_line_start(current)) {
      open_fence = run;
      continue;
    }
    std::string_view trimmed = trim(current);
    if (current.empty() || is_quoted_blank(trimmed) || is_table_separator(trimmed)) continue;
    ++counted;
  }
  return counted == 0 ? 0 : counted - 1;
}

}  // namespace tessary::markdown
