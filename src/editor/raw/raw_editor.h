#pragma once
// The raw editor: edits the open file as its Markdown source, plain UTF-8 text
// in a rope, with no blocks, spans or annotations.
//
// It has no smart behaviour: Enter inserts a bare line feed and characters go
// in as typed. Its only Markdown-aware operations are the marker commands
// (wrap, line prefix, block marker), the list indentation of Tab and Outdent,
// and the code-fence check that forgets the edit hint whenever an edit may
// have opened or closed a fenced block (the colouring of every later line may
// then change).
//
// Every edit is an undo step of its own: it opens a group, records each
// insertion and removal while making it, and commits before it returns, so no
// group is ever left open between two calls.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "actions/action.h"
#include "core/clock.h"
#include "editor/shared/clipboard_provider.h"
#include "editor/shared/edit_outcome.h"
#include "editor/shared/caret.h"
#include "editor/shared/outside_text.h"
#include "editor/shared/selection.h"
#include "editor/undo/edit_hint.h"
#include "editor/undo/undo.h"
#include "rope/rope.h"
#include "text_layout/layout.h"
#include "theme/theme.h"

namespace tessary::editor {

// The theme colours the raw colouring is drawn with, copied from the current
// theme when an editor is built; a later change of theme reaches only editors
// built after it.
struct RawThemeColours {
  theme::Rgba text{};
  theme::Rgba cursor{};
  theme::Rgba decoration{};

  static RawThemeColours from_current_theme();
  bool operator==(const RawThemeColours&) const = default;
};

// What one insertion into or removal from the rope changed.
struct RawEditRecord {
  std::uint64_t bytes = 0;
  // Line index of the position where it happened.
  std::uint64_t line = 0;
  // Line feeds in the inserted or removed text.
  std::uint64_t line_feeds = 0;
};

class RawEditor {
 public:
  // The caret goes to `caret`, clamped to the text and moved back to a
  // character boundary. The clock decides undo grouping and must outlive the
  // editor; the colours are taken from the current theme.
  explicit RawEditor(Rope source, std::uint64_t caret = 0, const Clock& clock = SystemClock::instance());
  RawEditor(Rope source, std::uint64_t caret, RawThemeColours colours, const Clock& clock);

  // The source, its undo history and the colours it is drawn with are read
  // here and changed only by the editing operations below, which record
  // every change they make.
  const Rope& text() const { return text_; }
  const UndoHistory& history() const { return history_; }
  const RawThemeColours& colours() const { return colours_; }
  // The document no longer matches what was written (a history that starts
  // afresh over an unsaved text).
  void mark_unsaved() { history_.mark_unsaved(); }

  // The selection with the sticky x of vertical and page motions (edits and
  // horizontal motions forget it); `head` is the caret.
  const Caret& caret() const { return caret_; }
  Selection selection() const { return caret_.selection(); }
  // Clamps both ends to the text and moves them back to character
  // boundaries, so offsets kept from an older text are safe. The sticky x
  // stays as it is.
  void set_selection(const Selection& selection);
  // Moves the caret without editing, sticky x included (the caret motions);
  // clamped and snapped like set_selection.
  void move_caret(const Caret& caret);

  // What the edits since the shell last took the hint changed.
  const EditHint& edit_hint() const { return edit_hint_; }
  // Hands the hint over and starts afresh from None.
  EditHint take_edit_hint() { return std::exchange(edit_hint_, EditHint::none()); }
  void merge_edit_hint(const EditHint& hint) { tessary::editor::merge_edit_hint(edit_hint_, hint); }

  // Increases with every change of the text (edits, undo and redo), so that
  // results computed for an older text can be recognised.
  std::uint64_t edit_version() const { return edit_version_; }
  // The lowest offset any text change touched since the last call, so that
  // caches of the source (the fence index of the colouring) can forget what
  // lies after it.
  std::optional<std::uint64_t> take_changed_from();
  // The number of lines at the end of the text that no change since the
  // last take_changed_from touched (their content is as it was, moved by
  // the lines the changes added or removed), so that such a cache can keep
  // what it knew of them.
  std::uint64_t unchanged_tail_lines() const { return unchanged_tail_lines_; }
  bool is_modified() const { return history_.is_modified(); }
  void mark_saved() { history_.mark_saved(); }

  // Typing and insertion (raw_typing.cpp). Line ends in inserted text are
  // made line feeds: a carriage return followed by a line feed, and a lone
  // carriage return, each become one line feed.
  void insert_char(char32_t character);
  void insert_text(std::string_view inserted);
  // Replaces [start, end) by `replacement` (a spelling suggestion); an end
  // before the start removes nothing. Offsets past the end or inside a
  // character are refused, like every edit's.
  void replace_range(std::uint64_t start, std::uint64_t end, std::string_view replacement);

  // Deletions (raw_typing.cpp). Each is one undo step; at a limit nothing
  // happens and nothing is recorded.
  void backspace();
  void delete_forward();
  void delete_word_backward();
  void delete_word_forward();
  // From the start of the caret's visual line to the caret, whatever the
  // anchor is.
  void delete_to_line_start(std::span<const text_layout::LayoutLine> visual_lines);
  // Removes [start, end) and records the removal in the open group; the
  // selection and the hint are left to the caller.
  RawEditRecord delete_range(std::uint64_t start, std::uint64_t end);

