#pragma once
// A compact description of what the edits since the shell last looked
// changed. Glyph animation and spell checking use it to limit their work to
// the changed range; consecutive typed characters merge into one insertion so
// that a burst is animated and checked as one.

#include <array>
#include <cstdint>

namespace tessary::editor {

enum class EditHintKind : std::uint8_t {
  // Styles or line kinds changed, no text. Words: ranged (0: every line; 1:
  // only the lines first_line..end_line, exclusive), first_line, end_line.
  Restyled = 0,
  // A range was removed. Words: start, end, line, lines_removed.
  Deleted = 1,
  // Text was inserted. Words: start, inserted, removed, lines_removed, line,
  // lines_inserted.
  Inserted = 2,
  // A range was replaced. Words: first_line, end_line, line_delta (two's
  // complement), start, old_len, new_len.
  Replaced = 3,
  // Nothing known: a new editor, a hint already taken, or two hints that do
  // not merge (readers treat it as a change of the whole text).
  None = 4,
};

struct EditHint {
  EditHintKind kind = EditHintKind::None;
  // Set by typed characters, backward deletions and Cut; merging needs it on
  // both hints.
  bool mergeable = false;
  std::array<std::uint64_t, 6> words{};

  bool operator==(const EditHint&) const = default;

  static EditHint none() { return {}; }
  static EditHint restyled() { return {EditHintKind::Restyled, false, {}}; }
  // Only the lines [first_line, end_line) were restyled (the column moved
  // under them, say); the others keep their layout.
  static EditHint restyled_lines(std::uint64_t first_line, std::uint64_t end_line) {
    return {EditHintKind::Restyled, false, {1, first_line, end_line, 0, 0, 0}};
  }
  static EditHint deleted(std::uint64_t start, std::uint64_t end, std::uint64_t line,
                          std::uint64_t lines_removed, bool mergeable) {
    return {EditHintKind::Deleted, mergeable, {start, end, line, lines_removed, 0, 0}};
  }
  static EditHint inserted(std::uint64_t start, std::uint64_t inserted, std::uint64_t removed,
                           std::uint64_t lines_removed, std::uint64_t line, std::uint64_t lines_inserted,
                           bool mergeable) {
    return {EditHintKind::Inserted, mergeable, {start, inserted, removed, lines_removed, line, lines_inserted}};
  }
  static EditHint replaced(std::uint64_t first_line, std::uint64_t end_line, std::int64_t line_delta,
                           std::uint64_t start, std::uint64_t old_len, std::uint64_t new_len) {
    return {EditHintKind::Replaced,
            false,
            {first_line, end_line, static_cast<std::uint64_t>(line_delta), start, old_len, new_len}};
  }
};

// Word positions, by kind.
namespace restyled_word {
inline constexpr std::size_t ranged = 0, first_line = 1, end_line = 2;
}
namespace deleted_word {
inline constexpr std::size_t start = 0, end = 1, line = 2, lines_removed = 3;
}
namespace inserted_word {
inline constexpr std::size_t start = 0, inserted = 1, removed = 2, lines_removed = 3, line = 4, lines_inserted = 5;
}
namespace replaced_word {
inline constexpr std::size_t first_line = 0, end_line = 1, line_delta = 2, start = 3, old_len = 4, new_len = 5;
}

// Folds a new hint into the stored one: over None the new hint is stored;
// two mergeable insertions where the second continues the first become one
// insertion; any other pair leaves None, which readers take as "everything
// may have changed".
void merge_edit_hint(EditHint& stored, const EditHint& next);

}  // namespace tessary::editor
