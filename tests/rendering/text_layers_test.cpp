// The renderer between a document change and its frame, on the recording
// GPU with real layouts: what an upload writes into the text and decoration
// layers, the view it keeps, and the damage each kind of change leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "actions/action.h"
#include "core/clock.h"
#include "editor/rich/dispatch.h"
#include "editor/target.h"
#include "fx/animation/animation_set.h"
#include "markdown/from_markdown.h"
#include "rendering/damage.h"
#include "rendering/decoration_layers.h"
#include "rendering/renderer.h"
#include "rendering/renderer_fixture.h"
#include "support/fake_gpu.h"
#include "support/fake_layout.h"
#include "text_layout/engine/layout_engine.h"
#include "text_layout/query.h"
#include "theme/theme.h"

namespace tessary::rendering {
namespace {

using testing::FakeGpu;

class TextLayersTest : public RendererFixture {};

// The smallest y among the damage rectangles. With no damage it gives 1e30, which fails a check
// that the top lies high enough but passes one that it lies below something, so tests pair the two
// or assert that damage exists first.
float damage_top(const FramePacer& pacer) {
  float top = 1e30f;
  for (const DamageRect& rect : pacer.damage) top = std::min(top, rect.y);
  return top;
}
// The largest lower edge, and -1e30 when there is no damage. An upper bound on it would then pass
// with nothing damaged, so it needs a lower bound beside it.
float damage_bottom(const FramePacer& pacer) {
  float bottom = -1e30f;
  for (const DamageRect& rect : pacer.damage) bottom = std::max(bottom, rect.y + rect.height);
  return bottom;
}

TEST_F(TextLayersTest, HintsMergeWhileTypingAndOnlyRangedEditsAvoidAFullFrame) {
  build(paragraphs(3));
  // One byte typed at the given offset. Two of these in a row fold into a hint with length 2,
  // which is what the second argument counts.
  const auto typed = [](std::uint64_t at) { return editor::EditHint::inserted(at, 1, 0, 0, 0, 0, true); };
  renderer->record_edit(typed(10));
  renderer->record_edit(typed(11));
  // The insertion at 11 begins where the one at 10 ended (10 + 1), so both become one range of two
  // bytes starting at 10.
  EXPECT_EQ(renderer->pending_edit(), editor::EditHint::inserted(10, 2, 0, 0, 0, 0, true));
  // A deletion does not fold into a pending insertion. The batch falls back to None, which stands
  // for a change that may be anywhere.
  renderer->record_edit(editor::EditHint::deleted(11, 12, 0, 0, true));
  EXPECT_EQ(renderer->pending_edit().kind, editor::EditHintKind::None);
  EXPECT_TRUE(renderer->instances_stale());
  // Once anything may have changed, later edits of the batch do not narrow it.
  renderer->record_edit(typed(20));
  EXPECT_EQ(renderer->pending_edit().kind, editor::EditHintKind::None);
  // Taking the hint closes the batch. Without it the None from above would swallow the next
  // records as well, and the case of None coming first would not be tested on its own.
  renderer->take_pending_edit();
  renderer->record_edit(editor::EditHint::none());
  renderer->record_edit(typed(5));
  EXPECT_EQ(renderer->take_pending_edit().kind, editor::EditHintKind::None);
  renderer->record_edit(typed(5));
  EXPECT_EQ(renderer->take_pending_edit(), typed(5)) << "a new batch starts from its own first edit";

  // A hint recorded alone in its batch, and whether recording it must ask for a full frame. A
  // replacement asks for one even though it names a range; a single insertion or deletion does
  // not.
  struct Row {
    editor::EditHint hint;
    bool full;
  } rows[] = {{editor::EditHint::restyled(), true},
              {editor::EditHint::replaced(0, 1, 0, 0, 3, 4), true},
              {editor::EditHint::none(), true},
              {editor::EditHint::deleted(3, 4, 0, 0, true), false},
              {typed(3), false}};
  for (const Row& row : rows) {
    // Each row needs a presented frame first, since the third row leaves full_frame set and the
    // fourth expects it clear.
    present();
    renderer->record_edit(row.hint);
    EXPECT_EQ(renderer->pacer().full_frame, row.full) << static_cast<int>(row.hint.kind);
    EXPECT_TRUE(renderer->pacer().damage.empty()) << "a ranged edit is damaged when its layout arrives";
    // Closes the row's batch, so that a None from one row does not decide the result of the next.
    renderer->take_pending_edit();
  }
}

TEST_F(TextLayersTest, ATypedCharacterDamagesItsParagraphOnlyAndANewLineEverythingBelow) {
  build(paragraphs(8));
  // Holds on to the layout from before the edit. Typing installs a new one, and the checks below
  // compare the damage with the old tops as well as the new.
  const auto kept = renderer->document_layout();
  const auto& layout = *kept;
  const float top = layout.tops[3];
  const float next = layout.tops[4];
  type_at(layout.starts[3] + 4, U'x');
  ASSERT_FALSE(renderer->pacer().full_frame);
  ASSERT_FALSE(renderer->pacer().damage.empty());
  EXPECT_LE(damage_top(renderer->pacer()), top);
  // The damage has to reach the next paragraph's old top, less a pixel for rounding, so that the
  // whole of paragraph 3 is drawn again.
  EXPECT_GE(damage_bottom(renderer->pacer()), next - 1);
  EXPECT_LT(damage_bottom(renderer->pacer()), renderer->document_layout()->tops[5]) << "the paragraphs below stay";
  EXPECT_GT(damage_top(renderer->pacer()), layout.tops[2]) << "the paragraphs above stay";

  // A new line moves every later paragraph: their old and new rows.
  present();
  const float last_top = renderer->document_layout()->tops.back();
  editor->rich()->set_selection({renderer->document_layout()->starts[3] + 2, renderer->document_layout()->starts[3] + 2, 0});
  // Drops whatever hint is waiting, so that the one produced by the next command describes that
  // command alone.
  editor->rich()->take_edit_hint();
  act(actions::ActionKind::InsertNewline);
  ASSERT_FALSE(renderer->pacer().full_frame);
  EXPECT_LE(damage_top(renderer->pacer()), top + 1);
  // Rows below the 800 px viewport need no damage, so the bound is the last paragraph's top or the
  // viewport's lower edge, whichever comes first.
  EXPECT_GE(damage_bottom(renderer->pacer()), std::min(renderer->document_layout()->tops.back(), 800.0f) - 1);
  EXPECT_GT(renderer->document_layout()->tops.back(), last_top);

  // Joining two paragraphs with a deletion: from the joined one down, the
  // rows they had and the rows they have.
  present();
  const auto joined = renderer->document_layout();
  // Backspace at the first byte of paragraph 6 removes the line break before it and joins it to
  // paragraph 5. Damage must therefore start at paragraph 5 and leave paragraph 4 alone.
  const std::uint64_t start = joined->starts[6];
  editor->rich()->set_selection({start, start, 0});
  editor->rich()->take_edit_hint();
  act(actions::ActionKind::Backspace);
  ASSERT_EQ(renderer->document_layout()->paragraphs.size(), joined->paragraphs.size() - 1);
  ASSERT_FALSE(renderer->pacer().full_frame);
  EXPECT_LE(damage_top(renderer->pacer()), joined->tops[5] + 1);
  EXPECT_GT(damage_top(renderer->pacer()), joined->tops[4]);
  // Measured with the old layout's tops: after the join the text ends higher up, and the rows it
  // has left must be painted over too.
  EXPECT_GE(damage_bottom(renderer->pacer()), std::min(joined->tops.back(), 800.0f) - 1);
}

TEST_F(TextLayersTest, ACodeBlockThatGrowsIsDamagedWhole) {
  build("Before.\n\n```\nline one\nline two\nline three\n```\n\nAfter.\n");
  const auto before = renderer->current_layout();
  ASSERT_FALSE(before->code_backgrounds.empty());
  const text_layout::LayoutRect block = before->code_backgrounds.front().rect;
  // Each code line counts as a paragraph: "Before." is 0, the three code lines are 1 to 3, and
  // "line three" is ten bytes long.
  const std::uint64_t end_of_block = renderer->document_layout()->starts[3] + 10;  // end of "line three"
  editor->rich()->set_selection({end_of_block, end_of_block, 0});
  editor->rich()->take_edit_hint();
  act(actions::ActionKind::InsertNewline);
  ASSERT_FALSE(renderer->pacer().full_frame) << "a new code line is a ranged edit";
  // Shows that the block did change its height. Without that, damage up to its top would not be
  // called for.
  ASSERT_NE(renderer->current_layout()->code_backgrounds.front().rect.height, block.height);
  EXPECT_LE(damage_top(renderer->pacer()), block.y) << "the rounded top of the block is drawn again too";
}

TEST_F(TextLayersTest, ANewThemeClearsTheAnimationsAndTakesItsBloomThreshold) {
  build(paragraphs(3));
  const auto saved = theme::current_theme();
  theme::Theme brighter = *saved;
  brighter.bloom_threshold = saved->bloom_threshold + 0.25f;
  theme::set_current_theme(brighter);
  // Typing starts an animation, so that the refresh has one to clear.
  type_at(renderer->document_layout()->starts[1], U'z');
  ASSERT_TRUE(fx::animation::has_running_animations(renderer->animations()));
  renderer->refresh_theme();
  // Put back once the renderer has read it, because the current theme is global to the program.
  // The expectations below look at what the refresh left in the renderer and in its buffer, not at
  // the current theme.
  theme::set_current_theme(*saved);
  EXPECT_FALSE(fx::animation::has_running_animations(renderer->animations()));
  EXPECT_TRUE(renderer->instances_stale());
  EXPECT_TRUE(renderer->pacer().full_frame);
  BloomParams params;
  // Reads the bytes in the GPU buffer, so the check covers the upload of the new threshold and not
  // just a value held on the CPU side.
  std::memcpy(&params, FakeGpu::contents(*renderer->pipelines().post->bloom_params).data(), sizeof params);
  EXPECT_EQ(params.threshold, brighter.bloom_threshold);
}

TEST_F(TextLayersTest, RangesAndTheSelectionBecomeTheirRectangles) {
  build("One line\n\n\n\nAnother line after an empty one\n");
  const auto& layout = *renderer->current_layout();
  push_range_rects(renderer->pacer(), layout, 4, 4);
  EXPECT_TRUE(renderer->pacer().damage.empty()) << "an empty range";

  // The selection's rectangles at the column, computed once for a
  // selection and layout.
  const std::uint64_t end = editor->text().len_bytes();
  // Gives one damage rectangle for each selection rectangle, in the same order. Selection
  // rectangles are measured from the column's left edge, so column_left_x is added to place them
  // on screen.
  renderer->damage_selection(0, end);
  const auto rects = text_layout::selection_rects(layout, 0, end);
  ASSERT_EQ(renderer->pacer().damage.size(), rects.size());
  for (std::size_t i = 0; i < rects.size(); ++i) {
    EXPECT_EQ(renderer->pacer().damage[i].x, rects[i].x + layout.column_left_x);
    EXPECT_GE(renderer->pacer().damage[i].width, 20.0f);
  }
  // Across an empty line, 20 px at scale 1 (the line feed alone is narrower).
  FramePacer pacer;
  pacer.full_frame = false;
  // The text is six bytes long, so 0 to 6 covers all three lines. At 4 px a glyph the middle line
  // would be narrower than the minimum of 20 passed last, and is widened to it.
  push_selection_rects(pacer, *testing::build_fake_layout("ab\n\ncd", {.glyph_width = 4}), 0, 6, 20);
  ASSERT_EQ(pacer.damage.size(), 3u);
  EXPECT_EQ(pacer.damage[1].width, 20.0f);

  // Spelling ranges replaced right after an edit: the layout on screen is
  // older than the ranges, so everything is drawn again.
  present();
  renderer->set_spelling_ranges(std::vector<ByteRange>{{0, 3}});
  EXPECT_FALSE(renderer->pacer().full_frame);
  // Six indices are the two triangles of one quad: the range 0 to 3 lies on one line and gives one
  // underline.
  EXPECT_EQ(renderer->layer(Layer::SpellUnderline).index_count, 6u);
  // A ranged insertion does not ask for a full frame by itself, so the flag checked below can come
  // only from the ranges set while this edit is pending.
  renderer->record_edit(editor::EditHint::inserted(0, 1, 0, 0, 0, 0, true));
  renderer->set_spelling_ranges(std::vector<ByteRange>{{4, 8}});
  EXPECT_TRUE(renderer->pacer().full_frame);

  gpu->draws.clear();
  // The draws are recorded inside an open pass. The strikethrough layer is empty here because the
  // text has nothing struck out, and the underline layer holds the one quad that is expected to be
  // drawn.
  gpu->begin_pass({"scene pass", nullptr, std::nullopt, std::nullopt});
  draw_quad_buffers(*gpu, *renderer->pipelines().solid, *renderer->pipelines().solid_group,
                    renderer->layer(Layer::Strikethrough));
  EXPECT_TRUE(gpu->draws.empty()) << "nothing to draw records nothing";
  draw_quad_buffers(*gpu, *renderer->pipelines().solid, *renderer->pipelines().solid_group,
                    renderer->layer(Layer::SpellUnderline));
  gpu->end_pass();
  ASSERT_EQ(gpu->draws.size(), 1u);
  EXPECT_EQ(gpu->draws[0].count, 6u);
}

TEST_F(TextLayersTest, AFarCaretMovesTheViewAtOnceANearOneIsLeftToTheScroll) {
  build(paragraphs(300));
  // Just below the viewport: not a viewport away.
  const auto& tops = renderer->document_layout()->tops;
  // The index of the first paragraph whose top lies beyond 800 px. The binary search relies on the
  // tops being in ascending order.
  const std::size_t below = static_cast<std::size_t>(std::upper_bound(tops.begin(), tops.end(), 800.0f) - tops.begin());
  // The last argument is the caret's byte offset. The same layout is handed in again, so the caret
  // is the one thing that could move the view.
  renderer->relayout_on_render_thread(ui_layout, editor::EditHint::none(), renderer->document_layout()->starts[below]);
  EXPECT_EQ(renderer->scroll().offset(), 0.0f);

  // The end of the document: the view jumps there at once, with the caret
  // 60 px inside its bottom, and the band is built around the caret.
  present();
  renderer->relayout_on_render_thread(ui_layout, editor::EditHint::none(), editor->text().len_bytes());
  const text_layout::LayoutLine& last = renderer->current_layout()->lines.back();
  // The bottom of the caret's line should appear at 800 - 60 = 740 px in the view, so the offset
  // is the bottom of the line minus 740.
  EXPECT_FLOAT_EQ(renderer->scroll().offset(), last.top + last.height - 800 + 60);
  EXPECT_TRUE(renderer->pacer().full_frame);
  const auto& glyphs = renderer->current_layout()->glyphs;
  ASSERT_FALSE(glyphs.empty());
  // The layout holds glyphs for a band of the document. If the band were still built around the
  // old view at the top, its last glyph would lie above the new offset.
  EXPECT_GT(glyphs.back().draw_y, renderer->scroll().offset());

  // A longer document arrives with the caret at its end: the jump stops at
  // the end the view knows so far.
  build(paragraphs(60));
  const float known_end = renderer->scroll().max_offset();
  // The shorter document must itself scroll by more than a viewport, or its end would be too near
  // to call for a jump.
  ASSERT_GT(known_end, 800.0f);
  // Swaps the editor underneath the renderer, whose scroll range still comes from the 60
  // paragraphs. The layout of the 300 is made by a separate engine and then handed over.
  editor = std::make_unique<editor::Editor>(editor::WysiwygEditor(
      document::Document::from_parsed(markdown::from_markdown(paragraphs(300))), clock));
  styles = editor->style_snapshot();
  text_layout::LayoutEngine other_engine = text_layout::load_shaping_font();
  const auto longer = text_layout::layout_document(other_engine, editor->text(), *styles, 1280, 1, ui_fonts, metrics,
                                                   editor::EditHint::none());
  renderer->relayout_on_render_thread(longer, editor::EditHint::none(), editor->text().len_bytes());
  EXPECT_EQ(renderer->scroll().offset(), known_end);

  // A viewport too short for two margins computes no target.
  build(paragraphs(300), 1280, 100);
  renderer->relayout_on_render_thread(ui_layout, editor::EditHint::none(), editor->text().len_bytes());
  EXPECT_EQ(renderer->scroll().offset(), 0.0f);
}

TEST_F(TextLayersTest, AnUploadWhileGlyphsAnimateLeavesTheGlyphLayerToTheFrames) {
  build(paragraphs(4));
  const std::vector<std::byte> before = glyph_bytes();
  type_at(renderer->document_layout()->starts[1] + 3, U'q');
  EXPECT_TRUE(renderer->text_animating());
  // The text has changed, yet the buffer still holds the old bytes: while an animation runs, the
  // upload does not write this layer.
  EXPECT_EQ(glyph_bytes(), before);

  settle();
  ASSERT_FALSE(fx::animation::has_running_animations(renderer->animations()));
  // With no animation left, the same call does write the glyph layer, which now includes the typed
  // letter.
  renderer->relayout_on_render_thread(ui_layout, editor::EditHint::none(), 0);
  EXPECT_FALSE(renderer->text_animating());
  EXPECT_EQ(renderer->composed_band().top, 0.0f);
  EXPECT_NE(glyph_bytes(), before);
}

TEST_F(TextLayersTest, SpellingRangesFollowTheEdits) {
  build(paragraphs(2));
  const std::uint64_t start = renderer->document_layout()->starts[1];
  // Half-open byte ranges with one byte between them, so a shift applied to the wrong range, or
  // off by one, shows in the expected values.
  const std::vector<ByteRange> ranges{{start + 4, start + 11}, {start + 12, start + 18}};
  renderer->set_spelling_ranges(ranges);
  // Typed before both, then inside the first, then a deletion inside the second.
  type_at(start, U'a');
  EXPECT_EQ(renderer->spelling_ranges(), (std::vector<ByteRange>{{start + 5, start + 12}, {start + 13, start + 19}}));
  // The first range is now start + 5 to start + 12, so an insertion at + 7 falls inside it: its
  // start stays, its end grows to + 13, and the whole second range moves by one.
  type_at(start + 7, U'b');
  EXPECT_EQ(renderer->spelling_ranges(), (std::vector<ByteRange>{{start + 5, start + 13}, {start + 14, start + 20}}));
  // Two bytes are selected inside the second range, + 14 to + 20. Removing them pulls its end back
  // to + 18 and leaves its start and the first range as they are.
  editor->rich()->set_selection({start + 15, start + 17, 0});
  editor->rich()->take_edit_hint();
  act(actions::ActionKind::Backspace);
  EXPECT_EQ(renderer->spelling_ranges(), (std::vector<ByteRange>{{start + 5, start + 13}, {start + 14, start + 18}}));
  EXPECT_GT(renderer->layer(Layer::SpellUnderline).index_count, 0u);
}

TEST_F(TextLayersTest, AColumnShiftEasesOnlyWhenItIsWorthIt) {
  build(paragraphs(2));
  const float column = renderer->current_layout()->column_left_x;
  // The column's former left edge, the time allowed for the move, and whether a slide results. The
  // shift must be large enough and the duration above zero: 0.4 px fails the first, and 40 px in
  // no time fails the second.
  struct Row {
    float previous;
    float duration;
    bool tween;
  } rows[] = {{column + 0.4f, 0.28f, false}, {column - 40, 0.0f, false}, {column - 40, 0.2f, true}};
  for (const Row& row : rows) {
    // The shift is stored here and turned into a slide by the relayout that follows, so this call
    // has to come first.
    renderer->set_pending_column_shift(row.previous, row.duration);
    renderer->relayout_on_render_thread(ui_layout, editor::EditHint::none(), 0);
    EXPECT_EQ(renderer->content_slide().has_value(), row.tween) << row.previous - column << " " << row.duration;
  }
  // Reads the slide left by the last row, so the row that slides must stay last. It starts at
  // previous minus current, which is -40, and no time has passed, so the offset drawn is still the
  // full -40.
  EXPECT_EQ(renderer->content_slide()->from, -40.0f);
  EXPECT_EQ(renderer->content_offset_x(), -40.0f) << "the column is drawn where it was";
}

TEST_F(TextLayersTest, TheStatisticsFrameIsKeptAndOnlyANewMaskRedrawsEverything) {
  build(paragraphs(1));
  neuro::NeuroStats stats;
  stats.momentum = 1.7f;
  renderer->set_neuro_stats(stats);
  // A momentum of 1.7 is capped at 1 on its way into the animations.
  EXPECT_EQ(renderer->animations().momentum, 1.0f);
  const std::vector<neuro::Milestone> first{neuro::Milestone::words(50)};
  // The default mask equals the one already in force, so nothing is redrawn, but the milestone
  // that comes with it is still queued.
  renderer->set_technique_mask({}, first);
  EXPECT_FALSE(renderer->pacer().full_frame) << "the same switches";
  neuro::TechniqueMask no_bloom;
  no_bloom.bloom = false;
  renderer->set_technique_mask(no_bloom, std::vector<neuro::Milestone>{neuro::Milestone::first_burst()});
  EXPECT_TRUE(renderer->pacer().full_frame);
  // Milestones from both calls wait in the order they came; the second call adds to the first
  // instead of replacing it.
  EXPECT_EQ(renderer->pending_milestones(),
            (std::vector<neuro::Milestone>{neuro::Milestone::words(50), neuro::Milestone::first_burst()}));
}

// The decoration builders on a layout whose every line is known.
TEST(DecorationBuilders, UnderlinesPerLineAndCodeBackgroundsThatStretch) {
  // Lines of ten characters, 20 px high with 4 px of leading.
  auto fake = testing::build_fake_layout("abcdefghijklmnopqrstuvwxyz0123");
  std::vector<text_layout::LayoutRect> rects;
  build_range_decorations({}, *fake, {}, std::vector<ByteRange>{{5, 25}}, 3, {1, 0, 0, 1}, rects);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0].x, 50.0f);
  EXPECT_EQ(rects[0].width, 50.0f);
  EXPECT_EQ(rects[2].width, 50.0f);
  EXPECT_EQ(rects[1].y, 20 + 2 + 16 - 3.0f);
  rects.clear();
  build_range_decorations({}, *fake, {}, std::vector<ByteRange>{{3, 20}}, 3, {1, 0, 0, 1}, rects);
  EXPECT_EQ(rects.size(), 2u) << "nothing on the line the range ends at the start of";

