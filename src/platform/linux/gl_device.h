#pragma once
// The GPU interface on OpenGL 3.3 core, reached through EGL with libepoxy.
// A device owns its EGL display connection and context; it is made current
// on the thread that creates it and must be used on that thread only.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu/gpu_device.h"

namespace tessary::gpu {

// Bring-up, the first step: an OpenGL 3.3 core context made current without
// a surface, on a display connection of the device's own to `x_display`
// ("" for $DISPLAY) when a window will come, or on Mesa's surfaceless
// platform when none is given. Failures are "failed to create surface",
// "no suitable GPU adapter found" or "failed to create device"; the EGL
// error goes into the log.
std::expected<std::unique_ptr<Device>, GpuError> bring_up_device(const std::optional<std::string>& x_display);

// The second step: the window given by its XID becomes the surface (a window
// that does not exist is "failed to create surface", and the device stays as
// it was). Returns the surface's size as EGL reports it; the surface is
// configured at that size. Only for a device from bring_up_device on an X
// display.
std::expected<std::array<std::uint32_t, 2>, GpuError> attach_window(Device& device, unsigned long window);

// Without a window (Mesa's surfaceless platform): the surface is an RGBA8
// texture of the configured size that tests read back.
std::expected<std::unique_ptr<Device>, GpuError> create_headless_device(std::uint32_t width, std::uint32_t height);

// On an X11 window, given by its XID, through a display connection of the
// device's own (`display_name` empty: $DISPLAY).
std::expected<std::unique_ptr<Device>, GpuError> create_x11_device(const std::string& display_name,
                                                                   unsigned long window);

// The swap interval for a renderer named `gl_renderer`: 1 (wait for the
// display's refresh) on a real GPU, 0 on Mesa's software rasterisers, whose
// wait only adds latency. The frame pacer paces frames either way.
int swap_interval_for(std::string_view gl_renderer);

// The uniform blocks of a pipeline made by a GL device, as the driver laid
// them out: each block's size and each member's byte offset. For the tests
// that hold the programs to the records the renderer writes.
struct UniformMemberLayout {
  std::string name;
  std::int32_t offset = -1;
};
struct UniformBlockLayout {
  std::string name;
  std::int32_t size = 0;
  std::vector<UniformMemberLayout> members;
};
std::vector<UniformBlockLayout> uniform_blocks(const Pipeline& pipeline);

// Waits until the current context has finished every command given so far
// (benchmarks time GPU work with it).
void finish_gpu_work();

// The current context's oldest pending GL error, 0 when there is none;
// every pending error is cleared.
std::uint32_t take_gl_error();

// The GL_RENDERER string of the current context.
std::string gl_renderer_name();

}  // namespace tessary::gpu
