// The raw editor's marker commands and list indentation. They edit the
// Markdown markers as text: they do not parse the source around the caret and
// never turn one marker into another. Each closes the open group first and is
// one undo step.

#include <algorithm>

#include <unicode/uchar.h>

#include "core/check.h"
#include "core/utf8.h"
#include "editor/raw/raw_editor.h"

namespace tessary::editor {

namespace {

constexpr const char* LOG_TARGET = "tessary::editor::raw";

std::uint64_t count_line_feeds(std::string_view text) {
  return static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
}

// The text with its leading Unicode white space removed.
std::string_view trim_leading_white_space(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    const utf8::Decoded character = utf8::next(text, position);
    if (!character.valid || !u_isUWhiteSpace(static_cast<UChar32>(character.code_point))) break;
    position += character.length;
  }
  return text.substr(position);
}

// A list item or quote marker followed by a space: "- ", "* ", "+ ", "> ", or
// digits, then "." or ")", then a space.
bool begins_with_list_marker(std::string_view rest) {
  if (rest.size() >= 2 && (rest[0] == '-' || rest[0] == '*' || rest[0] == '+' || rest[0] == '>') &&
      rest[1] == ' ') {
    return true;
  }
  std::size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  return digits > 0 && digits + 1 < rest.size() && (rest[digits] == '.' || rest[digits] == ')') &&
         rest[digits + 1] == ' ';
}

}  // namespace

bool RawEditor::has_wrap_markers(std::uint64_t start, std::uint64_t end, std::string_view marker) const {
  const std::uint64_t length = marker.size();
  if (start < length || end + length > text_.len_bytes()) return false;
  for (std::uint64_t i = 0; i < length; ++i) {
    if (text_.byte_at(start - length + i) != static_cast<unsigned char>(marker[i]) ||
        text_.byte_at(end + i) != static_cast<unsigned char>(marker[i])) {
      return false;
    }
  }
  return true;
}

void RawEditor::remove_wrap_markers(std::uint64_t start, std::uint64_t end, std::uint64_t marker_length) {
  if (!TESSARY_PRECONDITION(marker_length <= start && start <= end && end + marker_length <= text_.len_bytes() &&
                                text_.is_char_boundary(start - marker_length) && text_.is_char_boundary(start) &&
                                text_.is_char_boundary(end) && text_.is_char_boundary(end + marker_length),
                            LOG_TARGET)) {
    return;
  }
  delete_range(end, end + marker_length);
  delete_range(start - marker_length, start);
  caret_.anchor = start - marker_length;
  caret_.head = end - marker_length;
  edit_hint_ = EditHint::none();
}

void RawEditor::toggle_wrap_marker(std::string_view marker) {
  commit_pending_edits();
  begin_edit();
  const std::uint64_t start = std::min(caret_.anchor, caret_.head);
  const std::uint64_t end = std::max(caret_.anchor, caret_.head);
  const std::uint64_t length = marker.size();
  if (has_wrap_markers(start, end, marker)) {
    // Whatever the selection's direction, it comes out with the anchor at its
    // start.
    remove_wrap_markers(start, end, length);
  } else {
    const std::uint64_t first_line = text_.line_of_offset(start);
    const std::uint64_t line_feeds = end > start ? count_line_feeds(text_.slice(start, end)) : 0;
    // A marker can make a fence of the line it lands on ("~~" twice at the
    // start of an empty line), or break one.
    const bool fence_before = fence_line_among(first_line, first_line) ||
                              fence_line_among(first_line + line_feeds, first_line + line_feeds);
    if (start == end) {
      insert_recorded(start, std::string(marker) + std::string(marker));
    } else {
      insert_recorded(end, marker);
      insert_recorded(start, marker);
    }
    caret_.anchor = start + length;
    caret_.head = end + length;
    // The selected text counts as replaced by itself between the markers, so
    // the hint's sizes add up to what the text grew by.
    edit_hint_ = EditHint::inserted(start, (end - start) + 2 * length, end - start, line_feeds, first_line, line_feeds,
                                   false);
    update_edit_hint(first_line, fence_before);
  }
  caret_.preferred_x.reset();
  history_.commit(selection());
}

void RawEditor::toggle_line_prefix(std::string_view prefix) {
  commit_pending_edits();
  begin_edit();
  const std::uint64_t line = text_.line_of_offset(caret_.head);
  const std::uint64_t start = text_.line_start(line);
  const std::uint64_t end = text_.line_end(line);
  const std::uint64_t length = prefix.size();
  const bool present = end - start >= length && text_.slice(start, start + length) == prefix;
  if (present) {
    delete_range(start, start + length);
    caret_.anchor = caret_.head = caret_.head >= start + length ? caret_.head - length : start;
  } else {
    insert_recorded(start, prefix);
    caret_.anchor = caret_.head = caret_.head + length;
  }
  edit_hint_ = EditHint::none();
  caret_.preferred_x.reset();
  history_.commit(selection());
}

void RawEditor::insert_block_marker(std::string_view marker) {
  commit_pending_edits();
  begin_edit();
  const std::uint64_t at = caret_.head;
  const bool fence_before = fence_line_among(text_.line_of_offset(at), text_.line_of_offset(at));
  const RawEditRecord added = insert_recorded(at, marker);
  caret_.anchor = caret_.head = at + added.bytes;
  edit_hint_ = EditHint::inserted(at, added.bytes, 0, 0, added.line, added.line_feeds, false);
  update_edit_hint(added.line, fence_before);
  caret_.preferred_x.reset();
  history_.commit(selection());
}

void RawEditor::insert_horizontal_rule() {
  const std::uint64_t line_start = text_.line_start(text_.line_of_offset(caret_.head));
  const std::string before = text_.slice(line_start, caret_.head);
  const bool blank = std::all_of(before.begin(), before.end(), [](char c) { return c == ' ' || c == '\t'; });
  // "---" right under a line of text would underline it as a heading.
  insert_block_marker(blank ? "\n---\n" : "\n\n---\n");
}

void RawEditor::insert_scene_break() { insert_block_marker("\n***\n"); }

bool RawEditor::indent_list_line() {
  const std::uint64_t line = text_.line_of_offset(caret_.head);
  const std::uint64_t start = text_.line_start(line);
  const std::uint64_t end = std::min(text_.line_end(line) + 1, text_.len_bytes());
  const std::string line_text = text_.slice(start, end);
  if (!begins_with_list_marker(trim_leading_white_space(line_text))) return false;
  commit_pending_edits();
  begin_edit();
  insert_recorded(start, "  ");
  caret_.anchor = caret_.head = caret_.head + 2;
  edit_hint_ = EditHint::none();
  caret_.preferred_x.reset();
  history_.commit(selection());
  return true;
}

void RawEditor::outdent() {
  const std::uint64_t start = text_.line_start(text_.line_of_offset(caret_.head));
  if (start + 2 > text_.len_bytes() || text_.byte_at(start) != ' ' || text_.byte_at(start + 1) != ' ') return;
  commit_pending_edits();
  begin_edit();
  delete_range(start, start + 2);
  caret_.anchor = caret_.head = caret_.head >= start + 2 ? caret_.head - 2 : start;
  edit_hint_ = EditHint::none();
  caret_.preferred_x.reset();
  history_.commit(selection());
}

}  // namespace tessary::editor
