/*
 * Builds the size-dependent textures of an HDR frame and the bind groups that read them. Textures
 * come before the groups that refer to them. Layouts, sampler and parameter buffers are borrowed
 * from the pipelines, and the formats are recorded beside the targets made with them.
 */
#include "rendering/hdr_targets.h"

namespace tessary::rendering {

HdrTargets create_hdr_targets(const GpuContext& context, const RendererPipelines& pipelines, std::uint32_t width,
                              std::uint32_t height) {
  gpu::Device& device = *context.device;
  const PostProcessing& post = *pipelines.post;
  const gpu::Sampler& sampler = *pipelines.sampler;
  HdrTargets t;
  t.bloom_format = context.bloom_format;
  t.surface_format = context.config.format;
  t.copy_to_surface = context.copy_to_surface;
  t.hdr = create_hdr_target(device, width, height);
  t.down = create_bloom_chain(device, width, height, BLOOM_DOWN_LEVELS, context.bloom_format);
  // The way up has one level fewer than the way down: five down levels give four up levels. The
  // empty case is split off because subtracting 1 from an unsigned 0 would wrap.
  auto up_levels = static_cast<std::uint32_t>(t.down.empty() ? 0 : t.down.size() - 1);
  t.up = create_bloom_chain(device, width, height, up_levels, context.bloom_format);
  t.bloom_groups = create_bloom_bind_groups(device, *post.bloom_layout, t.hdr.view(), t.down, sampler, *post.bloom_params);
  t.upsample_groups =
      create_bloom_upsample_bind_groups(device, *post.bloom_upsample_layout, t.down, t.up, sampler, *post.bloom_params);
  // Needs both chains finished, as bloom_result picks its texture by whether the up chain is
  // empty.
  t.tonemap_group = device.create_bind_group({"tonemap bind group",
                                              post.tonemap_layout.get(),
                                              {{0, nullptr, &t.hdr.view(), nullptr},
                                               {1, nullptr, nullptr, &sampler},
                                               {2, nullptr, &t.bloom_result(), nullptr},
                                               {3, post.tonemap_params.get(), nullptr, nullptr}}});
  t.compositor = create_compositor_target(device, width, height, context.config.format);
  t.blit_group = device.create_bind_group(
      {"blit bind group", post.blit_layout.get(), {{0, nullptr, &t.compositor.view(), nullptr}, {1, nullptr, nullptr, &sampler}}});
  return t;
}

}  // namespace tessary::rendering
