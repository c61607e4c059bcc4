#pragma once
// The targets of an HDR frame whose size follows the window: the scene
// target, the two bloom chains with the bind groups that read them, the
// tonemap and blit bind groups and the persistent compositor target. Made
// whole and replaced whole, so bind groups never outlive what they read.

#include <cstdint>
#include <memory>
#include <vector>

#include "rendering/gpu_context.h"
#include "rendering/render_targets.h"
#include "rendering/renderer_pipelines.h"

namespace tessary::rendering {

struct HdrTargets {
  // Textures first: members are dropped last to first, the groups before
  // what they read.
  RenderTarget hdr;
  std::vector<BloomLevel> down;
  std::vector<BloomLevel> up;
  RenderTarget compositor;
  std::vector<std::unique_ptr<gpu::BindGroup>> bloom_groups;
  std::vector<std::unique_ptr<gpu::BindGroup>> upsample_groups;
  std::unique_ptr<gpu::BindGroup> tonemap_group;
  std::unique_ptr<gpu::BindGroup> blit_group;
  gpu::TextureFormat bloom_format = gpu::TextureFormat::Rg11B10Float;
  gpu::TextureFormat surface_format = gpu::TextureFormat::Rgba8Unorm;
  bool bloom_enabled = true;
  bool copy_to_surface = false;

  // The bloom level the tonemap pass reads: up level 0, or down level 0
  // when the chain has one level.
  const gpu::Texture& bloom_result() const { return up.empty() ? down.front().view() : up.front().view(); }
};

// The targets at width × height for the context's formats.
HdrTargets create_hdr_targets(const GpuContext& context, const RendererPipelines& pipelines, std::uint32_t width,
                              std::uint32_t height);

}  // namespace tessary::rendering