  text_layout::TextLayout layout = *fake;
  layout.code_backgrounds.push_back({{{0, 0, 0, 1}, -12, -6, 200, 72}, 0, 20});
  FakeGpu gpu;
  QuadLayer layer = create_instance_buffer(gpu, "code fill", 8);
  QuadVertices vertices;
  QuadIndices indices;
  // The -10 pulls the top of the block up, from -6 to -16, and the 15 pushes its bottom down, from
  // 66 to 81, so that the background still surrounds its moving glyphs.
  const std::vector<fx::animation::DisplacedGlyph> displaced{{2, -10}, {21, 15}};
  build_block_decorations(layout, displaced, 100, 8, gpu, layer, {vertices, indices, rects});
  // The list of rectangles still holds two underlines from the call before. One quad in the layer
  // means they were not drawn again as blocks.
  ASSERT_EQ(layer.index_count, 6u);
  EXPECT_EQ(vertices[0].position[1], -16.0f);
  EXPECT_EQ(vertices[2].position[1], -6 + 72 + 15.0f);
  // The column starts at 100 and the block reaches 12 px to its left.
  EXPECT_EQ(vertices[0].position[0], 88.0f);
  EXPECT_FLOAT_EQ(vertices[0].color[0], 8.0f / 200);
  // The colour's first two channels carry the 8 passed in as a share of the block's size. The
  // height is the stretched one, 72 + 10 + 15 = 97, so the corners keep their shape while the
  // block is stretched.
  EXPECT_FLOAT_EQ(vertices[0].color[1], 8.0f / 97);
}

