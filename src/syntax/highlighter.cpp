/*
 * Turns one raw Markdown line at a time into coloured runs. The line's text is tested in a fixed
 * order, and the first match decides: open fence, fence line, heading, thematic break, then quote
 * or list prefix, with what remains going to the inline scan. The highlighter passed in carries
 * the fence state from one line to the next, so that state must be set for the first line of a
 * band and the lines then styled in order. RawLineStyler bundles the highlighter with a fence
 * index for that purpose.
 */
#include "syntax/highlighter.h"

#include <algorithm>
#include <string>

#include <unicode/uchar.h>

#include "core/utf8.h"

namespace tessary::syntax {
namespace {

using document::StyledLine;
using document::StyledRun;

// Callers narrow start or end afterwards when the run covers only part of the line. Offsets are in
// bytes.
StyledRun whole_line_run(std::string_view line, const Color& color, std::uint32_t font_size) {
  StyledRun run;
  run.start = 0;
  run.end = line.size();
  run.color = color;
  run.size = font_size;
  run.face = FACE_REGULAR;
  return run;
}

bool is_ascii_white_space(unsigned char byte) { return byte == ' ' || (byte >= 0x09 && byte <= 0x0D); }

// The line without the Unicode white space at both ends.
std::string_view trim_white_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    auto byte = static_cast<unsigned char>(text[start]);
    if (byte < 0x80) {
      if (!is_ascii_white_space(byte)) break;
      ++start;
      continue;
    }
    // Only bytes from 0x80 up are decoded. An invalid sequence ends the trimming and stays in the
    // result.
    const utf8::Decoded character = utf8::next(text, start);
    if (!character.valid || !u_isUWhiteSpace(static_cast<UChar32>(character.code_point))) break;
    start += character.length;
  }
  std::size_t end = text.size();
  while (end > start) {
    auto byte = static_cast<unsigned char>(text[end - 1]);
    if (byte < 0x80) {
      if (!is_ascii_white_space(byte)) break;
      --end;
      continue;
    }
    const std::size_t before = utf8::previous(text, end);
    const utf8::Decoded character = utf8::next(text, before);
    // The test of before against start keeps end from dropping below start, which would make the
    // unsigned length below wrap around.
    if (before < start || !character.valid || !u_isUWhiteSpace(static_cast<UChar32>(character.code_point))) break;
    end = before;
  }
  return text.substr(start, end - start);
}

// The end of a heading marker (hashes and the space), or 0 when the line is
// not a heading. At most six hashes are counted, so a seventh is no space.
std::size_t heading_marker_end(std::string_view line) {
  std::size_t hashes = 0;
  while (hashes < line.size() && hashes < 6 && line[hashes] == '#') ++hashes;
  // For "## Title" two hashes are counted and the result is 3, the offset of the "T". "#Title" and
  // a lone "#" give 0, since the space is required.
  if (hashes == 0 || hashes >= line.size() || line[hashes] != ' ') return 0;
  return hashes + 1;
}

bool is_thematic_break(std::string_view line) {
  std::string_view trimmed = trim_white_space(line);
  // Besides ruling out short lines, this makes reading the first byte valid when the line is all
  // white space.
  if (trimmed.size() < 3) return false;
  char marker = trimmed[0];
  if (marker != '*' && marker != '-' && marker != '_') return false;
  std::size_t count = 0;
  for (char byte : trimmed) {
    if (byte == marker) {
      ++count;
    } else if (byte != ' ') {
      // Only plain spaces may stand between markers, so "* * *" passes with a count of 3, while a
      // tab between them rejects the line.
      return false;
    }
  }
  return count >= 3;
}

std::size_t leading_spaces(std::string_view line) {
  std::size_t position = 0;
  while (position < line.size() && line[position] == ' ') ++position;
  return position;
}

// The end of a quote, bullet or numbered-item prefix, or 0 when there is none.
std::size_t line_prefix_end(std::string_view line) {
  const std::size_t n = line.size();
  // Only the outermost prefix is taken: "> - a" gives 2, and "- a" is left to the inline scan.
  std::size_t spaces = leading_spaces(line);
  if (spaces < n && line[spaces] == '>') {
    std::size_t end = spaces + 1;
    if (end < n && line[end] == ' ') ++end;
    return end;
  }
  // The space after a bullet is required, unlike the one after ">", so "*word*" is left for the
  // inline scan to read as emphasis.
  if (spaces + 1 < n && (line[spaces] == '*' || line[spaces] == '+' || line[spaces] == '-') &&
      line[spaces + 1] == ' ') {
    return spaces + 2;
  }
  std::size_t digits_end = spaces;
  while (digits_end < n && line[digits_end] >= '0' && line[digits_end] <= '9') ++digits_end;
  // At least one digit is needed. For "12. item" digits_end is 2 and the result is 4.
  if (digits_end > spaces && digits_end + 1 < n && (line[digits_end] == '.' || line[digits_end] == ')') &&
      line[digits_end + 1] == ' ') {
    return digits_end + 2;
  }
  return 0;
}

}  // namespace

SyntaxHighlighter SyntaxHighlighter::from_theme(const theme::Theme& theme) {
  SyntaxHighlighter highlighter;
  highlighter.text_color = theme.text;
  highlighter.marker_color = theme.text;
  // Markers are the text colour with the fourth component scaled, so 1.0 becomes 0.35.
  highlighter.marker_color[3] *= 0.35f;
  highlighter.code_color = theme.decoration;
  highlighter.link_color = theme.cursor;
  highlighter.url_color = theme.decoration;
  return highlighter;
}

