// Switching the open file between the rich and the raw editor.
#include "editor/target.h"

#include "core/utf8.h"
#include "document/document.h"
#include "markdown/cursor_map.h"
#include "markdown/from_markdown.h"
#include "markdown/to_markdown.h"

namespace tessary::editor {
namespace {

struct LineAndColumn {
  std::uint64_t line = 0;
  std::uint64_t column = 0;  // in characters from the line start
};

LineAndColumn caret_line_and_column(const Rope& text, std::uint64_t head) {
  head = std::min(head, text.len_bytes());
  while (head > 0 && !text.is_char_boundary(head)) --head;
  const std::uint64_t line = text.line_of_offset(head);
  std::uint64_t column = 0;
  text.for_each_chunk(text.line_start(line), head, [&](std::string_view piece, std::uint64_t) {
    for (char byte : piece) {
      if (!utf8::is_continuation_byte(byte)) ++column;
    }
    return true;
  });
  return {line, column};
}

// The offset of (line, column): the line clamped to the last line, the column
// to the line's length without its line feed.
std::uint64_t offset_of(const Rope& text, std::uint64_t line, std::uint64_t column) {
  line = std::min(line, text.len_lines() - 1);
  const std::uint64_t start = text.line_start(line);
  const std::uint64_t end = text.line_end(line);
  std::uint64_t offset = start;
  std::uint64_t walked = 0;
  text.for_each_chunk(start, end, [&](std::string_view piece, std::uint64_t piece_start) {
    for (std::size_t i = 0; i < piece.size(); ++i) {
      if (utf8::is_continuation_byte(piece[i])) continue;
      if (walked == column) {
        offset = piece_start + i;
        return false;
      }
      ++walked;
    }
    offset = piece_start + piece.size();
    return true;
  });
  return std::min(offset, end);
}

}  // namespace

ModeSwitch switch_editing_mode(Editor& editor, const Clock& clock) {
  ModeSwitch result;
  result.words_before = editor.word_count();
  const bool was_modified = editor.is_modified();
  const std::uint64_t version_before = editor.edit_version();

  if (WysiwygEditor* rich = editor.rich()) {
    rich->commit_pending_edits();
    const document::Document& doc = rich->document();
    const LineAndColumn caret = caret_line_and_column(doc.text(), rich->caret().head);
    const std::string text = doc.text().to_string();
    std::string markdown = markdown::to_markdown(text, doc);
    const std::uint64_t line = markdown::doc_line_to_markdown_line(doc.blocks().to_vector(), text, caret.line,
                                                                     doc.front_matter());
    Rope source = rope_from_string(std::move(markdown));
    const std::uint64_t offset = offset_of(source, line, caret.column);
    editor = Editor(RawEditor(std::move(source), offset, clock));
    result.new_mode = EditingMode::Raw;
  } else {
    RawEditor& raw = *editor.raw();
    const LineAndColumn caret = caret_line_and_column(raw.text(), raw.caret().head);
    const std::string source = raw.text().to_string();
    const std::uint64_t line = markdown::markdown_line_to_doc_line(source, caret.line);
    document::Document doc = document::Document::from_parsed(markdown::from_markdown(source));
    const std::uint64_t offset = offset_of(doc.text(), line, caret.column);
    WysiwygEditor rich_editor(std::move(doc), clock);
    rich_editor.place_caret_after_edit(offset);
    rich_editor.take_edit_hint();
    editor = Editor(std::move(rich_editor));
    result.new_mode = EditingMode::Wysiwyg;
  }

  // The new editor counts its versions from 0 again; they go on above the
  // old editor's, so nothing computed for the old text looks current.
  editor.version_base_ = version_before + 1;

  // The history does not survive the switch; a modified file stays modified.
  if (was_modified) {
    if (WysiwygEditor* rich = editor.rich()) {
      rich->mark_unsaved();
    } else {
      editor.raw()->mark_unsaved();
    }
  }
  result.words_after = editor.word_count();
  return result;
}

}  // namespace tessary::editor
