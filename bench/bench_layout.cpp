// The layout engine on the corpus novel in rich mode: a 1280 px window at
// scale 1 (a 640 px column), Comfortable text (18 px).
//   - a full layout on an empty cache, with the worker pool and on one
//     thread, beside bare HarfBuzz shaping every paragraph once with the
//     same faces (the floor for any layout that shapes everything);
//   - one typed character mid-corpus, beside a 10 KB document;
//   - a restyle after a theme change and a relayout of unchanged text;
//   - the band of a 1280x800 window mid-corpus, and the queries on it;
//   - the memory a DocumentLayout of the corpus holds (an allocation hook).
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <pango/pangofc-fontmap.h>
#include <pango/pangoft2.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>

#include "core/clock.h"
#include "corpus/corpus.h"
#include "editor/target.h"
#include "markdown/from_markdown.h"
#include "text_layout/engine/layout_engine.h"
#include "text_layout/query.h"
#include "theme/theme.h"

// Live heap bytes, for the memory figure.
namespace {
std::atomic<std::int64_t> live_bytes{0};
}  // namespace

void* operator new(std::size_t size) {
  void* pointer = std::malloc(size == 0 ? 1 : size);
  if (pointer == nullptr) throw std::bad_alloc();
  live_bytes.fetch_add(static_cast<std::int64_t>(malloc_usable_size(pointer)), std::memory_order_relaxed);
  return pointer;
}
void operator delete(void* pointer) noexcept {
  if (pointer == nullptr) return;
  live_bytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(pointer)), std::memory_order_relaxed);
  std::free(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }

