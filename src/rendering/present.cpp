// Turning the renderer's state into one image on the window.

#include <stdexcept>

#include "rendering/renderer.h"

namespace tessary::rendering {

bool Renderer::present(std::uint64_t /*anchor*/, std::uint64_t /*head*/) {
  if (!ticked_) throw std::logic_error("tick must be called before present");
  // Drawing comes next; for now a frame only consumes what was pending.
  pacer_.frame_presented();
  return true;
}

bool Renderer::repaint_from_compositor() { return false; }

}  // namespace tessary::rendering
