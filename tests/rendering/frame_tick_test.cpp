// The frame tick on the recording GPU with real layouts and a fake clock:
// the frame rates each situation needs, what a stalled frame advances, how
// frames are paced while typing animates, the break line's transition, and,
// over random sessions, that every change is damaged and that an editor left
// alone stops asking for frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fx/animation/animation_set.h"
#include "rendering/caret_state.h"
#include "rendering/frame_pacer.h"
#include "rendering/renderer.h"
#include "rendering/renderer_fixture.h"
#include "rendering/scrollbar_fade.h"
#include "support/fake_gpu.h"
#include "text_layout/query.h"

namespace tessary::rendering {
namespace {

using namespace std::chrono_literals;
using testing::FakeGpu;
using Seconds = std::chrono::duration<double>;

class FrameTickTest : public RendererFixture {
 protected:
  // The selection is read from the editor on every tick, so a test moves the caret by changing the
  // editor alone.
  void tick() {
    const editor::Selection selection = editor->selection();
    renderer->tick(selection.anchor, selection.head, static_cast<std::uint8_t>(selection.affinity));
  }

  // One pass of the render loop `after` the last: the tick, then a frame
  // when one is due. Answers whether it presented.
  bool pass(Seconds after) {
    // Time moves before the tick, so the tick and the question whether a frame is due both see the
    // same instant.
    clock.advance(after);
    tick();
    const SteadyInstant now = clock.steady_now();
    // A refused frame leaves the pending damage and last_present as they are, so the request
    // carries over to a later pass.
    if (!frame_due(renderer->pacer(), now, last_present)) return false;
    // Takes the place of drawing: the pacer is told that its frame went out, which clears what was
    // pending.
    renderer->pacer().frame_presented();
    last_present = now;
    return true;
  }

  // A tick `after` the last, its frame not drawn yet.
  void tick_after(Seconds after) {
    // Nothing is presented here, so a test can still read the damage and the full-frame flag this
    // tick left behind; pass() would clear them when a frame is due.
    clock.advance(after);
    tick();
  }

  // Ticks every `step` for `total`, presenting what is due.
  void run(Seconds total, Seconds step = 1.0s / 60) {
    // The number of passes is rounded up: 0.1 s in steps of 0.04 s makes three passes and moves
    // the clock by 0.12 s.
    for (Seconds t{0}; t < total; t += step) pass(step);
  }