namespace {

using namespace tessary;
using namespace tessary::text_layout;
using namespace std::chrono_literals;

constexpr float kWidth = 1280;

FakeClock& bench_clock() {
  static FakeClock clock;
  return clock;
}

editor::Editor rich_editor(const std::string& markdown) {
  return editor::Editor(editor::WysiwygEditor(
      document::Document::from_parsed(markdown::from_markdown(markdown)), bench_clock()));
}

editor::Editor& corpus_editor() {
  static editor::Editor editor = rich_editor(corpus::generate_novel());
  return editor;
}

const std::shared_ptr<const ShapingFaces>& faces() {
  static const std::shared_ptr<const ShapingFaces> shared = std::make_shared<const ShapingFaces>();
  return shared;
}

FontFaces& fonts() {
  static FontFaces faces;
  return faces;
}

std::size_t pool_size() { return std::max(1u, std::thread::hardware_concurrency()) - 1; }

SharedDocumentLayout lay_out(LayoutEngine& engine, editor::Editor& editor, const editor::EditHint& hint) {
  std::unique_ptr<editor::StyleSnapshot> styles = editor.style_snapshot();
  return layout_document(engine, editor.text(), *styles, kWidth, 1, fonts(), text_metrics_for_size(0), hint);
}

std::size_t glyph_count(const DocumentLayout& layout) {
  std::size_t glyphs = 0;
  for (const SharedParagraphLayout& paragraph : layout.paragraphs) {
    if (paragraph->shaped) glyphs += paragraph->shaped->glyphs.size();
  }
  return glyphs;
}

void full_layout(benchmark::State& state, std::size_t workers) {
  editor::Editor& editor = corpus_editor();
  std::size_t glyphs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    LayoutEngine engine(faces());
    if (workers > 0) engine.start_workers(workers);
    state.ResumeTiming();
    glyphs = glyph_count(*lay_out(engine, editor, editor::EditHint::none()));
  }
  state.counters["glyphs"] = static_cast<double>(glyphs);
  state.counters["ns_per_glyph"] = benchmark::Counter(static_cast<double>(glyphs),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
// The argument is the number of workers beside the engine's thread; 0 is
// the default pool, one fewer than the machine's threads.
void BM_FullLayoutPool(benchmark::State& state) {
  full_layout(state, state.range(0) == 0 ? pool_size() : static_cast<std::size_t>(state.range(0)));
}
void BM_FullLayoutOneThread(benchmark::State& state) { full_layout(state, 0); }
BENCHMARK(BM_FullLayoutPool)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullLayoutOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: every paragraph of the same text shaped once by HarfBuzz alone,
// with the body face at 18 px and the same buffer settings.
void BM_BareHarfBuzz(benchmark::State& state) {
  const Rope text = corpus_editor().text();
  std::vector<std::string> paragraphs;
  for (std::uint64_t line = 0; line < text.len_lines(); ++line) paragraphs.push_back(text.line_text(line));
  hb_font_t* font = faces()->font(0, 18);
  hb_buffer_t* buffer = hb_buffer_create();
  std::size_t glyphs = 0;
  for (auto _ : state) {
    glyphs = 0;
    for (const std::string& paragraph : paragraphs) {
      hb_buffer_clear_contents(buffer);
      hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
      hb_buffer_add_utf8(buffer, paragraph.data(), static_cast<int>(paragraph.size()), 0,
                         static_cast<int>(paragraph.size()));
      hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(font, buffer, nullptr, 0);
      glyphs += hb_buffer_get_length(buffer);
    }
    benchmark::DoNotOptimize(glyphs);
  }
  hb_buffer_destroy(buffer);
  state.counters["glyphs"] = static_cast<double>(glyphs);
  state.counters["ns_per_glyph"] = benchmark::Counter(static_cast<double>(glyphs),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareHarfBuzz)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a GTK text widget pays: Pango laying out every paragraph of the same
// text at the column's width with Literata at 18 px, the font found through
// a private fontconfig that knows only the embedded file.
void BM_PangoLayout(benchmark::State& state) {
  const Rope text = corpus_editor().text();
  std::vector<std::string> paragraphs;
  for (std::uint64_t line = 0; line < text.len_lines(); ++line) paragraphs.push_back(text.line_text(line));
  FcConfig* config = FcConfigCreate();
  FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(TESSARY_FONTS_DIR "/Literata-Upright.ttf"));
  PangoFontMap* font_map = pango_ft2_font_map_new();
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(font_map), config);
  FcConfigDestroy(config);
  PangoContext* context = pango_font_map_create_context(font_map);
  PangoFontDescription* description = pango_font_description_from_string("Literata");
  pango_font_description_set_absolute_size(description, 18 * PANGO_SCALE);
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, description);
  pango_layout_set_width(layout, 640 * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  std::size_t lines = 0;
  for (auto _ : state) {
    lines = 0;
    for (const std::string& paragraph : paragraphs) {
      pango_layout_set_text(layout, paragraph.data(), static_cast<int>(paragraph.size()));
      lines += static_cast<std::size_t>(pango_layout_get_line_count(layout));
    }
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines);
  g_object_unref(layout);
  pango_font_description_free(description);
  g_object_unref(context);
  g_object_unref(font_map);
}
BENCHMARK(BM_PangoLayout)->Unit(benchmark::kMillisecond)->UseRealTime();

// One character typed (or deleted) mid-document and the layout with the
// editor's hint.
void type_and_lay_out(benchmark::State& state, editor::Editor editor) {
  LayoutEngine engine(faces());
  lay_out(engine, editor, editor::EditHint::none());
  editor::WysiwygEditor& rich = *editor.rich();
  std::uint64_t caret = editor.text().len_bytes() / 2;
  while (!editor.text().is_char_boundary(caret)) --caret;
  rich.set_selection({caret, caret, 1});
  rich.take_edit_hint();
  std::uint64_t typed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench_clock().advance(100ms);
    // A character typed, then taken back: the paragraph keeps its length.
    if (++typed % 2 == 1) {
      rich.type_char(U'e');
    } else {
      rich.backspace();
    }
    const editor::EditHint hint = rich.take_edit_hint();
    // The snapshot is the editor's cost, not layout's.
    std::unique_ptr<editor::StyleSnapshot> styles = editor.style_snapshot();
    const Rope text = editor.text();
    const TextMetrics metrics = text_metrics_for_size(0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(layout_document(engine, text, *styles, kWidth, 1, fonts(), metrics, hint));
  }
}
void BM_TypeCharCorpus(benchmark::State& state) { type_and_lay_out(state, rich_editor(corpus::generate_novel())); }
void BM_TypeChar10KB(benchmark::State& state) {
  type_and_lay_out(state, rich_editor(corpus::generate_document_of_size(10 * 1024)));
}
BENCHMARK(BM_TypeCharCorpus)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeChar10KB)->Unit(benchmark::kMicrosecond);

