// The renderer as built on the recording GPU: every object with its label,
// kind, size, format and usage, every pipeline, the bind group wiring, the
// first writes and the layers; then resizes, scale changes and the uv
// rescale after an atlas growth.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "editor/target.h"
#include "fx/animation/glyph_instance.h"
#include "markdown/from_markdown.h"
#include "rendering/renderer.h"
#include "rendering/uniforms.h"
#include "support/fake_gpu.h"
#include "support/log_capture.h"
#include "theme/theme.h"

namespace tessary::rendering {
namespace {

using testing::FakeGpu;
using testing::FakeObjectKind;
using F = gpu::TextureFormat;

// Shared by most tests. Those that need glyphs, a first snapshot or marker quads get them from
// this text, so cutting it down can break their assertions.
constexpr const char* SAMPLE =
    "# The Quiet Harbour\n\nShe counted **forty-two** boats, *every one* of them moored.\n\n* * *\n\n"
    "1. First item\n2. Second item\n";

// Copies the first sizeof(T) bytes of what the fake holds for the buffer. memcpy needs T to be
// trivially copyable and the buffer to be at least that long; neither is checked here.
template <typename T>
T read_record(const gpu::Buffer& buffer) {
  T record{};
  std::memcpy(&record, FakeGpu::contents(buffer).data(), sizeof(T));
  return record;
}

// Stands up a whole renderer over a recording GPU, from markdown to first layout. A test calls
// build() before anything else, since gpu, editor and renderer are null until then. The fake is
// moved into the context and on into the renderer, so gpu only borrows it and must not be used
// once the renderer is gone. The clock is declared first and is therefore destroyed after the
// editor and renderer that were built with it.
class RendererTest : public ::testing::Test {
 protected:
  // Builds the renderer at width × height on a fake with `hdr`.
  void build(std::string_view markdown, std::uint32_t width = 640, std::uint32_t height = 400, bool hdr = true,
             bool copy = true) {
    // The capabilities have to be set before the fake is moved away, because the pipelines and
    // targets are created from the context that receives it.
    auto fake = std::make_unique<FakeGpu>();
    fake->caps.hdr = hdr;
    fake->caps.copy_to_surface = copy;
    // Moving a unique_ptr hands over ownership without moving the object, so this pointer stays
    // good after the move below.
    gpu = fake.get();
    editor = std::make_unique<editor::Editor>(
        editor::WysiwygEditor(document::Document::from_parsed(markdown::from_markdown(markdown)), clock));
    // Held in a local so that the snapshot behind *styles lives through the call to
    // Renderer::create.
    auto styles = editor->style_snapshot();
    Rope text = editor->text();
    GpuContext context = make_gpu_context(std::move(fake), width, height);
    RendererPipelines pipelines = create_renderer_pipelines(context);
    renderer = Renderer::create(std::move(context), std::move(pipelines), FirstDocument{text, *styles, nullptr}, 1.0f,
                                clock);
  }

  const testing::FakeObjectRecord& only(FakeObjectKind kind, const std::string& label) {
    auto found = gpu->live(kind, label);
    EXPECT_EQ(found.size(), 1u) << label;
    static const testing::FakeObjectRecord none{FakeObjectKind::Buffer, ""};
    return found.empty() ? none : *found.front();
  }

  // Counts objects that still exist, not objects ever made. A count of 1 after a rebuild therefore
  // shows both that the new object is there and that the old one was released.
  std::size_t live_count(FakeObjectKind kind, const std::string& label) { return gpu->live(kind, label).size(); }

