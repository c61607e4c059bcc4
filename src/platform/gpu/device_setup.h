#pragma once
// Where the render thread's GPU device comes from, in the two steps of its
// set-up, both run on the render thread (a GL context belongs to the thread
// that made it current): bring-up before the window exists, then the surface
// once it does. The Linux implementation speaks EGL (platform/linux); tests
// hand in a recording fake.

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <variant>

#include "platform/gpu/gpu_device.h"

namespace tessary::gpu {

// A native window, by its X11 id.
struct WindowSurface {
  unsigned long window = 0;
};
// No window: an offscreen surface of this size (tests, benchmarks).
struct HeadlessSurface {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
};
using SurfaceTarget = std::variant<WindowSurface, HeadlessSurface>;

class DeviceSetup {
 public:
  virtual ~DeviceSetup() = default;
  // The device, without a surface yet. Failures carry the set-up messages
  // ("failed to create surface", "no suitable GPU adapter found", "failed
  // to create device").
  virtual std::expected<std::unique_ptr<Device>, GpuError> bring_up() = 0;
  // The surface of `target` for a device from bring_up: its size in
  // physical px, as the window system reports it.
  virtual std::expected<std::array<std::uint32_t, 2>, GpuError> attach(Device& device,
                                                                      const SurfaceTarget& target) = 0;
};

}  // namespace tessary::gpu
