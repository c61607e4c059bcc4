#pragma once
// The render thread's own copy of the document and what the commands leave
// for the next pass of the loop, and the handler of one command.

#include <cstdint>
#include <optional>
#include <utility>

#include "render_thread/render_command.h"
#include "rendering/renderer.h"

namespace tessary::render_thread {

struct RenderDocState {
  StyleSnapshotPtr styles;
  Rope text;
  // A replacement waiting for the swap point of its cross-fade.
  std::optional<DocumentUpdate> pending_swap;
  ScrollRequest scroll;
  Selection selection{0, 0, 1};
  // Signalled after the next relayout.
  SharedAppliedSignal applied;
  // The UI thread's layout of `text`, to relayout from; never of another text.
  text_layout::SharedDocumentLayout layout;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> resize;
  bool relayout = false;
  bool caret_check = false;
  bool paused = false;
  // After this relayout the caret comes into view without animation.
  bool jump_caret = false;
};

// Applies one command; true only for Shutdown.
bool handle_render_command(RenderCommand command, rendering::Renderer& renderer, RenderDocState& state);

// Installs a replacement document: its text, styles, selection, scroll
// request and layout (or none) become the state's, running animations go
// and the next pass lays it out with the caret brought into view at once.
void apply_document_snapshot(rendering::Renderer& renderer, RenderDocState& state, DocumentUpdate update);

// The selection as far as `text` reaches, on character boundaries: offsets
// from another moment may point past a shorter text.
Selection clamp_selection(const Selection& selection, const Rope& text);

}  // namespace tessary::render_thread
