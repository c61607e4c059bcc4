// The render thread's glyph animation work on the corpus: the band of a
// 1280×800 window in the middle of the novel. A keystroke captures the new
// band, diffs it against the previous one and plans; every frame composes the
// visible quads and ages what runs. The argument is the viewport height the
// band is built for: 800 gives the window's band (three viewport heights of
// glyphs), 2400 one three times as tall (about 7,500 glyphs), while the
// visible part stays the window's 800 px.
#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_map>

#include "actions/action.h"
#include "core/clock.h"
#include "corpus/corpus.h"
#include "editor/rich/dispatch.h"
#include "editor/target.h"
#include "fx/animation/animation_set.h"
#include "fx/animation/diff.h"
#include "markdown/from_markdown.h"
#include "text_layout/engine/layout_engine.h"

namespace {

using namespace tessary;
using fx::animation::AnimationSet;
using fx::animation::GlyphSnapshot;

constexpr float kWidth = 1280;
constexpr float kViewport = 800;

// The atlas as a hash map of entries, as the real one keeps them.
class MapAtlas final : public text_layout::GlyphAtlasLookup {
public:
  // Gives each glyph key not yet known an entry, and has to run before entries_for() for the same
  // glyphs, which would otherwise get null pointers. Keys that are already present keep their
  // entry unchanged.
  void rasterise(const std::vector<text_layout::LayoutGlyph>& glyphs, const std::string& text) {
    for (const text_layout::LayoutGlyph& glyph : glyphs) {
      const text_layout::GlyphKey key = text_layout::glyph_key_of(glyph);
      if (entries_.contains(key)) continue;
      text_layout::AtlasEntry entry;
      // A space, or an offset past the end of the text, still gets an entry, but one with the
      // default fields. The lookup then finds something for it, without a size set here.
      if (glyph.offset < text.size() && text[glyph.offset] != ' ') {
        // The number of entries so far serves as the left edge, so each drawn key has texture
        // coordinates of its own: with three entries present, the next one spans 3/1024 to
        // 11/1024.
        const auto cell = static_cast<float>(entries_.size());
        entry.uv = {cell / 1024, 0, (cell + 8) / 1024, 0.02f};
        entry.width = 8;
        entry.height = glyph.pixel_size;
        entry.top_bearing = static_cast<float>(glyph.pixel_size) * 0.8f;
      }
      entries_.emplace(key, entry);
    }
  }
  const text_layout::AtlasEntry* entry_for(const text_layout::GlyphKey& key) const override {
    auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
  }
  std::uint32_t edge() const override { return 1024; }

  // One pointer per glyph in the same order, so entries[i] belongs to glyphs[i]; capture() hands
  // both lists over side by side.
  std::vector<const text_layout::AtlasEntry*> entries_for(const std::vector<text_layout::LayoutGlyph>& glyphs) const {
    std::vector<const text_layout::AtlasEntry*> entries;
    entries.reserve(glyphs.size());
    for (const auto& glyph : glyphs) entries.push_back(entry_for(text_layout::glyph_key_of(glyph)));
    return entries;
  }

private:
  // Entries are added but never erased, and an unordered_map keeps its elements in place when it
  // rehashes. The pointers stored in a Band therefore stay valid while later layouts add glyphs. A
  // container that moves its elements would break them.
  std::unordered_map<text_layout::GlyphKey, text_layout::AtlasEntry, text_layout::GlyphKeyHash> entries_;
};

// A laid-out stretch of the text with the atlas entry of each glyph. The pointers lead into the
// atlas of the Novel that made the band, so a Band must not outlive that Novel.
struct Band {
  text_layout::TextLayout layout;
  std::vector<const text_layout::AtlasEntry*> entries;  // looked up by the render-side layout
};

// The corpus in a rich editor, laid out once; each edit is laid out again with
// the editor's hint, as the render thread receives it.
class Novel {
public:
  explicit Novel(float band_viewport)
      : band_viewport_(band_viewport),
        editor_(editor::WysiwygEditor(
            document::Document::from_parsed(markdown::from_markdown(corpus::generate_novel())), clock_)) {
    // Takes the hint once before any edit, so that loading the text is not mixed up with the first
    // edit a benchmark makes.
    take_hint();
    // Two layouts are needed: the middle is known only once the content height is. The first is
    // built at scroll 0; with a height of 600,000 px the scroll then becomes 300,000, and the
    // second builds the band there.
    const Band first = lay_out(editor::EditHint::none());
    scroll_ = first.layout.content_height / 2;
    before = lay_out(editor::EditHint::none());
  }

  editor::EditHint take_hint() {
    return editor_.rich()->take_edit_hint();
  }