// The colours are copied by value, so the highlighter keeps no reference to the theme after this
// call.
SyntaxHighlighter SyntaxHighlighter::from_current_theme() { return from_theme(*theme::current_theme()); }

void fence_state_before_line(SyntaxHighlighter& highlighter, const Rope& source, std::uint64_t line) {
  highlighter.set_fence_state(scan_fence_state(source, line));
}

void fence_state_before_line(SyntaxHighlighter& highlighter, FenceIndex& index, const Rope& source,
                             std::uint64_t line) {
  highlighter.set_fence_state(index.state_before_line(source, line));
}

std::vector<StyledRun> highlight_line_text(SyntaxHighlighter& highlighter, std::string_view line,
                                           std::uint32_t font_size) {
  std::vector<StyledRun> runs;
  // An empty line returns before the fence state is touched, so a blank line inside a fence leaves
  // it open.
  if (line.empty()) return runs;
  std::optional<FenceRun> fence = fence_line_run(line);
  if (highlighter.in_fence) {
    // Inside a fence no other Markdown test runs. A fence-like line that does not close the block
    // is coloured as code, while the closing one is coloured as a marker.
    FenceState after = fence_state_after(highlighter.fence_state(), fence);
    bool closes = !after.in_fence;
    highlighter.set_fence_state(after);
    runs.push_back(whole_line_run(line, closes ? highlighter.marker_color : highlighter.code_color, font_size));
    return runs;
  }
  if (fence) {
    highlighter.set_fence_state(fence_state_after(highlighter.fence_state(), fence));
    runs.push_back(whole_line_run(line, highlighter.marker_color, font_size));
    return runs;
  }
  if (std::size_t marker_end = heading_marker_end(line); marker_end != 0) {
    StyledRun marker = whole_line_run(line, highlighter.marker_color, font_size);
    marker.end = marker_end;
    runs.push_back(marker);
    // Remembers where the inline runs begin, so the bold pass below leaves the heading marker
    // alone.
    std::size_t first_inline = runs.size();
    highlight_inline_markdown(highlighter, line, marker_end, font_size, runs);
    // The scan adds a run whenever a byte remains, so this happens only when the line ends with
    // its marker. "# " then gets an empty bold run from 2 to 2.
    if (runs.size() == first_inline) {
      StyledRun text = whole_line_run(line, highlighter.text_color, font_size);
      text.start = marker_end;
      text.face = FACE_BOLD;
      runs.push_back(text);
      return runs;
    }
    // Heading text is bold and emphasis in it bold italic; markers and
    // coloured runs stay regular.
    for (std::size_t i = first_inline; i < runs.size(); ++i) {
      // Highlighted and struck-through text also has the regular face and the text colour, so it
      // turns bold here as well.
      if (runs[i].face == FACE_ITALIC) {
        runs[i].face = FACE_BOLD_ITALIC;
      } else if (runs[i].face == FACE_REGULAR && runs[i].color == highlighter.text_color) {
        runs[i].face = FACE_BOLD;
      }
    }
    return runs;
  }
  // This must come before the prefix test: "- - -" would otherwise be taken for a bullet with a
  // prefix of 2 bytes.
  if (is_thematic_break(line)) {
    runs.push_back(whole_line_run(line, highlighter.marker_color, font_size));
    return runs;
  }
  // A result of 0 also serves as the start of the inline scan, which then covers the whole line.
  std::size_t prefix_end = line_prefix_end(line);
  if (prefix_end != 0) {
    StyledRun marker = whole_line_run(line, highlighter.marker_color, font_size);
    marker.end = prefix_end;
    runs.push_back(marker);
  }
  highlight_inline_markdown(highlighter, line, prefix_end, font_size, runs);
  return runs;
}

StyledLine highlight_markdown_line(SyntaxHighlighter& highlighter, const Rope& source, std::uint64_t line,
                                   std::uint32_t font_size) {
  StyledLine styled;
  styled.kind = document::BlockKind::paragraph();
  // A line number past the end yields an empty line placed at the end of the source, and the fence
  // state stays as it was.
  if (line >= source.len_lines()) {
    styled.start = styled.end = source.len_bytes();
    return styled;
  }
  styled.start = source.line_start(line);
  styled.end = source.line_end(line);
  styled.has_newline = line + 1 < source.len_lines();
  bool fits = false;
  std::string_view view = source.line_view(line, fits);
  if (fits) {
    styled.text.assign(view);
  } else {
    styled.text = source.line_text(line);
  }
  // Run offsets count from the first byte of the line's text, not from styled.start.
  styled.runs = highlight_line_text(highlighter, styled.text, font_size);
  return styled;
}

// Only the copy's fence state is reset; this styler keeps its own. The copy therefore needs
// prepare_line before its first style_line, or a band that starts inside a fence would be styled
// as ordinary text.
RawLineStyler RawLineStyler::snapshot() const {
  RawLineStyler copy = *this;
  copy.highlighter.set_fence_state({});
  return copy;
}

// Sets the state outright rather than advancing it, so it may be called for any line, and must be
// called again after a jump.
void RawLineStyler::prepare_line(const Rope& source, std::uint64_t line) {
  fence_state_before_line(highlighter, fences, source, line);
}

// Advances the fence state, so styling the same opening fence line twice would meet it the second
// time with the block already open.
document::StyledLine RawLineStyler::style_line(const Rope& source, std::uint64_t line, std::uint32_t font_size) {
  return highlight_markdown_line(highlighter, source, line, font_size);
}

}  // namespace tessary::syntax
