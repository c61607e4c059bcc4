// The render loop's passes driven one by one: batches of commands and the one
// relayout they cost, Shutdown in the middle of a queue, the pause, a
// replacement's scroll anchor applied after its swap point, documents that
// must never be shown with another document's layout, the frames that count
// as presented, and the frame-gate report.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "render_thread/loop_fixture.h"
#include "support/log_capture.h"
#include "text_layout/query.h"

namespace tessary::render_thread {
namespace {

using namespace std::chrono_literals;

// Drives the loop through its two stages and reads the effects from its state, the renderer, the
// recording GPU, the feedback and the waiters' signals. take_commands() empties the queue into the
// state, and pass() then does the layout and drawing that state calls for; tests that look between
// the two call them separately, the others use the fixture's pass(). Time moves only with the fake
// clock. Some tests put a second loop with a first-frame notifier on the same renderer, and the
// frame gate is also tested alone.
class RenderLoopTest : public LoopFixture {
 protected:
  void SetUp() override { start(rendering::paragraphs(60)); }

  // Passes every 1/60 s until no replacement waits and no fade runs.
  void settle() {
    // The limit of 200 passes, about 3.3 s of fake time, ends the wait if a replacement or fade
    // never finishes; the caller's own checks then fail.
    for (int i = 0; i < 200 && (state().pending_swap || !renderer->doc_transition().idle() || state().relayout); ++i)
      pass();
    pass();
  }
};

TEST_F(RenderLoopTest, TwoChangesInOneBatchCostOneRelayoutAndReleaseTheFirstWaiter) {
  Doc first = document(rendering::paragraphs(61), true);
  Doc second = document(rendering::paragraphs(62), true);
  auto first_signal = std::make_shared<AppliedSignal>();
  auto second_signal = std::make_shared<AppliedSignal>();
  const text_layout::SharedDocumentLayout second_layout = second.layout;
  send(DocumentChanged{std::move(first.styles), {0, 2}, editor::EditHint::none(), first.text, {0, 0, 1},
                       first_signal, first.layout});
  send(DocumentChanged{std::move(second.styles), {0, 2}, editor::EditHint::none(), second.text, {0, 0, 1},
                       second_signal, second.layout});
  // Only the queue is taken here, not the pass, so the two waiters can be told apart: the first is
  // released by being overtaken, the second has to wait for its relayout.
  ASSERT_EQ(loop->take_commands(), RenderLoop::Flow::Continue);
  EXPECT_EQ(first_signal->signal_count(), 1u) << "overtaken, so released at once";
  EXPECT_FALSE(second_signal->applied());

  // Read after the queue was taken, so the difference counts only what the pass itself laid out.
  const std::uint64_t generation = renderer->layout_generation();
  loop->pass();
  EXPECT_EQ(renderer->layout_generation(), generation + 1) << "one relayout";
  EXPECT_EQ(renderer->document_layout(), second_layout);
  EXPECT_EQ(second_signal->signal_count(), 1u);
  EXPECT_EQ(feedback->snapshot().layout, renderer->current_layout());
}

// The UI thread takes over a layout the render thread made itself, so each
// full layout is shared with the text and parameters it was made for; one
// the UI thread sent is not shared back.
TEST_F(RenderLoopTest, ItsOwnFullLayoutsAreSharedWithTheirTextAndParameters) {
  // Copies the shared pointer out of the feedback, so a result stays valid after later passes put
  // another one, or none, in its place.
  auto laid_out = [&] { return feedback->read([](const FeedbackValues& values) { return values.laid_out; }); };
  std::shared_ptr<const LaidOutDocument> first = laid_out();
  // No pass has run yet: without a first-frame notifier the loop shares its first layout while it
  // is being constructed.
  ASSERT_TRUE(first);
  EXPECT_EQ(first->layout, renderer->document_layout());
  EXPECT_TRUE(first->text == editor->text());
  EXPECT_EQ(first->width, static_cast<float>(renderer->surface_width()));
  EXPECT_EQ(first->scale, renderer->scale_factor());
  EXPECT_EQ(first->font_size, renderer->metrics().font_size);
  EXPECT_EQ(first->line_height_scale, renderer->metrics().line_height_scale);
  EXPECT_EQ(first->sidebar_inset, 0.0f);

  // Sent with a null layout, so the loop has to lay this text out itself and share the result.
  Doc own = document(rendering::paragraphs(61), false);
  const Rope own_text = own.text;
  send(DocumentChanged{std::move(own.styles), {0, 2}, editor::EditHint::none(), own.text, {0, 0, 1}, nullptr,
                       nullptr});
  pass();
  std::shared_ptr<const LaidOutDocument> second = laid_out();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->layout, renderer->document_layout());
  EXPECT_TRUE(second->text == own_text);