  // Lays out the whole document with the hint, cuts the band at the current scroll position out of
  // it, and looks up the atlas entries of the band's glyphs.
  Band lay_out(const editor::EditHint& hint) {
    std::unique_ptr<editor::StyleSnapshot> styles = editor_.style_snapshot();
    const auto document = text_layout::layout_document(engine_, editor_.text(), *styles, kWidth, 1, fonts_,
                                                       text_layout::text_metrics_for_size(0), hint);
    Band band;
    band.layout = text_layout::build_text_layout(*document, text_layout::LayoutBand{scroll_, band_viewport_});
    // Glyph offsets count from the start of the document, so the atlas needs the full text and not
    // just the band's part.
    atlas_.rasterise(band.layout.glyphs, editor_.text().slice(0, editor_.text().len_bytes()));
    band.entries = atlas_.entries_for(band.layout.glyphs);
    return band;
  }

  // A glyph offset in the middle of the visible part of the band.
  std::uint64_t offset_mid_view() const {
    // The first glyph in layout order drawn more than 400 px below the scroll position, or 0 when
    // the band has none.
    for (const auto& glyph : before.layout.glyphs) {
      if (glyph.draw_y > scroll_ + kViewport / 2) return glyph.offset;
    }
    return 0;
  }

  GlyphSnapshot capture(const Band& band) const {
    return fx::animation::capture_glyph_instances(band.layout.glyphs, band.entries, band.layout.content_height);
  }

  editor::WysiwygEditor& rich() { return *editor_.rich(); }
  float top() const { return scroll_; }
  float bottom() const { return scroll_ + kViewport; }

  // The band as it is before an edit. The benchmarks compare against it, so one that edits the
  // text has to restore the text and then lay this out again.
  Band before;

private:
  float band_viewport_;
  // Declared ahead of editor_, because members are built in this order and the editor is given the
  // clock while it is being built.
  FakeClock clock_;
  text_layout::FontFaces fonts_;
  text_layout::LayoutEngine engine_ = text_layout::load_shaping_font();
  MapAtlas atlas_;
  editor::Editor editor_;
  float scroll_ = 0;
};

// Both novels are built on the first call and shared by every benchmark and repeated run after
// that, which saves loading the corpus each time. An argument other than 800 selects the tall one.
Novel& novel(const benchmark::State& state) {
  static Novel window(kViewport);
  static Novel tall(3 * kViewport);
  return state.range(0) == static_cast<std::int64_t>(kViewport) ? window : tall;
}

// The edit and the layout happen once, ahead of the loop. An iteration times the capture of the
// typed band plus the diff and plan against the old one.
void BM_TypedCharacterCaptureDiffPlan(benchmark::State& state) {
  Novel& corpus = novel(state);
  const std::uint64_t at = corpus.offset_mid_view();
  corpus.rich().set_selection({at, at, 0});
  corpus.rich().type_char(U'x');
  const editor::EditHint hint = corpus.take_hint();
  const Band typed = corpus.lay_out(hint);
  const GlyphSnapshot old_snapshot = corpus.capture(corpus.before);
  AnimationSet set = fx::animation::new_animation_set();
  std::size_t animations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Puts the set back to the old band with nothing running, outside the timed part, so that
    // every iteration plans the same step.
    fx::animation::clear_animations(set);
    set.snapshot = old_snapshot;
    state.ResumeTiming();
    fx::animation::plan_layout_animations(set, corpus.capture(typed), hint, corpus.top(), corpus.bottom());
    animations = set.animations.size();
  }
  state.counters["glyphs"] = static_cast<double>(set.snapshot->instances.size());
  state.counters["animations"] = static_cast<double>(animations);
  // Selects the typed x, which is one byte, and deletes it. The library may call this function
  // several times to settle on an iteration count, and without this each call would type into a
  // longer text.
  corpus.rich().set_selection({at, at + 1, 0});
  editor::apply_editor_action(corpus.rich(), actions::ActionKind::Backspace, nullptr);
  corpus.before = corpus.lay_out(corpus.take_hint());
}
BENCHMARK(BM_TypedCharacterCaptureDiffPlan)->Arg(800)->Arg(2400)->Unit(benchmark::kMicrosecond);

void BM_CaptureBand(benchmark::State& state) {
  Novel& corpus = novel(state);
  for (auto _ : state) {
    GlyphSnapshot snapshot = corpus.capture(corpus.before);
    benchmark::DoNotOptimize(snapshot.instances.data());
  }
}
BENCHMARK(BM_CaptureBand)->Arg(800)->Arg(2400)->Unit(benchmark::kMicrosecond);

