/*
 * Recognises code fences by two separate rules: one for a typed line, which allows indentation but
 * only three backquotes, and one for lines of Markdown text, which wants the run at the very start
 * and keeps its marker and length for the closing test.
 */
#include "markdown/fence.h"

#include "core/utf8.h"
#include "markdown/unicode_class.h"

namespace tessary::markdown {

std::optional<std::string> fence_info_language(std::string_view info) {
  std::size_t position = 0;
  std::size_t word_start = std::string_view::npos;
  while (position < info.size()) {
    const utf8::Decoded character = utf8::next(info, position);
    bool white = is_unicode_whitespace(character.code_point);
    // Positions are byte offsets at the start of a character. For " cpp x" the word starts at 1
    // and the space at 4 ends it, giving "cpp".
    if (word_start == std::string_view::npos) {
      if (!white) word_start = position;
    } else if (white) {
      return std::string(info.substr(word_start, position - word_start));
    }
    position += character.length;
  }
  if (word_start == std::string_view::npos) return std::nullopt;
  return std::string(info.substr(word_start));
}

std::optional<FenceOpen> is_code_fence_open(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  std::size_t spaces = 0;
  while (spaces < line.size() && spaces < 3 && line[spaces] == ' ') ++spaces;
  std::string_view rest = line.substr(spaces);
  if (rest.size() < 3 || rest.substr(0, 3) != "```") return std::nullopt;
  rest.remove_prefix(3);
  // This also turns away a run of four or more backquotes.
  if (rest.find('`') != std::string_view::npos) return std::nullopt;
  return FenceOpen{fence_info_language(rest)};
}

std::optional<FenceRun> fence_run_at_line_start(std::string_view line) {
  if (line.empty() || (line[0] != '`' && line[0] != '~')) return std::nullopt;
  std::size_t length = 0;
  while (length < line.size() && line[length] == line[0]) ++length;
  if (length < 3) return std::nullopt;
  return FenceRun{line[0], length};
}

bool closes_fence(std::string_view line, const FenceRun& opening) {
  std::optional<FenceRun> run = fence_run_at_line_start(line);
  // A block opened with four backquotes is not closed by three, so a shorter fence can stand
  // inside it as content.
  if (!run || run->marker != opening.marker || run->length < opening.length) return false;
  for (char c : line.substr(run->length)) {
    if (c != ' ' && c != '\t' && c != '\r') return false;
  }
  return true;
}

}  // namespace tessary::markdown