  Doc sent = document(rendering::paragraphs(62), true);
  send(DocumentChanged{std::move(sent.styles), {0, 2}, editor::EditHint::none(), sent.text, {0, 0, 1}, nullptr,
                       sent.layout});
  pass();
  // The entry is emptied, not left as it was: otherwise the 61-paragraph layout from the step
  // before would still be on offer beside a newer text.
  EXPECT_FALSE(laid_out()) << "the UI thread has its own layout of that text";
}

// At start-up the window's size is still on its way when the loop is made:
// the UI thread must not be offered a layout for no real width.
TEST_F(RenderLoopTest, AtStartUpTheFirstSharedLayoutIsForTheWindowsSize) {
  auto [frame_sender, frame_receiver] = make_channel<FirstFrame>();
  RenderFeedback own_feedback;
  // The notifier brings the window's size, 1000 by 700, while the renderer was built 1280 wide.
  // With a notifier the constructor shares nothing; the first pass does, at the new width.
  RenderLoop starting(*renderer, editor->text(), editor->style_snapshot(), receiver, scroll_cell, own_feedback,
                      FirstFrameNotifier{std::move(frame_sender), 1000, 700}, clock);
  const auto laid_out = [&] { return own_feedback.read([](const FeedbackValues& values) { return values.laid_out; }); };
  EXPECT_FALSE(laid_out());
  starting.pass();
  std::shared_ptr<const LaidOutDocument> first = laid_out();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width, 1000.0f);
}

TEST_F(RenderLoopTest, ShutdownLeavesTheRestOfTheQueueUnhandled) {
  send(SetBottomPadding{10});
  send(Shutdown{});
  send(SetBottomPadding{20});
  // The padding tells how far the queue was read: 10 was set before Shutdown, and 20 would show
  // that a command after it was still handled.
  EXPECT_EQ(loop->take_commands(), RenderLoop::Flow::End);
  EXPECT_EQ(renderer->bottom_padding(), 10.0f);
}

TEST_F(RenderLoopTest, AfterAPauseTheSelectionIsCurrentAndThePausedTimeIsNoTimeStep) {
  send(FlashSelection{});
  // This pass starts the flash and gives it its first 1/60 s, which the elapsed time checked at
  // the end includes.
  pass();
  ASSERT_TRUE(renderer->selection_flash().active);
  // Three batches, each handled as it arrives, with the writer in a dialog
  // between them.
  handle(Pause{});
  clock.advance(5s);
  handle(SetSelection{{40, 120, 1}});
  clock.advance(5s);
  handle(Resume{});
  pass(10ms);
  EXPECT_EQ(state().selection.anchor, 40u);
  EXPECT_EQ(state().selection.head, 120u);
  EXPECT_TRUE(renderer->selection_flash().active) << "a 0.25 s flash outlives ten paused seconds";
  // 1/60 s from the first pass and 0.01 s from the last make about 0.027 s. Counting the pause
  // would give over 10 s, and the flash would have ended long before.
  EXPECT_NEAR(renderer->selection_flash().elapsed, 1.0f / 60 + 0.01f, 1e-4f);
}