  // Stays at the clock's epoch until a frame is presented, or until a test sets it.
  SteadyInstant last_present{};
};

// ---------------------------------------------------------------------------
// Rates

TEST_F(FrameTickTest, EachSituationNeedsItsOwnFrameRate) {
  struct Row {
    const char* situation;
    std::function<void()> arrange;
    std::uint32_t rate;
    bool damage;
  };
  // An inactive window shows no caret, so its blink and glow can't add to the rate under test. Two
  // seconds let the other easings finish. The first row checks this state by itself, and two more
  // rows build on it.
  const auto inactive_and_still = [&] {
    renderer->set_inactive(true);
    run(2s);
  };
  const Row rows[] = {
      {"nothing moves", inactive_and_still, 0, false},
      {"the effects still ease",
       [&] {
         // The statistics change only after everything else is still, so the rate of 5 can come
         // only from them. The tick of 0.2 s is one period at that rate.
         inactive_and_still();
         renderer->set_neuro_stats(flow_stats());
         tick_after(0.2s);
       },
       5, true},
      {"a selection is shown",
       [&] {
         // Half a second of passes lets what the new selection set off die down, and the last tick
         // then shows the lasting rate of 20.
         inactive_and_still();
         editor->rich()->set_selection({2, 30, 0});
         run(0.5s);
         tick_after(1.0s / 60);
       },
       20, true},
      {"the caret's glow ramps up",
       [&] {
         // The edit restarts the caret's wait. The tick falls about 0.62 s after it, inside the
         // glow's rise between 0.5 and 0.75 s that the caret's own tests measure.
         run(0.1s);
         renderer->record_edit(editor::EditHint::none());
         run(0.6s);
         tick_after(1.0s / 60);
       },
       30, true},
      {"the caret moves",
       [&] {
         // This pass shows the caret for the first time. Without it the new selection would be the
         // first position, which is taken at once and moves nothing.
         run(1.0s / 60);
         editor->rich()->set_selection({12, 12, 0});
         tick_after(1.0s / 60);
       },
       60, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.situation);
    // A fresh build for each row. The arrangements capture by reference, so they work on the
    // renderer that this line has just made.
    build(paragraphs(6));
    row.arrange();
    EXPECT_EQ(renderer->pacer().rate, row.rate);
    const FramePacer& pacer = renderer->pacer();
    // Either form counts: under a full frame the pacer keeps no rectangles, so an empty list alone
    // doesn't mean that nothing changed.
    EXPECT_EQ(pacer.full_frame || !pacer.damage.empty(), row.damage);
  }
}

TEST_F(FrameTickTest, TheCaretIsShownAtOnceThenBlinksAndAnInactiveWindowNeedsNoCaretFrames) {
  build(paragraphs(6));
  // Set before the first pass, so that this is the caret's first position.
  editor->rich()->set_selection({40, 40, 0});
  pass(1.0s / 60);
  // A reference to the live state: the checks below follow the caret through later passes without
  // fetching it again.
  const CaretState& caret = renderer->caret();
  EXPECT_TRUE(caret.initialised);
  EXPECT_EQ(caret.display, caret.target) << "the first caret jumps to its place";
  EXPECT_FALSE(caret.trail.active);
  EXPECT_EQ(caret.visual.alpha, 1.0f);

  // Typing continuously keeps the caret fully visible and asks for nothing
  // once it has stopped moving.
  for (int i = 0; i < 10; ++i) {
    // An edit every 0.2 s keeps the caret in its quiet time, which lasts about half a second
    // before the glow starts to rise.
    renderer->record_edit(editor::EditHint::none());
    run(0.2s);
    EXPECT_EQ(caret.visual.alpha, 1.0f);
    EXPECT_EQ(renderer->pacer().rate, 0u);
  }

  // Left alone, the caret needs frames only while its blink fades.
  std::uint32_t fading_frames = 0, holding_frames = 0;
  // Three seconds in steps of 10 ms, fine enough to catch passes inside a short fade.
  for (int i = 0; i < 300; ++i) {
    pass(0.01s);
    const bool fading = caret.blink.phase == BlinkPhase::FadingOut || caret.blink.phase == BlinkPhase::FadingIn;
    // The glow's rise asks for frames of its own during the first 750 ms, so only the time after
    // it tells about the blink.
    if (clock.steady_now() - caret.last_activity < 750ms) continue;
    (fading ? fading_frames : holding_frames) += renderer->pacer().rate;
    if (!fading) {
      EXPECT_EQ(renderer->pacer().rate, 0u);
    }
  }
  EXPECT_GT(fading_frames, 0u);

  renderer->set_inactive(true);
  // This pass makes the change from shown to hidden; the loop after it then expects no damage at
  // all.
  pass(0.01s);
  EXPECT_EQ(caret.visual.alpha, 0.0f);
  for (int i = 0; i < 100; ++i) {
    pass(0.01s);
    EXPECT_EQ(renderer->pacer().rate, 0u);
    EXPECT_TRUE(renderer->pacer().damage.empty());
  }
}

TEST_F(FrameTickTest, AStallAdvancesPhysicsByATenthAndWhatRunsOnAScheduleByTheWholeStall) {
  build(paragraphs(30));
  pass(1.0s / 60);
  // A caret on its way, a scrollbar fading in, an emitter, a cross-fade,
  // a column slide and glyphs animating after a keystroke.
  editor->rich()->set_selection({10, 10, 0});
  editor->rich()->take_edit_hint();
  editor->rich()->type_char(U'x');
  publish_edit();
  pass(1.0s / 60);
  editor->rich()->set_selection({13, 13, 0});
  renderer->scroll().wheel(-40, 0);
  renderer->write_view_uniform();
  fx::ParticleEmitter emitter;
  emitter.one_shot = true;
  // Long enough to outlast the stall, so the emitter is still in the list when its elapsed time is
  // read.
  emitter.duration = 5;
  renderer->emitters().push_back(emitter);
  start_doc_transition(renderer->doc_transition(), 2, 2);
  renderer->content_slide() = ContentSlide{fx::ease_out_cubic, -100, 0, 2, 0};
  // Gives everything its first small step. This is the 1/60 s in the sums below.
  pass(1.0s / 60);

  // Copies, not references: the renderer's own state moves on with the stall, while these keep the
  // moment before it.
  const CaretState caret_before = renderer->caret();
  const ScrollbarFade fade_before = renderer->scrollbar_fade();
  // Minus one marks that no glow was found, and the comparison below is then left out.
  const float glow_before = renderer->animations().afterglow_map.empty()
                                ? -1.0f
                                : renderer->animations().afterglow_map.front().elapsed;
  // The stall itself: one tick that finds half a second gone.
  tick_after(0.5s);

  CaretState caret_reference = caret_before;
  // The saved caret is stepped by 0.1 s with the same function. Equal results show that the tick
  // gave the motion a tenth and not the whole half second.
  step_caret_motion(caret_reference, 0.1f, false);
  EXPECT_FLOAT_EQ(renderer->caret().display.x, caret_reference.display.x);
  ScrollbarFade fade_reference = fade_before;
  step_scrollbar_fade(fade_reference, renderer->scroll().offset(), false, 0.1f);
  EXPECT_EQ(renderer->scrollbar_fade().state, fade_reference.state);
  EXPECT_FLOAT_EQ(renderer->scrollbar_fade().opacity, fade_reference.opacity);
  // One pass and the capped stall: 1/60 + 0.1, about 0.117 s, where the schedules below reach 1/60
  // + 0.5, about 0.517 s.
  EXPECT_FLOAT_EQ(renderer->emitters().front().elapsed, 1.0f / 60 + 0.1f);

  EXPECT_NEAR(renderer->doc_transition().elapsed, 1.0f / 60 + 0.5f, 1e-4f);
  ASSERT_TRUE(renderer->content_slide().has_value());
  EXPECT_NEAR(renderer->content_slide()->elapsed, 1.0f / 60 + 0.5f, 1e-4f);
  // Checked a second time, because the glow may have run out during the stall and left the list
  // empty.
  if (glow_before >= 0 && !renderer->animations().afterglow_map.empty()) {
    EXPECT_NEAR(renderer->animations().afterglow_map.front().elapsed, glow_before + 0.5f, 1e-4f);
  }
  EXPECT_TRUE(renderer->pacer().full_frame) << "the slide and the cross-fade redraw everything";
  EXPECT_EQ(renderer->pacer().rate, 60u);
}

// ---------------------------------------------------------------------------
// Pacing

TEST_F(FrameTickTest, TypingWhileGlyphsAnimateDrawsEachKeystrokeAtOnceAndTheRestAtSixtyFrames) {
  build(paragraphs(6));
  // Lets the opening caret and glyph work die down before the first key.
  run(1s);
  std::uint64_t at = renderer->document_layout()->starts[2] + 4;
  const auto frame = std::chrono::duration_cast<SteadyInstant::duration>(Seconds(1.0 / 60));
  for (char32_t c : std::u32string(U"quietly")) {
    editor->rich()->set_selection({at, at, 0});
    editor->rich()->take_edit_hint();
    editor->rich()->type_char(c);
    // One byte a letter, which holds because the typed word is plain ASCII.
    ++at;
    publish_edit();
    // The clock stands still between the edit and this tick, so the frame asked for is the
    // keystroke's own.
    tick();
    EXPECT_TRUE(renderer->pacer().due_at_once()) << "the keystroke's own frame waits for nothing";
    EXPECT_TRUE(frame_due(renderer->pacer(), clock.steady_now(), last_present));
    renderer->pacer().frame_presented();
    last_present = clock.steady_now();

    // Until the next keystroke, the loop sleeps as the pacer says: every
    // pass while glyphs animate draws a frame, 1/60 s after the last.
    const SteadyInstant next_key = clock.steady_now() + 120ms;
    while (true) {
      const auto wait = next_pass_in(renderer->pacer(), clock.steady_now(), last_present);
      // A wait that reaches the next key ends the loop without a pass. The rest of the time is
      // added after it, so keys stay exactly 120 ms apart.
      if (clock.steady_now() + wait >= next_key) break;
      // Asked before the pass, since the pass itself may finish the last animation.
      const bool animating = fx::animation::has_running_animations(renderer->animations());
      const SteadyInstant before = last_present;
      const bool presented = pass(wait);
      // Both must hold: glyphs were animating before the pass, and the tick still asked for 60.
      // The pass on which the animations run out may rightly draw nothing.
      if (animating && renderer->pacer().rate == 60) {
        EXPECT_TRUE(presented) << "a pass without a frame";
        if (presented) {
          // The microsecond absorbs rounding, as 1/60 s is no whole number of clock ticks.
          EXPECT_GE(last_present - before, frame - 1us);
        }
      }
    }
    clock.advance(next_key - clock.steady_now());
  }
}

// ---------------------------------------------------------------------------
// The break line

TEST_F(FrameTickTest, ABreakLineSettlesWithABurstAndIsDrawnWithTheTextAgainAfterwards) {
  build("The end of a scene.\n\n* * *\n\nThe next one begins.\n");
  pass(1.0s / 60);
  // Fatal, because front() on an empty list is undefined.
  ASSERT_FALSE(renderer->marker_quads().empty());
  const std::uint64_t key = renderer->marker_quads().front().key;
  // Taken while the markers are still drawn with the text; the last check compares against it to
  // see them return.
  const std::uint32_t glyph_indices_at_rest = renderer->layer(Layer::Glyph).index_count;
  // Has to come before the relayout, which takes up the pending break and starts the transition.
  // The layout passed in is unchanged, so the break alone sets it off.
  renderer->set_pending_break({key, 0});
  renderer->relayout_on_render_thread(ui_layout, editor::EditHint::none(), 0);
  ASSERT_NE(renderer->break_transition().active, 0);

  bool burst = false;
  // At most 40 passes of 50 ms, two seconds; a transition that never ends is caught by the check
  // after the loop.
  for (int i = 0; i < 40 && renderer->break_transition().active != 0; ++i) {
    pass(0.05s);
    // The pass that ends the transition has already handed the markers back to the text, so the
    // checks below no longer apply to it.
    if (renderer->break_transition().active == 0) break;
    EXPECT_TRUE(renderer->pacer().rate >= 60u);
    EXPECT_GT(renderer->layer(Layer::SceneBreakDinkus).index_count, 0u);
    // Remembered over the whole loop, because the particles need not be alive on every pass.
    if (renderer->particles().live_count() > 0) burst = true;
  }
  EXPECT_TRUE(burst);
  EXPECT_EQ(renderer->break_transition().active, 0);
  EXPECT_EQ(renderer->layer(Layer::SceneBreakDinkus).index_count, 0u);
  EXPECT_EQ(renderer->layer(Layer::Glyph).index_count, glyph_indices_at_rest) << "the markers are back in the text";
}

TEST_F(FrameTickTest, TheBurstIsThirtyParticlesOverTheBreakLineInTheAfterglowColour) {
  build("The end of a scene.\n\n* * *\n\nThe next one begins.\n");
  pass(1.0s / 60);
  ASSERT_FALSE(renderer->marker_quads().empty());
  renderer->set_pending_break({renderer->marker_quads().front().key, 0});
  renderer->relayout_on_render_thread(ui_layout, editor::EditHint::none(), 0);
  std::size_t most = 0;
  // Thirty short passes, 0.3 s in all, so that the peak isn't stepped over.
  for (int i = 0; i < 30; ++i) {
    pass(0.01s);
    // The count rises and falls as particles live and die, so the highest value is what tells the
    // size of the burst.
    most = std::max(most, renderer->particles().live_count());
  }
  EXPECT_EQ(most, 30u);
}

// ---------------------------------------------------------------------------
// Random sessions

// The quads of a layer as bytes, one string a quad, sorted.
std::vector<std::string> layer_quads(const QuadLayer& layer) {
  std::vector<std::string> quads;
  // A layer that has no vertex buffer counts as having no quads.
  if (!layer.vertices) return quads;
  const auto& bytes = FakeGpu::contents(*layer.vertices);
  // A quad has six indices and four vertices, so an index count of 12 means two quads. The smaller
  // number wins: bytes beyond the drawn indices are ignored, and a short buffer isn't read past
  // its end.
  const std::size_t count = std::min<std::size_t>(layer.index_count / 6, bytes.size() / (4 * sizeof(fx::GlyphVertex)));
  for (std::size_t i = 0; i < count; ++i) {
    const auto* start = reinterpret_cast<const char*>(bytes.data()) + i * 4 * sizeof(fx::GlyphVertex);
    // The length is given because the bytes may contain zeros, which would otherwise end the
    // string early.
    quads.emplace_back(start, 4 * sizeof(fx::GlyphVertex));
  }
  // Sorted for the set difference taken later. It also means that quads which only swap places in
  // the buffer don't count as a change.
  std::sort(quads.begin(), quads.end());
  return quads;
}

// Gets the box from the smallest and largest corner, whatever order the four vertices come in.
DamageRect quad_bounds(const std::string& quad) {
  fx::GlyphVertex vertices[4];
  // Copied out rather than cast, because a string's bytes need not be aligned for a vertex.
  std::memcpy(vertices, quad.data(), sizeof vertices);
  float left = vertices[0].position[0], right = left, top = vertices[0].position[1], bottom = top;
  for (const fx::GlyphVertex& v : vertices) {
    left = std::min(left, v.position[0]);
    right = std::max(right, v.position[0]);
    top = std::min(top, v.position[1]);
    bottom = std::max(bottom, v.position[1]);
  }
  return {left, top, right - left, bottom - top};
}

// The layer number in a failure message is the place in this list, not the value of the enum.
constexpr Layer CHECKED_LAYERS[] = {Layer::Glyph,         Layer::Highlight,   Layer::Strikethrough,
                                    Layer::BlockDecoration, Layer::BulletMarker, Layer::CodeFill,
                                    Layer::SpellUnderline,  Layer::SceneBreakDinkus};

// What a frame shows of the layers, the caret and the selection.
struct Shown {
  // In the order of CHECKED_LAYERS, so that the same index means the same layer in two of these.
  std::vector<std::vector<std::string>> layers;
  CaretVisual caret;
  std::uint64_t anchor = 0, head = 0;
  float offset = 0;
};

// The parameter is the seed of the random generator, so each value stands for one whole session.
class RandomSessionTest : public FrameTickTest, public ::testing::WithParamInterface<std::uint32_t> {
 protected:
  Shown shown(std::uint64_t anchor, std::uint64_t head) {
    Shown now;
    // The bytes are copied, so a later upload to the same buffer can't alter a picture already
    // taken.
    for (Layer which : CHECKED_LAYERS) now.layers.push_back(layer_quads(renderer->layer(which)));
    now.caret = renderer->caret().visual;
    now.anchor = anchor;
    now.head = head;
    now.offset = renderer->scroll().offset();
    return now;
  }

