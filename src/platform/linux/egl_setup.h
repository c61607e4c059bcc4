#pragma once
// Bringing a GL context up in two steps, each call of the sequence behind
// one method so that a test can make any step fail:
//   1. bring-up, without a window: the display, OpenGL bound, a 3.3 core
//      context made current without a surface;
//   2. the window's surface, made current with the context.
// A failure undoes what its sequence did and comes back as one of three
// messages, the EGL error and a hint going into the log line.
// Presenting goes through the same seam: a window surface that went is made
// again on the same window, and a lost context ends the render thread.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gpu/gpu_types.h"

namespace tessary::gpu {

enum class SetupFailure : std::uint8_t { Surface, Adapter, Device };

// What a swap of the window surface gave: the frame is on the window; the
// surface went with its window or its native window became unusable
// (EGL_BAD_SURFACE, EGL_BAD_NATIVE_WINDOW); the context was lost
// (EGL_CONTEXT_LOST); or another error, after which the next frame tries again.
enum class SwapResult : std::uint8_t { Presented, SurfaceLost, ContextLost, Failed };

// "failed to create surface", "no suitable GPU adapter found", "failed to create device".
std::string_view setup_failure_message(SetupFailure failure);

class EglPlatform {
 public:
  virtual ~EglPlatform() = default;
  // The X connection of the render thread's own; not called headless.
  virtual bool open_x_display(const std::string& name) = 0;
  virtual void close_x_display() = 0;
  // An EGL display on that connection, or on the surfaceless platform.
  virtual bool get_display(bool headless) = 0;
  virtual bool initialize() = 0;
  virtual void terminate() = 0;
  virtual bool bind_opengl() = 0;
  virtual bool create_context() = 0;
  virtual void destroy_context() = 0;
  virtual bool make_current_without_surface() = 0;
  virtual bool choose_window_config() = 0;
  virtual bool create_window_surface(unsigned long window) = 0;
  virtual void destroy_window_surface() = 0;
  virtual bool make_current_with_surface() = 0;
  // eglSwapBuffers on the window surface, its error sorted.
  virtual SwapResult swap_buffers() = 0;
  // The name of the last EGL error (or what else failed), for the log.
  virtual std::string last_error() = 0;
};

// `x_display`: the X display a window will come from ("" for $DISPLAY);
// none for a headless context.
std::expected<void, GpuError> run_bring_up(EglPlatform& egl, const std::optional<std::string>& x_display);

// After run_bring_up on an X display; the context stays current without a
// surface when this fails.
std::expected<void, GpuError> run_attach_window(EglPlatform& egl, unsigned long window);

// Presents the window surface. False when the surface is lost: the caller
// makes it again (run_remake_window_surface) before the next frame. A lost
// context throws std::runtime_error: every GL object went with it, and only
// the render thread's clean-up is left to run.
bool run_swap(EglPlatform& egl);

// A lost window surface made again on the same window, with the config chosen
// at attach: the old surface released, the new one made current. On failure
// (the window went too) the context stays current without a surface.
std::expected<void, GpuError> run_remake_window_surface(EglPlatform& egl, unsigned long window);

}  // namespace tessary::gpu