// A novel's misspellings reach far beyond the band; only the band's lines
// get underlines, and animated quads out of glyph order are still found.
TEST(DecorationBuilders, UnderlinesOnlyInTheBandAndAtAnimatedQuadsInAnyOrder) {
  // Three paragraphs of twenty characters; only the middle one is in the band.
  const std::string text = std::string(20, 'a') + "\n" + std::string(20, 'b') + "\n" + std::string(20, 'c');
  auto banded = testing::build_fake_layout(text, {.band_first = 1, .band_end = 2});
  // The band's paragraph covers bytes 21 to 41. The first and last ranges miss it, 18 to 25 is cut
  // to 21 to 25, 30 to 33 crosses the wrap at byte 31, and 40 to 41 is the last character, in the
  // tenth place of its second line.
  const std::vector<ByteRange> ranges{{0, 4}, {18, 25}, {30, 33}, {40, 41}, {45, 50}};
  std::vector<text_layout::LayoutRect> rects;
  build_range_decorations({}, *banded, {}, ranges, 3, {1, 0, 0, 1}, rects);
  ASSERT_EQ(rects.size(), 4u) << "the range reaching into the band, both lines of the one that wraps, the last";
  EXPECT_EQ(rects[0].x, 0.0f);
  EXPECT_EQ(rects[0].width, 40.0f) << "from the band's first character to the range's end";
  EXPECT_EQ(rects[1].x, 90.0f);
  EXPECT_EQ(rects[2].width, 20.0f);
  EXPECT_EQ(rects[3].x, 90.0f) << "the band's last character";

  auto whole = testing::build_fake_layout(text);
  // The layout alone would put bytes 32 and 35 at x 10 and 40. The quads say 15 and 47, so a
  // result of x 15 and width 32 shows that the animated positions win.
  const std::vector<text_layout::GlyphQuad> in_order{{.key = 32, .x = 15}, {.key = 35, .x = 47}};
  // The same quads with falling keys, which a lookup that relies on ascending order would miss.
  const std::vector<text_layout::GlyphQuad> reversed{in_order.rbegin(), in_order.rend()};
  for (const auto& quads : {in_order, reversed}) {
    rects.clear();
    build_range_decorations(quads, *whole, {}, std::vector<ByteRange>{{32, 35}}, 3, {1, 0, 0, 1}, rects);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].x, 15.0f);
    EXPECT_EQ(rects[0].width, 32.0f);
  }
}

