#pragma once
// The undo model shared by both editors: a history of groups, each a list of
// recorded changes with the selection before and after. Changes that follow
// one another within half a second join the open group, so that Undo takes
// back a burst of typing at once.
//
// The modified state is derived from the history, not from comparing texts.
// Every group gets a serial that no other group has when it is opened; the
// state of the history is the pair (serial of the newest group: the open one
// once it holds changes, else the top of the undo stack; number of changes in
// that group). Writing the file remembers that pair, and the editor is
// modified whenever the current pair differs. A plain counter of steps cannot
// tell "saved, undone, typed again" from "saved", which the pair does; and
// since closing a group does not change the pair, a save in the middle of a
// burst of typing stays valid once the burst's group is closed.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/clock.h"
#include "document/storage.h"
#include "document/types.h"
#include "editor/shared/selection.h"
#include "rope/rope.h"

namespace tessary::editor {

// The annotation records of deletions and insertions belong to the document,
// which knows how to put them back.
using document::DeletedAnnotation;
using document::PlacedAnnotation;

// The text of a recorded insertion or deletion. Text longer than a short
// line is kept in a rope, so that the record of a large edit is chunked and
// a copy of it costs a reference count; a typed character stays inline,
// where a rope would cost an allocation per keystroke.
class RecordedText {
 public:
  static constexpr std::size_t INLINE_LIMIT = 256;

  RecordedText() = default;
  RecordedText(std::string text);  // NOLINT: recorded where a string is given
  RecordedText(std::string_view text) : RecordedText(std::string(text)) {}  // NOLINT
  RecordedText(const char* text) : RecordedText(std::string(text)) {}       // NOLINT

  std::uint64_t size() const;
  bool empty() const { return size() == 0; }
  std::string to_string() const;
  // True when held in a rope (longer than INLINE_LIMIT).
  bool in_rope() const { return std::holds_alternative<Rope>(text_); }
  bool operator==(const RecordedText& other) const { return to_string() == other.to_string(); }

 private:
  std::variant<std::string, Rope> text_;
};

// One recorded change. Offsets are those of the document at the moment of the
// change.
struct EditOp {
  struct Insert {
    RecordedText text;
    std::uint64_t pos = 0;
    bool operator==(const Insert&) const = default;
  };
  struct Delete {
    RecordedText text;
    // The removed spans, clipped to the removed range: they tile
    // [pos, pos + text.size()).
    document::SpanList spans;
    // Every annotation that overlapped the removed range, whole.
    std::vector<DeletedAnnotation> annotations;
    // The blocks of the lines that the removal merged away, in line order.
    document::BlockList blocks;
    std::uint64_t pos = 0;
    bool operator==(const Delete&) const = default;
  };
  struct Restyle {
    std::vector<document::InlineSpan> old_spans;
    std::vector<document::InlineSpan> new_spans;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool operator==(const Restyle&) const = default;
  };
  struct SetBlock {
    std::uint64_t para = 0;
    document::Block old_block;
    document::Block new_block;
    bool operator==(const SetBlock&) const = default;
  };
  // The whole document replaced: both sides share the storage of the
  // document they were taken from, so the record costs a few reference
  // counts, not two copies of the document.
  struct ReplaceDocument {
    document::Fragment before;
    document::Fragment after;
    std::uint64_t pos = 0;
    bool operator==(const ReplaceDocument&) const = default;
  };
  // Annotations added to the list (links, images and tables of pasted or
  // inserted Markdown), in the order they were added.
  struct AddAnnotations {
    std::vector<PlacedAnnotation> added;
    bool operator==(const AddAnnotations&) const = default;
  };

  std::variant<Insert, Delete, Restyle, SetBlock, ReplaceDocument, AddAnnotations> change;
  bool operator==(const EditOp&) const = default;
};

struct UndoGroup {
  std::vector<EditOp> ops;
  std::uint64_t anchor_before = 0;
  std::uint64_t head_before = 0;
  std::uint64_t anchor_after = 0;
  std::uint64_t head_after = 0;
  std::uint8_t affinity_before = 1;
  std::uint8_t affinity_after = 1;
  // Unique within its history; never 0.
  std::uint64_t serial = 0;

  Selection selection_before() const { return {anchor_before, head_before, affinity_before}; }
  Selection selection_after() const { return {anchor_after, head_after, affinity_after}; }
};

// A state of the history, for the modified state: the serial of the newest
// group (the open group once it holds changes, else the top of the undo
// stack; 0 when there is none) and the number of changes in that group.
struct HistoryPoint {
  std::uint64_t serial = 0;
  std::uint64_t ops = 0;
  bool operator==(const HistoryPoint&) const = default;
};

// Edits less than this apart join one undo group.
inline constexpr std::chrono::milliseconds UNDO_GROUP_INTERVAL{500};

class UndoHistory {
 public:
  std::vector<UndoGroup> undo;
  std::vector<UndoGroup> redo;
  // The open group; absent when none is open.
  std::optional<std::vector<EditOp>> pending;
  SteadyInstant last_edit{};
  std::uint64_t pending_anchor = 0;
  std::uint64_t pending_head = 0;
  std::uint8_t pending_affinity = 1;
  // The serial the open group will carry once committed.
  std::uint64_t pending_serial = 0;
  // Steps taken: +1 per committed group and Redo, -1 per Undo (wrapping).
  std::uint64_t generation = 0;
  // The history's state when the file was last written.
  HistoryPoint saved_generation{};

  // Extends the open group when the previous edit is less than half a second
  // old; otherwise commits it (with `before` as its selection after) and opens
  // a new one that remembers `before`.
  void begin_edit(const Selection& before, SteadyInstant now);
  // Closes the open group; a group without changes is dropped.
  void commit(const Selection& after);
  bool has_open_group() const { return pending.has_value(); }

  // Appends to the open group; dropped when none is open.
  void record(EditOp op);
  void record_delete(std::uint64_t pos, std::string text, std::vector<document::InlineSpan> spans,
                     std::vector<DeletedAnnotation> annotations);
  // Puts the blocks into the last recorded change when it is a deletion.
  void attach_removed_blocks(std::vector<document::Block> blocks);
  void record_set_block(std::uint64_t para, document::Block old_block, document::Block new_block);

  // Moves the newest group from the undo stack to the redo stack and returns
  // it (nullptr when there is none). The caller takes its changes back.
  UndoGroup* step_back();
  // Moves the newest group from the redo stack back to the undo stack and
  // returns it (nullptr when there is none). The caller applies its changes.
  UndoGroup* step_forward();

  // Modified state.
  HistoryPoint effective_generation() const;
  bool is_modified() const { return effective_generation() != saved_generation; }
  // The file was written with the document as it is now.
  void mark_saved() { saved_generation = effective_generation(); }
  // The file on disk differs from the document whatever the history does
  // next, until it is written (a new history built from a modified editor).
  void mark_unsaved() { saved_generation = HistoryPoint{NEVER_SERIAL, 0}; }

 private:
  // A serial no group ever gets.
  static constexpr std::uint64_t NEVER_SERIAL = ~std::uint64_t{0};
  std::uint64_t next_serial_ = 1;
};

}  // namespace tessary::editor
