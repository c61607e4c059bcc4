/*
 * Fits the two-step EGL bring-up to the DeviceSetup interface: bring_up makes the device, and
 * attach then gives that device its surface, with the stored display choice steering both steps.
 */
#include "platform/linux/gl_device_setup.h"

#include <algorithm>
#include <utility>

#include "platform/linux/egl_setup.h"
#include "platform/linux/gl_device.h"

namespace tessary::gpu {

namespace {

class GlDeviceSetup final : public DeviceSetup {
 public:
  explicit GlDeviceSetup(std::optional<std::string> x_display) : x_display_(std::move(x_display)) {}

  std::expected<std::unique_ptr<Device>, GpuError> bring_up() override { return bring_up_device(x_display_); }

  std::expected<std::array<std::uint32_t, 2>, GpuError> attach(Device& device, const SurfaceTarget& target) override {
    if (const auto* headless = std::get_if<HeadlessSurface>(&target)) {
      // A zero side is raised to 1, so 0 by 600 is configured and returned as 1 by 600.
      const std::uint32_t width = std::max(headless->width, 1u);
      const std::uint32_t height = std::max(headless->height, 1u);
      device.configure_surface(width, height);
      return std::array{width, height};
    }
    // A window needs a device on an X display.
    if (!x_display_) return std::unexpected(GpuError{std::string(setup_failure_message(SetupFailure::Surface))});
    // Headless targets have returned above; std::get would throw on any alternative other than
    // WindowSurface.
    return attach_window(device, std::get<WindowSurface>(target).window);
  }

 private:
  // Tested for presence, not content: "" still admits windows, none refuses them.
  std::optional<std::string> x_display_;
};

}  // namespace

std::unique_ptr<DeviceSetup> gl_device_setup(std::optional<std::string> x_display) {
  return std::make_unique<GlDeviceSetup>(std::move(x_display));
}

}  // namespace tessary::gpu