TEST_F(RenderLoopTest, AReplacementsScrollAnchorIsAppliedOnlyOnTheRelayoutAfterItsSwapPoint) {
  Doc next = document(rendering::paragraphs(90, "Another harbour lay still"), false);
  // Laid out here only to learn byte offsets: starts[40] is where the paragraph with index 40
  // begins. The loop gets no layout with the command and has to make its own.
  const text_layout::SharedDocumentLayout reference = layout_of(next.text, *next.styles);
  const Rope next_text = next.text;
  const std::uint64_t anchor = reference->starts[40];
  // The caret a few lines below the anchor, well inside the view it gives.
  const std::uint64_t caret = reference->starts[44];
  send(UpdateDocument{std::move(next.styles), editor::EditHint::none(), next.text, {caret, caret, 1},
                      ScrollRequest::restore_anchor(anchor, 0), nullptr, true});
  int passes_before_swap = 0;
  // The offset is checked after each pass, the one that reaches the swap point included, so an
  // anchor applied along with the new text, before its relayout, would be caught.
  do {
    pass();
    ++passes_before_swap;
    EXPECT_EQ(renderer->scroll().offset(), 0.0f) << "the old document keeps its place while it fades";
  } while (passes_before_swap < 100 && state().pending_swap);
  ASSERT_FALSE(state().pending_swap.has_value());
  // A fade of 0.25 s at 1/60 s a pass takes 15 passes; the bound of 14 leaves one pass of leeway.
  EXPECT_GE(passes_before_swap, 14) << "the swap waits for the 0.25 s fade-out";
  EXPECT_EQ(state().text, next_text);
  EXPECT_TRUE(state().relayout) << "installed at the swap point, laid out by the next pass";
  pass();
  const float expected = text_layout::scroll_offset_for_anchor(*renderer->current_layout(), anchor, 0, 1);
  // Keeps the comparison below from passing by accident: with an expected offset near 0, a scroll
  // that never moved would look right.
  EXPECT_GT(expected, 1000.0f);
  EXPECT_FLOAT_EQ(renderer->scroll().offset(), expected);
}

TEST_F(RenderLoopTest, RepaintWhilePausedShowsTheComposedImageAgainWithoutTickOrLayout) {
  // The paused loop can only show an image that exists already, so one frame has to be composed
  // first.
  send(Repaint{});
  pass();
  ASSERT_EQ(gpu->presents, 1u) << "a frame is composed before the pause";
  // A dialog dragged over the paused window: each expose asks for the image
  // again, and the paused loop answers from the compositor alone.
  send(Pause{});
  send(Repaint{});
  send(Repaint{});
  send(Resume{});
  // Cleared after the commands are queued but before they are taken, so the records hold only what
  // the two repaints inside the pause did.
  gpu->clear_records();
  const std::uint64_t generation = renderer->layout_generation();
  const rendering::CaretState caret = renderer->caret();
  const std::uint64_t passes = loop->passes();
  clock.advance(1s);
  ASSERT_EQ(loop->take_commands(), RenderLoop::Flow::Continue);
  EXPECT_EQ(loop->passes(), passes) << "no pass while paused";
  EXPECT_TRUE(gpu->passes.empty()) << "nothing drawn anew";
  // One copy for each Repaint, straight from the compositor's target to the surface; no render
  // pass comes with them.
  ASSERT_EQ(gpu->copies.size(), 2u);
  for (const testing::FakeCopy& copy : gpu->copies) {
    EXPECT_EQ(copy.source, "compositor target");
    EXPECT_EQ(copy.destination, "surface");
  }
  EXPECT_EQ(gpu->presents, 2u);
  EXPECT_EQ(renderer->layout_generation(), generation);
  EXPECT_FALSE(state().relayout);
  EXPECT_EQ(renderer->caret().last_activity, caret.last_activity);
  EXPECT_TRUE(renderer->pacer().full_frame) << "a full frame once the pause ends";
  EXPECT_EQ(loop->frames_presented(), 1u) << "a repaint is not a new frame";
}

