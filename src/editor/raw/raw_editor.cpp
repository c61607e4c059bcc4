// The raw editor's state and its edit primitives: recorded insertion and
// removal, the code-fence check, the caret after an edit, undo and redo.

#include "editor/raw/raw_editor.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "core/check.h"
#include "core/utf8.h"

namespace tessary::editor {

namespace {

// Keeps the rope, the undo history and the record of what changed in step. An edit calls
// begin_edit, makes its changes through insert_recorded and delete_range, settles caret and hint,
// then commits the group; those two primitives leave caret and hint alone. undo and redo replay a
// group directly on the rope, so they note each change without recording it again. Where an edit
// keeps a hint, fences are looked for in the old lines before it and in the new ones after it, and
// either find drops the hint.
constexpr const char* LOG_TARGET = "tessary::editor::raw";

std::uint64_t count_line_feeds(std::string_view text) {
  return static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
}

// True when the line, after its leading Unicode white space, begins with
// three backquotes or three tildes. Reads only the start of the line.
bool line_begins_with_fence(const Rope& text, std::uint64_t line) {
  const std::uint64_t start = text.line_start(line);
  const std::uint64_t end = text.line_end(line);
  // Bytes after the leading white space seen so far.
  std::string rest;
  bool past_space = false;
  // A chunk may end inside the indentation or between two backquotes, so both past_space and rest
  // carry over to the next one; returning false stops the walk once three bytes are held.
  text.for_each_chunk(start, end, [&](std::string_view piece, std::uint64_t) {
    std::size_t position = 0;
    if (!past_space) {
      // Chunks end on character boundaries, so every character decodes whole.
      while (position < piece.size()) {
        const utf8::Decoded character = utf8::next(piece, position);
        if (!character.valid || !u_isUWhiteSpace(static_cast<UChar32>(character.code_point))) break;
        position += character.length;
      }
      // The chunk held nothing but white space, so the marker may still begin in the next one and
      // past_space stays false.
      if (position == piece.size()) return true;
      past_space = true;
    }
    // Takes just the bytes still lacking: with one backquote held from the last chunk, at most two
    // more are added.
    rest.append(piece.substr(position, 3 - rest.size()));
    return rest.size() < 3;
  });
  return rest == "```" || rest == "~~~";
}

}  // namespace

RawThemeColours RawThemeColours::from_current_theme() {
  const auto current = theme::current_theme();
  return RawThemeColours{current->text, current->cursor, current->decoration};
}

RawEditor::RawEditor(Rope source, std::uint64_t caret, const Clock& clock)
    : RawEditor(std::move(source), caret, RawThemeColours::from_current_theme(), clock) {}

RawEditor::RawEditor(Rope source, std::uint64_t caret, RawThemeColours theme_colours, const Clock& clock)
    : text_(std::move(source)), colours_(theme_colours), clock_(&clock) {
  caret_.anchor = caret_.head = snap_to_text(text_, caret);
}

void RawEditor::set_selection(const Selection& selection) {
  // A collapsed selection (every plain caret motion) is snapped once.
  caret_.head = snap_to_text(text_, selection.head);
  caret_.anchor = selection.anchor == selection.head ? caret_.head : snap_to_text(text_, selection.anchor);
  caret_.affinity = selection.affinity;
}

// set_selection leaves the sticky x alone, so it has to be copied separately.
void RawEditor::move_caret(const Caret& caret) {
  set_selection(caret.selection());
  caret_.preferred_x = caret.preferred_x;
}

// Hands over the selection as it stands at the call, so an edit runs this before it touches the
// text or the caret.
void RawEditor::begin_edit() { history_.begin_edit(selection(), clock_->steady_now()); }

void RawEditor::commit_pending_edits() {
  if (history_.has_open_group()) history_.commit(selection());
}

RawEditRecord RawEditor::insert_recorded(std::uint64_t offset, std::string_view inserted) {
  if (!TESSARY_PRECONDITION(offset <= text_.len_bytes() && text_.is_char_boundary(offset), LOG_TARGET)) return {};
  const RawEditRecord record{inserted.size(), text_.line_of_offset(offset), count_line_feeds(inserted)};
  if (inserted.empty()) return record;
  text_.insert(offset, inserted);
  note_change(offset, offset + inserted.size());
  history_.record(EditOp{EditOp::Insert{std::string(inserted), offset}});
  return record;
}

RawEditRecord RawEditor::delete_range(std::uint64_t start, std::uint64_t end) {
  if (!TESSARY_PRECONDITION(start <= end && end <= text_.len_bytes() && text_.is_char_boundary(start) &&
                                text_.is_char_boundary(end),
                            LOG_TARGET)) {
    return {};
  }
  // The bytes are copied out before the removal because the history needs them to put the text
  // back on undo.
  std::string removed = text_.slice(start, end);
  const RawEditRecord record{removed.size(), text_.line_of_offset(start), count_line_feeds(removed)};
  if (removed.empty()) return record;
  text_.remove(start, end);
  note_change(start, start);
  history_.record_delete(start, std::move(removed), {}, {});
  return record;
}

bool RawEditor::fence_line_among(std::uint64_t first_line, std::uint64_t last_line) const {
  // Callers may pass a last line computed from a hint, which can lie past the end; a first line
  // beyond the clamped last one simply gives false.
  last_line = std::min(last_line, text_.len_lines() - 1);
  for (std::uint64_t line = first_line; line <= last_line; ++line) {
    if (line_begins_with_fence(text_, line)) return true;
  }
  return false;
}

// Must run after the new hint is stored or merged, since the lines to check are read from
// edit_hint_.
void RawEditor::update_edit_hint(std::uint64_t edit_line, bool fence_before) {
  if (fence_before) {
    edit_hint_ = EditHint::none();
    return;
  }
  std::uint64_t last_line = edit_line;
  if (edit_hint_.kind == EditHintKind::Inserted) {
    last_line = edit_hint_.words[inserted_word::line] + edit_hint_.words[inserted_word::lines_inserted];
  } else if (edit_hint_.kind == EditHintKind::Deleted) {
    last_line = edit_hint_.words[deleted_word::line];
  }
  // A merged hint can end above the edited line; the maximum makes sure that line itself is still
  // checked.
  if (fence_line_among(edit_line, std::max(edit_line, last_line))) edit_hint_ = EditHint::none();
}

void RawEditor::place_caret(std::uint64_t caret) {
  if (!TESSARY_PRECONDITION(caret <= text_.len_bytes() && text_.is_char_boundary(caret), LOG_TARGET)) return;
  caret_.anchor = caret_.head = caret;
  caret_.affinity = 1;
  caret_.preferred_x.reset();
}

// Every raw edit closes its group, so none is open here; should one be, it is
// closed first so that its changes are never replayed out of order.
void RawEditor::undo() {
  commit_pending_edits();
  const UndoGroup* group = history_.step_back();
  if (group == nullptr) return;
  // Each offset refers to the text as it was when that operation ran, so the last one is undone
  // first. After "ab" at 4 was replaced by "xyz", bytes 4 to 7 are removed and then "ab" goes back
  // in at 4.
  for (auto op = group->ops.rbegin(); op != group->ops.rend(); ++op) {
    if (const auto* insertion = std::get_if<EditOp::Insert>(&op->change)) {
      text_.remove(insertion->pos, insertion->pos + insertion->text.size());
      note_change(insertion->pos, insertion->pos);
    } else if (const auto* deletion = std::get_if<EditOp::Delete>(&op->change)) {
      text_.insert(deletion->pos, deletion->text.to_string());
      note_change(deletion->pos, deletion->pos + deletion->text.size());
    }
  }
  // Comes after the text is restored, because the selection is clamped against the current text.
  set_selection(group->selection_before());
  caret_.preferred_x.reset();
  edit_hint_ = EditHint::none();
}

void RawEditor::redo() {
  commit_pending_edits();
  const UndoGroup* group = history_.step_forward();
  if (group == nullptr) return;
  // Runs in recorded order, the reverse of undo, so that each offset again meets the text it was
  // recorded for.
  for (const EditOp& op : group->ops) {
    if (const auto* insertion = std::get_if<EditOp::Insert>(&op.change)) {
      text_.insert(insertion->pos, insertion->text.to_string());
      note_change(insertion->pos, insertion->pos + insertion->text.size());
    } else if (const auto* deletion = std::get_if<EditOp::Delete>(&op.change)) {
      text_.remove(deletion->pos, deletion->pos + deletion->text.size());
      note_change(deletion->pos, deletion->pos);
    }
  }
  set_selection(group->selection_after());
  caret_.preferred_x.reset();
  edit_hint_ = EditHint::none();
}

}  // namespace tessary::editor

namespace tessary::editor {

void RawEditor::note_change(std::uint64_t offset, std::uint64_t end) {
  ++edit_version_;
  // The lines after the one where the change ends kept their content; a
  // later change can only shorten that run.
  const std::uint64_t tail = text_.len_lines() - 1 - text_.line_of_offset(end);
  // Reads changed_from_ before the next line sets it; an empty value marks the first change since
  // the last take, which starts the tail count afresh.
  unchanged_tail_lines_ = changed_from_ ? std::min(unchanged_tail_lines_, tail) : tail;
  changed_from_ = changed_from_ ? std::min(*changed_from_, offset) : offset;
}

// Leaves unchanged_tail_lines_ as it is, so the count can still be read after this call, until the
// next text change replaces it.
std::optional<std::uint64_t> RawEditor::take_changed_from() {
  std::optional<std::uint64_t> first = changed_from_;
  changed_from_.reset();
  return first;
}

}  // namespace tessary::editor
