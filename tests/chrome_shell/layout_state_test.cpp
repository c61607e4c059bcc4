// The UI thread's layout state with the real engine and a recording render
// channel: the views it hands out (its own band, the render thread's, or
// none), the band it keeps, the DocumentChanged each relayout sends, the
// reset, the pause bookkeeping, and taking over the render thread's first
// layout so that the first keystroke shapes a paragraph and not the book.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chrome/shell/layout_state.h"
#include "chrome/shell/render_commands.h"
#include "settings/settings_globals.h"
#include "text_layout_engine/engine_fixture.h"

namespace tessary::chrome::shell {
namespace {

using render_thread::RenderCommand;

// Only the scale matters here. The inner size differs from the sizes the tests pass, which shows
// that the viewport takes its width and height from its arguments.
class FakeWindow final : public platform::MainWindow {
 public:
  explicit FakeWindow(double scale) : scale_(scale) {}
  void set_title(std::string_view) override {}
  double scale_factor() const override { return scale_; }
  std::array<std::uint32_t, 2> inner_size() const override { return {1280, 800}; }
  std::optional<platform::PhysicalRect> outer_rect() const override { return std::nullopt; }
  std::optional<platform::PhysicalRect> nearest_work_area() const override { return std::nullopt; }
  void request_inner_size(std::uint32_t, std::uint32_t) override {}
  void set_outer_position(std::int32_t, std::int32_t) override {}
  unsigned long native_surface() override { return 0; }
  void show_and_focus() override {}
  bool is_minimized() const override { return false; }
  bool is_active() const override { return true; }
  bool is_fullscreen() const override { return false; }
  void set_fullscreen(bool) override {}

 private:
  double scale_;
};

// Two hundred paragraphs of a line or two each: several viewports tall.
std::string long_document() {
  std::string text = "# A heading\n\n";
  for (int index = 0; index < 200; ++index) {
    text += "Paragraph " + std::to_string(index) + " has a few *words* in it, enough to fill a line or so.\n\n";
  }
  return text;
}

// Compares the paragraphs by value, because layouts from two engines share no pointers. A failed
// ASSERT leaves only this helper; the calling test carries on.
void expect_same_layout(const text_layout::DocumentLayout& a, const text_layout::DocumentLayout& b) {
  ASSERT_EQ(a.paragraphs.size(), b.paragraphs.size());
  for (std::size_t index = 0; index < a.paragraphs.size(); ++index) {
    ASSERT_TRUE(*a.paragraphs[index] == *b.paragraphs[index]) << "paragraph " << index;
  }
  EXPECT_EQ(a.starts, b.starts);
  EXPECT_EQ(a.tops, b.tops);
  EXPECT_EQ(a.column_width, b.column_width);
  EXPECT_EQ(a.column_left_x, b.column_left_x);
}

// Keeps both ends of the render channel in the test, so each relayout can be checked by what it
// sent as well as by the state it left. No render thread runs.
class ShellLayoutTest : public ::testing::Test {
 protected:
  ShellLayoutTest() : state_(text_layout::testing::shared_faces()) {
    auto channel = make_channel<RenderCommand>();
    sender_ = std::move(channel.first);
    receiver_ = std::move(channel.second);
  }
  // The text size is a global setting. Restoring it here works even when an assertion ends a test
  // early, so later tests do not inherit a larger size.
  void TearDown() override { settings::set_text_size(settings::TextSize::Comfortable); }

  // Empties the channel, so each call returns only the commands sent since the one before.
  std::vector<RenderCommand> sent() {
    std::vector<RenderCommand> commands;
    while (auto command = receiver_.try_recv()) commands.push_back(std::move(*command));
    return commands;
  }
  // The fields are width, height, scale, scroll offset and sidebar inset, in that order.
  static LayoutViewport viewport(float height = 400, float offset = 0) { return {1280, height, 1, offset, 0}; }
  void relayout_now(const LayoutViewport& at = viewport()) {
    relayout(state_, &sender_, editor_, at, editor::EditHint::none(), std::nullopt);
  }