// The writer answers the unsaved-changes question of a new document: the
// old document's last change (with its layout) is followed by the new one.
TEST_F(RenderLoopTest, AReplacedDocumentIsNeverLaidOutWithTheOldDocumentsLayout) {
  for (const bool across_a_pause : {false, true}) {
    SCOPED_TRACE(across_a_pause ? "across a pause" : "in one batch");
    start(rendering::paragraphs(60));
    Doc edited = document(rendering::paragraphs(60) + "One more line.\n", true);
    // An empty text still lays out as one paragraph, so the paragraph count checked below tells it
    // from the edited document at once.
    Doc fresh = document("", false);
    auto edited_signal = std::make_shared<AppliedSignal>();
    auto fresh_signal = std::make_shared<AppliedSignal>();
    const Rope fresh_text = fresh.text;
    send(DocumentChanged{std::move(edited.styles), {0, 2}, editor::EditHint::none(), edited.text, {5, 5, 1},
                         edited_signal, edited.layout});
    if (across_a_pause) send(Pause{});
    // Sent with false as its last value, so the replacement waits for no fade and a single pass is
    // enough to install it and lay it out.
    send(UpdateDocument{std::move(fresh.styles), editor::EditHint::none(), fresh.text, {0, 0, 1},
                        ScrollRequest::reset(), fresh_signal, false});
    if (across_a_pause) send(Resume{});
    pass();

    EXPECT_EQ(state().text, fresh_text);
    const text_layout::SharedDocumentLayout reference = layout_of(fresh_text, *state().styles);
    ASSERT_NE(renderer->document_layout(), nullptr);
    EXPECT_TRUE(same_layout(*renderer->document_layout(), *reference)) << "the new text's own layout";
    EXPECT_EQ(renderer->document_layout()->paragraphs.size(), 1u);
    EXPECT_EQ(feedback->snapshot().layout, renderer->current_layout()) << "what the shell reads back";
    EXPECT_EQ(renderer->scroll().offset(), 0.0f);
    // The edit never reaches the screen, but whoever waits for it must still be released, and only
    // once.
    EXPECT_EQ(edited_signal->signal_count(), 1u);
    EXPECT_EQ(fresh_signal->signal_count(), 1u);
  }
}

// Typing during the fade after a replacement was asked for: the typing
// belongs to the replacement and must survive its swap.
TEST_F(RenderLoopTest, AChangeDuringTheFadeGoesToTheReplacementWithItsLayout) {
  const Rope old_text = state().text;
  Doc replacement = document(rendering::paragraphs(20, "A second manuscript begins"), false);
  send(SwapDocument{std::move(replacement.styles), editor::EditHint::none(), replacement.text, {0, 0, 1}, nullptr});
  // One pass begins the fade-out and leaves the replacement waiting, which is the state the typing
  // below has to arrive in.
  pass();
  ASSERT_TRUE(state().pending_swap.has_value());

  Doc typed = document(rendering::paragraphs(20, "A second manuscript begins") + "Typed.\n", true);
  const text_layout::SharedDocumentLayout typed_layout = typed.layout;
  const Rope typed_text = typed.text;
  auto typed_signal = std::make_shared<AppliedSignal>();
  const std::uint64_t generation = renderer->layout_generation();
  // The hint describes the replacement's text, not the one on show: "Typed.\n" is 7 bytes, so in a
  // text of N bytes the insertion starts at N - 7.
  send(DocumentChanged{std::move(typed.styles), {0, 2},
                       editor::EditHint::inserted(typed_text.len_bytes() - 7, 7, 0, 0, 20, 1, true), typed.text,
                       {typed_text.len_bytes(), typed_text.len_bytes(), 1}, typed_signal, typed.layout});
  pass();
  EXPECT_EQ(typed_signal->signal_count(), 1u) << "signalled at once, as the replacement was";
  EXPECT_EQ(state().text, old_text) << "the fade-out still shows the old document";
  EXPECT_EQ(renderer->layout_generation(), generation) << "nothing is laid out before the swap point";
  ASSERT_TRUE(state().pending_swap.has_value());
  EXPECT_EQ(state().pending_swap->text, typed_text);
  EXPECT_EQ(state().pending_swap->layout, typed_layout);

  settle();
  EXPECT_EQ(state().text, typed_text);
  // Compared by pointer: an equal layout made anew at the swap would fail here.
  EXPECT_EQ(renderer->document_layout(), typed_layout) << "the layout travelled with its text";
  EXPECT_EQ(typed_signal->signal_count(), 1u);
}

