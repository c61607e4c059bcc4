#pragma once
// The textures a frame goes through besides the window's own image: the HDR
// scene target, the bloom chains at half resolution and below, and the
// persistent compositor target; the bind groups that read the bloom chains;
// and the two ways pipelines are built (the bloom passes, and the quad
// programs with a module of their own).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gpu/gpu_device.h"

namespace tessary::rendering {

// A texture with its view (in this interface a texture is its own view).
struct RenderTarget {
  std::unique_ptr<gpu::Texture> texture;

  const gpu::Texture& view() const { return *texture; }
  std::uint32_t width() const { return texture->width(); }
  std::uint32_t height() const { return texture->height(); }
};

using BloomLevel = RenderTarget;

inline constexpr std::uint32_t BLOOM_DOWN_LEVELS = 5;
// A level made from a side shorter than this is the chain's last.
inline constexpr std::uint32_t BLOOM_MIN_PARENT_SIDE = 10;

// "hdr render target": Rgba16Float, rendered to and sampled; each side at least 1.
RenderTarget create_hdr_target(gpu::Device& device, std::uint32_t width, std::uint32_t height);

// "compositor target" in the surface format: rendered to, sampled and
// copied from; it keeps the last frame whole for frames that redraw only
// their damage.
RenderTarget create_compositor_target(gpu::Device& device, std::uint32_t width, std::uint32_t height,
                                      gpu::TextureFormat format);

// Level i is half its parent (integer halving, at least 1), the parent of
// level 0 being width × height; "bloom mip {i}". The chain ends at
// `max_levels` or after a level whose parent had a side below 10.
std::vector<BloomLevel> create_bloom_chain(gpu::Device& device, std::uint32_t width, std::uint32_t height,
                                           std::uint32_t max_levels, gpu::TextureFormat format);

// One "bloom bind group" per down level: level 0 reads the HDR view, level i
// reads down level i − 1; then the sampler and the bloom params.
std::vector<std::unique_ptr<gpu::BindGroup>> create_bloom_bind_groups(gpu::Device& device,
                                                                      const gpu::BindGroupLayout& layout,
                                                                      const gpu::Texture& hdr_view,
                                                                      const std::vector<BloomLevel>& down,
                                                                      const gpu::Sampler& sampler,
                                                                      const gpu::Buffer& params);

// One "bloom upsample bind group" per up level i: the blurred source is up
// level i + 1 (the last down level for the last up level), the base down
// level i.
std::vector<std::unique_ptr<gpu::BindGroup>> create_bloom_upsample_bind_groups(
    gpu::Device& device, const gpu::BindGroupLayout& layout, const std::vector<BloomLevel>& down,
    const std::vector<BloomLevel>& up, const gpu::Sampler& sampler, const gpu::Buffer& params);

// The three passes of the one bloom program.
enum class BloomPass : std::uint8_t { Threshold, Downsample, Upsample };

// A full-screen pipeline of the bloom program ("bloom shader") for one pass,
// its layout labelled like the pipeline.
std::unique_ptr<gpu::Pipeline> create_bloom_pipeline(gpu::Device& device, const gpu::BindGroupLayout& layout,
                                                     const std::string& label, BloomPass pass,
                                                     gpu::TextureFormat format,
                                                     std::optional<gpu::BlendState> blend);

// A quad pipeline whose module, layout and pipeline share one label.
std::unique_ptr<gpu::Pipeline> create_pipeline_from_module(gpu::Device& device, const gpu::BindGroupLayout& layout,
                                                           gpu::TextureFormat format, const std::string& label,
                                                           gpu::Program program,
                                                           std::optional<gpu::BlendState> blend);

}  // namespace tessary::rendering
