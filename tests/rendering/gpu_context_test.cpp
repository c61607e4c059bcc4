// The context's three decisions (bloom format, blit mode, surface format)
// and their log lines, from the device's answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "rendering/gpu_context.h"
#include "support/fake_gpu.h"
#include "support/log_capture.h"

namespace tessary::rendering {
namespace {

using testing::FakeGpu;
using F = gpu::TextureFormat;

// Checks what make_gpu_context decides from the capabilities a fake device reports, both in the
// returned context and in the log. A table of cases sets the capabilities, builds a context and
// compares formats, usage flags and messages. A separate test covers a zero-sized surface. The
// helper here matches whole log lines, level prefix included.
bool logged(const testing::TargetLogCapture& capture, const std::string& line) {
  auto lines = capture.lines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(GpuContext, DecisionsFollowTheDevice) {
  // The offered formats and copy flag are fed to the fake device; the remaining fields after the
  // name are the expected results.
  struct Case {
    const char* name;
    F bloom_offered;
    bool copy;
    std::vector<F> surface_formats;
    F bloom;
    F surface;
    std::uint32_t usage;
    const char* bloom_line;
    bool blit_line;
  };
  // The second row lists the sRGB format first yet expects Rgba8Unorm, so list order does not
  // decide; the third accepts sRGB because nothing else is offered. Without copy support the usage
  // loses TEXTURE_COPY_DST.
  const std::vector<Case> cases{
      {"everything", F::Rg11B10Float, true, {F::Rgba8Unorm}, F::Rg11B10Float, F::Rgba8Unorm,
       gpu::TEXTURE_RENDER_TARGET | gpu::TEXTURE_COPY_DST, "info Bloom chain using Rg11b10Ufloat (4 bytes/pixel)",
       false},
      {"no small float", F::Rgba16Float, true, {F::Rgba8UnormSrgb, F::Rgba8Unorm}, F::Rgba16Float, F::Rgba8Unorm,
       gpu::TEXTURE_RENDER_TARGET | gpu::TEXTURE_COPY_DST,
       "info Bloom chain using Rgba16Float (RG11B10UFLOAT_RENDERABLE unsupported)", false},
      {"no copies, sRGB only", F::Rg11B10Float, false, {F::Rgba8UnormSrgb}, F::Rg11B10Float, F::Rgba8UnormSrgb,
       gpu::TEXTURE_RENDER_TARGET, "info Bloom chain using Rg11b10Ufloat (4 bytes/pixel)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Created anew for each case, so a line logged by an earlier case cannot satisfy this one.
    testing::TargetLogCapture capture(GPU_LOG_TARGET);
    auto fake = std::make_unique<FakeGpu>();
    fake->caps.bloom_format = c.bloom_offered;
    fake->caps.copy_to_surface = c.copy;
    fake->caps.surface_formats = c.surface_formats;
    GpuContext context = make_gpu_context(std::move(fake), 640, 400);
    EXPECT_EQ(context.bloom_format, c.bloom);
    EXPECT_EQ(context.config.format, c.surface);
    EXPECT_EQ(context.config.usage, c.usage);
    EXPECT_EQ(context.copy_to_surface, c.copy);
    EXPECT_EQ(blit_mode_name(context.copy_to_surface), c.copy ? "copy_texture_to_texture" : "shader-blit");
    EXPECT_TRUE(logged(capture, c.bloom_line)) << ::testing::PrintToString(capture.lines());
    // Compares for equality, so the fallback notice must also be absent when copying is supported.
    EXPECT_EQ(logged(capture, "info Surface caps don't advertise COPY_DST — using shader-blit fallback for "
                              "compositor → swapchain."),
              c.blit_line);
  }
}

TEST(GpuContext, SurfaceIsConfiguredAtLeastOnePixel) {
  auto fake = std::make_unique<FakeGpu>();
  // Taken before the move; the object stays at the same address while ownership passes on, so the
  // test can still query it.
  FakeGpu* gpu = fake.get();
  GpuContext context = make_gpu_context(std::move(fake), 0, 0);
  EXPECT_EQ(context.config.width, 1u);
  EXPECT_EQ(context.config.height, 1u);
  // Acquiring a frame shows that the clamped size reached the device and not just the context's
  // config.
  auto frame = gpu->acquire();
  ASSERT_NE(frame.image, nullptr);
  EXPECT_EQ(frame.image->width(), 1u);
}

}  // namespace
}  // namespace tessary::rendering