  FakeClock clock;
  FakeGpu* gpu = nullptr;
  std::unique_ptr<editor::Editor> editor;
  std::unique_ptr<Renderer> renderer;
};

TEST_F(RendererTest, BuffersTexturesAndSamplerOfTheTable) {
  build(SAMPLE);
  struct Row {
    FakeObjectKind kind;
    std::string label;
    std::uint64_t size;  // bytes; texels for textures
    F format;
    std::uint32_t usage;
    // How many live objects share the label. Size and usage are checked on each of them.
    std::size_t count;
  };
  const std::uint32_t uniform = gpu::BUFFER_UNIFORM | gpu::BUFFER_COPY_DST;
  const std::uint32_t level = gpu::TEXTURE_SAMPLED | gpu::TEXTURE_RENDER_TARGET;
  // Format is compared for textures only, so the Rgba8Unorm in the buffer and sampler rows is a
  // filler. Bloom sizes halve the 640 × 400 surface per level, rounding down: mip 0 is 320 × 200,
  // mip 3 is 40 × 25 and mip 4 is 20 × 12. Mip 4 occurs once because the up chain is one level
  // shorter than the down chain.
  const std::vector<Row> rows{
      {FakeObjectKind::Buffer, "projection uniform", 64, F::Rgba8Unorm, uniform, 1},
      {FakeObjectKind::Buffer, "light params uniform", 64, F::Rgba8Unorm, uniform, 1},
      {FakeObjectKind::Buffer, "selection params uniform", 144, F::Rgba8Unorm, uniform, 2},
      {FakeObjectKind::Buffer, "paper params uniform", 64, F::Rgba8Unorm, uniform, 1},
      {FakeObjectKind::Buffer, "bloom params uniform", 16, F::Rgba8Unorm, uniform, 1},
      {FakeObjectKind::Buffer, "tonemap params uniform", 16, F::Rgba8Unorm, uniform, 1},
      {FakeObjectKind::Sampler, "atlas sampler", 0, F::Rgba8Unorm, 0, 1},
      {FakeObjectKind::Texture, "glyph atlas", 1024 * 1024, F::R8Unorm,
       gpu::TEXTURE_COPY_SRC | gpu::TEXTURE_COPY_DST | gpu::TEXTURE_SAMPLED, 1},
      {FakeObjectKind::Texture, "hdr render target", 640 * 400, F::Rgba16Float, level, 1},
      {FakeObjectKind::Texture, "compositor target", 640 * 400, F::Rgba8Unorm,
       gpu::TEXTURE_COPY_SRC | gpu::TEXTURE_SAMPLED | gpu::TEXTURE_RENDER_TARGET, 1},
      // Down and up chains share their labels level by level.
      {FakeObjectKind::Texture, "bloom mip 0", 320 * 200, F::Rg11B10Float, level, 2},
      {FakeObjectKind::Texture, "bloom mip 3", 40 * 25, F::Rg11B10Float, level, 2},
      {FakeObjectKind::Texture, "bloom mip 4", 20 * 12, F::Rg11B10Float, level, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    auto found = gpu->live(row.kind, row.label);
    // A wrong count ends the test here, as ASSERT returns from the test body; the checks inside
    // the loop let the remaining objects and rows run.
    ASSERT_EQ(found.size(), row.count);
    for (const auto* object : found) {
      EXPECT_EQ(object->size, row.size);
      EXPECT_EQ(object->usage, row.usage);
      if (row.kind == FakeObjectKind::Texture) {
        EXPECT_EQ(object->format, row.format);
      }
    }
  }
  // Both buffers carry the label "selection params uniform", so the count of 2 above cannot tell
  // whether the two fields point at different ones. The addresses can.
  EXPECT_NE(renderer->pipelines().selection_params.get(), renderer->pipelines().code_fill_params.get());
}

TEST_F(RendererTest, PipelinesOfTheTable) {
  build(SAMPLE);
  struct Row {
    const gpu::Pipeline* pipeline;
    const char* label;
    const char* module;
    const char* entry;
    const char* layout;
    const char* group_layout;
    gpu::VertexInput input;
    F format;
    // Empty for a pipeline without a blend state. In this table those are exactly the rows that
    // take no vertex buffer input: paper, the bloom steps, tonemap and blit.
    std::optional<gpu::BlendState> blend;
  };
  const RendererPipelines& p = renderer->pipelines();
  // Post-processing is optional and exists here because build() turns HDR on by default. With hdr
  // false this dereference would be invalid.
  const PostProcessing& post = *p.post;
  constexpr auto quad = gpu::VertexInput::GlyphVertex;
  constexpr auto none = gpu::VertexInput::FromIndex;
  // With HDR on, the scene pipelines target the float format, the bloom chain its own packed one,
  // and only tonemap and blit target the surface format.
  const F scene = F::Rgba16Float, bloom = F::Rg11B10Float, surface = F::Rgba8Unorm;
  // Seven pipelines share the solid bind group layout, so a change to that layout touches all of
  // them. The three bloom steps share one shader module and differ by fragment entry, and upsample
  // also needs its own layout for a second texture.
  const std::vector<Row> rows{
      {p.text.get(), "text pipeline", "text shader", "fs_main", "text pipeline layout", "text bind group layout", quad,
       scene, gpu::BLEND_ALPHA},
      {p.solid.get(), "solid pipeline", "solid shader", "fs_main", "solid pipeline layout", "solid bind group layout",
       quad, scene, gpu::BLEND_ALPHA},
      {p.bullet.get(), "bullet", "bullet", "fs_main", "bullet", "solid bind group layout", quad, scene,
       gpu::BLEND_PREMULTIPLIED},
      {p.selection.get(), "selection pipeline", "selection shader", "fs_main", "selection pipeline layout",
       "selection bind group layout", quad, scene, gpu::BLEND_ALPHA},
      {p.glow.get(), "glow pipeline", "glow shader", "fs_main", "glow pipeline layout", "solid bind group layout", quad,
       scene, gpu::BLEND_ADDITIVE},
      {p.particle_additive.get(), "particle additive", "particle additive", "fs_main", "particle additive",
       "solid bind group layout", quad, scene, gpu::BLEND_ADDITIVE_MAX},
      {p.particle_alpha.get(), "particle alpha", "particle alpha", "fs_main", "particle alpha",
       "solid bind group layout", quad, scene, gpu::BLEND_PREMULTIPLIED},
      {p.solid_additive.get(), "solid additive pipeline", "solid additive shader", "fs_main",
       "solid additive pipeline layout", "solid bind group layout", quad, scene, gpu::BLEND_ADDITIVE},
      {p.scrollbar.get(), "scrollbar pipeline", "scrollbar shader", "fs_main", "scrollbar pipeline layout",
       "solid bind group layout", quad, scene, gpu::BLEND_ALPHA},
      {p.paper.get(), "paper pipeline", "paper shader", "fs_main", "paper pipeline layout", "paper bind group layout",
       none, scene, std::nullopt},
      {post.bloom_threshold.get(), "bloom threshold", "bloom shader", "fs_threshold", "bloom threshold",
       "bloom bind group layout", none, bloom, std::nullopt},
      {post.bloom_downsample.get(), "bloom downsample", "bloom shader", "fs_blur", "bloom downsample",
       "bloom bind group layout", none, bloom, std::nullopt},
      {post.bloom_upsample.get(), "bloom upsample", "bloom shader", "fs_upsample", "bloom upsample",
       "bloom upsample bind group layout", none, bloom, std::nullopt},
      {post.tonemap.get(), "tonemap pipeline", "tonemap shader", "fs_main", "tonemap pipeline layout",
       "tonemap bind group layout", none, surface, std::nullopt},
      {post.blit.get(), "blit pipeline", "blit shader", "fs_main", "blit pipeline layout", "blit bind group layout",
       none, surface, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // The next line dereferences the pointer, so a missing pipeline has to stop the test here.
    ASSERT_NE(row.pipeline, nullptr);
    const gpu::PipelineDesc& desc = row.pipeline->desc();
    EXPECT_EQ(desc.label, row.label);
    EXPECT_EQ(desc.module_label, row.module);
    EXPECT_EQ(desc.fragment_entry, row.entry);
    EXPECT_EQ(desc.layout_label, row.layout);
    ASSERT_NE(desc.layout, nullptr);
    // The pipeline layout and the bind group layout have separate labels; this one checks which
    // bind group layout the pipeline was really made with.
    EXPECT_EQ(desc.layout->label(), row.group_layout);
    EXPECT_EQ(desc.vertex_input, row.input);
    EXPECT_EQ(desc.target_format, row.format);
    EXPECT_EQ(desc.blend, row.blend);
    EXPECT_EQ(live_count(FakeObjectKind::Pipeline, row.label), 1u);
  }
}

TEST_F(RendererTest, BindGroupLayoutsAndWiring) {
  build(SAMPLE);
  using K = gpu::BindingKind;
  struct LayoutRow {
    const char* label;
    // The position in the list is the binding number, so the order of the kinds matters.
    std::vector<K> kinds;
  };
  const RendererPipelines& p = renderer->pipelines();
  const std::vector<std::pair<const gpu::BindGroupLayout*, LayoutRow>> layouts{
      {p.text_layout.get(), {"text bind group layout", {K::UniformBuffer, K::Texture, K::Sampler, K::UniformBuffer}}},
      {p.solid_layout.get(), {"solid bind group layout", {K::UniformBuffer}}},
      {p.selection_layout.get(), {"selection bind group layout", {K::UniformBuffer, K::UniformBuffer}}},
      {p.paper_layout.get(), {"paper bind group layout", {K::UniformBuffer}}},
      {p.post->bloom_layout.get(), {"bloom bind group layout", {K::Texture, K::Sampler, K::UniformBuffer}}},
      {p.post->bloom_upsample_layout.get(),
       {"bloom upsample bind group layout", {K::Texture, K::Sampler, K::UniformBuffer, K::Texture}}},
      {p.post->tonemap_layout.get(),
       {"tonemap bind group layout", {K::Texture, K::Sampler, K::Texture, K::UniformBuffer}}},
      {p.post->blit_layout.get(), {"blit bind group layout", {K::Texture, K::Sampler}}},
  };
  for (const auto& [layout, row] : layouts) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(layout->label(), row.label);
    // Guards the indexing below: with fewer entries than kinds the loop would read past the end.
    ASSERT_EQ(layout->entries().size(), row.kinds.size());
    for (std::size_t i = 0; i < row.kinds.size(); ++i) {
      // Bindings must run from 0 without gaps and be stored in that order, as the wiring checks
      // further down index entries() by binding number.
      EXPECT_EQ(layout->entries()[i].binding, i);
      EXPECT_EQ(layout->entries()[i].kind, row.kinds[i]);
    }
  }

  // What each group binds, by label of the object at each binding.
  auto bound = [](const gpu::BindGroup& group) {
    std::vector<std::string> labels;
    // An entry refers to a buffer, a texture or a sampler. The first two are tested for null and
    // the sampler is what remains, so an entry with none of the three set would be dereferenced as
    // null.
    for (const gpu::BindGroupEntry& e : group.entries())
      labels.push_back(e.buffer != nullptr    ? e.buffer->label()
                       : e.texture != nullptr ? e.texture->label()
                                              : e.sampler->label());
    return labels;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(bound(renderer->text_group()),
            (V{"projection uniform", "glyph atlas", "atlas sampler", "light params uniform"}));
  EXPECT_EQ(renderer->text_group().label(), "text bind group");
  EXPECT_EQ(bound(*p.solid_group), (V{"projection uniform"}));
  EXPECT_EQ(bound(*p.selection_group), (V{"projection uniform", "selection params uniform"}));
  EXPECT_EQ(bound(*p.code_fill_group), (V{"projection uniform", "selection params uniform"}));
  // The two groups list identical labels, so only the addresses show that each reads its own
  // parameters. Swapping them would pass the label checks above.
  EXPECT_EQ(p.selection_group->entries()[1].buffer, p.selection_params.get());
  EXPECT_EQ(p.code_fill_group->entries()[1].buffer, p.code_fill_params.get());
  EXPECT_EQ(bound(*p.paper_group), (V{"paper params uniform"}));
  const HdrTargets& hdr = *renderer->hdr();
  // The sampler made for the atlas also serves the tonemap and blit groups, so a change to its
  // filtering would reach the post passes too.
  EXPECT_EQ(bound(*hdr.tonemap_group), (V{"hdr render target", "atlas sampler", "bloom mip 0", "tonemap params uniform"}));
  // Down and up levels share the label "bloom mip 0". The address shows that tonemap reads the
  // finished end of the up chain and not the first down level.
  EXPECT_EQ(hdr.tonemap_group->entries()[2].texture, &hdr.up.front().view());
  EXPECT_EQ(bound(*hdr.blit_group), (V{"compositor target", "atlas sampler"}));
  // One bloom group per down level and one upsample group per up level, so the groups can be
  // walked in step with the chains.
  EXPECT_EQ(hdr.bloom_groups.size(), hdr.down.size());
  EXPECT_EQ(hdr.upsample_groups.size(), hdr.up.size());
  EXPECT_TRUE(hdr.bloom_enabled);
  EXPECT_TRUE(hdr.copy_to_surface);
}

TEST_F(RendererTest, FirstWritesAndTheFlagsAtRest) {
  build(SAMPLE, 640, 400);
  const RendererPipelines& p = renderer->pipelines();
  auto projection = read_record<Uniforms>(*p.projection);
  // Maps pixels to clip space with y pointing down, stored column by column, with the translation
  // at indices 12 and 13. The corner (0, 0) goes to (-1, 1), and (640, 400) goes to (640 · 2/640 -
  // 1, 400 · -2/400 + 1) = (1, -1). At scroll offset 0 nothing is added to index 13.
  const std::array<float, 16> expected{2.0f / 640, 0, 0, 0, 0, -2.0f / 400, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
  EXPECT_EQ(projection.projection, expected);
  // Expected values are read from the current theme, so the test follows a change of theme values.
  // The shoulder below is a fixed number instead.
  auto theme = theme::current_theme();
  EXPECT_EQ(read_record<BloomParams>(*p.post->bloom_params).threshold, theme->bloom_threshold);
  auto tonemap = read_record<TonemapParams>(*p.post->tonemap_params);
  EXPECT_EQ(tonemap.shoulder, 0.85f);
  EXPECT_EQ(tonemap.bloom_intensity, theme->bloom_intensity);
  // The buffers written before the first frame: no others.
  std::vector<std::string> written;
  // Writes with a region and writes to targets named for the warm-up are left out, so that they
  // cannot be taken for uniform uploads.
  for (const auto& write : gpu->writes)
    if (!write.region && write.target.find("warm-up") == std::string::npos) written.push_back(write.target);
  // Creation must leave these three alone. They still hold their initial contents, which the test
  // of the two selection buffers further down relies on when it reads zeros from an unwritten one.
  for (const char* never : {"light params uniform", "selection params uniform", "paper params uniform"})
    EXPECT_EQ(std::count(written.begin(), written.end(), never), 0) << never;

  // A full frame is requested by the flag with an empty damage list; the rectangles are for
  // partial redraws.
  EXPECT_TRUE(renderer->pacer().full_frame);
  EXPECT_TRUE(renderer->pacer().damage.empty());
  EXPECT_EQ(renderer->pacer().rate, 0u);
  EXPECT_FALSE(renderer->instances_stale());
  EXPECT_FALSE(renderer->quads_dirty());
  EXPECT_FALSE(renderer->swap_due());
  EXPECT_FALSE(renderer->caret_snapped());
  EXPECT_EQ(renderer->scroll().offset(), 0.0f);
  EXPECT_EQ(renderer->scroll().viewport_height(), 400.0f);
  // The scroll range is taken from the first layout during creation, so scrolling is bounded
  // before any frame is drawn.
  EXPECT_EQ(renderer->scroll().content_height(), renderer->current_layout()->content_height);
  EXPECT_GT(renderer->content_height(), 0.0f);
  EXPECT_EQ(renderer->particles().scale(), 1.0f);
  // The following line dereferences the snapshot, so its absence must end the test.
  ASSERT_TRUE(renderer->animations().snapshot.has_value()) << "the first edit animates against the first layout";
  EXPECT_FALSE(renderer->animations().snapshot->instances.empty());
  EXPECT_TRUE(renderer->animations().animations.empty());
}

TEST_F(RendererTest, SixteenLayersWithTheirBuffersAndTheWashIndices) {
  build(SAMPLE);
  for (std::size_t i = 0; i < LAYER_COUNT; ++i) {
    const LayerSpec& spec = LAYER_SPECS[i];
    SCOPED_TRACE(spec.label);
    // The cast relies on the Layer enumerators and LAYER_SPECS being in the same order. Adding a
    // layer to one means adding it at the same place in the other.
    const QuadLayer& layer = renderer->layer(static_cast<Layer>(i));
    ASSERT_TRUE(layer.vertices && layer.indices);
    if (i == 0) {
      // The glyph layer grew to the first layout's glyphs.
      EXPECT_EQ(layer.index_count % 6, 0u);
      EXPECT_GT(layer.index_count, 0u);
      // A quad takes 6 indices and 128 vertex bytes, so 60 indices mean 10 quads and at least 1280
      // bytes. The buffer may be larger than its contents, hence the lower bound.
      EXPECT_GE(layer.vertex_bytes(), std::uint64_t{layer.index_count} / 6 * 128);
      continue;
    }
    EXPECT_EQ(layer.vertices->label(), std::string(spec.label) + " vertices");
    EXPECT_EQ(layer.indices->label(), std::string(spec.label) + " indices");
    // Capacity counts quads. A capacity of 128 gives 128 · 128 = 16384 vertex bytes and 128 · 24 =
    // 3072 index bytes, the 24 being six 32-bit indices.
    EXPECT_EQ(layer.vertex_bytes(), std::uint64_t{spec.capacity} * 128);
    EXPECT_EQ(layer.index_bytes(), std::uint64_t{spec.capacity} * 24);
    EXPECT_EQ(layer.vertices->usage(), gpu::BUFFER_VERTEX | gpu::BUFFER_COPY_DST);
    EXPECT_EQ(layer.indices->usage(), gpu::BUFFER_INDEX | gpu::BUFFER_COPY_DST);
    EXPECT_EQ(layer.index_count, 0u);
  }
  EXPECT_EQ(LAYER_SPECS[static_cast<std::size_t>(Layer::DebugOverlay)].capacity, 128u);
  // The wash layer's indices are already in its buffer although its index_count is still 0, as the
  // loop above checked. They form two triangles, 0-1-2 and 2-3-0, that share the edge between
  // corners 0 and 2.
  const auto& wash = FakeGpu::contents(*renderer->layer(Layer::JumpWash).indices);
  std::array<std::uint32_t, 6> indices{};
  std::memcpy(indices.data(), wash.data(), sizeof(indices));
  EXPECT_EQ(indices, (std::array<std::uint32_t, 6>{0, 1, 2, 2, 3, 0}));
}

TEST_F(RendererTest, ADocumentWithoutGlyphsStillHasAnEmptyGlyphLayer) {
  // With no glyphs the layer still gets buffers for one quad, 128 and 24 bytes, and not buffers of
  // size zero. The ASSERT on both buffers in the layer test depends on such buffers existing.
  build("");
  const QuadLayer& glyphs = renderer->layer(Layer::Glyph);
  EXPECT_EQ(glyphs.index_count, 0u);
  EXPECT_EQ(glyphs.vertices->label(), "glyph vertices");
  EXPECT_EQ(glyphs.vertex_bytes(), 128u);
  EXPECT_EQ(glyphs.index_bytes(), 24u);
}

TEST_F(RendererTest, WithoutHdrThereIsNoPostProcessingAndTheLogSaysSo) {
  // Must be constructed before build(), because the lines looked for at the end are logged while
  // the renderer is being created.
  testing::TargetLogCapture capture(RENDERER_LOG_TARGET);
  build(SAMPLE, 640, 400, /*hdr=*/false, /*copy=*/false);
  // Both the pipelines' post part and the renderer's targets are optional and are absent together,
  // so code that dereferences either must be sure HDR is active.
  EXPECT_FALSE(renderer->pipelines().post.has_value());
  EXPECT_FALSE(renderer->hdr().has_value());
  for (const char* label : {"hdr render target", "compositor target", "bloom mip 0"})
    EXPECT_EQ(live_count(FakeObjectKind::Texture, label), 0u) << label;
  for (const char* label : {"bloom threshold", "tonemap pipeline", "blit pipeline"})
    EXPECT_EQ(live_count(FakeObjectKind::Pipeline, label), 0u) << label;
  for (const char* label : {"bloom params uniform", "tonemap params uniform"})
    EXPECT_EQ(live_count(FakeObjectKind::Buffer, label), 0u) << label;
  // Without HDR there is no tonemap pass to convert the scene, so the scene pipelines are built
  // for the surface format from the start.
  EXPECT_EQ(renderer->pipelines().text->desc().target_format, F::Rgba8Unorm) << "the scene draws into the surface";
  auto lines = capture.lines();
  // Searches for the whole line, level prefix included, so any rewording of the message has to be
  // repeated here.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "info Rgba16Float not supported — running without HDR/bloom"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "info HDR supported: false, HDR pipeline active: false, blit mode: shader-blit"),
            lines.end());
}

TEST_F(RendererTest, SelectionAndCodeFillParamsAreDistinctBuffers) {
  build(SAMPLE);
  const RendererPipelines& p = renderer->pipelines();
  SelectionParams params;
  params.num_stops = 3;
  params.phase = 0.25f;
  // Writes the whole struct at offset 0 of one buffer only. If both fields named the same buffer,
  // the reads of code_fill_params below would give 3 and 0.25 in place of zeros.
  renderer->device().write_buffer(*p.selection_params, 0, std::as_bytes(std::span(&params, 1)));
  EXPECT_EQ(read_record<SelectionParams>(*p.selection_params).num_stops, 3u);
  EXPECT_EQ(read_record<SelectionParams>(*p.code_fill_params).num_stops, 0u);
  EXPECT_EQ(read_record<SelectionParams>(*p.code_fill_params).phase, 0.0f);
}

TEST_F(RendererTest, ResizeOutcomesAndTargets) {
  build(SAMPLE, 640, 400);
  struct Step {
    std::uint32_t width, height;
    ResizeOutcome outcome;
    std::uint32_t surface_width, surface_height;
  };
  // Each step starts from the surface the previous one left, so the order matters: the second 1920
  // × 1080 is unchanged only because of the first. A zero in either dimension keeps the old
  // surface. When both dimensions change, as from 641 × 300 to 1920 × 1080, the width decides the
  // outcome.
  const std::vector<Step> steps{
      {0, 0, ResizeOutcome::Unchanged, 640, 400},     // minimised: everything kept
      {640, 0, ResizeOutcome::Unchanged, 640, 400},
      {640, 400, ResizeOutcome::Unchanged, 640, 400},  // the size it has
      {640, 300, ResizeOutcome::HeightChanged, 640, 300},
      {641, 300, ResizeOutcome::WidthChanged, 641, 300},
      {1920, 1080, ResizeOutcome::WidthChanged, 1920, 1080},
      {1920, 1080, ResizeOutcome::Unchanged, 1920, 1080},
      {30, 30, ResizeOutcome::WidthChanged, 30, 30},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::PrintToString(std::array{step.width, step.height}));
    // Remembered by address, so an unchanged step can show that the target was kept and not
    // rebuilt at the same size.
    const gpu::Texture* hdr_before = &renderer->hdr()->hdr.view();
    // The flag is cleared and a rectangle planted, so that a real resize visibly sets the one and
    // empties the other, while an unchanged one leaves the flag down.
    renderer->pacer().full_frame = false;
    renderer->pacer().damage.push_back({1, 2, 3, 4});
    ResizeOutcome outcome = renderer->resize_targets(step.width, step.height);
    EXPECT_EQ(outcome, step.outcome);
    EXPECT_EQ(renderer->surface_width(), step.surface_width);
    EXPECT_EQ(renderer->surface_height(), step.surface_height);
    const HdrTargets& hdr = *renderer->hdr();
    EXPECT_EQ(hdr.hdr.width(), step.surface_width);
    EXPECT_EQ(hdr.compositor.height(), step.surface_height);
    EXPECT_EQ(hdr.down.front().width(), std::max(step.surface_width / 2, 1u));
    EXPECT_EQ(live_count(FakeObjectKind::Texture, "hdr render target"), 1u) << "the old target is released";
    // The group refers to the resized textures and has to be made anew with them; a count of 1
    // shows that the former group did not linger.
    EXPECT_EQ(live_count(FakeObjectKind::BindGroup, "tonemap bind group"), 1u);
    if (step.outcome == ResizeOutcome::Unchanged) {
      EXPECT_EQ(&hdr.hdr.view(), hdr_before);
      EXPECT_FALSE(renderer->pacer().full_frame);
    } else {
      EXPECT_TRUE(renderer->instances_stale());
      EXPECT_TRUE(renderer->pacer().full_frame);
      EXPECT_TRUE(renderer->pacer().damage.empty());
    }
  }
  // 30 × 30: three down levels, two up levels, upsample groups wired to them.
  const HdrTargets& hdr = *renderer->hdr();
  // Halving 30 gives 15, 7 and 3, which are the three down levels; the up chain has one fewer.
  EXPECT_EQ(hdr.down.size(), 3u);
  EXPECT_EQ(hdr.up.size(), 2u);
  // The last upsample group reads the deepest down level at binding 0, which is where the way back
  // up begins.
  EXPECT_EQ(hdr.upsample_groups.back()->entries()[0].texture, &hdr.down.back().view());
  EXPECT_EQ(live_count(FakeObjectKind::Pipeline, "bloom threshold"), 1u) << "pipelines survive resizes";
}

TEST_F(RendererTest, ATinySurfaceBloomsFromOneLevel) {
  build(SAMPLE, 640, 400);
  renderer->resize_targets(8, 6);
  const HdrTargets& hdr = *renderer->hdr();
  ASSERT_EQ(hdr.down.size(), 1u);
  EXPECT_TRUE(hdr.up.empty());
  EXPECT_TRUE(hdr.upsample_groups.empty());
  // 8 × 6 leaves a single 4 × 3 level and no up chain. Tonemap then has to read that down level,
  // since up.front() on an empty chain would be invalid.
  EXPECT_EQ(hdr.tonemap_group->entries()[2].texture, &hdr.down.front().view());
}

TEST_F(RendererTest, AShrinkSnapsARestingOffsetAndClampsAFollowTarget) {
  std::string long_text;
  for (int i = 0; i < 60; ++i) long_text += "A paragraph of the long document that fills many screens.\n\n";
  build(long_text, 640, 400);
  fx::ScrollController& scroll = renderer->scroll();
  const float max_before = scroll.max_offset();
  // The window grows by 300 px below, so the range must exceed that for an end other than 0 to
  // remain. Otherwise the snap would be checked against a document that no longer scrolls.
  ASSERT_GT(max_before, 300.0f);
  scroll.scroll_to(max_before);
  // A taller window has less to scroll: the resting offset snaps to the new end.
  renderer->resize_targets(640, 700);
  EXPECT_EQ(scroll.offset(), scroll.max_offset());
  EXPECT_LT(scroll.max_offset(), max_before);

  scroll.scroll_to(0);
  // Easing sets a target and leaves the offset at 0. The growth from 700 to 900 then puts that
  // target past the new end, so it must be pulled back while the easing stays active.
  scroll.ease_to(scroll.max_offset());
  renderer->resize_targets(640, 900);
  EXPECT_TRUE(scroll.target_active());
  EXPECT_EQ(scroll.target(), scroll.max_offset());
}

TEST_F(RendererTest, ScaleChangesBelowEpsilonAreIgnored) {
  build(SAMPLE);
  RenderTextState& text = renderer->text();
  // Grown beforehand so that a reset shows: the atlas begins at an edge of 1024, grows to 2048,
  // and only a scale change that is really applied brings it back to 1024.
  text.atlas.grow();
  const std::size_t entries = text.atlas.entry_count();
  ASSERT_GT(entries, 0u);
  renderer->pacer().full_frame = false;

  // The difference is far below the spacing of floats near 1, about 1.2e-7, so the stored factor
  // could not even represent it. Reacting would throw away the atlas and the snapshot for nothing.
  EXPECT_FALSE(renderer->set_scale_factor(1.0 + 1e-8));
  EXPECT_EQ(text.atlas.entry_count(), entries);
  EXPECT_EQ(text.atlas.edge(), 2048u);
  EXPECT_FALSE(renderer->pacer().full_frame);
  EXPECT_FALSE(renderer->instances_stale());
  EXPECT_TRUE(renderer->animations().snapshot.has_value());

  // A real change empties the atlas and drops the animation snapshot, so the glyph instances are
  // marked stale and a full frame is requested.
  EXPECT_TRUE(renderer->set_scale_factor(1.5));
  EXPECT_EQ(renderer->scale_factor(), 1.5f);
  EXPECT_EQ(renderer->particles().scale(), 1.5f);
  EXPECT_EQ(text.atlas.entry_count(), 0u);
  EXPECT_EQ(text.atlas.edge(), 1024u);
  EXPECT_EQ(live_count(FakeObjectKind::Texture, "glyph atlas"), 1u);
  // Compared by address, because old and new atlas textures carry the same label.
  EXPECT_EQ(renderer->text_group().entries()[1].texture, &text.atlas.texture()) << "the text group reads the new atlas";
  EXPECT_FALSE(renderer->animations().snapshot.has_value());
  EXPECT_TRUE(renderer->instances_stale());
  EXPECT_TRUE(renderer->pacer().full_frame);
}

TEST_F(RendererTest, AGrowthDuringAGlideRescalesEveryHeldUvOnce) {
  build(SAMPLE);
  fx::animation::AnimationSet& set = renderer->animations();
  ASSERT_TRUE(set.snapshot.has_value());
  // Every glyph moves down a line: a glide of the whole text.
  std::vector<fx::animation::GlyphInstance> moved = set.snapshot->instances;
  // Only the rectangles move; the atlas keys and uvs stay as they were, so old and new instances
  // still show the same glyphs.
  for (auto& instance : moved) instance.rect.y += 30.0f;
  fx::animation::plan_layout_animations(set, fx::animation::make_glyph_snapshot(moved, set.snapshot->content_height),
                                        editor::EditHint::none(), 0.0f, 400.0f);
  ASSERT_FALSE(set.animations.empty());
  ASSERT_FALSE(renderer->marker_quads().empty());
  // A copy, not a reference, because the growth below rescales the quads held by the renderer.
  const auto marker_before = renderer->marker_quads().front().uv;

  RenderTextState& text = renderer->text();
  ASSERT_TRUE(text.atlas.grow());
  // The growth has to be handed on after grow(), since the atlas updates its own entries but not
  // the uvs that the renderer and its animations hold.
  renderer->after_atlas_growth(text.atlas.take_growths());

  for (const auto& animation : set.animations) {
    const text_layout::AtlasEntry* entry = text.atlas.entry_for(animation.to.atlas_key);
    ASSERT_NE(entry, nullptr);
    // Both ends of a glide hold their own uv, so both must match the grown atlas; a missed one
    // would sample the wrong place for part of the animation.
    EXPECT_EQ(animation.to.uv, entry->uv);
    EXPECT_EQ(animation.from.uv, entry->uv);
  }
  for (const auto& instance : set.snapshot->instances)
    EXPECT_EQ(instance.uv, text.atlas.entry_for(instance.atlas_key)->uv);
  // The edge doubles from 1024 to 2048, so each uv halves: 0.5 becomes 0.25. Applying the same
  // growth twice would give 0.125 and fail here.
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(renderer->marker_quads().front().uv[i], marker_before[i] * 0.5f);
  EXPECT_EQ(renderer->text_group().entries()[1].texture, &text.atlas.texture());
  EXPECT_EQ(live_count(FakeObjectKind::BindGroup, "text bind group"), 1u);
}

}  // namespace
}  // namespace tessary::rendering