// The argument: 1 with the worker pool, 0 on the engine's thread alone.
void BM_RestyleAfterThemeChange(benchmark::State& state) {
  editor::Editor& editor = corpus_editor();
  LayoutEngine engine(faces());
  if (state.range(0) != 0) engine.start_workers(pool_size());
  lay_out(engine, editor, editor::EditHint::none());
  const std::vector<theme::Theme> themes = theme::builtin_themes();
  const std::shared_ptr<const theme::Theme> saved = theme::current_theme();
  std::size_t turn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    theme::set_current_theme(themes[++turn % 2]);
    state.ResumeTiming();
    benchmark::DoNotOptimize(lay_out(engine, editor, editor::EditHint::restyled()));
  }
  theme::set_current_theme(*saved);
}
BENCHMARK(BM_RestyleAfterThemeChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RelayoutUnchangedText(benchmark::State& state) {
  editor::Editor& editor = corpus_editor();
  LayoutEngine engine(faces());
  if (state.range(0) != 0) engine.start_workers(pool_size());
  lay_out(engine, editor, editor::EditHint::none());
  for (auto _ : state) benchmark::DoNotOptimize(lay_out(engine, editor, editor::EditHint::none()));
}
BENCHMARK(BM_RelayoutUnchangedText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The corpus laid out once, and its band mid-document.
struct MidCorpus {
  SharedDocumentLayout layout;
  float scroll_offset = 0;
  TextLayout band;
  TextLayout everything;
};
const MidCorpus& mid_corpus() {
  static const MidCorpus mid = [] {
    MidCorpus built;
    LayoutEngine engine(faces());
    built.layout = lay_out(engine, corpus_editor(), editor::EditHint::none());
    built.scroll_offset = built.layout->tops[built.layout->tops.size() / 2];
    built.band = build_text_layout(*built.layout, LayoutBand{built.scroll_offset, 800});
    built.everything = build_text_layout(*built.layout, std::nullopt);
    return built;
  }();
  return mid;
}

void BM_BuildBand(benchmark::State& state) {
  const MidCorpus& mid = mid_corpus();
  for (auto _ : state) benchmark::DoNotOptimize(build_text_layout(*mid.layout, LayoutBand{mid.scroll_offset, 800}));
  state.counters["band_glyphs"] = static_cast<double>(mid.band.glyphs.size());
}
BENCHMARK(BM_BuildBand)->Unit(benchmark::kMicrosecond);

void BM_HitTest(benchmark::State& state) {
  const MidCorpus& mid = mid_corpus();
  float x = mid.band.column_left_x + 100;
  for (auto _ : state) {
    x = x > mid.band.column_left_x + 600 ? mid.band.column_left_x : x + 13;
    benchmark::DoNotOptimize(hit_test(&mid.band, x, 400, mid.scroll_offset));
  }
}
BENCHMARK(BM_HitTest);

void BM_CaretPosition(benchmark::State& state) {
  const MidCorpus& mid = mid_corpus();
  const std::size_t middle = mid.layout->starts.size() / 2;
  std::uint64_t offset = mid.layout->starts[middle];
  const std::uint64_t end = mid.layout->starts[middle + 3];
  for (auto _ : state) {
    offset = offset >= end ? mid.layout->starts[middle] : offset + 7;
    benchmark::DoNotOptimize(caret_position(mid.band, offset, 1));
  }
}
BENCHMARK(BM_CaretPosition);

// A chapter is about a fortieth of the novel.
void BM_SelectionRectsChapter(benchmark::State& state) {
  const MidCorpus& mid = mid_corpus();
  const std::size_t count = mid.layout->starts.size();
  const std::uint64_t start = mid.layout->starts[count / 2];
  const std::uint64_t end = mid.layout->starts[count / 2 + count / 40];
  std::size_t rects = 0;
  for (auto _ : state) {
    const auto found = selection_rects(mid.everything, start, end);
    rects = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["rects"] = static_cast<double>(rects);
}
BENCHMARK(BM_SelectionRectsChapter)->Unit(benchmark::kMicrosecond);

// The heap a corpus layout holds once the engine that made it is gone.
void BM_LayoutMemory(benchmark::State& state) {
  editor::Editor& editor = corpus_editor();
  (void)fonts();
  (void)faces();
  for (auto _ : state) {
    std::unique_ptr<editor::StyleSnapshot> styles = editor.style_snapshot();
    const Rope text = editor.text();
    const TextMetrics metrics = text_metrics_for_size(0);
    SharedDocumentLayout layout;
    const std::int64_t before = live_bytes.load();
    {
      LayoutEngine engine(faces());
      layout = layout_document(engine, text, *styles, kWidth, 1, fonts(), metrics, editor::EditHint::none());
    }
    const std::int64_t bytes = live_bytes.load() - before;
    const std::size_t glyphs = glyph_count(*layout);
    state.counters["layout_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["bytes_per_glyph"] = static_cast<double>(bytes) / static_cast<double>(glyphs);
  }
}
BENCHMARK(BM_LayoutMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
