#pragma once
// The render thread's set-up on the recording GPU: bring-up makes a FakeGpu
// (with HDR and copies to the window), attach answers the target's size. A
// test scripts a failure at either step and, through the shared probe, sees
// which steps ran and arms a fault that makes the GPU throw on its next use.

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include "platform/gpu/device_setup.h"
#include "support/fake_gpu.h"

namespace tessary::testing {

struct FakeSetupProbe {
  std::atomic<bool> brought_up{false};
  std::atomic<bool> attached{false};
  // Once set, the GPU's next operation throws "injected GPU fault".
  std::atomic<bool> fail{false};
  // Set when a fault was thrown.
  std::atomic<bool> failed{false};
};

class FakeDeviceSetup final : public gpu::DeviceSetup {
 public:
  std::optional<std::string> bring_up_error;
  std::optional<std::string> attach_error;
  // The fault fires on this operation of the GPU only ("" for any).
  std::string fault_operation;
  std::shared_ptr<FakeSetupProbe> probe = std::make_shared<FakeSetupProbe>();

  std::expected<std::unique_ptr<gpu::Device>, gpu::GpuError> bring_up() override {
    probe->brought_up = true;
    if (bring_up_error) return std::unexpected(gpu::GpuError{*bring_up_error});
    auto gpu = std::make_unique<FakeGpu>();
    gpu->caps.hdr = true;
    gpu->caps.copy_to_surface = true;
    gpu->fault = [probe = probe, operation = fault_operation](std::string_view name) {
      if (!probe->fail || (!operation.empty() && name != operation)) return;
      probe->failed = true;
      throw std::runtime_error("injected GPU fault");
    };
    return gpu;
  }

  std::expected<std::array<std::uint32_t, 2>, gpu::GpuError> attach(gpu::Device&,
                                                                   const gpu::SurfaceTarget& target) override {
    probe->attached = true;
    if (attach_error) return std::unexpected(gpu::GpuError{*attach_error});
    if (const auto* headless = std::get_if<gpu::HeadlessSurface>(&target)) {
      return std::array{headless->width, headless->height};
    }
    return std::array{640u, 400u};
  }
};

}  // namespace tessary::testing