  // Must be declared before the editor, whose initializer uses it; members are built in order of
  // declaration and destroyed in reverse.
  FakeClock clock_;
  editor::Editor editor_ = text_layout::testing::rich_editor(long_document(), clock_);
  LayoutState state_;
  RenderSender sender_;
  Receiver<RenderCommand> receiver_;
};

TEST_F(ShellLayoutTest, ViewportComesFromTheWindowTheScrollCellAndTheSidebar) {
  const FakeWindow window(1.5);
  const render_thread::ScrollOffsetCell cell{120.0f};
  // Without a window the scale is 1, without a scroll cell the offset is 0, and a hidden sidebar
  // gives no inset.
  EXPECT_EQ(layout_viewport(1024, 700, false, nullptr, nullptr), (LayoutViewport{1024, 700, 1, 0, 0}));
  EXPECT_EQ(layout_viewport(1024, 700, true, &window, &cell), (LayoutViewport{1024, 700, 1.5f, 120, SIDEBAR_INSET}));
}

TEST_F(ShellLayoutTest, ViewsFallBackToTheRenderThreadWhileTheirOwnLayoutIsMissingOrStale) {
  // Before any layout and before the render thread shares anything.
  text_layout::LayoutView view = layout_view_for(state_, viewport(700), nullptr, nullptr);
  EXPECT_EQ(view.layout, nullptr);
  EXPECT_EQ(view.scroll_offset, 0.0f);
  EXPECT_EQ(view.viewport_height, 700.0f);
  EXPECT_EQ(read_shared_frame_state(nullptr), std::nullopt);

  render_thread::RenderFeedback feedback;
  const render_thread::ScrollOffsetCell cell{55.0f};
  // An empty layout is enough, as only the identity of the pointer is compared.
  const auto theirs = std::make_shared<const text_layout::TextLayout>();
  const rendering::ScrollbarGeometry scrollbar{1260, 0, 640, 10, 80, 5000};
  feedback.update([&](render_thread::FeedbackValues& values) {
    values.layout = theirs;
    values.viewport_height = 640;
    values.scrollbar = scrollbar;
  });
  EXPECT_EQ(read_shared_frame_state(&feedback), scrollbar);
  view = layout_view_for(state_, viewport(700), &feedback, &cell);
  EXPECT_EQ(view.layout, theirs);
  EXPECT_EQ(view.scroll_offset, 55.0f);
  // The height is the render thread's 640 and not the 700 passed in: layout and height are taken
  // from the same source, so they describe the same frame.
  EXPECT_EQ(view.viewport_height, 640.0f);

  relayout_now(viewport(700));
  view = layout_view_for(state_, viewport(700), &feedback, &cell);
  ASSERT_NE(view.layout, nullptr);
  EXPECT_NE(view.layout, theirs) << "its own band once it has a layout";

  // The text size changed and no relayout followed yet.
  settings::set_text_size(settings::TextSize::XLarge);
  // The state compares the parameters its layout was made with against the current ones, so a
  // changed setting makes the layout stale before anything relays it out.
  EXPECT_EQ(update_layout_viewport(state_, viewport(700)), nullptr);
  EXPECT_EQ(layout_view_for(state_, viewport(700), &feedback, &cell).layout, theirs);
  // So did a change of width, scale or inset.
  settings::set_text_size(settings::TextSize::Comfortable);
  // Each viewport differs from the laid-out one (width 1280, scale 1, inset 0) in a single field,
  // so each field is shown to matter by itself. Height and scroll offset are missing from the list
  // because they only affect the band.
  for (const LayoutViewport& other : {LayoutViewport{1000, 700, 1, 0, 0}, LayoutViewport{1280, 700, 2, 0, 0},
                                      LayoutViewport{1280, 700, 1, 0, SIDEBAR_INSET}}) {
    EXPECT_EQ(update_layout_viewport(state_, other), nullptr);
  }
}

TEST_F(ShellLayoutTest, TheBandIsReusedOnlyWhileItCoversTheView) {
  // Laid out for a view 400 high. The band made for it still serves a view of 700, which is under
  // twice that height, but not one of 1000.
  relayout_now();
  const text_layout::SharedTextLayout band = update_layout_viewport(state_, viewport(400, 0));
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(update_layout_viewport(state_, viewport(400, 0)), band) << "nothing moved";
  EXPECT_EQ(update_layout_viewport(state_, viewport(700, 0)), band) << "a taller window inside the band";
  // If the band already reached 1000, the taller view below would be covered and no new band
  // needed, so the test would check nothing.
  ASSERT_LT(band->band_bottom, 1000.0f) << "the document must reach past the band for this test";

  // Past twice the height the band was made for, its bottom lines would have
  // no glyphs: a new band is laid out that reaches the view's bottom.
  const text_layout::SharedTextLayout taller = update_layout_viewport(state_, viewport(1000, 0));
  ASSERT_NE(taller, nullptr);
  EXPECT_NE(taller, band);
  EXPECT_GE(taller->band_bottom, 1000.0f);

  const text_layout::SharedTextLayout scrolled = update_layout_viewport(state_, viewport(1000, 300));
  EXPECT_NE(scrolled, taller) << "another scroll offset";
  EXPECT_TRUE(state_.has_cached_band());
  // Confirms that there is a band to drop, so that the check after the relayout means something.
  relayout_now();
  EXPECT_FALSE(state_.has_cached_band()) << "a relayout drops the band";
}

TEST_F(ShellLayoutTest, RelayoutSendsOneDocumentChangedWithTheEditorsSelectionAndTheNewLayout) {
  editor_.set_selection({30, 40, 0});
  const editor::EditHint hint = editor::EditHint::restyled();
  relayout(state_, &sender_, editor_, LayoutViewport{1280, 400, 1, 0, SIDEBAR_INSET}, hint,
           editor::SceneBreakCue{12, true});
  ASSERT_NE(state_.published(), nullptr);
  // The parameters hold neither height nor scroll offset, which is why resizing the window
  // vertically or scrolling does not make the layout stale.
  EXPECT_EQ(state_.params(), (LayoutParams{1280, 1, SIDEBAR_INSET, 18, settings::line_height_scale()}));

  std::vector<RenderCommand> commands = sent();
  ASSERT_EQ(commands.size(), 1u);
  auto* changed = std::get_if<render_thread::DocumentChanged>(&commands[0]);
  ASSERT_NE(changed, nullptr);
  // Both threads share one layout object: the command carries the very pointer that the state
  // publishes.
  EXPECT_EQ(changed->layout, state_.published());
  EXPECT_EQ(changed->selection, editor_.selection());
  EXPECT_EQ(changed->edit_hint, hint);
  EXPECT_TRUE(changed->text == editor_.text());
  EXPECT_NE(changed->styles, nullptr);
  EXPECT_EQ(changed->applied, nullptr);
  // The cue reaches the renderer as an offset and a number, so {12, true} becomes offset 12 and
  // flag 1.
  EXPECT_EQ(changed->break_marker.offset, 12u);
  EXPECT_EQ(changed->break_marker.flag, 1);

  // Without a render thread the layout is still made; nothing is sent.
  reset_layout_state(state_);
  relayout(state_, nullptr, editor_, viewport(), hint, std::nullopt);
  EXPECT_TRUE(state_.params());
  EXPECT_TRUE(sent().empty());
}

TEST_F(ShellLayoutTest, ResetForgetsTheLayoutAndTheEnginesParagraphs) {
  relayout_now();
  ASSERT_NE(update_layout_viewport(state_, viewport()), nullptr);
  reset_layout_state(state_);
  EXPECT_FALSE(state_.params());
  EXPECT_EQ(state_.published(), nullptr);
  EXPECT_FALSE(state_.has_cached_band());
  EXPECT_EQ(update_layout_viewport(state_, viewport()), nullptr);

  // The replaced document's paragraphs are gone: a hint no longer applies
  // and the whole text is laid out.
  const std::uint64_t shaped = state_.counters().paragraphs_shaped;
  editor_.rich()->set_selection({20, 20, 1});
  editor_.rich()->type_char(U'x');
  // The hint describes a single typed character. With the engine's paragraphs gone it has nothing
  // to build on, so well over 100 of the 200 paragraphs are shaped; the adoption test below allows
  // 2 for the same kind of edit.
  relayout(state_, &sender_, editor_, viewport(), take_edit_hint(editor_), std::nullopt);
  EXPECT_GT(state_.counters().paragraphs_shaped - shaped, 100u);
}

TEST_F(ShellLayoutTest, PauseAndResumeSendOnlyOnAChangeOfState) {
  bool paused = false;
  // Rendering is not paused yet, so this sends nothing. Of the five calls here only the first
  // pause and the first resume after it change the flag, which leaves two commands.
  resume_rendering(paused, &sender_);
  pause_rendering(paused, &sender_);
  pause_rendering(paused, &sender_);
  EXPECT_TRUE(paused);
  resume_rendering(paused, &sender_);
  resume_rendering(paused, &sender_);
  EXPECT_FALSE(paused);
  std::vector<RenderCommand> commands = sent();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<render_thread::Pause>(commands[0]));
  EXPECT_TRUE(std::holds_alternative<render_thread::Resume>(commands[1]));

