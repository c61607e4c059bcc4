#pragma once
// The rich editor: edits a Document directly, shown styled with its Markdown
// markers hidden.
//
// Every editing operation follows one protocol: open or continue the undo
// group, remove text only through delete_range (which records what it
// removes), record every other change while making it, fold its hint into
// `edit_hint`, and collapse the selection at the new caret. Because every
// change is recorded, undoing everything gives back the document exactly.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "document/document.h"
#include "document/scene_detection.h"
#include "editor/shared/caret.h"
#include "editor/shared/selection.h"
#include "editor/undo/edit_hint.h"
#include "editor/undo/undo.h"
#include "text_layout/layout.h"

namespace tessary::text_layout {
struct TextLayout;
}  // namespace tessary::text_layout

namespace tessary::editor {

// The styled part of the editor's last copy: the text itself travels through
// the system clipboard.
struct ClipboardFragment {
  // One per line of the copied text.
  std::vector<document::Block> blocks;
  // Clipped to the copied range, relative to its start.
  std::vector<document::InlineSpan> spans;
  // Clipped to the copied range, relative to its start, in document order.
  std::vector<document::Annotation> annotations;
};

// The start of a scene-break line that the last command created.
struct SceneBreakCue {
  std::uint64_t offset = 0;
  // True when typing "***" made it, false for the insert command.
  bool typed = false;
  bool operator==(const SceneBreakCue&) const = default;
};

// The result of a recorded deletion, as Document::remove_range reports it.
using RemovedCounts = document::EditCounts;

class ClipboardProvider;

class WysiwygEditor {
 public:
  // The clock decides undo grouping; it must outlive the editor.
  explicit WysiwygEditor(document::Document document, const Clock& clock = SystemClock::instance());

  // FNV-1a 64 hash of the text of the last copy to the system clipboard.
  std::optional<std::uint64_t> last_copy_hash;
  std::optional<ClipboardFragment> clipboard;
  std::optional<SceneBreakCue> scene_break_cue;
  bool copied_whole_line = false;
  // The style the next typed character takes (an inline toggle with an empty
  // selection sets it).
  std::optional<document::InlineStyle> typing_style;

  // The document and its undo history are read here and changed only by the
  // editing operations below, each of which records what it changes in the
  // history while making the change.
  const document::Document& document() const { return document_; }
  const UndoHistory& history() const { return history_; }

  // The selection with the sticky x of vertical motion; `head` is the caret.
  const Caret& caret() const { return caret_; }
  Selection selection() const { return caret_.selection(); }
  // Clamps both ends to the text and moves them back to character
  // boundaries, so a caret kept from an older text is safe. The sticky x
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

  // Types one character at the caret, with smart punctuation outside code
  // blocks and the "***" / "---" break shortcut.
  void type_char(char32_t character);
  // Replaces [start, end) by plain text as one undo step.
  void replace_range(std::uint64_t start, std::uint64_t end, std::string_view text);
  // Replaces the whole contents as one undo step; the caret goes to `caret`,
  // clamped to the new text.
  void replace_all(const document::ParsedDocument& contents, std::uint64_t caret);
  // Moves scene `from` before the scene at position `to` as one undo step;
  // false (and nothing recorded) when the move is refused or changes nothing.
  bool move_scene(std::size_t from, std::size_t to, const document::SceneDetection& settings);
  // Removes [start, end) and records the removal (text, spans, changed
  // annotations, merged-away blocks) in the open group. With `carry`, the
  // joined line takes over the blank-line-after flag of the last line the
  // deletion merged into it.
  RemovedCounts delete_range(std::uint64_t start, std::uint64_t end, bool carry);
  std::string text_in_range(std::uint64_t start, std::uint64_t end) const;

  // Clipboard (clipboard_commands.cpp). Plain text goes to the provider, the
  // styles stay in `clipboard`. With an empty selection Copy and Cut take the
  // caret's visual line from the layout (nothing happens without one). Cut,
  // Paste and Insert Markdown are each one undo step.
  void copy(ClipboardProvider& provider, const text_layout::TextLayout* layout);
  void cut(ClipboardProvider& provider, const text_layout::TextLayout* layout);
  void paste(ClipboardProvider& provider);
  // Inserts Markdown at the caret with its styles (text handed over by the
  // shell, never the clipboard's); a front-matter block is dropped.
  void insert_markdown(std::string_view markdown);

  void undo();
  void redo();
  // Closes the open undo group with the current selection.
  void commit_pending_edits();

  // True when the document differs from what was last written.
  bool is_modified() const { return history_.is_modified(); }
  // The document was written as it is now.
  void mark_saved() { history_.mark_saved(); }
  // The document no longer matches what was written (a history that starts
  // afresh over an unsaved text).
  void mark_unsaved() { history_.mark_unsaved(); }

  // Keyboard deletions (deletions.cpp). Each is an undo step of its own.
  // Backspace at a line start first takes back the line's kind (heading,
  // rule, list level) before it joins lines.
  void backspace();
  void delete_forward();
  void delete_word_forward();
  void delete_word_backward();
  // Deletes from the start of the caret's visual line to the caret.
  void delete_to_line_start(std::span<const text_layout::LayoutLine> visual_lines);
  // Deletes a non-empty selection as one step; false when it was empty.
  bool delete_selection(bool backward);
  // Turns a list or quote line into a paragraph, leaving a blank line after
  // the list above it. Records into the group the caller opened.
  void leave_list_at_line(std::uint64_t line);

