#pragma once
// The rich editor's clipboard. Only plain text travels through the system
// clipboard; the styles of the copied range (line kinds, character styles,
// links, images, tables) stay in the editor as a ClipboardFragment. A paste
// recognises its own copy by a hash of the text: when the pasted text hashes
// like the last copy, the fragment is laid over it; otherwise the text is
// pasted plain. Pasted text is never read as Markdown.
//
// The editor's commands (WysiwygEditor::copy, cut, paste, insert_markdown,
// and apply_fragment, which lays the styles over pasted text) are declared
// with the editor; the pieces they are built from are here.
// Pasted text first has its line ends made LF (normalize_line_ends, shared
// with the raw editor): LF is the document's only line separator.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/document.h"
#include "editor/rich/wysiwyg_editor.h"
#include "text_layout/layout.h"

namespace tessary::editor {

inline constexpr std::uint64_t FNV1A_64_OFFSET_BASIS = 0xcbf29ce484222325ULL;
inline constexpr std::uint64_t FNV1A_64_PRIME = 0x100000001b3ULL;

// The 64-bit FNV-1a hash of the bytes.
std::uint64_t fnv1a_64(std::string_view bytes);

// A byte range [start, end).
struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool operator==(const ByteRange&) const = default;
};

// The visual line that holds the caret: the range of a paragraph's last
// visual line includes its LF. A caret at a soft-wrap point with upstream
// affinity (0) belongs to the line before the wrap. The layout may be older
// than the text: the range is clamped to the text and moved back to character
// boundaries. Nothing when the layout has no lines.
std::optional<ByteRange> caret_visual_line(const text_layout::TextLayout& layout, std::uint64_t caret,
                                           std::uint8_t affinity, const Rope& text);

// The styles of [start, end) (start < end), relative to start: one block per
// LF in the range plus one, the spans clipped to it and the annotations that
// overlap it, clipped. A range that ends just after an LF gets a default
// block for the empty line that follows.
ClipboardFragment capture_fragment(const document::Document& document, std::uint64_t start, std::uint64_t end);

}  // namespace tessary::editor
