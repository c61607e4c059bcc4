#pragma once
// The render thread's set-up on OpenGL through EGL: bring-up on a display
// connection of the device's own (or on Mesa's surfaceless platform when no
// X display is named), then the window's surface or an offscreen one.

#include <memory>
#include <optional>
#include <string>

#include "platform/gpu/device_setup.h"

namespace tessary::gpu {

// `x_display`: the X display windows will come from ("" for $DISPLAY);
// none for a headless device, which attaches only a HeadlessSurface.
std::unique_ptr<DeviceSetup> gl_device_setup(std::optional<std::string> x_display);

}  // namespace tessary::gpu