  // Without a render thread, or after it ended, the state is still kept.
  pause_rendering(paused, nullptr);
  EXPECT_TRUE(paused);
  // From here on a send has no receiver. The flag must change anyway, or the shell would go on
  // believing that rendering is paused.
  receiver_.close();
  resume_rendering(paused, &sender_);
  EXPECT_FALSE(paused);
}

TEST_F(ShellLayoutTest, SidebarInsetRelaysOutOnlyWithADocument) {
  // With no editor there is nothing to lay out, but the render thread is still told of the inset.
  set_sidebar_inset(state_, &sender_, nullptr, viewport(), SIDEBAR_INSET, true);
  std::vector<RenderCommand> commands = sent();
  ASSERT_EQ(commands.size(), 1u);
  const auto* inset = std::get_if<render_thread::SetSidebarInset>(&commands[0]);
  ASSERT_NE(inset, nullptr);
  EXPECT_EQ(inset->inset, SIDEBAR_INSET);
  EXPECT_TRUE(inset->animate);
  EXPECT_FALSE(state_.params());

  relayout_now();
  const float left_before = state_.published()->column_left_x;
  // Taken after the first relayout, so the comparison below covers only the work caused by the new
  // inset.
  const std::uint64_t shaped = state_.counters().paragraphs_shaped;
  set_sidebar_inset(state_, &sender_, &editor_, viewport(), SIDEBAR_INSET, false);
  commands = sent();
  // The first command belongs to the plain relayout above. The inset follows and then the document
  // laid out for it, in that order, so the renderer learns of the inset before the moved column
  // arrives.
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<render_thread::SetSidebarInset>(commands[1]));
  EXPECT_TRUE(std::holds_alternative<render_thread::DocumentChanged>(commands[2]));
  EXPECT_EQ(state_.params()->sidebar_inset, SIDEBAR_INSET);
  EXPECT_GT(state_.published()->column_left_x, left_before);
  EXPECT_EQ(state_.counters().paragraphs_shaped, shaped) << "the column moved; no paragraph changed";
}

