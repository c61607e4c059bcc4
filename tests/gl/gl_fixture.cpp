#include "gl/gl_fixture.h"

namespace tessary::testing {

gpu::Device* GlTest::shared_device(std::string* why) {
  // Made once and never destroyed: EGL keeps its display for the whole
  // process anyway, and tearing a context down after Mesa's own exit
  // handlers have run is not safe.
  static std::string failure;
  static gpu::Device* device = []() -> gpu::Device* {
    auto made = gpu::create_headless_device(64, 48);
    if (!made) {
      failure = made.error().message;
      return nullptr;
    }
    return made->release();
  }();
  *why = failure;
  return device;
}

}  // namespace tessary::testing