// The render thread's engine takes over each layout it is given, so a full
// relayout of its own after several of them starts from the right text.
TEST_F(TextLayersTest, AFullRelayoutAfterAdoptedLayoutsEqualsAFreshOne) {
  build(paragraphs(6));
  type_at(renderer->document_layout()->starts[2] + 3, U'a');
  type_at(renderer->document_layout()->starts[4] + 3, U'b');
  editor->rich()->set_selection({renderer->document_layout()->starts[1] + 3, renderer->document_layout()->starts[1] + 3, 0});
  editor->rich()->take_edit_hint();
  // Typed straight into the editor, so no finished layout is handed over. The renderer's own
  // engine must do this one, starting from the two it was given before.
  editor->rich()->type_char(U'c');
  const editor::EditHint hint = editor->rich()->take_edit_hint();
  styles = editor->style_snapshot();
  renderer->rebuild_layout_and_instances(editor->text(), *styles, hint);

  text_layout::LayoutEngine fresh_engine = text_layout::load_shaping_font();
  // The reference: an engine with no earlier layouts and a hint of none, so nothing can be carried
  // over from an older text.
  const auto fresh = text_layout::layout_document(fresh_engine, editor->text(), *styles, 1280, 1, ui_fonts, metrics,
                                                  editor::EditHint::none());
  const auto& ours = *renderer->document_layout();
  ASSERT_EQ(ours.paragraphs.size(), fresh->paragraphs.size());
  EXPECT_EQ(ours.tops, fresh->tops);
  EXPECT_EQ(ours.starts, fresh->starts);
  // Compares the paragraphs by value through their pointers; the two layouts come from different
  // engines.
  for (std::size_t i = 0; i < ours.paragraphs.size(); ++i) EXPECT_EQ(*ours.paragraphs[i], *fresh->paragraphs[i]) << i;
}

