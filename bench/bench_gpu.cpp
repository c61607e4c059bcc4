// The GPU side of drawing text on llvmpipe through surfaceless EGL: the
// glyph atlas (a new glyph, a cached lookup, a growth), the band layout for
// rendering, quad geometry, compiling the programs and the fill cost of each
// pass of a 1280 × 800 frame (wall and process CPU time: llvmpipe draws on
// threads of its own). Run with MESA_SHADER_CACHE_DISABLE=true for the cold
// compile figure.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/clock.h"
#include "corpus/corpus.h"
#include "editor/target.h"
#include "markdown/from_markdown.h"
#include "platform/linux/gl_device.h"
#include "rendering/glyph_atlas.h"
#include "rendering/quad_geometry.h"
#include "rendering/render_layout.h"
#include "rendering/uniforms.h"

namespace {

using namespace tessary;

// Made on the first call and shared by the whole program. Without a device no benchmark here can
// run, so a failure prints its reason and ends the process.
gpu::Device& device() {
  static gpu::Device* made = [] {
    auto created = gpu::create_headless_device(1280, 800);
    if (!created) {
      std::fprintf(stderr, "no headless GL: %s\n", created.error().message.c_str());
      std::exit(1);
    }
    // Ownership is given up on purpose: the device is not destroyed at exit, so it outlasts every
    // static object that holds GPU resources.
    return created->release();
  }();
  return *made;
}

text_layout::FontFaces& fonts() {
  static text_layout::FontFaces faces;
  return faces;
}

// Valid glyph ids run from 0 to one less than this number.
std::uint32_t glyph_count() {
  return static_cast<std::uint32_t>(text_layout::face_for_size(*fonts().variant(0), 18).face->num_glyphs);
}

// Asks for a glyph id this atlas has not seen in each iteration, so every call takes the path of a
// miss. Id 0, by convention the missing-glyph box, is left out.
void BM_AtlasNewGlyph18px(benchmark::State& state) {
  auto atlas = std::make_unique<rendering::GlyphAtlas>(device());
  const std::uint32_t glyphs = glyph_count();
  std::uint32_t id = 1;
  for (auto _ : state) {
    // The ids of the font are used up. A fresh atlas makes them all new again; going on would ask
    // for an id the font does not have. For a font of 3 glyphs the ids would run 1, 2, then 1
    // again in a new atlas.
    if (id == glyphs) {
      state.PauseTiming();
      atlas = std::make_unique<rendering::GlyphAtlas>(device());
      id = 1;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(atlas->glyph({18, id++, 0}, fonts()));
  }
  // Waits only after the loop, so the figure is what the caller pays for a new glyph, and no work
  // is left over for the next benchmark.
  gpu::finish_gpu_work();
}
BENCHMARK(BM_AtlasNewGlyph18px);

void BM_AtlasCachedLookup(benchmark::State& state) {
  rendering::GlyphAtlas atlas(device());
  for (std::uint32_t id = 1; id < 200; ++id) atlas.glyph({18, id, 0}, fonts());
  std::uint32_t id = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(atlas.glyph({18, id, 0}, fonts()));
    // Runs through 1 to 198 and back to 1: 197 gives 198, and 198 gives 1. All of these were
    // loaded above, so each lookup is a hit.
    id = id % 198 + 1;
  }
}
BENCHMARK(BM_AtlasCachedLookup);

// Fills an atlas with 2,000 glyphs while the timer is paused, then times one growth together with
// the GPU work it causes.
void BM_AtlasGrowth1024To2048With2000Entries(benchmark::State& state) {
  std::vector<unsigned char> bitmap(12 * 16, 200);
  // Takes the place of the font rasteriser and returns the same 12 × 16 bitmap for every key, so
  // filling needs no font work. The result points into the vector above, which is declared outside
  // the loop and so outlives each atlas.
  auto small = [&](text_layout::FontFaces&, const text_layout::GlyphKey&)
      -> std::expected<std::optional<rendering::RasterisedGlyph>, std::string> {
    return rendering::RasterisedGlyph{9, 1, 12, 12, 16, 12, bitmap.data()};
  };
  for (auto _ : state) {
    state.PauseTiming();
    rendering::GlyphAtlas atlas(device(), small);
    // 2,000 bitmaps of 192 pixels come to 384,000, well under the 1,048,576 of a 1024 × 1024
    // atlas, which leaves the growth to the call below.
    for (std::uint32_t id = 0; id < 2000; ++id) atlas.glyph({18, id, 0}, fonts());
    // Without this wait, uploads still queued from the filling would be charged to the growth.
    gpu::finish_gpu_work();
    state.ResumeTiming();
    atlas.grow();
    gpu::finish_gpu_work();
    state.PauseTiming();
    // An edge of 2048 shows that the atlas doubled exactly once, and the count that no entry was
    // lost. Otherwise the time would belong to some other case.
    if (atlas.edge() != 2048 || atlas.entry_count() != 2000) state.SkipWithError("the atlas did not grow as set up");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AtlasGrowth1024To2048With2000Entries)->Unit(benchmark::kMicrosecond)->Iterations(30);

// The corpus in an editor with its full layout and one band in the middle, shared by the layout
// benchmarks and Frame. The clock is declared first because the editor's initialiser is given it.
struct CorpusLayout {
  FakeClock clock;
  editor::Editor editor{editor::WysiwygEditor(
      document::Document::from_parsed(markdown::from_markdown(corpus::generate_novel())), clock)};
  rendering::RenderTextState text{device()};
  text_layout::SharedDocumentLayout layout;
  text_layout::LayoutBand band;

  CorpusLayout() {
    auto styles = editor.style_snapshot();
    layout = text_layout::layout_document(text.engine, editor.text(), *styles, 1280, 1, text.fonts,
                                          text_layout::text_metrics_for_size(0), editor::EditHint::none());
    // Starts the band at the middle entry of tops, number 4,500 of 9,000. An empty document falls
    // back to 0, because there would be no entry to read.
    band = {layout->tops.empty() ? 0.0f : layout->tops[layout->tops.size() / 2], 800};
  }
};

// Never deleted, for the same reason as the device: its atlas holds GPU resources that would
// otherwise be released while the process shuts down.
CorpusLayout& corpus_layout() {
  static CorpusLayout* made = new CorpusLayout();
  return *made;
}

void BM_LayoutBandForRenderMidCorpusWarmAtlas(benchmark::State& state) {
  CorpusLayout& corpus = corpus_layout();
  // Without this call the first iteration would also pay for loading the band's glyphs into the
  // atlas.
  rendering::layout_band_for_render(corpus.text, *corpus.layout, corpus.band);  // warms the atlas
  std::size_t quads = 0;
  for (auto _ : state) {
    auto result = rendering::layout_band_for_render(corpus.text, *corpus.layout, corpus.band);
    quads = result.text_quads.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(BM_LayoutBandForRenderMidCorpusWarmAtlas)->Unit(benchmark::kMicrosecond);

// The band build alone, without the atlas: the share of the figure above
// that is the layout engine's.
void BM_BuildTextLayoutMidCorpus(benchmark::State& state) {
  CorpusLayout& corpus = corpus_layout();
  for (auto _ : state) benchmark::DoNotOptimize(text_layout::build_text_layout(*corpus.layout, corpus.band));
}
BENCHMARK(BM_BuildTextLayoutMidCorpus)->Unit(benchmark::kMicrosecond);

void BM_PushGlyphQuad7500(benchmark::State& state) {
  std::vector<text_layout::GlyphQuad> quads(7500);
  // Lays the quads out in rows of 100, 9 px apart across and 20 px down: quad 250 lands at x 450,
  // y 40.
  for (std::size_t i = 0; i < quads.size(); ++i)
    quads[i] = {{0.1f, 0.1f, 0.1f, 1}, {0.1f, 0.2f, 0.11f, 0.21f}, i, float(i % 100) * 9, float(i / 100) * 20, 8, 12};
  rendering::QuadVertices vertices;
  rendering::QuadIndices indices;
  for (auto _ : state) {
    rendering::push_glyph_quad(quads, 140, vertices, indices);
    benchmark::DoNotOptimize(vertices.data());
  }
}
BENCHMARK(BM_PushGlyphQuad7500)->Unit(benchmark::kMicrosecond);

// Builds a pipeline for each program value from 0 up. They are never drawn with, so all can share
// one vertex input and one target format.
void BM_CompileAndLinkEveryProgram(benchmark::State& state) {
  for (auto _ : state) {
    // Lives inside the loop, so the pipelines are gone before the next iteration builds them
    // again.
    std::vector<std::unique_ptr<gpu::Pipeline>> pipelines;
    for (std::size_t p = 0; p < gpu::PROGRAM_COUNT; ++p)
      pipelines.push_back(device().create_pipeline({"bench", static_cast<gpu::Program>(p), nullptr,
                                                    gpu::VertexInput::GlyphVertex, std::nullopt,
                                                    gpu::TextureFormat::Rgba16Float}));
    // Waits here so that work the driver puts off is counted too.
    gpu::finish_gpu_work();
  }
}
BENCHMARK(BM_CompileAndLinkEveryProgram)->Unit(benchmark::kMillisecond)->Iterations(5);

// A 1280 × 800 frame: paper, a screen of corpus glyphs, the bloom chain and
// the tone-mapping pass, each timed alone and all together.
struct Frame {
  static constexpr std::uint32_t W = 1280, H = 800;
  // Declared first, since the initialisers below create their objects from it. In this struct
  // "gpu." means this device, while "gpu::" still means the namespace, because a name before :: is
  // looked up only among namespaces and types.
  gpu::Device& gpu = device();
  // Floating point, so that light values above 1 survive until the tone-mapping pass brings them
  // into the 8-bit compositor target.
  std::unique_ptr<gpu::Texture> hdr = gpu.create_texture(
      {"hdr render target", W, H, gpu::TextureFormat::Rgba16Float, gpu::TEXTURE_RENDER_TARGET | gpu::TEXTURE_SAMPLED});
  std::unique_ptr<gpu::Texture> compositor = gpu.create_texture(
      {"compositor target", W, H, gpu::TextureFormat::Rgba8Unorm,
       gpu::TEXTURE_RENDER_TARGET | gpu::TEXTURE_SAMPLED | gpu::TEXTURE_COPY_SRC});
  std::unique_ptr<gpu::Sampler> sampler = gpu.create_sampler({"atlas sampler"});
  std::vector<std::unique_ptr<gpu::Texture>> down, up;
  std::unique_ptr<gpu::Buffer> paper_params, view, light, bloom_params, tonemap_params;
  std::unique_ptr<gpu::Pipeline> paper, text, threshold, blur, upsample, tonemap;
  std::unique_ptr<gpu::BindGroup> paper_group, text_group, tonemap_group;
  std::vector<std::unique_ptr<gpu::BindGroup>> down_groups, up_groups;
  rendering::QuadLayer glyphs;
  std::size_t quad_count = 0;

  // Creates a uniform buffer of exactly the record's size and fills it once. The bytes are copied
  // as they lie in memory, so T must be a plain record laid out the way the shader reads it.
  template <typename T>
  std::unique_ptr<gpu::Buffer> uniform(const T& record) {
    auto buffer = gpu.create_buffer({"uniform", sizeof(T), gpu::BUFFER_UNIFORM | gpu::BUFFER_COPY_DST});
    gpu.write_buffer(*buffer, 0, std::as_bytes(std::span(&record, 1)));
    return buffer;
  }
  std::unique_ptr<gpu::Pipeline> pipeline(gpu::Program program, gpu::VertexInput input,
                                          std::optional<gpu::BlendState> blend, gpu::TextureFormat format) {
    return gpu.create_pipeline({"bench", program, nullptr, input, blend, format});
  }

  // The order matters: textures, buffers and pipelines come before the bind groups that point to
  // them, and the band is laid out before the atlas size and texture are read.
  Frame() {
    constexpr auto none = gpu::VertexInput::FromIndex;
    constexpr auto bloom = gpu::TextureFormat::Rg11B10Float;
    std::uint32_t w = W, h = H;
    // Each level halves the one before: 640 × 400, 320 × 200, 160 × 100, 80 × 50 and 40 × 25. The
    // lower limit of 1 keeps a tiny frame from asking for a texture of size zero.
    for (int level = 0; level < 5; ++level) {
      std::uint32_t lw = std::max(w / 2, 1u), lh = std::max(h / 2, 1u);
      down.push_back(gpu.create_texture({"bloom mip", lw, lh, bloom, gpu::TEXTURE_RENDER_TARGET | gpu::TEXTURE_SAMPLED}));
      // Checked after the texture is added, so there is at least one level even for a tiny frame;
      // the tone-mapping group relies on down[0]. At 1280 × 800 the loop runs through all five
      // levels.
      if (w < 10 || h < 10) break;
      w = lw, h = lh;
    }
    // One texture fewer than on the way down, each the size of the down level with the same index:
    // four here, from 640 × 400 to 80 × 50.
    for (std::size_t i = 0; i + 1 < down.size(); ++i)
      up.push_back(gpu.create_texture({"bloom up", down[i]->width(), down[i]->height(), bloom,
                                       gpu::TEXTURE_RENDER_TARGET | gpu::TEXTURE_SAMPLED}));
    rendering::PaperParams pp;
    pp.background = {0.95f, 0.93f, 0.88f, 1};
    pp.viewport_size = {float(W), float(H)};
    pp.intensity = 0.02f;
    pp.scale_factor = 1;
    pp.vignette_strength = 0.3f;
    pp.vignette_color = {0.8f, 0.75f, 0.7f, 1};
    paper_params = uniform(pp);
    bloom_params = uniform(rendering::BloomParams{0.8f, {}});
    tonemap_params = uniform(rendering::TonemapParams{0.85f, 0.5f, {}});
    // Each pipeline's format has to match the target its pass draws into: 16-bit float for paper
    // and text, the bloom format for the chain, 8-bit for the compositor. Text alone blends,
    // because its glyphs go on top of the paper.
    paper = pipeline(gpu::Program::Paper, none, std::nullopt, gpu::TextureFormat::Rgba16Float);
    text = pipeline(gpu::Program::Text, gpu::VertexInput::GlyphVertex, gpu::BLEND_ALPHA, gpu::TextureFormat::Rgba16Float);
    threshold = pipeline(gpu::Program::BloomThreshold, none, std::nullopt, bloom);
    blur = pipeline(gpu::Program::BloomBlur, none, std::nullopt, bloom);
    upsample = pipeline(gpu::Program::BloomUpsample, none, std::nullopt, bloom);
    tonemap = pipeline(gpu::Program::Tonemap, none, std::nullopt, gpu::TextureFormat::Rgba8Unorm);
    paper_group = gpu.create_bind_group({"paper bind group", nullptr, {{0, paper_params.get(), nullptr, nullptr}}});
    // Level 0 reads the frame itself and every other level the one before it, so down[1] is made
    // from down[0].
    for (std::size_t i = 0; i < down.size(); ++i)
      down_groups.push_back(gpu.create_bind_group(
          {"bloom bind group", nullptr,
           {{0, nullptr, i == 0 ? hdr.get() : down[i - 1].get(), nullptr}, {1, nullptr, nullptr, sampler.get()},
            {2, bloom_params.get(), nullptr, nullptr}}}));
    // Each step reads the next smaller result and the down level of its own size. With four steps,
    // up[3] reads down[4] and down[3], and up[0] reads up[1] and down[0].
    for (std::size_t i = 0; i < up.size(); ++i)
      up_groups.push_back(gpu.create_bind_group(
          {"bloom upsample bind group", nullptr,
           {{0, nullptr, i + 1 < up.size() ? up[i + 1].get() : down.back().get(), nullptr},
            {1, nullptr, nullptr, sampler.get()}, {2, bloom_params.get(), nullptr, nullptr},
            {3, nullptr, down[i].get(), nullptr}}}));
    // Reads the frame and the finished bloom, which is up[0], or down[0] when there is only one
    // level.
    tonemap_group = gpu.create_bind_group({"tonemap bind group", nullptr,
                                           {{0, nullptr, hdr.get(), nullptr}, {1, nullptr, nullptr, sampler.get()},
                                            {2, nullptr, up.empty() ? down[0].get() : up[0].get(), nullptr},
                                            {3, tonemap_params.get(), nullptr, nullptr}}});

    CorpusLayout& corpus = corpus_layout();
    auto band = rendering::layout_band_for_render(corpus.text, *corpus.layout, corpus.band);
    // The band reaches beyond the window, so only quads whose top edge lies within the 800 px from
    // the scroll position are kept. One that starts just above is left out, even if it reaches
    // into view.
    std::vector<text_layout::GlyphQuad> screen;
    for (const auto& q : band.text_quads)
      if (q.y >= corpus.band.scroll_offset && q.y < corpus.band.scroll_offset + float(H)) screen.push_back(q);
    quad_count = screen.size();
    rendering::QuadVertices vertices;
    rendering::QuadIndices indices;
    rendering::push_glyph_quad(screen, 140, vertices, indices);
    glyphs = rendering::create_instance_buffer(gpu, "glyph", 1);
    rendering::ensure_glyph_buffers(glyphs, gpu, vertices, indices);
    float top = corpus.band.scroll_offset;
    // Column by column, a matrix from document pixels to clip space. x = 0 maps to -1 and x = 1280
    // to 1. y is flipped and shifted by the scroll position: y = top gives 1 and y = top + 800
    // gives -1.
    view = uniform(rendering::Uniforms{{2.0f / W, 0, 0, 0, 0, -2.0f / H, 0, 0, 0, 0, 1, 0, -1, 1 + 2 * top / H, 0, 1}});
    rendering::LightParams lp;
    // In document coordinates like the quads, so the scroll offset is added: the light sits 300 px
    // below the top of the view.
    lp.cursor_pos = {400, top + 300};
    lp.light_radius = 150;
    lp.intensity = 0.6f;
    // Read after the band was laid out, as is the texture in the bind group below. If loading the
    // glyphs made the atlas grow, these are the values after the growth.
    lp.atlas_size = static_cast<float>(corpus.text.atlas.edge());
    lp.specular_power = 4;
    lp.scale_factor = 1;
    lp.ink_roughness = 0.3f;
    lp.ink_strike_depth = 0.5f;
    lp.jump_fade = 1;
    light = uniform(lp);
    text_group = gpu.create_bind_group({"text bind group", nullptr,
                                        {{0, view.get(), nullptr, nullptr},
                                         {1, nullptr, &corpus.text.atlas.texture(), nullptr},
                                         {2, nullptr, nullptr, sampler.get()},
                                         {3, light.get(), nullptr, nullptr}}});
  }

  void paper_pass() {
    gpu.begin_pass({"paper", hdr.get(), std::nullopt, std::nullopt});
    gpu.draw_triangle(*paper, *paper_group);
    gpu.end_pass();
  }
  void text_pass() {
    gpu.begin_pass({"text", hdr.get(), std::nullopt, std::nullopt});
    gpu.draw_indexed(*text, *text_group, glyphs.draw());
    gpu.end_pass();
  }
  // Nine passes at this size: five down, starting with the threshold on the frame, then four up.
  // Each one reads what an earlier one drew, so neither loop can run the other way round.
  void bloom_chain() {
    for (std::size_t i = 0; i < down.size(); ++i) {
      gpu.begin_pass({"bloom", down[i].get(), std::nullopt, std::nullopt});
      gpu.draw_triangle(i == 0 ? *threshold : *blur, *down_groups[i]);
      gpu.end_pass();
    }
    // Counts 3, 2, 1, 0 with an unsigned index and does nothing when there are no up levels.
    for (std::size_t i = up.size(); i-- > 0;) {
      gpu.begin_pass({"bloom up", up[i].get(), std::nullopt, std::nullopt});
      gpu.draw_triangle(*upsample, *up_groups[i]);
      gpu.end_pass();
    }
  }
  void tonemap_pass() {
    gpu.begin_pass({"tonemap", compositor.get(), std::nullopt, std::nullopt});
    gpu.draw_triangle(*tonemap, *tonemap_group);
    gpu.end_pass();
  }
};

// Built on first use and never deleted, like the corpus layout and the device whose objects it
// points to.
Frame& frame() {
  static Frame* made = new Frame();
  return *made;
}

// The pass is a template argument, so a single body serves all four and each becomes a benchmark
// of its own, named at its registration.
template <void (Frame::*pass)()>
void BM_FillPass(benchmark::State& state) {
  Frame& f = frame();
  // Clears what building the frame or an earlier benchmark left queued, which the first iteration
  // would otherwise pay for.
  gpu::finish_gpu_work();
  for (auto _ : state) {
    (f.*pass)();
    // Waits in every iteration, so the time covers the drawing and not just the handing over of
    // commands.
    gpu::finish_gpu_work();
  }
  state.counters["quads"] = static_cast<double>(f.quad_count);
}
// Wall time decides how long the benchmark runs, and the CPU column sums all threads of the
// process. A CPU figure well above the wall time shows the drawing spread over several threads.
BENCHMARK(BM_FillPass<&Frame::paper_pass>)->Name("BM_Fill1280x800/paper")->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_FillPass<&Frame::text_pass>)->Name("BM_Fill1280x800/text")->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_FillPass<&Frame::bloom_chain>)->Name("BM_Fill1280x800/bloom_chain")->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_FillPass<&Frame::tonemap_pass>)->Name("BM_Fill1280x800/tonemap")->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_Fill1280x800WholeFrame(benchmark::State& state) {
  Frame& f = frame();
  gpu::finish_gpu_work();
  for (auto _ : state) {
    // Text needs the paper beneath it, the bloom chain reads the finished frame, and tone mapping
    // reads both. With one wait at the end instead of one per pass, the time need not equal the
    // sum of the four.
    f.paper_pass();
    f.text_pass();
    f.bloom_chain();
    f.tonemap_pass();
    gpu::finish_gpu_work();
  }
  state.counters["quads"] = static_cast<double>(f.quad_count);
}
BENCHMARK(BM_Fill1280x800WholeFrame)->Name("BM_Fill1280x800/whole_frame")->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
