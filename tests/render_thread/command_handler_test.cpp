// Each render command's effect on the render thread's document state and on
// the renderer, one row per kind, and the edges of the scroll and sidebar
// commands.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "fx/animation/animation_set.h"
#include "render_thread/loop_fixture.h"
#include "text_layout/query.h"

namespace tessary::render_thread {
namespace {

// Feeds render commands one at a time to handle() and then reads what changed in state(), in the
// renderer or in both. The table test restarts the fixture for each row, brings it to rest,
// arranges, sends and checks, so a result belongs to that row's command. Commands that can finish
// at once act on the renderer directly, while work for a later pass is left in state() as a
// relayout flag, a noted size or a pending swap. The other tests cover scroll limits, page size, a
// running jump, the sidebar slide and the caret's blink.
class CommandHandlerTest : public LoopFixture {
 protected:
  // Sixty paragraphs give the scroll commands room to move. A test that needs another length or
  // viewport calls start() again before it sends anything.
  void SetUp() override { start(rendering::paragraphs(60)); }

  // As if a frame had been drawn at `offset`: nothing pending.
  void at_rest(float offset = 0) {
    // The offset is set before the frame is presented, so nothing the scroll leaves pending can
    // pass for an effect of the command under test.
    renderer->scroll().scroll_to(offset);
    renderer->pacer().frame_presented();
  }
};

TEST_F(CommandHandlerTest, EachKindHasItsEffect) {
  struct Row {
    const char* kind;
    // A function and not a finished command, because it must run after the row's start() and
    // arrange(). RestoreScrollAnchor, for one, reads its position from the layout of the document
    // just started.
    std::function<RenderCommand()> command;
    std::function<void()> check;
    // Runs before command() although it is written last: with a default in the last place, rows
    // that need no special starting state can leave it out.
    std::function<void()> arrange = [] {};
  };
  // What the rows send and then look for.
  auto signal = std::make_shared<AppliedSignal>();
  Doc next;
  // The layout and text are kept apart from the document, whose styles are moved into the command,
  // so a check can still compare against what was sent.
  text_layout::SharedDocumentLayout next_layout;
  Rope next_text;
  const editor::EditHint hint = editor::EditHint::restyled();
  const auto fresh_document = [&](bool with_layout) {
    // A new signal for each document, so that one already applied for an earlier row cannot affect
    // this row's count.
    signal = std::make_shared<AppliedSignal>();
    next = document("A new first line.\n\n" + rendering::paragraphs(3), with_layout);
    next_layout = next.layout;
    next_text = next.text;
  };
  // Taken again for each row after arrange(), so view_rewritten counts projection writes made by
  // the command and none made while setting up.
  std::size_t projection_before = 0;
  const auto view_rewritten = [&] {
    EXPECT_GT(projection_writes(), projection_before) << "the view transform is written";
    EXPECT_TRUE(renderer->pacer().full_frame);
  };
  neuro::NeuroStats stats;
  stats.heat = 0.5f;
  stats.momentum = 0.7f;
  neuro::TechniqueMask mask;
  mask.bloom = false;

  const Row rows[] = {
      {"DocumentChanged",
       [&] {
         fresh_document(true);
         // The selection {3, 4, 0} reads anchor 3, head 4, affinity 0. The hint goes to the
         // renderer, while text, layout and selection go to the loop's state.
         return DocumentChanged{std::move(next.styles), {5, 0}, hint, next.text, {3, 4, 0}, signal, next.layout};
       },
       [&] {
         EXPECT_EQ(state().text, next_text);
         EXPECT_EQ(state().layout, next_layout);
         EXPECT_EQ(state().applied, signal);
         EXPECT_FALSE(signal->applied()) << "signalled after its relayout";
         EXPECT_TRUE(state().relayout);
         EXPECT_EQ(state().selection.anchor, 3u);
         EXPECT_EQ(state().selection.head, 4u);
         EXPECT_EQ(renderer->pending_edit(), hint);
       }},
      {"SwapDocument",
       [&] {
         fresh_document(false);
         return SwapDocument{std::move(next.styles), hint, next.text, {1, 1, 1}, signal};
       },
       [&] {
         // The new text waits in pending_swap while the old document fades out. The command
         // carries no scroll request, so the swap gets keep().
         ASSERT_TRUE(state().pending_swap.has_value());
         EXPECT_EQ(state().pending_swap->text, next_text);
         EXPECT_EQ(state().pending_swap->scroll, ScrollRequest::keep());
         EXPECT_EQ(signal->signal_count(), 1u) << "a cross-faded replacement is signalled at once";
         EXPECT_FALSE(state().relayout) << "laid out at the swap point";
         EXPECT_EQ(renderer->doc_transition().phase, rendering::TransitionPhase::FadingOut);
         EXPECT_EQ(renderer->doc_transition().elapsed, 0.0f);
         EXPECT_FLOAT_EQ(renderer->doc_transition().fade_out, 0.25f);
         EXPECT_FLOAT_EQ(renderer->doc_transition().fade_in, 0.3f);
         EXPECT_TRUE(renderer->pacer().full_frame);
       }},
      {"SetSelection", [&] { return SetSelection{{10, 20, 0}}; },
       [&] {
         EXPECT_EQ(state().selection.anchor, 10u);
         EXPECT_EQ(state().selection.head, 20u);
         EXPECT_EQ(state().selection.affinity, 0);
         EXPECT_TRUE(state().caret_check);
         EXPECT_EQ(renderer->caret().last_activity, clock.steady_now()) << "the blink starts again now";
       }},
      {"SetDragSelecting", [&] { return SetDragSelecting{true}; }, [&] { EXPECT_TRUE(renderer->drag_selecting()); }},
      {"FlashSelection", [&] { return FlashSelection{}; },
       [&] {
         EXPECT_TRUE(renderer->selection_flash().active);
         EXPECT_EQ(renderer->selection_flash().elapsed, 0.0f);
         EXPECT_GE(renderer->pacer().rate, 60u);
       }},
      {"ScrollWheel", [&] { return ScrollWheel{-100, 0}; },
       [&] {
         // The delta is subtracted: 500 - (-100) = 600, so a negative wheel delta moves towards
         // the end of the text.
         EXPECT_NEAR(renderer->scroll().offset(), 600, 0.01);
         view_rewritten();
       },
       [&] { at_rest(500); }},
      {"ScrollBy", [&] { return ScrollBy{100}; },
       [&] {
         // Same sign rule as the wheel: 500 - 100 = 400, so a positive amount moves towards the
         // start.
         EXPECT_FLOAT_EQ(renderer->scroll().offset(), 400);
         view_rewritten();
       },
       [&] { at_rest(500); }},
      {"ScrollbarHover", [&] { return ScrollbarHover{1270, 300}; },
       [&] {
         // The pointer at x 1270 is ten units from the right edge of the 1280 wide surface.
         EXPECT_TRUE(renderer->scrollbar_hovered());
         EXPECT_NE(renderer->scrollbar_fade().state, rendering::FadeState::Hidden) << "woken as by a movement";
       }},
      {"ScrollbarUnhover", [&] { return ScrollbarUnhover{}; },
       [&] { EXPECT_FALSE(renderer->scrollbar_hovered()); }, [&] { renderer->set_scrollbar_hovered(true); }},
      {"ScrollTo", [&] { return ScrollTo{300}; },
       [&] {
         // The offset is reached within the command itself. Zero velocity and the idle phase show
         // that no animation is left to move it further.
         EXPECT_FLOAT_EQ(renderer->scroll().offset(), 300);
         EXPECT_EQ(renderer->scroll().velocity(), 0.0f);
         EXPECT_EQ(renderer->scroll().phase(), fx::ScrollPhase::Idle);
         view_rewritten();
       }},
      {"ScrollPage", [&] { return ScrollPage{true}; },
       [&] {
         // The page starts from offset 0 in a viewport 800 high, so one page down ends at 720.
         EXPECT_FLOAT_EQ(renderer->scroll().offset(), 0.9f * 800);
         view_rewritten();
       }},
      {"NeuroFrame", [&] { return NeuroFrame{{neuro::Milestone::words(100)}, stats, mask, false}; },
       [&] {
         EXPECT_EQ(renderer->neuro_stats(), stats);
         EXPECT_EQ(renderer->technique_mask(), mask);
         ASSERT_EQ(renderer->pending_milestones().size(), 1u);
         EXPECT_EQ(renderer->pending_milestones()[0], neuro::Milestone::words(100));
       }},
      {"Resize", [&] { return Resize{1000, 700}; },
       [&] {
         EXPECT_EQ(state().resize, (std::pair<std::uint32_t, std::uint32_t>{1000, 700}));
         EXPECT_EQ(renderer->surface_width(), 1280u) << "resized by the next pass";
       }},
      {"ScaleFactorChanged", [&] { return ScaleFactorChanged{2.0}; },
       [&] {
         EXPECT_EQ(renderer->scale_factor(), 2.0f);
         EXPECT_TRUE(state().relayout);
       }},
      {"UpdateDocument",
       [&] {
         fresh_document(false);
         return UpdateDocument{std::move(next.styles), hint, next.text, {2, 2, 1}, ScrollRequest::reset(), signal,
                               false};
       },
       [&] {
         // Unlike SwapDocument, this replaces the text within the command and leaves no pending
         // swap, so the signal has to wait for the relayout.
         EXPECT_EQ(state().text, next_text);
         EXPECT_EQ(state().scroll, ScrollRequest::reset());
         // The arrange step puts a layout into the state first; without it this could hold even if
         // the command cleared nothing.
         EXPECT_EQ(state().layout, nullptr) << "the old text's layout is not kept for the new text";
         EXPECT_EQ(state().applied, signal);
         EXPECT_FALSE(signal->applied());
         EXPECT_TRUE(state().relayout);
         EXPECT_TRUE(state().jump_caret);
         EXPECT_FALSE(state().pending_swap.has_value());
       },
       [&] { state().layout = ui_layout; }},
      {"ResetScroll", [&] { return ResetScroll{}; }, [&] { EXPECT_EQ(renderer->scroll().offset(), 0.0f); },
       [&] { at_rest(500); }},
      {"RestoreScrollAnchor", [&] { return RestoreScrollAnchor{ui_layout->starts[20], 10}; },
       [&] {
         // The expected offset is worked out on the renderer's own layout, since that is the one
         // being scrolled; the UI's layout supplies just the text position.
         const float expected =
             text_layout::scroll_offset_for_anchor(*renderer->current_layout(), ui_layout->starts[20], 10, 1);
         // Guards the comparison below: with an expected offset near 0, a command that did nothing
         // could pass.
         EXPECT_GT(expected, 100.0f);
         EXPECT_FLOAT_EQ(renderer->scroll().offset(), expected);
         view_rewritten();
       }},
      {"RefreshTheme", [&] { return RefreshTheme{}; },
       [&] {
         EXPECT_TRUE(state().relayout);
         EXPECT_TRUE(renderer->instances_stale());
         EXPECT_TRUE(renderer->pacer().full_frame);
       }},
      {"RefreshTextSize", [&] { return RefreshTextSize{}; },
       [&] {
         EXPECT_TRUE(state().relayout);
         EXPECT_TRUE(renderer->instances_stale());
       }},
      {"SetFindMatches", [&] { return SetFindMatches{1, {{0, 3}, {10, 14}}}; },
       [&] {
         EXPECT_EQ(renderer->find_matches(), (std::vector<ByteRange>{{0, 3}, {10, 14}}));
         // The index counts from zero, so 1 makes {10, 14} the current match.
         EXPECT_EQ(renderer->current_match(), 1u);
         EXPECT_TRUE(renderer->quads_dirty());
       }},
      {"ClearFindMatches", [&] { return ClearFindMatches{}; },
       [&] {
         EXPECT_TRUE(renderer->find_matches().empty());
         EXPECT_FALSE(renderer->current_match().has_value());
         EXPECT_TRUE(renderer->quads_dirty());
         EXPECT_FALSE(renderer->pacer().damage.empty()) << "where the old matches were is drawn again";
       },
       [&] {
         // The match is set before at_rest(), which presents a frame. The damage found afterwards
         // therefore comes from clearing the match, not from setting it.
         renderer->set_find_matches({{0, 3}}, 0);
         at_rest();
       }},
      {"SetSpellingRanges", [&] { return SetSpellingRanges{{{4, 8}}}; },
       [&] { EXPECT_EQ(renderer->spelling_ranges(), (std::vector<ByteRange>{{4, 8}})); }},
      {"Pause", [&] { return Pause{}; }, [&] { EXPECT_TRUE(state().paused); }},
      {"Resume", [&] { return Resume{}; }, [&] { EXPECT_FALSE(state().paused); }, [&] { state().paused = true; }},
      {"Repaint", [&] { return Repaint{}; },
       [&] {
         // A repaint draws the whole frame again without laying the text out again, which sets it
         // apart from the two refresh commands.
         EXPECT_TRUE(renderer->pacer().full_frame);
         EXPECT_TRUE(renderer->pacer().due_at_once());
         EXPECT_FALSE(state().relayout);
       }},
      {"SetBottomPadding", [&] { return SetBottomPadding{40}; },
       [&] { EXPECT_EQ(renderer->bottom_padding(), 40.0f); }},
      {"SetInactive", [&] { return SetInactive{true}; }, [&] { EXPECT_TRUE(renderer->inactive()); }},
      {"SetSidebarInset", [&] { return SetSidebarInset{280, false}; },
       [&] {
         // With false as the second value the inset applies at once: no slide is active and the
         // column has no leftover offset.
         EXPECT_EQ(renderer->sidebar_inset(), 280.0f);
         EXPECT_EQ(renderer->sidebar_slide().active, 0u);
         EXPECT_EQ(renderer->content_offset_x(), 0.0f);
       }},
      {"Shutdown", [&] { return Shutdown{}; }, [] {}},
  };
  // A command kind added without a row here stops the test before any row runs.
  ASSERT_EQ(std::size(rows), RENDER_COMMAND_KINDS);

  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    start(rendering::paragraphs(60));
    at_rest();
    row.arrange();
    projection_before = projection_writes();
    RenderCommand command = row.command();
    // The name has to be read before the command is moved into handle().
    EXPECT_EQ(command_name(command), row.kind) << "the rows follow the commands' numbers";
    const bool ends = handle(std::move(command));
    // The return value tells the loop to end, and Shutdown is the one kind that may do so.
    EXPECT_EQ(ends, std::string_view(row.kind) == "Shutdown");
    row.check();
  }
}

TEST_F(CommandHandlerTest, ScrollToStaysWithinTheContent) {
  // The limit must exceed 1000 so that the 400 in the table is an ordinary offset inside the
  // content, untouched by either clamp.
  const float max = renderer->scroll().max_offset();
  ASSERT_GT(max, 1000.0f);
  struct Row {
    float to;
    float expected;
  };
  for (const Row& row : {Row{-250, 0}, Row{max + 5000, max}, Row{400, 400}}) {
    SCOPED_TRACE(row.to);
    handle(ScrollTo{row.to});
    EXPECT_FLOAT_EQ(renderer->scroll().offset(), row.expected);
  }

  start("A short text.\n");
  ASSERT_LT(renderer->content_height(), 800.0f);
  for (float to : {-10.0f, 0.0f, 300.0f, 1e9f}) {
    handle(ScrollTo{to});
    EXPECT_EQ(renderer->scroll().offset(), 0.0f) << "content shorter than the viewport never scrolls";
  }
}

TEST_F(CommandHandlerTest, APageIsNineTenthsOfTheViewport) {
  // A height of 1000 makes a page 900, and 150 paragraphs leave room for two full pages: 0, 900,
  // 1800, then back to 900.
  start(rendering::paragraphs(150), 1280, 1000);
  handle(ScrollPage{true});
  EXPECT_FLOAT_EQ(renderer->scroll().offset(), 900);
  handle(ScrollPage{true});
  EXPECT_FLOAT_EQ(renderer->scroll().offset(), 1800);
  handle(ScrollPage{false});
  EXPECT_FLOAT_EQ(renderer->scroll().offset(), 900);
}

TEST_F(CommandHandlerTest, ScrollByDuringAJumpKeepsTheOffsetButRewritesTheView) {
  start(rendering::paragraphs(400));
  ASSERT_GT(renderer->scroll().max_offset(), 6000.0f);
  // A target as far away as 5000 puts the scroll into its jump phase; the check of max_offset
  // above makes sure the target can be reached.
  renderer->scroll().follow(5000);
  ASSERT_EQ(renderer->scroll().phase(), fx::ScrollPhase::Jump);
  // Clears what starting the jump left pending, so the full frame seen at the end was asked for by
  // ScrollBy.
  renderer->pacer().frame_presented();
  const float offset = renderer->scroll().offset();
  const std::size_t before = projection_writes();
  handle(ScrollBy{120});
  EXPECT_EQ(renderer->scroll().offset(), offset);
  EXPECT_EQ(renderer->scroll().phase(), fx::ScrollPhase::Jump) << "the jump goes on";
  EXPECT_EQ(projection_writes(), before + 1);
  EXPECT_TRUE(renderer->pacer().full_frame);
}

TEST_F(CommandHandlerTest, TheSidebarInsetSlidesTheColumnOpenSlowerThanClosed) {
  struct Row {
    float from, to;
    bool slides;
    float duration;
  };
  // Opening takes 0.28 and closing 0.2. The last row moves the inset by 0.3, below the half pixel
  // that counts as a change.
  for (const Row& row : {Row{0, 280, true, 0.28f}, Row{280, 0, true, 0.2f}, Row{280, 280.3f, false, 0}}) {
    SCOPED_TRACE(std::to_string(row.from) + " to " + std::to_string(row.to));
    start(rendering::paragraphs(10));
    handle(SetSidebarInset{row.from, false});
    // Read after the first inset has been applied without a slide and before the second is sent,
    // so it is the resting place the slide must start from.
    const float column_x = renderer->current_layout()->column_left_x;
    handle(SetSidebarInset{row.to, true});
    EXPECT_EQ(renderer->sidebar_slide().active != 0, row.slides);
    if (row.slides) {
      EXPECT_FLOAT_EQ(renderer->sidebar_slide().duration, row.duration);
      EXPECT_FLOAT_EQ(renderer->sidebar_slide().from_x, column_x) << "from where the column is drawn";
      // The inset takes its new value at once, while the slide is still active.
      EXPECT_EQ(renderer->sidebar_inset(), row.to);
    } else {
      EXPECT_EQ(renderer->sidebar_inset(), row.from) << "a change under half a pixel is no change";
    }
  }
}

TEST_F(CommandHandlerTest, OnlyComingBackToTheWindowRestartsTheBlink) {
  handle(SetInactive{true});
  const SteadyInstant went = renderer->caret().last_activity;
  // Moves the time on, so a blink wrongly restarted by the repeated command would show as a later
  // last_activity.
  clock.advance(std::chrono::seconds(3));
  handle(SetInactive{true});
  EXPECT_EQ(renderer->caret().last_activity, went) << "the same state again changes nothing";
  handle(SetInactive{false});
  EXPECT_FALSE(renderer->inactive());
  EXPECT_EQ(renderer->caret().last_activity, clock.steady_now()) << "coming back shows the caret";
}

}  // namespace
}  // namespace tessary::render_thread