TEST_F(TextLayersTest, AnAtlasGrowthDuringARelayoutRescalesWhatTheAnimationsHold) {
  build(paragraphs(4));
  // Starts an animation whose glyph instances hold texture coordinates for the atlas at its
  // present size.
  type_at(renderer->document_layout()->starts[1] + 3, U'q');
  const std::uint32_t edge = renderer->text().atlas.edge();
  // Growing doubles the edge, so coordinates stored as fractions of the old size no longer point
  // at their glyphs until they are rescaled.
  ASSERT_TRUE(renderer->text().atlas.grow());
  type_at(renderer->document_layout()->starts[1] + 4, U'r');
  ASSERT_EQ(renderer->text().atlas.edge(), 2 * edge);
  const auto& animations = renderer->animations().animations;
  ASSERT_FALSE(animations.empty());
  for (const fx::animation::Animation& animation : animations) {
    // Both ends of each animation must be rescaled, since each carries its own copy of the
    // coordinates.
    for (const fx::animation::GlyphInstance* instance : {&animation.from, &animation.to}) {
      const text_layout::AtlasEntry* entry = renderer->text().atlas.entry_for(instance->atlas_key);
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(instance->uv, entry->uv) << animation.key;
    }
  }
  // The bind group must name the texture that the atlas uses now, or the text would be drawn from
  // another one.
  EXPECT_EQ(renderer->text_group().entries()[1].texture, &renderer->text().atlas.texture());
}

