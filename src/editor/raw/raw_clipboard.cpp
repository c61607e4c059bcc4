// The raw editor's Copy, Cut and Paste over the clipboard the shell lends.
// The source is plain text, so the clipboard carries exactly the bytes. With
// an empty selection Copy and Cut work on the caret's visual line.

#include <algorithm>

#include "editor/raw/raw_editor.h"

namespace tessary::editor {

void RawEditor::copy(ClipboardProvider& clipboard, const text_layout::TextLayout* layout) const {
  if (caret_.anchor != caret_.head) {
    clipboard.set_text(text_.slice(std::min(caret_.anchor, caret_.head), std::max(caret_.anchor, caret_.head)));
    return;
  }
  if (layout == nullptr) return;
  const std::optional<LineRange> line = caret_visual_line(layout->lines);
  if (!line) return;
  // The copied line always ends with exactly one line feed, so that pasting
  // it at a line start inserts a whole line.
  std::string copied = text_.slice(line->start, line->end);
  if (copied.empty() || copied.back() != '\n') copied.push_back('\n');
  clipboard.set_text(copied);
}

void RawEditor::cut(ClipboardProvider& clipboard, const text_layout::TextLayout* layout) {
  copy(clipboard, layout);
  if (caret_.anchor != caret_.head) {
    backspace();
    return;
  }
  if (layout == nullptr) return;
  const std::optional<LineRange> line = caret_visual_line(layout->lines);
  if (!line || line->start >= line->end) return;
  begin_edit();
  delete_range(line->start, line->end);
  caret_.anchor = caret_.head = std::min(line->start, text_.len_bytes());
  edit_hint_ = EditHint::none();
  caret_.preferred_x.reset();
  history_.commit(selection());
}

void RawEditor::paste(ClipboardProvider& clipboard) {
  const std::optional<std::string> pasted = clipboard.get_text();
  if (!pasted || pasted->empty()) return;
  insert_text(*pasted);
}

}  // namespace tessary::editor
