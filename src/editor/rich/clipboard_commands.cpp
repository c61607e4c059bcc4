// Copy, Cut, Paste and Insert Markdown of the rich editor.

#include <algorithm>
#include <utility>

#include "core/check.h"
#include "editor/rich/clipboard.h"
#include "editor/shared/clipboard_provider.h"
#include "editor/rich/lines.h"
#include "editor/shared/outside_text.h"
#include "editor/rich/wysiwyg_editor.h"
#include "markdown/from_markdown.h"

namespace tessary::editor {

using document::Block;
using document::BlockTag;
using document::EditCounts;

namespace {

constexpr const char* LOG_TARGET = "tessary::editor::clipboard";

// The range Copy and Cut work on: the selection, or with an empty selection
// the caret's visual line. Nothing when the selection is empty and there is
// no layout.
std::optional<ByteRange> copy_range(const WysiwygEditor& editor, const text_layout::TextLayout* layout) {
  const Selection selection = editor.selection();
  if (!selection.empty()) return ByteRange{selection.start(), selection.end()};
  if (layout == nullptr) return std::nullopt;
  return caret_visual_line(*layout, editor.caret().head, editor.caret().affinity, editor.document().text());
}

// Copies [start, end) when it is not empty; false when there was nothing to copy.
bool copy_range_to(WysiwygEditor& editor, ClipboardProvider& provider, ByteRange range, bool whole_line) {
  if (range.start >= range.end) return false;
  const document::Document& document = editor.document();
  if (!TESSARY_PRECONDITION(document.is_valid_offset(range.start) && document.is_valid_offset(range.end),
                            LOG_TARGET)) {
    return false;
  }
  const std::string text = editor.text_in_range(range.start, range.end);
  editor.last_copy_hash = fnv1a_64(text);
  editor.clipboard = capture_fragment(editor.document(), range.start, range.end);
  provider.set_text(text);
  editor.copied_whole_line = whole_line;
  return true;
}

// Ends an insertion step: hint, caret after the inserted text, commit.
void finish_insertion_step(WysiwygEditor& editor, std::uint64_t offset, const EditCounts& inserted,
                           const RemovedCounts& replaced, bool at_caret) {
  editor.merge_edit_hint(EditHint::inserted(offset, inserted.bytes, at_caret ? replaced.bytes : 0,
                                            replaced.line_feeds, inserted.line, inserted.line_feeds, false));
  editor.place_caret_after_edit(offset + inserted.bytes);
  editor.commit_pending_edits();
}

// Plain text from outside: blank lines are dropped, and each line but the
// last is a paragraph followed by a blank line.
ClipboardFragment plain_text_styles(std::uint64_t line_feeds) {
  ClipboardFragment styles;
  styles.blocks.assign(line_feeds + 1, Block{document::BlockKind::paragraph(), 0, false, true});
  styles.blocks.back().space_after = false;
  return styles;
}

std::string collapse_line_feed_runs(std::string_view text, std::uint64_t& line_feeds) {
  std::string out;
  out.reserve(text.size());
  line_feeds = 0;
  for (const char c : text) {
    if (c == '\n') {
      if (!out.empty() && out.back() == '\n') continue;
      ++line_feeds;
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace

RemovedCounts WysiwygEditor::begin_insertion_step() {
  commit_pending_edits();
  begin_edit();
  if (caret_.anchor == caret_.head) return {};
  const std::uint64_t start = std::min(caret_.anchor, caret_.head);
  const EditCounts removed = delete_range(start, std::max(caret_.anchor, caret_.head), true);
  caret_.anchor = start;
  caret_.head = start;
  return removed;
}

void WysiwygEditor::copy(ClipboardProvider& provider, const text_layout::TextLayout* layout) {
  const std::optional<ByteRange> range = copy_range(*this, layout);
  if (!range) return;
  copy_range_to(*this, provider, *range, caret_.anchor == caret_.head);
}

void WysiwygEditor::cut(ClipboardProvider& provider, const text_layout::TextLayout* layout) {
  const bool whole_line = caret_.anchor == caret_.head;
  const std::optional<ByteRange> range = copy_range(*this, layout);
  if (!range || !copy_range_to(*this, provider, *range, whole_line)) return;
  const auto [start, end] = *range;
  const std::uint64_t line = block_line_of(document(), start);

  commit_pending_edits();
  begin_edit();
  const EditCounts removed = delete_range(start, end, true);
  merge_edit_hint(EditHint::deleted(start, end, line, removed.line_feeds, true));
  place_caret_after_edit(std::min(start, document().len()));
  commit_pending_edits();
}

void WysiwygEditor::paste(ClipboardProvider& provider) {
  const std::optional<std::string> clipboard_text = provider.get_text();
  // Text that is not UTF-8 is not text: nothing to paste. Providers promise
  // never to hand it over, so one that does is logged.
  if (!clipboard_text || clipboard_text->empty() || !accept_outside_text(*clipboard_text, LOG_TARGET, "paste")) return;
  std::string text = normalize_line_ends(*clipboard_text);
  const std::uint64_t hash = fnv1a_64(text);

  const bool own_copy = last_copy_hash && *last_copy_hash == hash;
  std::optional<ClipboardFragment> taken;
  if (own_copy) taken = std::exchange(clipboard, std::nullopt);
  const bool whole_line = own_copy && copied_whole_line;

  const RemovedCounts replaced = begin_insertion_step();
  const std::uint64_t caret = caret_.head;
  const std::uint64_t landing_line = block_line_of(document(), caret);
  const Block& landing = document().blocks()[landing_line];

  if (landing.kind.is(BlockTag::CodeBlock)) {
    // Inside a code block the text keeps its blank lines and every new line
    // belongs to the block; no styles apply.
    const Block code_line{document::BlockKind::code_block(landing.kind.lang), 0, false, false};
    const EditCounts inserted = insert_recorded(caret, std::move(text));
    for (std::uint64_t i = 1; i <= inserted.line_feeds; ++i) set_block_recorded(landing_line + i, code_line);
    finish_insertion_step(*this, caret, inserted, replaced, true);
  } else {
    std::optional<ClipboardFragment> plain_styles;
    if (!taken) {
      std::uint64_t line_feeds = 0;
      text = collapse_line_feed_runs(text, line_feeds);
      if (line_feeds > 0) plain_styles = plain_text_styles(line_feeds);
    }
    const ClipboardFragment* styles = taken ? &*taken : plain_styles ? &*plain_styles : nullptr;
    const std::uint64_t offset =
        whole_line ? document().text().line_start(document().text().line_of_offset(caret)) : caret;
    const EditCounts inserted = insert_recorded(offset, std::move(text));
    if (styles != nullptr) apply_fragment(offset, inserted, *styles);
    finish_insertion_step(*this, offset, inserted, replaced, offset == caret);
  }
  clipboard = std::move(taken);
}

void WysiwygEditor::insert_markdown(std::string_view markdown) {
  document::ParsedDocument parsed = markdown::from_markdown(markdown);
  if (parsed.text.empty()) return;
  const std::uint64_t length = parsed.text.size();
  ClipboardFragment styles;
  styles.blocks = std::move(parsed.blocks);
  styles.spans.reserve(parsed.spans.size());
  for (document::InlineSpan& span : parsed.spans) {
    span.end = std::min(span.end, length);
    styles.spans.push_back(span);
  }
  styles.annotations = document::collect_annotations_in_range(parsed.annotations, 0, length);

  const RemovedCounts replaced = begin_insertion_step();
  const std::uint64_t caret = caret_.head;
  const EditCounts inserted = insert_recorded(caret, std::move(parsed.text));
  apply_fragment(caret, inserted, styles);
  finish_insertion_step(*this, caret, inserted, replaced, true);
}

}  // namespace tessary::editor