TEST_F(TextLayersTest, PullingTheViewBackAfterADeletionRedrawsEverything) {
  build(paragraphs(40));
  const std::uint64_t end = editor->text().len_bytes();
  editor->rich()->set_selection({end, end, 0});
  editor->rich()->take_edit_hint();
  act(actions::ActionKind::InsertNewline);
  // Puts the view at the very end, so that removing the new last line makes its offset larger than
  // the document allows.
  renderer->scroll().scroll_to(renderer->scroll().max_offset());
  present();
  const float before = renderer->scroll().offset();
  act(actions::ActionKind::Backspace);
  ASSERT_LT(renderer->scroll().offset(), before) << "the extent shrank under the view";
  // The view moved along with the text, so every row on screen may have shifted and damage around
  // the edit would not be enough.
  EXPECT_TRUE(renderer->pacer().full_frame);
}

TEST_F(TextLayersTest, OnceTypingSettlesTheGlyphLayerIsAFreshRenderersByteForByte) {
  build(paragraphs(6, "the cat sat on a mat"));
  std::uint64_t at = renderer->document_layout()->starts[5] + 3;
  for (char32_t c : std::u32string(U" a cat")) {
    type_at(at++, c);
    // The clock and the animations move by the same 90 ms a letter, so several letters can be in
    // motion together when typing ends.
    clock.advance(std::chrono::milliseconds(90));
    fx::animation::advance_animations(renderer->animations(), 0.09f);
  }
  settle();
  const std::vector<std::byte> settled = glyph_bytes();

  // Moves the first renderer aside, still alive, while the fixture makes a second one that has
  // seen none of the typing. Equal bytes then show that no trace of the animations stays in the
  // layer.
  const auto typed = std::move(renderer);
  make_renderer();
  EXPECT_EQ(glyph_bytes(), settled);
}

}  // namespace
}  // namespace tessary::rendering
