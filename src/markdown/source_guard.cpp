/*
 * Rewrites Markdown text before parsing, and only when it has to. guard_markdown_source first runs
 * clean_utf8, then gives the cleaned text, or the untouched source, to guard_tables. That function
 * splits the text into lines, finds possible delimiter rows, measures the unbroken run of lines
 * around each and estimates the size of the padded table. Rows over a limit get a backslash
 * inserted, and the other bytes stay the same.
 */
#include "markdown/source_guard.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/utf8.h"

namespace tessary::markdown {

namespace {

struct SourceLine {
  std::size_t start = 0;    // first byte
  std::size_t end = 0;      // before the line ending
  std::size_t content = 0;  // first byte after container prefixes
};

// LF, CR and CRLF each end one line, and text that ends in a line feed yields a last empty line:
// "a\n" gives [0, 1) and [2, 2).
std::vector<SourceLine> split_source_lines(std::string_view source) {
  std::vector<SourceLine> lines;
  lines.reserve(source.size() / 64 + 1);
  const bool has_carriage_return = source.find('\r') != std::string_view::npos;
  std::size_t position = 0;
  while (position <= source.size()) {
    std::size_t end;
    if (has_carriage_return) {
      end = position;
      while (end < source.size() && source[end] != '\n' && source[end] != '\r') ++end;
    } else {
      end = source.find('\n', position);
      if (end == std::string_view::npos) end = source.size();
    }
    lines.push_back({position, end, position});
    if (end >= source.size()) break;
    position = end + (source[end] == '\r' && end + 1 < source.size() && source[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

// Skips block-quote markers, list markers and indentation, so that a table
// nested in quotes or list items is seen too.
std::size_t skip_container_prefix(std::string_view source, std::size_t position, std::size_t end) {
  // Each pass strips one list marker, so "> 1. - | a" ends at the pipe. A marker counts only when
  // a space or tab follows it; otherwise position still stands before it, which keeps "--- | ---"
  // whole.
  for (;;) {
    while (position < end && (source[position] == ' ' || source[position] == '\t' || source[position] == '>')) ++position;
    std::size_t marker = position;
    if (marker < end && (source[marker] == '-' || source[marker] == '+' || source[marker] == '*')) {
      ++marker;
    } else {
      std::size_t digits = 0;
      while (marker < end && digits < 9 && source[marker] >= '0' && source[marker] <= '9') ++marker, ++digits;
      if (digits == 0 || marker >= end || (source[marker] != '.' && source[marker] != ')')) return position;
      ++marker;
    }
    if (marker < end && (source[marker] == ' ' || source[marker] == '\t')) {
      position = marker;
      continue;
    }
    return position;
  }
}

// A leading or closing pipe adds no cell: "| a | b |" has 3 pipes, so 4 - 1 - 1 = 2. A backslash
// hides the character after it, and the result is at least 1.
std::size_t count_cells(std::string_view content) {
  std::size_t pipes = 0;
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '\\') {
      ++i;
    } else if (content[i] == '|') {
      ++pipes;
    }
  }
  std::size_t cells = pipes + 1;
  if (!content.empty() && content.front() == '|' && cells > 1) --cells;
  if (content.size() > 1 && content.back() == '|' && cells > 1) --cells;
  return cells;
}

// The number of columns of a delimiter row, or 0 when the line is not one.
std::size_t delimiter_row_columns(std::string_view content) {
  // Only the characters are checked, not the form of each cell, so "| - - |" passes as one column.
  // Dashes without a pipe give 0.
  bool has_pipe = false, has_dash = false;
  for (char c : content) {
    if (c == '|') {
      has_pipe = true;
    } else if (c == '-') {
      has_dash = true;
    } else if (c != ':' && c != ' ' && c != '\t') {
      return 0;
    }
  }
  if (!has_pipe || !has_dash) return 0;
  return count_cells(content);
}

bool guard_tables(std::string_view source, std::string& out) {
  if (source.find('|') == std::string_view::npos) return false;
  std::vector<SourceLine> lines = split_source_lines(source);
  auto content_of = [&](const SourceLine& line) { return source.substr(line.content, line.end - line.content); };
  // Candidate delimiter rows; most lines are rejected by their first
  // character.
  std::vector<std::size_t> candidates;
  // Starts at 1 because a delimiter row needs a header line above it.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::size_t first = lines[i].start;
    while (first < lines[i].end && (source[first] == ' ' || source[first] == '\t' || source[first] == '>')) ++first;
    if (first >= lines[i].end) continue;
    char c = source[first];
    if (c != '|' && c != ':' && c != '-' && c != '*' && c != '+' && !(c >= '0' && c <= '9')) continue;
    lines[i].content = skip_container_prefix(source, lines[i].start, lines[i].end);
    if (delimiter_row_columns(content_of(lines[i])) > 0) candidates.push_back(i);
  }
  if (candidates.empty()) return false;
  // Cells are counted only in the runs of non-blank lines that hold a
  // candidate; the runs are disjoint, so this stays linear.
  std::vector<std::size_t> cells(lines.size(), 0), run_end(lines.size(), 0), cells_after(lines.size() + 1, 0);
  std::vector<bool> measured(lines.size(), false);
  // A line of nothing but quote markers ends a run just as an empty line does.
  auto blank = [&](std::size_t i) {
    return source.substr(lines[i].start, lines[i].end - lines[i].start).find_first_not_of(" \t>") == std::string_view::npos;
  };
  for (std::size_t candidate : candidates) {
    // An earlier candidate in the same run has already measured it; rescanning for each one would
    // make the work quadratic.
    if (measured[candidate]) continue;
    std::size_t first = candidate, last = candidate;
    while (first > 0 && !blank(first - 1)) --first;
    while (last + 1 < lines.size() && !blank(last + 1)) ++last;
    for (std::size_t i = first; i <= last; ++i) {
      measured[i] = true;
      // Lines rejected by the first-character test still have content at their start, so the
      // prefix is skipped here for the whole run.
      lines[i].content = skip_container_prefix(source, lines[i].start, lines[i].end);
      cells[i] = count_cells(content_of(lines[i]));
    }
    // Sums from the bottom up: cells 2, 2, 1 give cells_after 5, 3, 1, so a table's total is a
    // single lookup. The loop form also ends properly when first is 0.
    for (std::size_t i = last + 1; i-- > first;) {
      run_end[i] = last + 1;
      cells_after[i] = cells[i] + (i + 1 <= last ? cells_after[i + 1] : 0);
    }
  }
  std::vector<std::size_t> neutralise;
  for (std::size_t i : candidates) {
    if (blank(i - 1)) continue;
    // With 100 columns, a 100-cell header and 50 one-cell rows, written is 100 + 100 + 50 = 250
    // and padded is 100 * 51 = 5100. That exceeds 16 * 250 = 4000, so the row is neutralised
    // although it is far below MAX_TABLE_CELLS.
    std::size_t columns = delimiter_row_columns(content_of(lines[i]));
    std::size_t body_rows = run_end[i] - (i + 1);
    std::size_t written = cells[i - 1] + columns + (i + 1 < run_end[i] ? cells_after[i + 1] : 0);
    std::size_t padded = columns * (body_rows + 1);
    if (padded > MAX_TABLE_CELLS || padded > MAX_TABLE_PADDING_FACTOR * written) neutralise.push_back(lines[i].content);
  }
  if (neutralise.empty()) return false;
  // A backslash before the delimiter row's first character keeps the row as
  // text: the parser reads it back as that character alone.
  out.clear();
  out.reserve(source.size() + neutralise.size());
  std::size_t copied = 0;
  // The positions ascend because the candidates do, so copied never moves back. Each lies after
  // the container prefix, which keeps the quote or list intact: "> | - | - |" becomes "> \| - | -
  // |".
  for (std::size_t at : neutralise) {
    out.append(source.substr(copied, at - copied));
    out.push_back('\\');
    copied = at;
  }
  out.append(source.substr(copied));
  return true;
}

}  // namespace

bool clean_utf8(std::string_view text, std::string& out) {
  // NUL is a character to the codec, but the parser would turn it into
  // U+FFFD itself; doing it here keeps source positions exact.
  const auto checked = utf8::validate(text);
  const std::size_t first_nul = text.find('\0');
  if (checked && first_nul == std::string_view::npos) return false;
  // npos is the largest size_t, so min also works when there is no NUL. The text before position
  // needs no change and is copied in one piece.
  std::size_t position = std::min(checked ? text.size() : checked.error().offset, first_nul);
  out.assign(text.substr(0, position));
  while (position < text.size()) {
    const utf8::Decoded character = utf8::next(text, position);
    if (character.valid && character.code_point != 0) {
      out.append(text.substr(position, character.length));
    } else {
      out.append(utf8::REPLACEMENT_BYTES);
    }
    position += character.length;
  }
  return true;
}

bool guard_markdown_source(std::string_view source, std::string& out) {
  std::string cleaned;
  bool changed = clean_utf8(source, cleaned);
  // current may view cleaned, so cleaned is moved out only after guard_tables has finished, and
  // the guarded text gets a buffer of its own.
  std::string_view current = changed ? std::string_view(cleaned) : source;
  std::string guarded;
  if (guard_tables(current, guarded)) {
    out = std::move(guarded);
    return true;
  }
  if (changed) out = std::move(cleaned);
  return changed;
}

}  // namespace tessary::markdown
