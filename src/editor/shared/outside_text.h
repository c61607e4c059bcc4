#pragma once
// Text that reaches the editors from outside (the clipboard, a spelling
// suggestion, a passage handed over for insertion) is taken whole or not at
// all: text that is not valid UTF-8 is refused, never repaired, so that no
// character the writer did not choose appears in the document, and a later
// switch of editing mode has nothing to rewrite. Its line ends are made line
// feeds, the documents' only line separator. Offsets from outside (a caret
// kept from an older text) are clamped and snapped before use.

#include <cstdint>
#include <string>
#include <string_view>

#include "rope/rope.h"

namespace tessary::editor {

// True when `text` is valid UTF-8. Otherwise logs one error under
// `log_target` naming the refusing `operation`, and returns false; the caller
// then changes nothing.
bool accept_outside_text(std::string_view text, std::string_view log_target, std::string_view operation);

// Carriage returns made line feeds: CR LF and a lone CR each become one LF.
std::string normalize_line_ends(std::string_view text);

// The offset clamped to the text and moved back to the start of the
// character that holds it.
std::uint64_t snap_to_text(const Rope& text, std::uint64_t offset);

}  // namespace tessary::editor
