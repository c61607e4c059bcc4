#pragma once
// The connection to the GPU and the three answers that shape every frame:
// whether the scene is drawn in HDR (Rgba16Float renders and samples), the
// format of the bloom chain, and whether the finished image is copied to the
// window's image or drawn onto it by the blit program.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/gpu/gpu_device.h"

namespace tessary::rendering {

inline constexpr std::string_view GPU_LOG_TARGET = "tessary::rendering::gpu";

// How the window's images are configured.
struct SurfaceConfig {
  std::uint32_t usage = 0;  // texture usage bits
  gpu::TextureFormat format = gpu::TextureFormat::Rgba8Unorm;
  std::uint32_t width = 1;  // physical px, never below 1
  std::uint32_t height = 1;
};

struct GpuContext {
  std::unique_ptr<gpu::Device> device;
  SurfaceConfig config;
  gpu::TextureFormat bloom_format = gpu::TextureFormat::Rg11B10Float;
  bool hdr_supported = false;
  bool copy_to_surface = false;
};

// Takes the device's answers and logs the bloom format and, without copies
// to the window, the blit fallback. No surface yet: its size comes with the
// window (configure_surface).
GpuContext make_gpu_context(std::unique_ptr<gpu::Device> device);

// The surface at width × height (each at least 1).
void configure_surface(GpuContext& context, std::uint32_t width, std::uint32_t height);

// Both at once, for a surface whose size is known.
GpuContext make_gpu_context(std::unique_ptr<gpu::Device> device, std::uint32_t width, std::uint32_t height);

// The first surface format that does not encode to sRGB, else the first one;
// Rgba8Unorm when the list is empty.
gpu::TextureFormat choose_surface_format(const std::vector<gpu::TextureFormat>& formats);

// "copy_texture_to_texture" or "shader-blit", as the start-up line names them.
std::string_view blit_mode_name(bool copy_to_surface);

}  // namespace tessary::rendering
