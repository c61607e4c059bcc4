/*
 * Runs the EGL set-up as a fixed order of steps on an EglPlatform, which does the actual calls.
 * run_bring_up makes a context current without a surface, run_attach_window then gives it the
 * window's surface, run_swap presents a frame, and run_remake_window_surface replaces a surface
 * that was lost. A set-up step that fails is logged in detail, while the caller gets only the
 * short message of its SetupFailure.
 */
#include "platform/linux/egl_setup.h"

#include <stdexcept>

#include "core/log.h"

namespace tessary::gpu {

namespace {

constexpr std::string_view LOG_TARGET = "tessary::rendering::gpu";
constexpr std::string_view HINT = "LIBGL_ALWAYS_SOFTWARE=1 selects Mesa's software renderer";

// Call this before undoing anything: it reads last_error, which should still describe the failed
// step and not the clean-up.
std::unexpected<GpuError> failed(EglPlatform& egl, SetupFailure failure, std::string_view step) {
  std::string_view message = setup_failure_message(failure);
  log::get(LOG_TARGET)->error("{}: {} ({}); {}", message, step, egl.last_error(), HINT);
  return std::unexpected(GpuError{std::string(message)});
}

}  // namespace

std::string_view setup_failure_message(SetupFailure failure) {
  switch (failure) {
    case SetupFailure::Surface: return "failed to create surface";
    case SetupFailure::Adapter: return "no suitable GPU adapter found";
    case SetupFailure::Device: return "failed to create device";
  }
  return "failed to create device";
}

std::expected<void, GpuError> run_bring_up(EglPlatform& egl, const std::optional<std::string>& x_display) {
  // No display name means headless: no X connection is opened, so undo_x has none to close.
  const bool headless = !x_display.has_value();
  if (!headless && !egl.open_x_display(*x_display))
    return failed(egl, SetupFailure::Surface, "no X connection");
  auto undo_x = [&] {
    if (!headless) egl.close_x_display();
  };
  if (!egl.get_display(headless) || !egl.initialize()) {
    auto error = failed(egl, SetupFailure::Surface, "eglInitialize");
    undo_x();
    return error;
  }
  // Undoes the steps done so far, newest first: EGL is terminated while the X connection its
  // display was opened on still exists.
  auto undo_display = [&] {
    egl.terminate();
    undo_x();
  };
  if (!egl.bind_opengl()) {
    auto error = failed(egl, SetupFailure::Adapter, "eglBindAPI(EGL_OPENGL_API)");
    undo_display();
    return error;
  }
  if (!egl.create_context()) {
    auto error = failed(egl, SetupFailure::Device, "eglCreateContext (OpenGL 3.3 core)");
    undo_display();
    return error;
  }
  if (!egl.make_current_without_surface()) {
    auto error = failed(egl, SetupFailure::Device, "eglMakeCurrent without a surface");
    // The context belongs to the display, so it is destroyed before undo_display terminates that.
    egl.destroy_context();
    undo_display();
    return error;
  }
  return {};
}

std::expected<void, GpuError> run_attach_window(EglPlatform& egl, unsigned long window) {
  if (!egl.choose_window_config()) return failed(egl, SetupFailure::Adapter, "eglChooseConfig");
  if (!egl.create_window_surface(window)) return failed(egl, SetupFailure::Surface, "the window surface");
  if (!egl.make_current_with_surface()) {
    auto error = failed(egl, SetupFailure::Device, "eglMakeCurrent with the window surface");
    // Goes back to the state run_bring_up left, with the context current and no surface. The first
    // failure is the one reported, whatever the last call answers.
    egl.destroy_window_surface();
    egl.make_current_without_surface();
    return error;
  }
  return {};
}

bool run_swap(EglPlatform& egl) {
  switch (egl.swap_buffers()) {
    case SwapResult::Presented:
      return true;
    case SwapResult::SurfaceLost:
      log::get(LOG_TARGET)->warn("the window surface was lost ({}); it is made again", egl.last_error());
      return false;
    case SwapResult::ContextLost:
      throw std::runtime_error("the GL context was lost (" + egl.last_error() + ")");
    case SwapResult::Failed:
      // A failure that is not a loss still answers true, because false tells the caller that the
      // surface was lost.
      log::get(LOG_TARGET)->warn("presenting the frame failed ({})", egl.last_error());
      return true;
  }
  return true;
}

// Chooses no config, so run_attach_window must have done that before. When a try fails after the
// old surface is gone, the next one calls destroy_window_surface again with none left, so that
// call has to accept this.
std::expected<void, GpuError> run_remake_window_surface(EglPlatform& egl, unsigned long window) {
  // Tried again at every frame while the window is gone: the step and the
  // EGL error go to the debug log, and the caller warns once.
  const auto give_up = [&egl](SetupFailure failure, std::string_view step) {
    std::string_view message = setup_failure_message(failure);
    log::get(LOG_TARGET)->debug("{}: {} ({})", message, step, egl.last_error());
    return std::unexpected(GpuError{std::string(message)});
  };
  // The old surface is released while nothing is current with it.
  if (!egl.make_current_without_surface()) return give_up(SetupFailure::Device, "eglMakeCurrent without a surface");
  egl.destroy_window_surface();
  if (!egl.create_window_surface(window)) return give_up(SetupFailure::Surface, "the window surface, made again");
  if (!egl.make_current_with_surface()) {
    auto error = give_up(SetupFailure::Device, "eglMakeCurrent with the window surface made again");
    egl.destroy_window_surface();
    egl.make_current_without_surface();
    return error;
  }
  return {};
}

}  // namespace tessary::gpu
