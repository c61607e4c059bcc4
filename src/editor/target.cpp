/*
 * Forwards each request to whichever of the two editors the variant holds, so that callers need
 * not ask for the mode. For layout it builds a style snapshot: from the rich editor, the
 * document's lists with the theme colours; from the raw editor, the colouring state, once its
 * fence index has caught up with the edits. The snapshot then styles lines from its own state and
 * the rope passed in, without going back to the editor.
 */
#include "editor/target.h"

#include <algorithm>

#include "markdown/to_markdown.h"
#include "theme/theme.h"
#include "words/word_count.h"

namespace tessary::editor {
namespace {

// The one place line styling's colours are read from the current theme.
document::LinePalette line_palette_from_current_theme() {
  return document::LinePalette{.highlight_text = theme::current_theme()->highlight_text};
}

}  // namespace

document::StyledLine StyleSnapshot::style_line(const Rope& text, std::uint64_t line, std::uint32_t font_size,
                                               std::array<float, 4> base_color) {
  if (auto* rich = std::get_if<RichStyles>(&styles_)) {
    return document::wysiwyg_style_line(text, rich->blocks, rich->spans, line, font_size, base_color, palette_);
  }
  return std::get<syntax::RawLineStyler>(styles_).style_line(text, line, font_size);
}

void StyleSnapshot::prepare_line(const Rope& text, std::uint64_t line) {
  // Rich styling looks up blocks and spans for the line it is given, so only the raw styler has
  // anything to prepare.
  if (auto* raw = std::get_if<syntax::RawLineStyler>(&styles_)) raw->prepare_line(text, line);
}

Editor::Editor(RawEditor raw) : editor_(std::move(raw)) {
  // style_snapshot dereferences this optional unchecked in raw mode, so it must be set whenever
  // editor_ holds a RawEditor.
  raw_styler_ = syntax::RawLineStyler{syntax::SyntaxHighlighter::from_current_theme(), {}};
}

std::unique_ptr<StyleSnapshot> Editor::style_snapshot() {
  if (const WysiwygEditor* editor = rich()) {
    const document::Document& doc = editor->document();
    // The palette is read now, not in style_line, so a snapshot keeps its colours if the theme
    // changes while it is in use.
    return std::make_unique<StyleSnapshot>(RichStyles{doc.blocks(), doc.spans(), doc.annotations()},
                                           line_palette_from_current_theme());
  }
  RawEditor& editor = *raw();
  const std::uint64_t unchanged_tail_lines = editor.unchanged_tail_lines();
  // Without a reported change the fence index is used as it stands. A change comes as a byte
  // offset, which the current text turns into a line.
  if (std::optional<std::uint64_t> changed = editor.take_changed_from()) {
    // The lines after the last change keep their fence states unless a
    // change opened or closed a block above them, which the index finds out
    // by scanning the changed lines only.
    raw_styler_->fences.invalidate_lines(editor.text().line_of_offset(*changed), unchanged_tail_lines,
                                         editor.text().len_lines());
  }
  // Bring the index up to the end once here, on the UI thread, so that every
  // snapshot starts with the whole source known.
  raw_styler_->fences.state_before_line(editor.text(), editor.text().len_lines() - 1);
  return std::make_unique<StyleSnapshot>(raw_styler_->snapshot());
}

Rope Editor::text() const {
  if (const WysiwygEditor* editor = rich()) return editor->document().text();
  return raw()->text();
}

std::string Editor::to_markdown() const {
  if (const WysiwygEditor* editor = rich()) {
    // Rich text needs its markup written back from the document; raw text is returned as it is.
    return markdown::to_markdown(editor->document().text().to_string(), editor->document());
  }
  return raw()->text().to_string();
}

std::uint64_t Editor::text_len() const {
  if (const WysiwygEditor* editor = rich()) return editor->document().len();
  return raw()->text().len_bytes();
}

std::uint32_t Editor::word_count() const {
  if (const WysiwygEditor* editor = rich()) return words::word_count(editor->document());
  return words::word_count(raw()->text());
}

std::uint64_t Editor::edit_version() const {
  // With a base of 40, an editor at its own version 3 reports 43.
  if (const WysiwygEditor* editor = rich()) return version_base_ + editor->document().edit_version();
  return version_base_ + raw()->edit_version();
}

Selection Editor::selection() const {
  if (const WysiwygEditor* editor = rich()) return editor->selection();
  return raw()->selection();
}

void Editor::set_selection(const Selection& selection) {
  commit_pending_edits();
  // Both editors offer the same move_caret, so one generic lambda serves either. The offsets are
  // passed on as given, with no clamping at this step.
  std::visit(
      [&](auto& editor) {
        // A selection the pointer made forgets the sticky x of vertical motion.
        editor.move_caret(Caret{selection.anchor, selection.head, selection.affinity, std::nullopt});
      },
      editor_);
}

bool Editor::is_modified() const {
  if (const WysiwygEditor* editor = rich()) return editor->is_modified();
  return raw()->is_modified();
}

void Editor::mark_saved() {
  if (WysiwygEditor* editor = rich()) {
    editor->mark_saved();
  } else {
    raw()->mark_saved();
  }
}

void Editor::replace_range(std::uint64_t start, std::uint64_t end, std::string_view text) {
  if (WysiwygEditor* editor = rich()) {
    editor->replace_range(start, end, text);
  } else {
    raw()->replace_range(start, end, text);
  }
}

void Editor::commit_pending_edits() {
  if (WysiwygEditor* editor = rich()) editor->commit_pending_edits();
}

void Editor::undo() {
  if (WysiwygEditor* editor = rich()) {
    editor->undo();
  } else {
    raw()->undo();
  }
}

void Editor::redo() {
  if (WysiwygEditor* editor = rich()) {
    editor->redo();
  } else {
    raw()->redo();
  }
}

Rope rope_from_string(std::string text) {
  Rope rope(text);
  // The swap gives the buffer to a temporary that frees it at once, where clear() could keep the
  // capacity. Callers should move their string in, or their own copy lives on.
  std::string().swap(text);
  return rope;
}

}  // namespace tessary::editor
