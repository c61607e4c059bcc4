// Edits of real layouts animated to their end: while they run, every glyph
// of the new layout in the band is drawn as itself, and once everything has
// ended the composition is exactly the new layout's quads.

#include <gtest/gtest.h>

#include "actions/action.h"
#include "editor/rich/dispatch.h"
#include "fx/animation/animation_set.h"
#include "fx/animation/atlas_growth.h"
#include "real_layout.h"
#include "theme/theme.h"

namespace tessary::fx::animation {
namespace {

using testing::Captured;
using testing::FakeGlyphAtlas;
using testing::RealLayouts;
using text_layout::GlyphQuad;

constexpr float kFrame = 1.0f / 60;
constexpr float kScroll = 400;
constexpr float kTop = kScroll;
constexpr float kBottom = kScroll + RealLayouts::VIEWPORT;

std::string long_document() {
  std::string text = "# The Lighthouse\n\n";
  for (int p = 0; p < 40; ++p) {
    text += "It was a dark and stormy night; the keeper climbed the stairs slowly, her lamp swinging in the wind, "
            "and ==nothing== was *certain* but the **sea** below. Paragraph ";
    text += std::to_string(p);
    text += p % 7 == 3 ? ".\n\n* * *\n\n" : ".\n\n";
  }
  return text;
}

std::vector<GlyphQuad> plain_quads_in_band(const GlyphSnapshot& snapshot) {
  std::vector<GlyphQuad> quads;
  for (const GlyphInstance& instance : snapshot.instances) {
    if (kBottom < instance.rect.y || instance.rect.y + instance.rect.height < kTop) continue;
    quads.push_back(quad_from_instance(instance));
  }
  return quads;
}

bool has_quad(std::span<const GlyphQuad> quads, std::uint64_t key, const std::array<float, 4>& uv) {
  return std::any_of(quads.begin(), quads.end(),
                     [&](const GlyphQuad& quad) { return quad.key == key && quad.uv == uv; });
}

const Animation* animation_of(const AnimationSet& set, GlyphIdentity identity) {
  for (const Animation& animation : set.animations) {
    if (animation.identity() == identity) return &animation;
  }
  return nullptr;
}

class AnimatedEdit : public ::testing::Test {
protected:
  void SetUp() override {
    // Highlighted text in its own colour, so that a highlight toggle recolours.
    saved_theme_ = theme::current_theme();
    theme::Theme theme = *saved_theme_;
    theme.highlight_text = {0.6f, 0.1f, 0.1f, 1};
    theme::set_current_theme(theme);
    editor_ = std::make_unique<editor::Editor>(layouts_.rich(long_document()));
    RealLayouts::take_hint(*editor_);
    set_.afterglow_color = {0.3f, 0.1f, 0.2f};
    Captured first = layouts_.lay_out(*editor_, editor::EditHint::none(), kScroll, atlas_);
    first_ = first.snapshot;
    plan_layout_animations(set_, std::move(first.snapshot), editor::EditHint::none(), kTop, kBottom);
  }

  // An offset in the middle of a paragraph near the band's middle.
  std::uint64_t offset_mid_band() const {
    for (const GlyphInstance& instance : first_.instances) {
      if (instance.rect.y > kTop + 300) return instance.key;
    }
    return 0;
  }

  // Lays the edited text out, plans and runs the animations frame by frame
  // to their end; returns the number of frames.
  int animate_to_end() {
    const editor::EditHint hint = RealLayouts::take_hint(*editor_);
    Captured edited = layouts_.lay_out(*editor_, hint, kScroll, atlas_);
    const GlyphSnapshot final_snapshot = edited.snapshot;
    plan_layout_animations(set_, std::move(edited.snapshot), hint, kTop, kBottom);
    EXPECT_TRUE(has_running_animations(set_));
    int frames = 0;
    while (has_running_animations(set_) && frames < 600) {
      const ComposedQuads composed = compose_animated_quads(set_, kTop, kBottom);
      expect_every_glyph_drawn(final_snapshot, composed.quads);
      advance_animations(set_, kFrame);
      ++frames;
    }
    const ComposedQuads settled = compose_animated_quads(set_, kTop, kBottom);
    const std::vector<GlyphQuad> expected = plain_quads_in_band(final_snapshot);
    EXPECT_TRUE(std::equal(settled.quads.begin(), settled.quads.end(), expected.begin(), expected.end()));
    EXPECT_TRUE(settled.displaced.empty());
    return frames;
  }

  // Each glyph well inside the band is drawn as itself, and a crossfading
  // glyph as its old self too.
  void expect_every_glyph_drawn(const GlyphSnapshot& final_snapshot, std::span<const GlyphQuad> quads) {
    for (const GlyphInstance& instance : final_snapshot.instances) {
      if (instance.rect.y < kTop + 100 || instance.rect.y > kBottom - 100) continue;
      // A replaced glyph shows its old self until its delay has passed, then
      // both while they crossfade.
      const Animation* animation = animation_of(set_, instance.identity());
      const float t = animation != nullptr ? animation_progress(*animation) : 1;
      if (t > 0) {
        ASSERT_TRUE(has_quad(quads, instance.key, instance.uv)) << "glyph at " << instance.key;
      }
      if (t < 1) {
        // Until it starts, a glyph is drawn exactly as it was, its old offset included.
        const std::uint64_t key = t > 0 ? instance.key : animation->from.key;
        ASSERT_TRUE(has_quad(quads, key, animation->from.uv)) << "old glyph at " << instance.key;
      }
    }
  }

