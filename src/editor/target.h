#pragma once
// The editing target: the one editor of the open file, rich or raw, and what
// the shell, layout and spell checking ask of it. A style snapshot is the part
// of the editor's state that layout needs to style lines, copied so the render
// thread can lay out while the editor goes on editing.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/clock.h"
#include "core/editing_mode.h"
#include "document/style.h"
#include "editor/raw/raw_editor.h"
#include "editor/rich/wysiwyg_editor.h"
#include "syntax/highlighter.h"

namespace tessary::editor {

// How layout styles the lines of a band: prepare_line for the band's first
// line, then style_line for it and each following line in order.
class LineStyleSource {
 public:
  virtual ~LineStyleSource() = default;
  virtual document::StyledLine style_line(const Rope& text, std::uint64_t line, std::uint32_t font_size,
                                          std::array<float, 4> base_color) = 0;
  virtual void prepare_line(const Rope& text, std::uint64_t line) = 0;
};

// The rich document's styles: copies of its persistent lists, which share
// their storage with the document (a reference count each, whatever the size
// of the document). The text travels beside it as a rope copy.
struct RichStyles {
  document::BlockList blocks;
  document::SpanList spans;
  document::AnnotationList annotations;
};

class StyleSnapshot final : public LineStyleSource {
 public:
  // The palette holds the theme colours rich styling needs, read once when
  // the snapshot is taken.
  StyleSnapshot(RichStyles styles, document::LinePalette palette)
      : styles_(std::move(styles)), palette_(palette) {}
  explicit StyleSnapshot(syntax::RawLineStyler styler) : styles_(std::move(styler)) {}

  document::StyledLine style_line(const Rope& text, std::uint64_t line, std::uint32_t font_size,
                                  std::array<float, 4> base_color) override;
  void prepare_line(const Rope& text, std::uint64_t line) override;

  bool is_rich() const { return std::holds_alternative<RichStyles>(styles_); }

 private:
  std::variant<RichStyles, syntax::RawLineStyler> styles_;
  document::LinePalette palette_;
};

struct ModeSwitch;

class Editor {
 public:
  explicit Editor(WysiwygEditor rich) : editor_(std::move(rich)) {}
  // The raw colouring takes the current theme's colours once, here.
  explicit Editor(RawEditor raw);

  EditingMode mode() const { return std::holds_alternative<RawEditor>(editor_) ? EditingMode::Raw : EditingMode::Wysiwyg; }
  WysiwygEditor* rich() { return std::get_if<WysiwygEditor>(&editor_); }
  RawEditor* raw() { return std::get_if<RawEditor>(&editor_); }
  const WysiwygEditor* rich() const { return std::get_if<WysiwygEditor>(&editor_); }
  const RawEditor* raw() const { return std::get_if<RawEditor>(&editor_); }

  // A snapshot for layout. The rich one takes the current theme's colours
  // once, here; the raw one reuses (and keeps up to date) the fence index, so
  // styling a band near the end does not rescan the source.
  std::unique_ptr<StyleSnapshot> style_snapshot();
  // The text layout works on: a cheap shared copy of the rope.
  Rope text() const;
  std::string to_markdown() const;
  std::uint64_t text_len() const;
  std::uint32_t word_count() const;
  // Increases with every change of the text, in either mode, and across
  // mode switches: the editor a switch builds starts above the last version
  // of the one it replaces, so results computed before the switch are stale.
  std::uint64_t edit_version() const;
  Selection selection() const;
  // Selects from outside the editor (a click or a drag of the pointer): both
  // ends clamped to the text and moved back to character boundaries, the
  // affinity as given, and the sticky x of vertical motion forgotten. Like a
  // caret motion it closes the open undo group first, so typing before and
  // after a click are two undo steps.
  void set_selection(const Selection& selection);
  bool is_modified() const;
  void mark_saved();

  void replace_range(std::uint64_t start, std::uint64_t end, std::string_view text);
  // Closes the rich editor's open undo group; raw edits never leave one open.
  void commit_pending_edits();
  void undo();
  void redo();

 private:
  friend ModeSwitch switch_editing_mode(Editor& editor, const Clock& clock);

  std::variant<WysiwygEditor, RawEditor> editor_;
  // Added to the editor's own version, which starts at 0 with each editor.
  std::uint64_t version_base_ = 0;
  // The raw colouring state with its fence index (raw mode only).
  std::optional<syntax::RawLineStyler> raw_styler_;
};

// Builds a rope from a string and releases the string.
Rope rope_from_string(std::string text);

// What a mode switch reports, so that the writing rhythm can be rebased: the
// word counts of the old and the new editor differ (code blocks and markers).
struct ModeSwitch {
  EditingMode new_mode = EditingMode::Wysiwyg;
  std::uint32_t words_before = 0;
  std::uint32_t words_after = 0;
};

// Replaces the editor by one of the other mode built from its text, with the
// caret on the mapped line and its column kept, and an empty history that
// still reads modified when the old one did.
ModeSwitch switch_editing_mode(Editor& editor, const Clock& clock = SystemClock::instance());

}  // namespace tessary::editor
