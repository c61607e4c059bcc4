/*
 * Decides whether one typed line opens or closes a code block. Both tests drop up to three leading
 * spaces and the line ends, then look for the fence. The opening test passes whatever follows the
 * fence to the language lookup, while the closing test first strips trailing white space and then
 * wants nothing else left. Text is walked a whole character at a time, so multi-byte white space
 * counts too.
 */
#include "editor/rich/typed_code_fence.h"

#include <unicode/uchar.h>

#include "core/utf8.h"

namespace tessary::editor {
namespace {

constexpr std::string_view FENCE = "```";

std::string_view skip_leading_spaces(std::string_view line) {
  std::size_t skipped = 0;
  while (skipped < 3 && skipped < line.size() && line[skipped] == ' ') ++skipped;
  return line.substr(skipped);
}

std::string_view strip_line_ends(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

// Decodes the character at `at` (U+FFFD for a malformed sequence) and
// advances past it.
UChar32 next_character(std::string_view text, std::size_t& at) {
  const utf8::Decoded character = utf8::next(text, at);
  at += character.length;
  return static_cast<UChar32>(character.code_point);
}

bool is_white_space(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE) != 0; }

}  // namespace

std::optional<std::string> typed_fence_info_language(std::string_view info) {
  std::size_t at = 0;
  std::optional<std::size_t> word_start;
  while (at < info.size()) {
    const std::size_t here = at;
    if (!is_white_space(next_character(info, at))) {
      word_start = here;
      break;
    }
  }
  // `at` already stands past the word's first character, so the second loop looks for its end
  // only. " rust x" gives start 1 and end 5; a word with nothing after it ends at info.size().
  if (!word_start) return std::nullopt;
  std::size_t word_end = info.size();
  while (at < info.size()) {
    const std::size_t here = at;
    if (is_white_space(next_character(info, at))) {
      word_end = here;
      break;
    }
  }
  return std::string(info.substr(*word_start, word_end - *word_start));
}

std::optional<TypedCodeFence> typed_code_fence_open(std::string_view line) {
  std::string_view rest = strip_line_ends(skip_leading_spaces(line));
  if (!rest.starts_with(FENCE)) return std::nullopt;
  rest.remove_prefix(FENCE.size());
  // Turns down a fourth backquote as well as a line such as "```a```".
  if (rest.find('`') != std::string_view::npos) return std::nullopt;
  return TypedCodeFence{typed_fence_info_language(rest)};
}

bool is_typed_code_fence_close(std::string_view line) {
  std::string_view rest = strip_line_ends(skip_leading_spaces(line));
  std::size_t end = rest.size();
  // Trailing white space, character by character from the end.
  while (end > 0) {
    const std::size_t start = utf8::previous(rest, end);
    std::size_t at = start;
    // Cutting the view at `end` keeps white space already dropped out of the decoding.
    if (!is_white_space(next_character(rest.substr(0, end), at))) break;
    end = start;
  }
  return rest.substr(0, end) == FENCE;
}

}  // namespace tessary::editor
