// Typing one character into the rich editor, and the break shortcut that
// turns a paragraph typed as "***" or "---" into a break line.

#include <algorithm>
#include <array>

#include "core/check.h"
#include "core/utf8.h"
#include "document/style.h"
#include "editor/rich/smart_punctuation.h"
#include "editor/rich/wysiwyg_editor.h"

namespace tessary::editor {

using document::Block;
using document::BlockKind;
using document::BlockTag;
using document::InlineAttr;
using document::InlineSpan;

namespace {

constexpr const char* LOG_TARGET = "tessary::editor";

// The character that ends just before `offset`, and where it starts.
struct CharBefore {
  char32_t character;
  std::uint64_t start;
};

std::optional<CharBefore> char_before(const Rope& text, std::uint64_t offset) {
  if (offset == 0 || offset > text.len_bytes()) return std::nullopt;
  const unsigned char last = text.byte_at(offset - 1);
  if (last < 0x80) return CharBefore{last, offset - 1};
  // The text is valid UTF-8, so the character lies within the four bytes
  // before the offset.
  const std::uint64_t window_start = offset >= 4 ? offset - 4 : 0;
  std::array<char, 4> window{};
  const std::size_t size = static_cast<std::size_t>(offset - window_start);
  for (std::size_t i = 0; i < size; ++i) window[i] = static_cast<char>(text.byte_at(window_start + i));
  const std::string_view bytes(window.data(), size);
  const std::size_t start = utf8::previous(bytes, size);
  return CharBefore{utf8::next(bytes, start).code_point, window_start + start};
}

std::uint64_t last_line_index(const document::Document& document, std::uint64_t offset) {
  return std::min<std::uint64_t>(document.text().line_of_offset(offset), document.blocks().size() - 1);
}

constexpr std::array<InlineAttr, 5> ATTRIBUTES_IN_ORDER{InlineAttr::Bold, InlineAttr::Italic, InlineAttr::Code,
                                                        InlineAttr::Strikethrough, InlineAttr::Highlight};

}  // namespace

void WysiwygEditor::type_char(char32_t typed) {
  // Nothing may be recorded for an insertion the document would refuse.
  if (!TESSARY_PRECONDITION(document().is_valid_offset(caret_.anchor) && document().is_valid_offset(caret_.head),
                            LOG_TARGET)) {
    return;
  }
  // A character typed with a chosen style is an undo step of its own.
  const std::optional<document::InlineStyle> style = typing_style;
  typing_style.reset();
  if (style && history().has_open_group()) commit_pending_edits();
  begin_edit();

  RemovedCounts removed{};
  if (caret_.anchor != caret_.head) {
    const std::uint64_t start = std::min(caret_.anchor, caret_.head);
    removed = delete_range(start, std::max(caret_.anchor, caret_.head), true);
    caret_.anchor = caret_.head = start;
  }

  const std::uint64_t caret = caret_.head;
  const std::uint64_t line = last_line_index(document(), caret);
  const BlockTag tag = document().blocks()[line].kind.tag;
  if (tag == BlockTag::HorizontalRule || tag == BlockTag::SceneBreak) set_block_recorded(line, Block{});

  SmartPunctuation choice = SmartPunctuation::insert(typed);
  if (document().blocks()[line].kind.tag != BlockTag::CodeBlock) {
    const std::optional<CharBefore> before = char_before(document().text(), caret);
    const std::optional<CharBefore> before_that = before ? char_before(document().text(), before->start) : std::nullopt;
    choice = smart_punctuation(typed, before ? std::optional(before->character) : std::nullopt,
                               before_that ? std::optional(before_that->character) : std::nullopt);
  }

  std::uint64_t at = caret;
  std::string inserted;
  if (choice.kind == SmartPunctuation::Kind::Replace) {
    at = caret - choice.count;
    delete_range(at, caret, true);
    inserted = std::move(choice.text);
  } else {
    inserted = utf8::encode(choice.character);
  }
  const document::EditCounts counts = insert_recorded(at, std::move(inserted));
  const std::uint64_t end = at + counts.bytes;

  merge_edit_hint(EditHint::inserted(at, counts.bytes, removed.bytes + choice.count, removed.line_feeds, counts.line,
                                     counts.line_feeds, true));
  place_caret_after_edit(end);

  if (style) {
    const document::InlineStyle current = document().spans().style_at(at);
    std::vector<InlineAttr> changed;
    for (InlineAttr attr : ATTRIBUTES_IN_ORDER) {
      if (current.get(attr) != style->get(attr)) changed.push_back(attr);
    }
    if (!changed.empty()) toggle_attrs_recorded(at, end, changed);
    commit_pending_edits();
  }

  if (typed == U'*') {
    apply_break_shortcut(BlockKind::scene_break(), {"***"});
  } else if (typed == U'-') {
    apply_break_shortcut(BlockKind::horizontal_rule(), {"---", "\u2014-"});
  }
}

void WysiwygEditor::apply_break_shortcut(const BlockKind& kind, const std::vector<std::string_view>& patterns) {
  const std::uint64_t caret = caret_.head;
  const std::uint64_t line = last_line_index(document(), caret);
  if (document().blocks()[line].kind.tag != BlockTag::Paragraph) return;
  const std::uint64_t line_start = document().text().line_start(line);
  if (caret < line_start) return;
  const std::uint64_t typed_length = caret - line_start;
  if (typed_length != 3 && typed_length != 4) return;
  const std::string typed = text_in_range(line_start, caret);
  if (std::find(patterns.begin(), patterns.end(), typed) == patterns.end()) return;

  begin_edit();
  const std::uint64_t length_before = document().len();
  const std::uint64_t line_feeds_before = document().text().line_feed_count();
  const Block old_block = document().blocks()[line];

  delete_range(line_start, caret, true);
  // The marker becomes a line of its own: whatever followed the caret moves
  // to the next line instead of being swallowed by the break.
  const bool text_follows = document().text().line_end(line) > line_start;
  insert_recorded(line_start, "\n");
  if (text_follows) {
    // The moved text keeps its line's block (it no longer continues the line
    // before, which is now the break).
    Block moved = old_block;
    moved.continuation = false;
    if (!(document().blocks()[line + 1] == moved)) set_block_recorded(line + 1, moved);
  }
  set_block_recorded(line, Block{kind, 0, false, false});

  const std::uint64_t caret_after = line_start + 1;
  if (caret_after >= document().len()) {
    insert_recorded(caret_after, "\n");
  }

  const std::int64_t length_after = static_cast<std::int64_t>(document().len());
  const std::int64_t line_feeds_after = static_cast<std::int64_t>(document().text().line_feed_count());
  const std::int64_t line_delta = line_feeds_after - static_cast<std::int64_t>(line_feeds_before);
  const std::uint64_t lines_added = static_cast<std::uint64_t>(std::max<std::int64_t>(line_delta, 0));
  const std::uint64_t end_line =
      std::min<std::uint64_t>(static_cast<std::uint64_t>(line_feeds_after) + 1, line + lines_added + 1);
  const std::int64_t new_length =
      length_after - static_cast<std::int64_t>(length_before) + static_cast<std::int64_t>(typed_length);
  EditHint& stored = edit_hint_;
  // The typing that led here in the same turn is part of this replacement,
  // so a stored insertion is absorbed rather than turning the hint to None.
  if (stored.kind == EditHintKind::None || stored.kind == EditHintKind::Inserted) {
    std::uint64_t old_length = typed_length;
    if (stored.kind == EditHintKind::Inserted) {
      const std::uint64_t inserted = stored.words[inserted_word::inserted];
      const std::uint64_t removed = stored.words[inserted_word::removed];
      const std::uint64_t growth = inserted > removed ? inserted - removed : 0;
      old_length = typed_length > growth ? typed_length - growth : 0;
    }
    stored = EditHint::replaced(line, end_line, line_delta, line_start, old_length,
                                static_cast<std::uint64_t>(std::max<std::int64_t>(new_length, 0)));
  } else {
    stored = EditHint::none();
  }

  if (kind.is(BlockTag::SceneBreak)) scene_break_cue = SceneBreakCue{document().text().line_start(line), true};
  place_caret_after_edit(caret_after);
  commit_pending_edits();
}

}  // namespace tessary::editor
