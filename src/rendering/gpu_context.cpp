/*
 * Asks the device once for its capabilities and settles the formats and the way the finished image
 * reaches the window. The results travel in a GpuContext that owns the device. Size is kept apart
 * from these choices, so configure_surface can be called again without repeating them.
 */
#include "rendering/gpu_context.h"

#include <algorithm>

#include "core/log.h"

namespace tessary::rendering {

gpu::TextureFormat choose_surface_format(const std::vector<gpu::TextureFormat>& formats) {
  auto plain = std::find_if(formats.begin(), formats.end(), [](gpu::TextureFormat f) { return !gpu::is_srgb(f); });
  if (plain != formats.end()) return *plain;
  return formats.empty() ? gpu::TextureFormat::Rgba8Unorm : formats.front();
}

std::string_view blit_mode_name(bool copy_to_surface) {
  return copy_to_surface ? "copy_texture_to_texture" : "shader-blit";
}

GpuContext make_gpu_context(std::unique_ptr<gpu::Device> device) {
  auto logger = log::get(GPU_LOG_TARGET);
  // Read before the device is moved into the context at the end; the pointer must not be null.
  const gpu::Capabilities caps = device->capabilities();
  GpuContext context;
  context.config.format = choose_surface_format(caps.surface_formats);
  context.hdr_supported = caps.hdr;
  if (caps.bloom_format == gpu::TextureFormat::Rg11B10Float) {
    context.bloom_format = gpu::TextureFormat::Rg11B10Float;
    logger->info("Bloom chain using Rg11b10Ufloat (4 bytes/pixel)");
  } else {
    // Any answer other than Rg11B10Float ends up here, so the chain has one of exactly two
    // formats.
    context.bloom_format = gpu::TextureFormat::Rgba16Float;
    logger->info("Bloom chain using {} (RG11B10UFLOAT_RENDERABLE unsupported)",
                 gpu::format_name(context.bloom_format));
  }
  context.copy_to_surface = caps.copy_to_surface;
  // Rendering to the surface is requested in both cases; the copy bit is added only where the
  // device offers it.
  context.config.usage = gpu::TEXTURE_RENDER_TARGET;
  if (caps.copy_to_surface) {
    context.config.usage |= gpu::TEXTURE_COPY_DST;
  } else {
    logger->info("Surface caps don't advertise COPY_DST — using shader-blit fallback for compositor → swapchain.");
  }
  context.device = std::move(device);
  return context;
}

void configure_surface(GpuContext& context, std::uint32_t width, std::uint32_t height) {
  // A window reported as 0 by 0 is configured as 1 by 1, and the device receives the same clamped
  // numbers that the config keeps.
  context.config.width = std::max(width, 1u);
  context.config.height = std::max(height, 1u);
  context.device->configure_surface(context.config.width, context.config.height);
}

GpuContext make_gpu_context(std::unique_ptr<gpu::Device> device, std::uint32_t width, std::uint32_t height) {
  GpuContext context = make_gpu_context(std::move(device));
  configure_surface(context, width, height);
  return context;
}

}  // namespace tessary::rendering