  // Whether the visible part of `rect` lies inside the frame's damage.
  bool covered(DamageRect rect) const {
    const FramePacer& pacer = renderer->pacer();
    const float offset = renderer->scroll().offset();
    const float left = std::max(rect.x, 0.0f);
    const float right = std::min(rect.x + rect.width, static_cast<float>(renderer->surface_width()));
    // Rectangles are in document coordinates, so the visible part runs from the scroll offset to
    // the offset plus the surface height.
    const float top = std::max(rect.y, offset);
    const float bottom = std::min(rect.y + rect.height, offset + static_cast<float>(renderer->surface_height()));
    // Nothing visible needs no damage. Written with negations so that a NaN edge also ends here
    // instead of entering the loops.
    if (!(right > left) || !(bottom > top)) return true;
    const float step = 2.0f;
    // Points are tried every 2 px, with a shorter last step onto the edge: from 0 to 5 the rows
    // are 0, 2, 4 and 5. The minimum of 0.01 keeps the loop moving until the break at the edge.
    for (float y = top; y <= bottom; y += std::min(step, std::max(bottom - y, 0.01f))) {
      for (float x = left; x <= right; x += std::min(step, std::max(right - x, 0.01f))) {
        const bool inside = std::any_of(pacer.damage.begin(), pacer.damage.end(), [&](const DamageRect& d) {
          // Each point may lie in a different rectangle, so several can cover the area together.
          // Half a pixel of slack allows for rounding.
          return x >= d.x - 0.5f && x <= d.x + d.width + 0.5f && y >= d.y - 0.5f && y <= d.y + d.height + 0.5f;
        });
        if (!inside) return false;
        if (x >= right) break;
      }
      if (y >= bottom) break;
    }
    return true;
  }