  // Page motions (raw_dispatch.cpp): the shell calls them with the page
  // height.
  void page_up(const text_layout::TextLayout& layout, float page_height);
  void page_down(const text_layout::TextLayout& layout, float page_height);
  void select_page_up(const text_layout::TextLayout& layout, float page_height);
  void select_page_down(const text_layout::TextLayout& layout, float page_height);

  // Clipboard (raw_clipboard.cpp). With an empty selection Copy and Cut take
  // the caret's visual line and need the layout.
  void copy(ClipboardProvider& clipboard, const text_layout::TextLayout* layout) const;
  void cut(ClipboardProvider& clipboard, const text_layout::TextLayout* layout);
  void paste(ClipboardProvider& clipboard);

  // One group back or forward; nothing when there is none.
  void undo();
  void redo();
  // Closes the open undo group with the current selection.
  void commit_pending_edits();

  // Marker commands (raw_formatting.cpp), each one undo step.
  // Wraps the selection in the marker or unwraps it; with an empty selection
  // inserts a marker pair around the caret or removes the pair it sits in.
  void toggle_wrap_marker(std::string_view marker);
  // Adds the prefix at the start of the caret's line, or removes it when the
  // line begins with it exactly.
  void toggle_line_prefix(std::string_view prefix);
  // Inserts the marker at the caret (the anchor is ignored).
  void insert_block_marker(std::string_view marker);
  // A horizontal rule line at the caret, after a blank line when text stands
  // before the caret on its line (else that text would read as a heading).
  void insert_horizontal_rule();
  void insert_scene_break();
  bool has_wrap_markers(std::uint64_t start, std::uint64_t end, std::string_view marker) const;
  void remove_wrap_markers(std::uint64_t start, std::uint64_t end, std::uint64_t marker_length);

  // List indentation (raw_formatting.cpp). Tab indents a list or quote line
  // by two spaces and reports whether it did; Outdent takes two leading
  // spaces away when the line begins with them.
  bool indent_list_line();
  void outdent();

  // Runs one editing, caret or formatting action (raw_dispatch.cpp). `layout`
  // is the published layout, null while none exists; the actions that need it
  // then do nothing.
  EditOutcome apply_editor_action(const actions::Action& action, const text_layout::TextLayout* layout);

  // Opens or continues the undo group with the current selection.
  void begin_edit();
  // Inserts at `offset` and records the insertion in the open group.
  RawEditRecord insert_recorded(std::uint64_t offset, std::string_view inserted);
  // True when a line in [first_line, last_line] (clamped to the text) begins,
  // after leading white space, with three backquotes or three tildes.
  bool fence_line_among(std::uint64_t first_line, std::uint64_t last_line) const;
  // The code-fence check after an edit from `edit_line`: forgets the hint
  // when `fence_before` (the edited lines held a fence line before the edit)
  // or when one of the lines from the edit's line to the hint's last line is
  // a fence line now. Any fence line counts, whatever its marker and length,
  // so a kept hint means that no fence line changed and every block stays
  // open or closed as it was, however the colouring pairs fences.
  void update_edit_hint(std::uint64_t edit_line, bool fence_before);
  // The caret's visual line as [start, end), the end holding the line feed on
  // a text line's last visual line; clamped to the text and moved back to
  // character boundaries, since the layout may be older than the text. An
  // offset at a soft wrap belongs to the line before it when the affinity is
  // 0. Nothing without visual lines.
  struct LineRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
  };
  std::optional<LineRange> caret_visual_line(std::span<const text_layout::LayoutLine> visual_lines) const;
  // Collapses the selection at `caret` after an edit: affinity 1, sticky x
  // forgotten.
  void place_caret(std::uint64_t caret);

 private:
  // Replaces the selection by `inserted` (already with line feeds only) as
  // one step; typing merges its hint, other insertions do not.
  void replace_selection(std::string_view inserted, bool typed);
  // Removes [start, end) as one step with a Deleted hint; the caret goes to
  // `caret`, or stays where it is (with affinity and sticky x) when absent.
  void delete_step(std::uint64_t start, std::uint64_t end, std::optional<std::uint64_t> caret, bool mergeable);

  // Every text change goes through here: the version, the lowest changed
  // offset and the unchanged lines after `end`, where the changed bytes end
  // in the new text.
  void note_change(std::uint64_t offset, std::uint64_t end);

  Rope text_;
  UndoHistory history_;
  Caret caret_;
  EditHint edit_hint_;
  RawThemeColours colours_;
  const Clock* clock_;
  std::uint64_t edit_version_ = 0;
  std::optional<std::uint64_t> changed_from_;
  std::uint64_t unchanged_tail_lines_ = 0;
};

// The text the caret moves over, for the caret steps both dispatchers share.
inline const Rope& caret_text(const RawEditor& editor) { return editor.text(); }

}  // namespace tessary::editor
