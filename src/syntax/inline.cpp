// The inline scan of a raw line: emphasis, highlight, strike-through, code
// spans, links and images, found by a single left-to-right pass in which the
// leftmost opener that has a closer wins and its content is not scanned
// again.
#include <cstring>
#include <string_view>

#include "syntax/highlighter.h"

namespace tessary::syntax {
namespace {

using document::StyledRun;
constexpr std::size_t npos = std::string_view::npos;

// The first position at or after `from` that satisfies a position-local test,
// remembered between calls. The scan asks with positions that only grow, so a
// remembered answer at or after the new position still holds, and a search
// that found nothing never needs repeating: a line full of unclosed openers
// costs one pass per kind of closer instead of one per opener.
class ForwardSearch {
 public:
  template <class Find>
  std::size_t first_from(std::size_t from, Find&& find) {
    if (searched_ && from >= from_ && (result_ == npos || from <= result_)) return result_;
    searched_ = true;
    from_ = from;
    result_ = find(from);
    return result_;
  }

 private:
  bool searched_ = false;
  std::size_t from_ = 0;
  std::size_t result_ = npos;
};

class InlineScanner {
 public:
  InlineScanner(const SyntaxHighlighter& highlighter, std::string_view line, std::uint32_t font_size,
                std::vector<StyledRun>& runs)
      : highlighter_(highlighter), line_(line), size_(font_size), runs_(runs) {}

  void scan(std::size_t start) {
    pending_ = start;
    std::size_t position = start;
    while (position < line_.size()) {
      std::size_t resume = construct_at(position);
      if (resume == npos) {
        ++position;
      } else {
        position = resume;
        pending_ = resume;
      }
    }
    if (pending_ < line_.size()) add(pending_, line_.size(), highlighter_.text_color, FACE_REGULAR);
  }

 private:
  // Adds the construct that starts at j, if it has a closer, and returns the
  // position after it; npos when none starts there.
  std::size_t construct_at(std::size_t j) {
    const std::size_t n = line_.size();
    char byte = line_[j];
    bool doubled = j + 1 < n && line_[j + 1] == byte;
    switch (byte) {
      case '*':
        return doubled ? paired(j, bold_close_, FACE_BOLD, false, false) : italic(j);
      case '=':
        return doubled ? paired(j, highlight_close_, FACE_REGULAR, false, true) : npos;
      case '~':
        return doubled ? paired(j, strike_close_, FACE_REGULAR, true, false) : npos;
      case '`':
        return code(j);
      case '[':
        return link(j, 1);
      case '!':
        return j + 1 < n && line_[j + 1] == '[' ? link(j, 2) : npos;
      default:
        return npos;
    }
  }

  std::size_t find_byte(char byte, std::size_t from) const {
    if (from >= line_.size()) return npos;
    const void* found = std::memchr(line_.data() + from, byte, line_.size() - from);
    return found == nullptr ? npos : static_cast<std::size_t>(static_cast<const char*>(found) - line_.data());
  }

  // "**", "==" or "~~" at j, closed by the first pair at k >= j + 2 that is
  // not followed by a third marker byte.
  std::size_t paired(std::size_t j, ForwardSearch& search, std::uint8_t face, bool strikethrough, bool highlight) {
    const std::size_t n = line_.size();
    if (j + 4 > n) return npos;
    char marker = line_[j];
    std::size_t k = search.first_from(j + 2, [&](std::size_t from) {
      for (std::size_t at = find_byte(marker, from); at != npos && at + 1 < n; at = find_byte(marker, at + 1)) {
        if (line_[at + 1] == marker && (at + 2 == n || line_[at + 2] != marker)) return at;
      }
      return npos;
    });
    if (k == npos) return npos;
    flush(j);
    marker_run(j, j + 2);
    StyledRun& content = add(j + 2, k, highlighter_.text_color, face);
    content.strikethrough = strikethrough;
    content.highlight = highlight;
    marker_run(k, k + 2);
    return k + 2;
  }

  std::size_t italic(std::size_t j) {
    if (j + 2 > line_.size()) return npos;
    std::size_t k = star_close_.first_from(j + 1, [&](std::size_t from) { return find_byte('*', from); });
    if (k == npos) return npos;
    flush(j);
    marker_run(j, j + 1);
    add(j + 1, k, highlighter_.text_color, FACE_ITALIC);
    marker_run(k, k + 1);
    return k + 1;
  }

  std::size_t code(std::size_t j) {
    if (j + 1 >= line_.size()) return npos;
    std::size_t k = backtick_close_.first_from(j + 1, [&](std::size_t from) { return find_byte('`', from); });
    if (k == npos) return npos;
    flush(j);
    marker_run(j, j + 1);
    add(j + 1, k, highlighter_.code_color, FACE_REGULAR);
    marker_run(k, k + 1);
    return k + 1;
  }

  // A link ("[", opener 1 byte) or an image ("![", 2 bytes): text up to the
  // first "]", which must be followed by "(", then a target up to ")".
  std::size_t link(std::size_t j, std::size_t opener) {
    const std::size_t n = line_.size();
    if (j + opener >= n) return npos;
    std::size_t c = bracket_close_.first_from(j + opener, [&](std::size_t from) { return find_byte(']', from); });
    if (c == npos || c + 1 >= n || line_[c + 1] != '(') return npos;
    std::size_t d = paren_close_.first_from(c + 2, [&](std::size_t from) { return find_byte(')', from); });
    if (d == npos) return npos;
    flush(j);
    marker_run(j, j + opener);
    add(j + opener, c, highlighter_.link_color, FACE_REGULAR);
    marker_run(c, c + 2);
    add(c + 2, d, highlighter_.url_color, FACE_REGULAR);
    marker_run(d, d + 1);
    return d + 1;
  }

  void flush(std::size_t j) {
    if (pending_ < j) add(pending_, j, highlighter_.text_color, FACE_REGULAR);
  }

  void marker_run(std::size_t start, std::size_t end) { add(start, end, highlighter_.marker_color, FACE_REGULAR); }

  StyledRun& add(std::size_t start, std::size_t end, const Color& color, std::uint8_t face) {
    StyledRun run;
    run.start = start;
    run.end = end;
    run.color = color;
    run.size = size_;
    run.face = face;
    runs_.push_back(run);
    return runs_.back();
  }

  const SyntaxHighlighter& highlighter_;
  std::string_view line_;
  std::uint32_t size_;
  std::vector<StyledRun>& runs_;
  std::size_t pending_ = 0;
  ForwardSearch bold_close_, highlight_close_, strike_close_, star_close_, backtick_close_, bracket_close_,
      paren_close_;
};

}  // namespace

void highlight_inline_markdown(const SyntaxHighlighter& highlighter, std::string_view line, std::size_t start,
                               std::uint32_t font_size, std::vector<document::StyledRun>& runs) {
  if (start >= line.size()) return;
  InlineScanner(highlighter, line, font_size, runs).scan(start);
}

}  // namespace tessary::syntax