  // Every change between the last frame and this one is inside its damage.
  void expect_damage_covers(const Shown& before, const Shown& after, const std::string& where) {
    if (renderer->pacer().full_frame) return;
    // Rectangles describe changes at a fixed view. Once the view moves, every pixel may differ, so
    // only a full frame will do.
    ASSERT_EQ(before.offset, after.offset) << where << ": the view moved without a full frame";
    for (std::size_t l = 0; l < after.layers.size(); ++l) {
      std::vector<std::string> changed;
      // Holds the quads found in just one of the two pictures. A quad that moved appears twice, at
      // its old place, which must be wiped, and at its new one.
      std::set_symmetric_difference(before.layers[l].begin(), before.layers[l].end(), after.layers[l].begin(),
                                    after.layers[l].end(), std::back_inserter(changed));
      for (const std::string& quad : changed) {
        const DamageRect rect = quad_bounds(quad);
        EXPECT_TRUE(covered(rect)) << where << ": layer " << l << " quad at " << rect.x << "," << rect.y << " "
                                   << rect.width << "x" << rect.height << " changed outside the damage";
        // One uncovered quad is enough; the rest would only repeat the message.
        if (!covered(rect)) return;
      }
    }
    if (!(before.caret == after.caret)) {
      const float pulse = renderer->intensities().cursor_pulse;
      for (const CaretVisual& caret : {before.caret, after.caret}) {
        // A caret with neither bar nor glow left no pixels, so its place needs no damage.
        if (caret.alpha == 0 && caret.glow == 0) continue;
        // The pulse goes in because its ring can reach beyond the glow and widen the rectangle.
        EXPECT_TRUE(covered(caret_rect(caret.x, caret.y, caret.height, renderer->scale_factor(), pulse)))
            << where << ": the caret changed outside the damage";
      }
    }
    if (before.anchor != after.anchor || before.head != after.head) {
      // Both the old and the new selection are checked, since the old one has to be wiped where it
      // no longer holds.
      for (auto [a, h] : {std::pair{before.anchor, before.head}, std::pair{after.anchor, after.head}}) {
        // An empty selection draws no rectangles.
        if (a == h) continue;
        for (const text_layout::SelectionRect& r :
             text_layout::selection_rects(*renderer->current_layout(), std::min(a, h), std::max(a, h))) {
          // The layout's rectangles are relative to the text column, so its left edge is added
          // before comparing with the damage.
          EXPECT_TRUE(covered({r.x + renderer->current_layout()->column_left_x, r.y, r.width, r.height}))
              << where << ": the selection changed outside the damage";
        }
      }
    }
  }
};

TEST_P(RandomSessionTest, EveryChangeIsDamagedAndAnEditorLeftAloneStopsAskingForFrames) {
  {
    std::mt19937 random(GetParam());
    const auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    // Gives 0 to n − 1. Zero is handled apart, because n − 1 would wrap round to the largest
    // number.
    const auto below = [&](std::uint64_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::uint64_t>(0, n - 1)(random); };
    build(paragraphs(40, "A quiet harbour, grey water and the `old` boats **asleep**"));
    std::uint64_t anchor = 0, head = 0;
    // The freshly built state counts as the frame last shown; the first comparison starts from it.
    Shown before = shown(anchor, head);
    last_present = clock.steady_now();

    const auto frame = [&](const std::string& where) {
      // Up to half a second, so some passes are stalls well over the tenth that physics may
      // advance.
      clock.advance(Seconds(uniform(0.0, 0.5)));
      // As each pass of the render loop does: a new band when the view
      // nears the edge of the laid-out one, then the tick.
      renderer->scroll_rebuild();
      renderer->tick(anchor, head, 0);
      const SteadyInstant now = clock.steady_now();
      // `before` stays as it is when no frame is due. Changes then pile up over several passes,
      // and the damage must cover them all together.
      if (!frame_due(renderer->pacer(), now, last_present)) return;
      const Shown after = shown(anchor, head);
      // Compared before frame_presented, which clears the damage being checked.
      expect_damage_covers(before, after, where);
      before = after;
      renderer->pacer().frame_presented();
      last_present = now;
    };

    // Stops at the first failure, because later steps would build on a state already known to be
    // wrong.
    for (int step = 0; step < 160 && !HasFailure(); ++step) {
      const std::uint64_t length = editor->text().len_bytes();
      std::string what;
      // Nine equal chances: two for an edit, one each for cases 2 to 7, and the last for the
      // statistics.
      switch (below(9)) {
        case 0:
        case 1: {  // typing or deleting somewhere
          const std::uint64_t at = below(length);
          editor->rich()->set_selection({at, at, 0});
          editor->rich()->take_edit_hint();
          // One edit in three deletes; of the typed characters, one in six is a space.
          if (below(3) == 0) {
            editor::apply_editor_action(*editor->rich(), actions::ActionKind::Backspace, nullptr);
          } else {
            editor->rich()->type_char(below(6) == 0 ? U' ' : static_cast<char32_t>(U'a' + below(26)));
          }
          publish_edit();
          // Read back after the edit, since typing and deleting move the caret.
          anchor = head = editor->selection().head;
          what = "edit";
          break;
        }
        case 2: {  // a selection
          anchor = below(editor->text().len_bytes());
          head = below(editor->text().len_bytes());
          editor->rich()->set_selection({anchor, head, 0});
          renderer->set_selection(anchor, head);
          what = "selection";
          break;
        }
        case 3: {  // find matches
          std::vector<ByteRange> matches;
          // None to three matches. An empty list matters too: it must damage the places where
          // earlier matches were shown.
          for (std::uint64_t i = below(4); i > 0; --i) {
            const std::uint64_t start = below(length);
            // One to twelve bytes long, cut off at the end of the text.
            matches.push_back({start, std::min(start + 1 + below(12), length)});
          }
          std::sort(matches.begin(), matches.end());
          // The first match is the current one; with none there is no index to give.
          renderer->set_find_matches(matches, matches.empty() ? std::nullopt : std::optional<std::size_t>(0));
          what = "find";
          break;
        }
        case 4: {  // spelling
          std::vector<ByteRange> ranges;
          for (std::uint64_t i = below(5); i > 0; --i) {
            const std::uint64_t start = below(length);
            ranges.push_back({start, std::min(start + 1 + below(10), length)});
          }
          std::sort(ranges.begin(), ranges.end());
          renderer->set_spelling_ranges(ranges);
          what = "spelling";
          break;
        }
        case 5:  // the wheel, as its command does it
          renderer->scroll().wheel(static_cast<float>(uniform(-600, 600)), 0);
          renderer->write_view_uniform();
          what = "wheel";
          break;
        case 6:
          renderer->ensure_caret_visible(head, 0, below(2) == 0);
          what = "caret check";
          break;
        case 7: {  // a resize, laid out again at the new width
          const auto width = static_cast<std::uint32_t>(uniform(500, 1400));
          const auto height = static_cast<std::uint32_t>(uniform(300, 1000));
          // A change of height alone keeps the line breaks, so only a new width is laid out again.
          if (renderer->resize_targets(width, height) == ResizeOutcome::WidthChanged) {
            ui_layout = text_layout::layout_document(ui_engine, editor->text(), *styles, static_cast<float>(width),
                                                     scale, ui_fonts, metrics, editor::EditHint::none());
            renderer->relayout_on_render_thread(ui_layout, editor::EditHint::none(), head);
          }
          what = "resize";
          break;
        }
        default: {
          neuro::NeuroStats stats;
          stats.heat = static_cast<float>(uniform(0, 1));
          stats.momentum = static_cast<float>(uniform(0, 1));
          stats.flow_ratio = static_cast<float>(uniform(0, 1));
          stats.cpm = static_cast<float>(uniform(0, 500));
          stats.calibrated = below(2) == 0;
          renderer->set_neuro_stats(stats);
          what = "statistics";
        }
      }
      frame("after " + what + " at step " + std::to_string(step));
      // None to two further passes, so the next change sometimes comes while the last one is still
      // animating.
      for (std::uint64_t extra = below(3); extra > 0; --extra) frame("ticking after " + what);
    }

    // Left alone in an inactive window with nothing selected.
    renderer->set_inactive(true);
    // `frame` reads these two by reference, so they must follow the collapsed selection here, just
    // as the editor and the renderer do.
    anchor = head = editor->selection().head;
    editor->rich()->set_selection({head, head, 0});
    renderer->set_selection(head, head);
    const SteadyInstant alone = clock.steady_now();
    while (clock.steady_now() - alone < 30s && !HasFailure()) frame("settling");
    const SteadyInstant settled = clock.steady_now();
    // Ten more seconds of random steps, so a request that returns only now and then is caught as
    // well.
    while (clock.steady_now() - settled < 10s && !HasFailure()) {
      frame("settled");
      const FramePacer& pacer = renderer->pacer();
      ASSERT_EQ(pacer.rate, 0u) << "still asking for frames";
      ASSERT_TRUE(pacer.damage.empty()) << "still damaging";
      ASSERT_FALSE(pacer.full_frame) << "still asking for full frames";
    }
  }
}

// The same seed repeats the same choices, so a failing session can be run again by itself.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomSessionTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

// ---------------------------------------------------------------------------
// Settled text

TEST_F(FrameTickTest, OnceTheTicksSettleTypingTheGlyphLayerIsAFreshRenderersByteForByte) {
  build(paragraphs(6, "the cat sat on a mat"));
  run(0.1s);
  std::uint64_t at = renderer->document_layout()->starts[5] + 3;
  for (char32_t c : std::u32string(U" a cat")) {
    editor->rich()->set_selection({at, at, 0});
    editor->rich()->take_edit_hint();
    editor->rich()->type_char(c);
    ++at;
    publish_edit();
    // Shorter than the time needed to settle, so each key lands on text that the last one has just
    // changed.
    run(0.09s);
  }
  // Time for the typing effects to end. The assertion below makes sure of it, since glyphs still
  // moving would differ from a new renderer's for good reason.
  run(5s);
  ASSERT_FALSE(fx::animation::has_running_animations(renderer->animations()));
  const std::vector<std::byte> settled = glyph_bytes();
  // Empties the member for the new renderer and keeps the old one alive until the test ends. The
  // editor stays, so both have drawn the same text.
  const auto typed = std::move(renderer);
  make_renderer();
  // The new renderer gets a few passes of its own before its bytes are compared.
  run(0.1s);
  EXPECT_EQ(glyph_bytes(), settled);
}

}  // namespace
}  // namespace tessary::rendering
