#pragma once
// The selection of an editor: where it started and where the caret is, with
// the caret's side at a soft wrap.

#include <cstdint>

namespace tessary::editor {

struct Selection {
  // Byte offset where the selection started.
  std::uint64_t anchor = 0;
  // Byte offset of the caret; the selection is empty when it equals anchor.
  std::uint64_t head = 0;
  // 1 when an offset at the start of a visual line belongs to that line (the
  // caret is drawn at the start of the next line), 0 when it belongs to the
  // end of the previous visual line.
  std::uint8_t affinity = 1;

  bool empty() const { return anchor == head; }
  std::uint64_t start() const { return anchor < head ? anchor : head; }
  std::uint64_t end() const { return anchor < head ? head : anchor; }
  bool operator==(const Selection&) const = default;
};

}  // namespace tessary::editor