// What the render thread publishes after laying the first document out.
std::shared_ptr<const render_thread::LaidOutDocument> laid_out_by_render_thread(editor::Editor& editor,
                                                                                const LayoutViewport& at) {
  // A separate engine, as the render thread has its own. Its shaping does not show in the counters
  // of the state under test, which is why they can still read 0 after the adoption.
  text_layout::LayoutEngine engine(text_layout::testing::shared_faces());
  text_layout::FontFaces fonts;
  const text_layout::TextMetrics metrics = text_layout::text_metrics_for_size(at.sidebar_inset);
  const Rope text = editor.text();
  auto styles = editor.style_snapshot();
  auto layout =
      text_layout::layout_document(engine, text, *styles, at.width, at.scale, fonts, metrics, editor::EditHint::none());
  // The text and parameters travel with the layout, so that whoever takes it over can tell whether
  // it still fits its own document and viewport.
  return std::make_shared<const render_thread::LaidOutDocument>(render_thread::LaidOutDocument{
      layout, text, at.width, at.scale, at.sidebar_inset, metrics.font_size, metrics.line_height_scale});
}

TEST_F(ShellLayoutTest, AnAdoptedLayoutLetsTheFirstKeystrokeShapeOnlyItsParagraph) {
  render_thread::RenderFeedback feedback;
  EXPECT_FALSE(state_.adopt_from_feedback(&feedback, editor_, viewport())) << "nothing shared yet";
  const auto laid_out = laid_out_by_render_thread(editor_, viewport());
  feedback.update([&](render_thread::FeedbackValues& values) { values.laid_out = laid_out; });

  // Made for another width, or for a text that has changed since: never taken.
  EXPECT_FALSE(state_.adopt_from_feedback(&feedback, editor_, LayoutViewport{1000, 400, 1, 0, 0}));
  EXPECT_FALSE(state_.adopt_from_feedback(&feedback, editor_, LayoutViewport{1280, 400, 1, 0, SIDEBAR_INSET}));
  {
    FakeClock clock;
    editor::Editor other = text_layout::testing::rich_editor(long_document() + "More.\n", clock);
    EXPECT_FALSE(state_.adopt_from_feedback(&feedback, other, viewport()));
  }
  EXPECT_FALSE(state_.params());

  ASSERT_TRUE(state_.adopt_from_feedback(&feedback, editor_, viewport()));
  // The render thread's layout becomes the state's own by sharing the pointer; nothing is copied.
  EXPECT_EQ(state_.published(), laid_out->layout);
  EXPECT_EQ(state_.counters().paragraphs_shaped, 0u) << "taken over, not laid out";
  EXPECT_NE(update_layout_viewport(state_, viewport()), nullptr) << "views use it at once";

  // A character typed in the middle of the document.
  const Rope text = editor_.text();
  // Goes to the middle byte and back to the start of its line. The text is plain ASCII, so the
  // offset five bytes further on cannot split a character.
  const std::uint64_t middle = text.line_start(text.line_of_offset(text.len_bytes() / 2));
  editor_.rich()->set_selection({middle + 5, middle + 5, 1});
  (void)editor_.rich()->take_edit_hint();
  // The hint pending until now has just been taken and dropped, so the one given to the relayout
  // describes this keystroke alone.
  editor_.rich()->type_char(U'z');
  relayout(state_, &sender_, editor_, viewport(), take_edit_hint(editor_), take_break_marker(editor_));
  EXPECT_LE(state_.counters().paragraphs_shaped, 2u);
  // No refusal means that the engine accepted the hint against the adopted layout; a refused one
  // would cost a full layout.
  EXPECT_EQ(state_.counters().hints_refused, 0u);
  // The reference: an engine that remembers nothing lays the edited text out whole, without a
  // hint. Equality with it shows that reusing the adopted paragraphs changed no result, neither
  // the glyphs nor the positions below the edit.
  text_layout::LayoutEngine fresh(text_layout::testing::shared_faces());
  text_layout::FontFaces fonts;
  auto styles = editor_.style_snapshot();
  const auto full = text_layout::layout_document(fresh, editor_.text(), *styles, 1280, 1, fonts,
                                                 text_layout::text_metrics_for_size(0), editor::EditHint::none());
  expect_same_layout(*state_.published(), *full);

  // Once it has a layout of its own, nothing is adopted over it.
  EXPECT_FALSE(state_.adopt_from_feedback(&feedback, editor_, viewport()));
}

}  // namespace
}  // namespace tessary::chrome::shell
