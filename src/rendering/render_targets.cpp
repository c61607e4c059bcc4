/*
 * Creates the off-screen textures of a frame and the bind groups and pipelines that work on them.
 * The bind groups fix the path of the image through the bloom: from the scene target down through
 * ever smaller levels, then back up, each step adding the down level of its own size. They refer
 * to the particular textures they are given, so the targets and levels come first, and replacing a
 * texture means making its groups again. Everything created is handed to the caller, who owns it.
 */
#include "rendering/render_targets.h"

#include <algorithm>

#include <fmt/format.h>

namespace tessary::rendering {

namespace {

RenderTarget create_target(gpu::Device& device, const char* label, std::uint32_t width, std::uint32_t height,
                           gpu::TextureFormat format, std::uint32_t usage) {
  // A side of 0, as a minimised window can give, becomes 1, because a texture needs at least one
  // pixel each way. The target can therefore be larger than asked: 0 by 600 gives 1 by 600.
  return {device.create_texture({label, std::max(width, 1u), std::max(height, 1u), format, usage})};
}

// Each of these three helpers sets exactly one of the entry's buffer, texture and sampler
// pointers. The entry holds an address, so the resource must outlive the call that uses it.
gpu::BindGroupEntry texture_entry(std::uint32_t binding, const gpu::Texture& texture) {
  return {binding, nullptr, &texture, nullptr};
}
gpu::BindGroupEntry sampler_entry(std::uint32_t binding, const gpu::Sampler& sampler) {
  return {binding, nullptr, nullptr, &sampler};
}
gpu::BindGroupEntry buffer_entry(std::uint32_t binding, const gpu::Buffer& buffer) {
  return {binding, &buffer, nullptr, nullptr};
}

}  // namespace

RenderTarget create_hdr_target(gpu::Device& device, std::uint32_t width, std::uint32_t height) {
  // Half-float channels keep values above 1, which the bloom and the tone mapping still need to
  // tell apart.
  return create_target(device, "hdr render target", width, height, gpu::TextureFormat::Rgba16Float,
                       gpu::TEXTURE_SAMPLED | gpu::TEXTURE_RENDER_TARGET);
}

RenderTarget create_compositor_target(gpu::Device& device, std::uint32_t width, std::uint32_t height,
                                      gpu::TextureFormat format) {
  // The tone mapping renders into this target, and the window then gets it either by a texture
  // copy or by a shader that samples it, so it needs all three usages.
  return create_target(device, "compositor target", width, height, format,
                       gpu::TEXTURE_COPY_SRC | gpu::TEXTURE_SAMPLED | gpu::TEXTURE_RENDER_TARGET);
}

std::vector<BloomLevel> create_bloom_chain(gpu::Device& device, std::uint32_t width, std::uint32_t height,
                                           std::uint32_t max_levels, gpu::TextureFormat format) {
  std::vector<BloomLevel> chain;
  std::uint32_t w = width, h = height;
  for (std::uint32_t level = 0; level < max_levels; ++level) {
    // Integer halving rounds down: 1920 by 1080 gives 960 by 540, 480 by 270, 240 by 135, then 120
    // by 67. The lower limit of 1 keeps a thin image from reaching a side of 0.
    std::uint32_t level_w = std::max(w / 2, 1u), level_h = std::max(h / 2, 1u);
    chain.push_back({device.create_texture({fmt::format("bloom mip {}", level), level_w, level_h, format,
                                            gpu::TEXTURE_SAMPLED | gpu::TEXTURE_RENDER_TARGET})});
    // The test looks at the parent's size and comes after the push, so a small image still gets
    // one level; only a `max_levels` of 0 gives an empty chain.
    if (w < BLOOM_MIN_PARENT_SIDE || h < BLOOM_MIN_PARENT_SIDE) break;
    w = level_w;
    h = level_h;
  }
  return chain;
}

std::vector<std::unique_ptr<gpu::BindGroup>> create_bloom_bind_groups(gpu::Device& device,
                                                                      const gpu::BindGroupLayout& layout,
                                                                      const gpu::Texture& hdr_view,
                                                                      const std::vector<BloomLevel>& down,
                                                                      const gpu::Sampler& sampler,
                                                                      const gpu::Buffer& params) {
  std::vector<std::unique_ptr<gpu::BindGroup>> groups;
  groups.reserve(down.size());
  for (std::size_t i = 0; i < down.size(); ++i) {
    // Group i belongs to the pass that draws into down[i], so it reads the level before it, or the
    // scene for the first. A pass must not sample the texture it renders into.
    const gpu::Texture& source = i == 0 ? hdr_view : down[i - 1].view();
    groups.push_back(device.create_bind_group(
        {"bloom bind group", &layout, {texture_entry(0, source), sampler_entry(1, sampler), buffer_entry(2, params)}}));
  }
  return groups;
}

std::vector<std::unique_ptr<gpu::BindGroup>> create_bloom_upsample_bind_groups(
    gpu::Device& device, const gpu::BindGroupLayout& layout, const std::vector<BloomLevel>& down,
    const std::vector<BloomLevel>& up, const gpu::Sampler& sampler, const gpu::Buffer& params) {
  std::vector<std::unique_ptr<gpu::BindGroup>> groups;
  // Each up level adds a blurred smaller level to the down level of its size;
  // a chain made otherwise has nothing to pair up.
  if (down.empty() || up.size() >= down.size()) return groups;
  groups.reserve(up.size());
  for (std::size_t i = 0; i < up.size(); ++i) {
    // With four down levels and three up levels, up[2] reads down[3], up[1] reads up[2] and up[0]
    // reads up[1], each together with the down level of its own index. The passes must therefore
    // run from the last up level to the first, after all the down passes.
    const gpu::Texture& source = i + 1 < up.size() ? up[i + 1].view() : down.back().view();
    groups.push_back(device.create_bind_group({"bloom upsample bind group",
                                               &layout,
                                               {texture_entry(0, source), sampler_entry(1, sampler),
                                                buffer_entry(2, params), texture_entry(3, down[i].view())}}));
  }
  return groups;
}

std::unique_ptr<gpu::Pipeline> create_bloom_pipeline(gpu::Device& device, const gpu::BindGroupLayout& layout,
                                                     const std::string& label, BloomPass pass,
                                                     gpu::TextureFormat format,
                                                     std::optional<gpu::BlendState> blend) {
  gpu::PipelineDesc desc;
  desc.label = label;
  desc.module_label = "bloom shader";
  desc.layout_label = label;
  desc.layout = &layout;
  // No vertex buffer is bound: the corners come from the vertex index, which is why these
  // pipelines are drawn with draw_triangle and not with a quad layer.
  desc.vertex_input = gpu::VertexInput::FromIndex;
  desc.blend = blend;
  desc.target_format = format;
  // The pass alone picks the shader; label, blend and format come from the caller. A new BloomPass
  // value needs its own case here, or the program and the fragment entry stay at their defaults.
  switch (pass) {
    case BloomPass::Threshold:
      desc.program = gpu::Program::BloomThreshold;
      desc.fragment_entry = "fs_threshold";
      break;
    case BloomPass::Downsample:
      desc.program = gpu::Program::BloomBlur;
      desc.fragment_entry = "fs_blur";
      break;
    case BloomPass::Upsample:
      desc.program = gpu::Program::BloomUpsample;
      desc.fragment_entry = "fs_upsample";
      break;
  }
  return device.create_pipeline(desc);
}

std::unique_ptr<gpu::Pipeline> create_pipeline_from_module(gpu::Device& device, const gpu::BindGroupLayout& layout,
                                                           gpu::TextureFormat format, const std::string& label,
                                                           gpu::Program program,
                                                           std::optional<gpu::BlendState> blend) {
  gpu::PipelineDesc desc;
  desc.label = label;
  desc.program = program;
  desc.module_label = label;
  desc.layout_label = label;
  desc.layout = &layout;
  // The vertex layout of the quad lists, so these pipelines draw a QuadLayer's buffers through
  // draw_indexed. The fragment entry is left at the description's default, unlike in the bloom
  // pipelines.
  desc.vertex_input = gpu::VertexInput::GlyphVertex;
  desc.blend = blend;
  desc.target_format = format;
  return device.create_pipeline(desc);
}

}  // namespace tessary::rendering