  void TearDown() override { theme::set_current_theme(*saved_theme_); }

  std::shared_ptr<const theme::Theme> saved_theme_;
  RealLayouts layouts_;
  FakeGlyphAtlas atlas_;
  std::unique_ptr<editor::Editor> editor_;
  AnimationSet set_ = new_animation_set();
  GlyphSnapshot first_;
};

TEST_F(AnimatedEdit, TypedCharacter) {
  const std::uint64_t at = offset_mid_band();
  editor_->rich()->set_selection({at, at, 0});
  editor_->rich()->type_char(U'x');
  const int frames = animate_to_end();
  EXPECT_GE(frames, 24);  // the afterglow lasts 0.4 s
}

TEST_F(AnimatedEdit, Deletion) {
  const std::uint64_t at = offset_mid_band();
  editor_->rich()->set_selection({at, at + 3, 0});
  editor::apply_editor_action(*editor_->rich(), actions::ActionKind::Backspace, nullptr);
  animate_to_end();
}

TEST_F(AnimatedEdit, HighlightToggle) {
  const std::uint64_t at = offset_mid_band();
  editor_->rich()->set_selection({at, at + 20, 0});
  editor::apply_editor_action(*editor_->rich(), actions::ActionKind::ToggleHighlight, nullptr);
  animate_to_end();
}

TEST_F(AnimatedEdit, BoldOverTheWholeBandEndsWithinALittleMoreThanHalfASecond) {
  editor_->rich()->set_selection({0, editor_->text().len_bytes(), 0});
  editor::apply_editor_action(*editor_->rich(), actions::ActionKind::ToggleBold, nullptr);
  const int frames = animate_to_end();
  // 0.45 s of stagger and a 0.4 s move, and a frame for rounding.
  EXPECT_LE(frames, static_cast<int>(0.85f / kFrame) + 1);
}

// The atlas doubling its edge while glyphs animate: once the held uv
// rectangles follow, the frames are those of an atlas that had been large
// from the start.
TEST(AtlasGrowth, AnimationsFollowTheGrownAtlas) {
  RealLayouts layouts;
  struct Run {
    FakeGlyphAtlas atlas;
    editor::Editor editor;
    AnimationSet set = new_animation_set();
    BreakTransition transition;
  };
  auto start = [&](std::uint32_t edge) {
    return std::make_unique<Run>(Run{FakeGlyphAtlas(edge), layouts.rich(long_document()), new_animation_set(), {}});
  };
  std::unique_ptr<Run> grown_late = start(1024);
  std::unique_ptr<Run> grown_early = start(2048);
  for (Run* run : {grown_late.get(), grown_early.get()}) {
    RealLayouts::take_hint(run->editor);
    plan_layout_animations(run->set, layouts.lay_out(run->editor, editor::EditHint::none(), kScroll, run->atlas).snapshot,
                           editor::EditHint::none(), kTop, kBottom);
    run->editor.rich()->set_selection({0, run->editor.text().len_bytes(), 0});
    editor::apply_editor_action(*run->editor.rich(), actions::ActionKind::ToggleBold, nullptr);
    const editor::EditHint hint = RealLayouts::take_hint(run->editor);
    Captured bold = layouts.lay_out(run->editor, hint, kScroll, run->atlas);
    std::vector<GlyphQuad> markers;
    for (const text_layout::LayoutGlyph& glyph : bold.layout.marker_glyphs) {
      if (const text_layout::AtlasEntry* entry = run->atlas.entry_for(text_layout::glyph_key_of(glyph))) {
        markers.push_back(text_layout::glyph_quad_from_entry(glyph, *entry));
      }
    }
    ASSERT_FALSE(markers.empty());
    begin_fade_out(run->transition, markers.front().key, markers, true, {1, 1, 1, 1}, {1, 1, 1}, 1);
    plan_layout_animations(run->set, std::move(bold.snapshot), hint, kTop, kBottom);
    advance_animations(run->set, 0.1f);
    compose_animated_quads(run->set, kTop, kBottom);
  }
  grown_late->atlas.grow();
  rescale_atlas_uvs(grown_late->set, grown_late->transition, 1024, 2048);
  EXPECT_EQ(grown_late->set.quads, grown_early->set.quads);
  for (int frame = 0; frame < 40; ++frame) {
    SCOPED_TRACE(frame);
    for (Run* run : {grown_late.get(), grown_early.get()}) {
      advance_animations(run->set, kFrame);
      tick_break_transition(run->transition, kFrame);
    }
    ASSERT_EQ(compose_animated_quads(grown_late->set, kTop, kBottom).quads.size(),
              compose_animated_quads(grown_early->set, kTop, kBottom).quads.size());
    ASSERT_EQ(grown_late->set.quads, grown_early->set.quads);
    std::vector<GlyphQuad> late_break;
    std::vector<GlyphQuad> early_break;
    emit_fade_out_quads(grown_late->transition, late_break);
    emit_fade_out_quads(grown_early->transition, early_break);
    ASSERT_EQ(late_break, early_break);
  }
}

}  // namespace
}  // namespace tessary::fx::animation
