// The frame's targets and bloom chain on the recording GPU: sizes, formats,
// usages and which level each bind group reads.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "rendering/render_targets.h"
#include "support/fake_gpu.h"

namespace tessary::rendering {
namespace {

using testing::FakeGpu;
using Size = std::array<std::uint32_t, 2>;

// Builds the frame's render targets, bloom chains, bind groups and pipelines on a recording GPU
// and reads back what was asked of it. The down chain starts at half the surface size, and the up
// chain has one level fewer with matching sizes. Down groups read the HDR target first and then
// the previous down level; up groups start from the smallest down level and work back towards the
// largest. Nothing is drawn: the tests compare sizes, labels, usages and the identity of the bound
// views.
std::vector<Size> sizes(const std::vector<BloomLevel>& chain) {
  std::vector<Size> out;
  for (const BloomLevel& level : chain) out.push_back({level.width(), level.height()});
  return out;
}

// Two limits end a chain. From 1920 × 1080 the fifth level, 60 × 33, is the last because the level
// count runs out, although its sides are still well above 10. From 30 × 30 the size ends it: 15
// allows another level, 7 allows just one more, giving 3.
TEST(BloomChain, LevelsHalveAndStopAfterASmallParent) {
  struct Case {
    Size surface;
    std::vector<Size> down;
    // The same sizes as the down chain without its last level, since that level is where the way
    // up begins.
    std::vector<Size> up;
  };
  // Odd sides round down, as 135 to 67, and a side never drops below 1. The shorter side decides
  // when to stop: 9 × 400 ends after one level despite its height.
  const std::vector<Case> cases{
      {{1920, 1080},
       {{960, 540}, {480, 270}, {240, 135}, {120, 67}, {60, 33}},
       {{960, 540}, {480, 270}, {240, 135}, {120, 67}}},
      // 7 × 7 is below 10: the level made from it is the last.
      {{30, 30}, {{15, 15}, {7, 7}, {3, 3}}, {{15, 15}, {7, 7}}},
      // A surface under 10 px has one level and nothing to add up.
      {{9, 400}, {{4, 200}}, {}},
      {{0, 0}, {{1, 1}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.surface));
    FakeGpu gpu;
    auto down = create_bloom_chain(gpu, c.surface[0], c.surface[1], BLOOM_DOWN_LEVELS, gpu::TextureFormat::Rg11B10Float);
    // Relies on the down chain having at least one level; with an empty one the unsigned
    // subtraction would wrap to a huge count. One down level gives a count of 0 and an empty up
    // chain.
    auto up = create_bloom_chain(gpu, c.surface[0], c.surface[1], static_cast<std::uint32_t>(down.size() - 1),
                                 gpu::TextureFormat::Rg11B10Float);
    EXPECT_EQ(sizes(down), c.down);
    EXPECT_EQ(sizes(up), c.up);
    for (std::size_t i = 0; i < down.size(); ++i) {
      EXPECT_EQ(down[i].texture->label(), "bloom mip " + std::to_string(i));
      EXPECT_EQ(down[i].texture->format(), gpu::TextureFormat::Rg11B10Float);
      EXPECT_EQ(down[i].texture->usage(), gpu::TEXTURE_SAMPLED | gpu::TEXTURE_RENDER_TARGET);
    }
  }
}

// Each side is raised to 1 separately, so 0 × 7 becomes 1 × 7 and not 1 × 1.
TEST(RenderTargets, ZeroSizeGivesOnePixelTargetsWithTheirUsages) {
  FakeGpu gpu;
  RenderTarget hdr = create_hdr_target(gpu, 0, 0);
  RenderTarget compositor = create_compositor_target(gpu, 0, 7, gpu::TextureFormat::Rgba8Unorm);
  EXPECT_EQ(hdr.texture->label(), "hdr render target");
  EXPECT_EQ((Size{hdr.width(), hdr.height()}), (Size{1, 1}));
  EXPECT_EQ(hdr.texture->format(), gpu::TextureFormat::Rgba16Float);
  EXPECT_EQ(hdr.texture->usage(), gpu::TEXTURE_SAMPLED | gpu::TEXTURE_RENDER_TARGET);
  EXPECT_EQ(compositor.texture->label(), "compositor target");
  EXPECT_EQ((Size{compositor.width(), compositor.height()}), (Size{1, 7}));
  EXPECT_EQ(compositor.texture->format(), gpu::TextureFormat::Rgba8Unorm);
  // Compared for equality, so a surplus flag fails as well as a lacking one. Unlike the HDR
  // target, this one can also be a copy source.
  EXPECT_EQ(compositor.texture->usage(), gpu::TEXTURE_COPY_SRC | gpu::TEXTURE_SAMPLED | gpu::TEXTURE_RENDER_TARGET);
}

class BloomGroups : public ::testing::Test {
 protected:
  // Declared first because the initialisers below call it, and members are initialised in
  // declaration order; it is also destroyed after the objects it created.
  FakeGpu gpu;
  std::unique_ptr<gpu::BindGroupLayout> layout = gpu.create_bind_group_layout({"bloom bind group layout", {}});
  std::unique_ptr<gpu::Sampler> sampler = gpu.create_sampler({"atlas sampler"});
  std::unique_ptr<gpu::Buffer> params = gpu.create_buffer({"bloom params uniform", 16, gpu::BUFFER_UNIFORM});
  RenderTarget hdr = create_hdr_target(gpu, 1920, 1080);
};

TEST_F(BloomGroups, EachDownGroupReadsTheLevelAboveAndEachUpGroupTheOneBelow) {
  auto down = create_bloom_chain(gpu, 1920, 1080, 5, gpu::TextureFormat::Rg11B10Float);
  auto up = create_bloom_chain(gpu, 1920, 1080, 4, gpu::TextureFormat::Rg11B10Float);
  auto groups = create_bloom_bind_groups(gpu, *layout, hdr.view(), down, *sampler, *params);
  ASSERT_EQ(groups.size(), 5u);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& entries = groups[i]->entries();
    EXPECT_EQ(groups[i]->label(), "bloom bind group");
    ASSERT_EQ(entries.size(), 3u);
    // Compares addresses, so the group must hold this very view and not one that merely has the
    // same size or format. Group 0 reads the HDR target, group 1 reads down[0], and so on.
    EXPECT_EQ(entries[0].texture, i == 0 ? &hdr.view() : &down[i - 1].view());
    EXPECT_EQ(entries[1].sampler, sampler.get());
    EXPECT_EQ(entries[2].buffer, params.get());
  }
  auto upsample = create_bloom_upsample_bind_groups(gpu, *layout, down, up, *sampler, *params);
  ASSERT_EQ(upsample.size(), 4u);
  for (std::size_t i = 0; i < upsample.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& entries = upsample[i]->entries();
    EXPECT_EQ(upsample[i]->label(), "bloom upsample bind group");
    ASSERT_EQ(entries.size(), 4u);
    // With four up levels, group 3 has no up[4] to read and takes down[4], the smallest level;
    // group 0 reads up[1]. The level a group reads must therefore be filled first, which makes the
    // last group the first to draw.
    EXPECT_EQ(entries[0].texture, i + 1 < up.size() ? &up[i + 1].view() : &down.back().view());
    // The down level with the same index, and so the same size as up[i]: 960 × 540 for index 0.
    EXPECT_EQ(entries[3].texture, &down[i].view());
    EXPECT_EQ(entries[3].binding, 3u);
  }
}

TEST_F(BloomGroups, AChainOfOneLevelHasNoUpsampleGroups) {
  // Five levels are requested, but 8 is already below 10, so the single 4 × 4 level is all that
  // comes back.
  auto down = create_bloom_chain(gpu, 8, 8, 5, gpu::TextureFormat::Rg11B10Float);
  ASSERT_EQ(down.size(), 1u);
  std::vector<BloomLevel> up;
  EXPECT_TRUE(create_bloom_upsample_bind_groups(gpu, *layout, down, up, *sampler, *params).empty());
  // The down pass still needs its one group, which reads the HDR target.
  EXPECT_EQ(create_bloom_bind_groups(gpu, *layout, hdr.view(), down, *sampler, *params).size(), 1u);
}

// The three bloom passes share one module label and differ in program and fragment entry, while
// the caller's label names both the pipeline and its layout.
TEST_F(BloomGroups, PipelinesNameTheirModuleEntryAndLayout) {
  struct Case {
    BloomPass pass;
    const char* label;
    gpu::Program program;
    const char* entry;
  };
  for (const Case& c : {Case{BloomPass::Threshold, "bloom threshold", gpu::Program::BloomThreshold, "fs_threshold"},
                        Case{BloomPass::Downsample, "bloom downsample", gpu::Program::BloomBlur, "fs_blur"},
                        Case{BloomPass::Upsample, "bloom upsample", gpu::Program::BloomUpsample, "fs_upsample"}}) {
    // The final argument is the blend state; passing none must leave the description without one.
    auto pipeline = create_bloom_pipeline(gpu, *layout, c.label, c.pass, gpu::TextureFormat::Rgba16Float, std::nullopt);
    const gpu::PipelineDesc& desc = pipeline->desc();
    EXPECT_EQ(desc.label, c.label);
    EXPECT_EQ(desc.module_label, "bloom shader");
    EXPECT_EQ(desc.fragment_entry, c.entry);
    EXPECT_EQ(desc.layout_label, c.label);
    EXPECT_EQ(desc.program, c.program);
    EXPECT_EQ(desc.vertex_input, gpu::VertexInput::FromIndex);
    EXPECT_EQ(desc.target_format, gpu::TextureFormat::Rgba16Float);
    EXPECT_FALSE(desc.blend.has_value());
  }
  // The general factory uses its single label for the module too, and takes glyph vertices where
  // the bloom passes work from the vertex index alone.
  auto bullet = create_pipeline_from_module(gpu, *layout, gpu::TextureFormat::Rgba8Unorm, "bullet",
                                            gpu::Program::Bullet, gpu::BLEND_PREMULTIPLIED);
  EXPECT_EQ(bullet->desc().module_label, "bullet");
  EXPECT_EQ(bullet->desc().layout_label, "bullet");
  EXPECT_EQ(bullet->desc().fragment_entry, "fs_main");
  EXPECT_EQ(bullet->desc().vertex_input, gpu::VertexInput::GlyphVertex);
  EXPECT_EQ(bullet->desc().blend, gpu::BLEND_PREMULTIPLIED);
  EXPECT_EQ(bullet->desc().layout, layout.get());
}

}  // namespace
}  // namespace tessary::rendering