// Prepares a set with running animations and an afterglow once, then times composing the visible
// quads from it. The set is not aged in the loop, so each iteration has the same work.
void BM_ComposeAnimatedQuads(benchmark::State& state) {
  Novel& corpus = novel(state);
  GlyphSnapshot old_snapshot = corpus.capture(corpus.before);
  GlyphSnapshot moved = old_snapshot;
  // 100 glyphs of the visible part glide; 20 glow.
  std::size_t gliding = 0;
  AnimationSet set = fx::animation::new_animation_set();
  set.snapshot = std::move(old_snapshot);
  for (auto& instance : moved.instances) {
    // Leaves alone the glyphs above the view and in its first 200 px, then shifts the next 100 by
    // 5 px, which gives the planner a move to animate.
    if (instance.rect.y < corpus.top() + 200 || gliding == 100) continue;
    instance.rect.x += 5;
    ++gliding;
  }
  fx::animation::plan_layout_animations(set, moved, editor::EditHint::none(), corpus.top(), corpus.bottom());
  // A duration this long keeps every animation far from its end.
  for (auto& animation : set.animations) animation.duration = 1e9f;
  for (std::size_t i = 0; i < 20; ++i) {
    // Twenty neighbours from the middle of the band: of 7,500 glyphs, numbers 3,750 to 3,769. The
    // index stays in range as long as the band has at least 39 glyphs.
    const auto& instance = moved.instances[moved.instances.size() / 2 + i];
    set.afterglow_map.push_back({instance.key, instance.ordinal, 1e9f, 0});
  }
  std::size_t quads = 0;
  for (auto _ : state) {
    quads = fx::animation::compose_animated_quads(set, corpus.top(), corpus.bottom()).quads.size();
    benchmark::DoNotOptimize(set.quads.data());
  }
  state.counters["glyphs"] = static_cast<double>(moved.instances.size());
  state.counters["animations"] = static_cast<double>(set.animations.size());
  state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(BM_ComposeAnimatedQuads)->Arg(800)->Arg(2400)->Unit(benchmark::kMicrosecond);

// Turns the whole band bold, so the planner has to deal with a change to all its glyphs at once
// instead of a single typed one. Both snapshots are captured ahead of the loop, which leaves only
// the diff and plan in the time.
void BM_BoldOverTheBandDiffPlan(benchmark::State& state) {
  Novel& corpus = novel(state);
  // A reference into corpus.before, so it must not be used once that band is replaced. The offsets
  // stay right after the toggle, since bold changes no text.
  const auto& glyphs = corpus.before.layout.glyphs;
  corpus.rich().set_selection({glyphs.front().offset, glyphs.back().offset + 1, 0});
  editor::apply_editor_action(corpus.rich(), actions::ActionKind::ToggleBold, nullptr);
  const editor::EditHint hint = corpus.take_hint();
  const Band bold = corpus.lay_out(hint);
  const GlyphSnapshot old_snapshot = corpus.capture(corpus.before);
  const GlyphSnapshot new_snapshot = corpus.capture(bold);
  AnimationSet set = fx::animation::new_animation_set();
  std::size_t animations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fx::animation::clear_animations(set);
    set.snapshot = old_snapshot;
    // Copied while the timer is paused and then moved into the call, so the copy is not part of
    // the figure.
    GlyphSnapshot next = new_snapshot;
    state.ResumeTiming();
    fx::animation::plan_layout_animations(set, std::move(next), hint, corpus.top(), corpus.bottom());
    animations = set.animations.size();
  }
  state.counters["hint_kind"] = static_cast<double>(hint.kind);
  // The diff runs once more after the loop, only to report how many operations it yields.
  state.counters["ops"] = static_cast<double>(fx::animation::diff_layout_glyphs(old_snapshot, new_snapshot, hint).size());
  state.counters["animations"] = static_cast<double>(animations);
  // Toggled back, so that every run starts from the same text.
  corpus.rich().set_selection({glyphs.front().offset, glyphs.back().offset + 1, 0});
  editor::apply_editor_action(corpus.rich(), actions::ActionKind::ToggleBold, nullptr);
  // Comes last because it replaces the band that glyphs refers to.
  corpus.before = corpus.lay_out(corpus.take_hint());
}
BENCHMARK(BM_BoldOverTheBandDiffPlan)->Arg(800)->Arg(2400)->Unit(benchmark::kMicrosecond);

// Splits the count between moves and fades; an odd one goes to the fades, so 5 would give 2 and 3.
// The long durations below keep them all running, and each iteration ages the same number.
void BM_AdvanceAnimations(benchmark::State& state) {
  AnimationSet set = fx::animation::new_animation_set();
  const auto count = static_cast<std::size_t>(state.range(0));
  set.animations.resize(count / 2);
  set.fades.resize(count - count / 2);
  for (auto& animation : set.animations) animation.duration = 1e9f;
  for (auto& fade : set.fades) fade.duration = 1e9f;
  for (auto _ : state) {
    fx::animation::advance_animations(set, 1.0f / 60);
    benchmark::DoNotOptimize(set.animations.data());
  }
}
BENCHMARK(BM_AdvanceAnimations)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