TEST_F(RenderLoopTest, ALayoutMadeBeforeAScaleThemeOrTextSizeChangeIsNotUsed) {
  struct Row {
    const char* change;
    std::function<RenderCommand()> command;
  };
  const Row rows[] = {{"scale", [] { return ScaleFactorChanged{2.0}; }},
                      {"theme", [] { return RefreshTheme{}; }},
                      {"text size", [] { return RefreshTextSize{}; }}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    start(rendering::paragraphs(20));
    Doc edited = document(rendering::paragraphs(21), true);
    // Held until the end of the row, so the new layout cannot be given the old one's address and
    // be mistaken for it.
    const text_layout::SharedDocumentLayout stale = edited.layout;
    send(DocumentChanged{std::move(edited.styles), {0, 2}, editor::EditHint::none(), edited.text, {0, 0, 1}, nullptr,
                         edited.layout});
    // Taken in the same batch, after the document and before any pass. It has to drop the waiting
    // layout but keep the waiting text, which the paragraph count below confirms.
    send(row.command());
    pass();
    EXPECT_NE(renderer->document_layout(), stale) << "laid out afresh";
    EXPECT_EQ(renderer->document_layout()->scale, renderer->scale_factor());
    EXPECT_EQ(renderer->document_layout()->paragraphs.size(), stale->paragraphs.size()) << "of the changed text";
  }
}

TEST_F(RenderLoopTest, OnlyAFrameThatReachedTheWindowCountsAndFiresTheNotifier) {
  auto [frame_sender, frame_receiver] = make_channel<FirstFrame>();
  RenderFeedback own_feedback;
  RenderLoop with_notifier(*renderer, editor->text(), editor->style_snapshot(), receiver, scroll_cell, own_feedback,
                           FirstFrameNotifier{std::move(frame_sender), 1280, 800}, clock);
  const SteadyInstant started = with_notifier.last_present();
  clock.advance(20ms);
  // Reports a refused frame directly, without a pass or the GPU. It adds to the skipped count and
  // leaves last_present() alone.
  with_notifier.note_frame(false, clock.steady_now());
  EXPECT_EQ(with_notifier.frames_presented(), 0u);
  EXPECT_EQ(with_notifier.gate().skipped(), 1u);
  EXPECT_EQ(with_notifier.last_present(), started) << "a refused frame does not hold the next one back";
  // Empty means the sender still exists and has sent nothing. Once the notifier has fired, the
  // loop lets go of the sender, and reading again gives Disconnected.
  EXPECT_EQ(frame_receiver.try_recv().error(), RecvError::Empty) << "no window is shown without a frame";

  clock.advance(20ms);
  with_notifier.note_frame(true, clock.steady_now());
  EXPECT_EQ(with_notifier.frames_presented(), 1u);
  EXPECT_EQ(with_notifier.last_present(), clock.steady_now());
  EXPECT_EQ(own_feedback.snapshot().frames_presented, 1u);
  EXPECT_TRUE(frame_receiver.try_recv().has_value());
  with_notifier.note_frame(true, clock.steady_now());
  EXPECT_EQ(frame_receiver.try_recv().error(), RecvError::Disconnected) << "it fires once, then is gone";
}