  // Line breaks (line_breaks.cpp). Enter continues or leaves lists and
  // quotes, opens and closes code blocks from typed fences and moves a
  // heading down; the hard break continues the block on a new line.
  void insert_newline(bool hard);
  // Makes the line break at [offset, offset + length) plain, so that no
  // style runs across a line end.
  void carry_spans_over_newline(std::uint64_t offset, std::uint64_t length);
  // Clears [start, end) of a line and gives the line a fresh block of a kind.
  void reset_line_block(std::uint64_t line, std::uint64_t start, std::uint64_t end,
                        const document::BlockKind& kind);

  // Formatting commands (formatting.cpp), each an undo step of its own.
  void toggle_list(const document::BlockKind& kind);
  void toggle_heading(std::uint8_t level);
  void toggle_blockquote();
  void indent_list_item();
  void outdent();
  void insert_break(const document::BlockKind& kind);
  // Over the selected text; with an empty selection, for the next typed
  // character (the typing style).
  void toggle_inline_attr(document::InlineAttr attr);

  // Page motions (dispatch.cpp); only the shell knows the page height.
  void page_up(const text_layout::TextLayout& layout, float page_height);
  void page_down(const text_layout::TextLayout& layout, float page_height);
  void select_page_up(const text_layout::TextLayout& layout, float page_height);
  void select_page_down(const text_layout::TextLayout& layout, float page_height);

  // ---- Recorded edits ----
  // The steps every editing operation is built from. Each records what it
  // changes in the open undo group while making the change, so a sequence
  // of them between begin_edit and commit_pending_edits is undone exactly.

  // Open or continue the undo group, with the current selection as the
  // selection before.
  void begin_edit();
  // Inserts text at `offset` (a character boundary) and records the
  // insertion, which keeps the text; returns what Document::insert_text
  // reports.
  document::EditCounts insert_recorded(std::uint64_t offset, std::string text);
  // Sets a line's block and records the change.
  void set_block_recorded(std::uint64_t line, document::Block block);
  // Flips an inline attribute over [start, end) and records the restyle.
  void toggle_attr_recorded(std::uint64_t start, std::uint64_t end, document::InlineAttr attr);
  // Lays a fragment over text just inserted at `offset` (`inserted` is what
  // insert_recorded returned), recording every change. A fragment whose
  // block count does not match the inserted text is ignored. The line the
  // text landed in keeps its own kind unless the text starts at its start;
  // the line after the inserted text keeps the landing line's kind unless the
  // insertion reached the end of the document.
  void apply_fragment(std::uint64_t offset, const document::EditCounts& inserted, const ClipboardFragment& fragment);
  // Collapses the selection at the caret after an edit.
  void place_caret_after_edit(std::uint64_t caret);

 private:
  // Records a whole-content change already made to the document (from
  // `before`, which had the given length and line feeds, to `after`) as one
  // undo step with its hint, and puts the caret at `caret`.
  void record_whole_replacement(document::Fragment before, document::Fragment after,
                                std::uint64_t length_before, std::uint64_t line_feeds_before, std::uint64_t caret);
  // Flips each attribute over [start, end) and records it as one restyle.
  void toggle_attrs_recorded(std::uint64_t start, std::uint64_t end, std::span<const document::InlineAttr> attrs);
  // Sets an inline attribute over [start, end) and records the restyle.
  void set_attr_recorded(std::uint64_t start, std::uint64_t end, document::InlineAttr attr, bool value);
  // Replaces the spans over [start, end) and records the restyle.
  void set_spans_recorded(std::uint64_t start, std::uint64_t end, std::vector<document::InlineSpan> spans);
  // Places annotations and records where they went.
  void add_annotations_recorded(std::vector<document::Annotation> annotations);

  // A change of line kinds only, as one step: the text and the caret stay
  // (like every edit, it forgets the sticky x of vertical motion).
  void restyle_step(const std::function<void()>& change);
  // Removes [start, end) as one step with its Deleted hint and puts the
  // caret at `caret`.
  void delete_step(std::uint64_t start, std::uint64_t end, std::uint64_t caret, bool mergeable);
  // Enter on a list item or quote line (line_breaks.cpp). Returns false when
  // the line break is inserted as for any other line, true when the command
  // has finished.
  bool break_list_line(std::uint64_t line, const document::Block& block, std::uint64_t removed_start,
                       std::uint64_t removed_end, const RemovedCounts& removed, bool hard, std::uint64_t caret);
  // Called after "*" and "-" are typed: turns a paragraph line typed as one
  // of the patterns into a break line of the given kind.
  void apply_break_shortcut(const document::BlockKind& kind, const std::vector<std::string_view>& patterns);
  // Starts an undo step of its own and deletes a non-empty selection,
  // collapsing it at its start; returns what went.
  RemovedCounts begin_insertion_step();

  // Changed only by the recorded edits above, the whole replacements
  // (replace_all, move_scene), undo and redo; every other operation is built
  // from those.
  document::Document document_;
  UndoHistory history_;
  Caret caret_;
  EditHint edit_hint_;
  const Clock* clock_;
};

// The text the caret moves over, for the caret steps both dispatchers share.
inline const Rope& caret_text(const WysiwygEditor& editor) { return editor.document().text(); }

}  // namespace tessary::editor
