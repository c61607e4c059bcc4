#pragma once
// Text that reaches the editors from outside (the clipboard, a spelling
// suggestion, a passage handed over for insertion) is taken whole or not at
// all: text that is not valid UTF-8 is refused, never repaired, so that no
// character the writer did not choose appears in the document, and a later
// switch of editing mode has nothing to rewrite.

#include <string_view>

namespace tessary::editor {

// True when `text` is valid UTF-8. Otherwise logs one error under
// `log_target` naming the refusing `operation`, and returns false; the caller
// then changes nothing.
bool accept_outside_text(std::string_view text, std::string_view log_target, std::string_view operation);

}  // namespace tessary::editor