// A surface that refuses its image on acquire: the window got nothing, so
// nothing may count as shown.
TEST_F(RenderLoopTest, ARefusedSurfaceKeepsItsFrameAndTheNotifierWaitsForOneThatReachedTheWindow) {
  for (const gpu::SurfaceStatus refusal : {gpu::SurfaceStatus::Outdated, gpu::SurfaceStatus::Lost}) {
    SCOPED_TRACE(static_cast<int>(refusal));
    start(rendering::paragraphs(30));
    auto [frame_sender, frame_receiver] = make_channel<FirstFrame>();
    // Takes the place of the loop start() made, this time with a notifier. It reads the same
    // receiver, so send() still reaches it.
    loop = std::make_unique<RenderLoop>(*renderer, editor->text(), editor->style_snapshot(), receiver, scroll_cell,
                                        *feedback, FirstFrameNotifier{std::move(frame_sender), 1280, 800}, clock);
    const SteadyInstant started = loop->last_present();
    send(Repaint{});
    gpu->clear_records();
    // One entry refuses one acquire; the pass after it gets its image without further setup.
    gpu->acquire_results = {refusal};
    pass();
    ASSERT_EQ(gpu->acquires.size(), 1u) << "the frame was due";
    EXPECT_EQ(gpu->presents, 0u);
    EXPECT_EQ(loop->frames_presented(), 0u);
    EXPECT_EQ(loop->gate().presented(), 0u);
    EXPECT_EQ(loop->gate().skipped(), 1u);
    // The time of the last present must not move on a refusal, or the retry would be held back as
    // if a frame had just been shown.
    EXPECT_EQ(loop->last_present(), started);
    EXPECT_EQ(feedback->snapshot().frames_presented, 0u);
    EXPECT_EQ(frame_receiver.try_recv().error(), RecvError::Empty) << "no window is shown without a frame";
    EXPECT_TRUE(renderer->pacer().full_frame) << "the refused frame is still owed";

    // No command is sent before this pass. The frame is drawn only because the refused one left
    // full_frame set.
    pass();
    EXPECT_EQ(gpu->presents, 1u);
    EXPECT_EQ(loop->frames_presented(), 1u);
    EXPECT_EQ(loop->last_present(), clock.steady_now());
    EXPECT_TRUE(frame_receiver.try_recv().has_value()) << "fired by the first frame that reached the window";
    EXPECT_FALSE(renderer->pacer().full_frame);

    // Once frames are partial, a refused one keeps its damage for the next.
    send(SetSelection{{0, 40, 1}});
    gpu->clear_records();
    gpu->acquire_results = {refusal};
    pass(20ms);
    ASSERT_EQ(gpu->acquires.size(), 1u);
    EXPECT_EQ(gpu->presents, 0u);
    EXPECT_EQ(loop->frames_presented(), 1u);
    // Either form will do: the damage of the new selection is kept as it is, or the next frame is
    // drawn in full. Losing both would leave the old selection on screen.
    EXPECT_TRUE(renderer->pacer().full_frame || !renderer->pacer().damage.empty()) << "the damage stays";
    pass(20ms);
    EXPECT_EQ(gpu->presents, 1u);
    EXPECT_EQ(loop->frames_presented(), 2u);
  }
}

TEST(FrameGateTest, ReportsTheIdleShareOncePerSecond) {
  // The pattern "%v" captures the bare message, so whole lines can be compared without a time or
  // level in front.
  testing::TargetLogCapture capture(LOG_TARGET, "%v", spdlog::level::debug);
  const SteadyInstant start = SteadyInstant{} + 5s;
  FrameGate gate(start);
  // 12 presented and 48 skipped make 60 passes, and 48 of 60 is the 80% idle in the line expected
  // below.
  for (int i = 0; i < 12; ++i) gate.count(true);
  for (int i = 0; i < 48; ++i) gate.count(false);
  gate.report(start + 999ms);
  EXPECT_TRUE(capture.lines().empty()) << "not before a whole second";
  // The limit is inclusive: exactly one second after the start is enough. The early call at 999 ms
  // must have kept the counts, or this line would come out short.
  gate.report(start + 1s);
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"[frame-gate] presented 12 | skipped 48 | idle 80%"}));
  // A report starts the counts again from zero, so each line covers only the time since the one
  // before.
  EXPECT_EQ(gate.presented() + gate.skipped(), 0u);
  // 1.5 s after the last report a line would be due, but both counts are zero, so none is written.
  gate.report(start + 2500ms);
  EXPECT_EQ(capture.lines().size(), 1u) << "a second without passes logs nothing";
}

}  // namespace
}  // namespace tessary::render_thread
