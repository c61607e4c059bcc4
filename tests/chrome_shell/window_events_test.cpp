// The main window's events, as tables of what arrives and what the render
// thread, the editor and the state receive.

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/window_events.h"

namespace tessary::chrome::shell {
namespace {

using platform::WindowEvent;
using Names = std::vector<std::string>;

// Feeds window events to the app and looks at the commands that reach the render queue. Reading
// the commands also empties the queue, so the expected names cover just what was sent since the
// last read, and a leftover command makes the next comparison fail.
class WindowEvents : public fakes::AppFixture {
 protected:
  void SetUp() override {
    open("First line of the text.\nSecond line.\n");
    // Whatever opening the document has queued is thrown away here, or it would turn up in a
    // test's first comparison.
    render.take();
  }
  Names after(std::initializer_list<WindowEvent> events) {
    for (const WindowEvent& event : events) window_event(app, loop, event);
    return commands();
  }
  // Plays the render thread's part: the geometry goes into the shared feedback, where the mouse
  // events find it for hit testing. The other feedback values stay as they are.
  void publish_scrollbar(rendering::ScrollbarGeometry geometry) {
    render.shared_feedback()->update([&](render_thread::FeedbackValues& values) { values.scrollbar = geometry; });
  }
  // Like after(), but gives a command's contents. The queue is emptied, commands of other types
  // are dropped, and of several matches the last one wins; with no match the result is nullopt.
  template <class Command>
  std::optional<Command> last_sent(std::initializer_list<WindowEvent> events) {
    for (const WindowEvent& event : events) window_event(app, loop, event);
    std::optional<Command> found;
    for (render_thread::RenderCommand& command : render.take()) {
      if (auto* c = std::get_if<Command>(&command)) found = *c;
    }
    return found;
  }
};

TEST_F(WindowEvents, Focus) {
  // A focus-out while the window system still calls the window active is a
  // gain: after a real loss it makes the window focused again.
  main_window->active = false;
  EXPECT_EQ(after({platform::Focused{false}}), Names{"SetInactive"});
  EXPECT_FALSE(app.window_focused);
  main_window->active = true;
  EXPECT_EQ(after({platform::Focused{false}}), Names{"SetInactive"});
  EXPECT_TRUE(app.window_focused);
  EXPECT_EQ(after({platform::Focused{true}}), Names{});

  // Losing focus in the middle of a drag selection ends the drag.
  app.pointer.pressed_in_text = true;
  app.pointer.drag_announced = true;
  app.pointer.autoscroll_speed = 12;
  main_window->active = false;
  // The drag is ended before the window is reported inactive, and the autoscroll speed goes from
  // 12 to 0 with it.
  EXPECT_EQ(after({platform::Focused{false}}), (Names{"SetDragSelecting", "SetInactive"}));
  EXPECT_FALSE(app.pointer.pressed_in_text);
  EXPECT_EQ(app.pointer.autoscroll_speed, 0);
}

TEST_F(WindowEvents, KeysTypeOrRunTheirBinding) {
  struct Case {
    const char* name;
    platform::Modifiers modifiers;
    platform::KeyInput key;
    const char* text_after;
  };
  // Typing happens at the start of the document, so its first characters tell the outcomes apart:
  // text is put in front, Delete takes away the "F", and a blocked key leaves the line alone.
  const Case cases[] = {
      {"plain text", {}, {.text = "a"}, "aFirst line"},
      {"shift types its character", {.shift = true}, {.text = "A"}, "AFirst line"},
      {"AltGr characters type", {}, {.text = "@"}, "@First line"},
      {"control blocks text", {.control = true}, {.text = "q"}, "First line"},
      {"alt blocks text", {.alt = true}, {.text = "q"}, "First line"},
      {"super blocks text", {.super = true}, {.text = "q"}, "First line"},
      {"control characters are dropped", {}, {.text = "\x01"}, "First line"},
      {"a binding runs instead of typing", {}, {.named = platform::NamedKey::Delete}, "irst line"},
      {"a release does nothing", {}, {.text = "z", .pressed = false}, "First line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh document, since the characters typed in one case would shift
    // the text the next one compares.
    open("First line of the text.\n");
    app.modifiers = c.modifiers;
    window_event(app, loop, platform::KeyboardInput{c.key});
    EXPECT_TRUE(app.editor->to_markdown().starts_with(c.text_after)) << app.editor->to_markdown();
  }
}

TEST_F(WindowEvents, TypingRelaysOutAndMarksTheTitle) {
  app.document_path = app_actions::DocumentPath::file("/tmp/notes.md");
  const Names sent = after({platform::KeyboardInput{{.text = "Hi"}}});
  EXPECT_EQ(sent, Names{"DocumentChanged"});
  EXPECT_EQ(main_window->title, "notes — Edited — Tessary");
  EXPECT_TRUE(app.last_key_time);
  EXPECT_TRUE(app.neuro.words_dirty);
}

TEST_F(WindowEvents, NewlineAndTabReachTheRhythm) {
  const auto before = app.neuro.rhythm.last_key;
  window_event(app, loop, platform::KeyboardInput{{.named = platform::NamedKey::Enter}});
  EXPECT_NE(app.neuro.rhythm.last_key, before);
}

TEST_F(WindowEvents, ScrollbarHoverOncePerBandEntry) {
  // 16 px band at the right edge of a 1267 px wide window.
  EXPECT_EQ(after({platform::CursorMoved{1255, 10}}), Names{"ScrollbarHover"});
  // The band starts at 1267 - 16 = 1251. The pointer entered it at 1255, so 1260 sends nothing
  // more; 600 leaves it, and leaving the window from inside the band counts as leaving the band
  // too.
  EXPECT_EQ(after({platform::CursorMoved{1260, 20}}), Names{});
  EXPECT_EQ(after({platform::CursorMoved{600, 20}}), Names{"ScrollbarUnhover"});
  EXPECT_EQ(after({platform::CursorMoved{1262, 20}, platform::CursorLeft{}}), (Names{"ScrollbarHover", "ScrollbarUnhover"}));
}

TEST_F(WindowEvents, ThumbDragAndPageClicks) {
  publish_scrollbar({.hit_left = 1251, .track_top = 10, .track_height = 800, .thumb_top = 10, .thumb_height = 800,
                     .max_scroll = 0});
  window_event(app, loop, platform::CursorMoved{1260, 100});
  window_event(app, loop, platform::MouseInput{platform::MouseButton::Left, true});
  ASSERT_TRUE(app.thumb_drag);
  // A thumb as tall as the track divides by 1, not by 0.
  std::optional<render_thread::ScrollTo> to = last_sent<render_thread::ScrollTo>({platform::CursorMoved{1260, 300}});
  ASSERT_TRUE(to);
  EXPECT_EQ(to->offset, 0);
  window_event(app, loop, platform::MouseInput{platform::MouseButton::Left, false});
  EXPECT_FALSE(app.thumb_drag);

  publish_scrollbar({.hit_left = 1251, .track_top = 10, .track_height = 800, .thumb_top = 100, .thumb_height = 100,
                     .max_scroll = 5000});
  // The thumb now covers 100 to 200 on a track from 10 to 810. A press at 500 is below it and
  // pages down, one at 50 is above it and pages up.
  std::optional<render_thread::ScrollPage> page = last_sent<render_thread::ScrollPage>(
      {platform::CursorMoved{1260, 500}, platform::MouseInput{platform::MouseButton::Left, true}});
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->down);
  page = last_sent<render_thread::ScrollPage>(
      {platform::CursorMoved{1260, 50}, platform::MouseInput{platform::MouseButton::Left, true}});
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->down);
}

TEST_F(WindowEvents, ClickAndDragSelect) {
  // The text has to be laid out before pixel positions can be taken from its lines; the commands
  // this sends are dropped.
  relayout_after_edit(app);
  render.take();
  const text_layout::LayoutView view = relayout_for_viewport(app);
  ASSERT_TRUE(view.layout);
  const text_layout::LayoutLine& line = view.layout->lines.front();
  // Layout positions count from the top of the document, events from the top of the window, so the
  // scroll offset is taken off the middle of the line.
  const float y = line.top + line.height / 2 - view.scroll_offset;
  const float left = view.layout->column_left_x;
  EXPECT_EQ(after({platform::CursorMoved{left + 1, y}, platform::MouseInput{platform::MouseButton::Left, true}}),
            (Names{"SetDragSelecting", "SetSelection"}));
  EXPECT_EQ(app.editor->selection().head, 0u);
  // The first move of the drag sends SetDragSelecting once more; the next move sends just the
  // selection.
  EXPECT_EQ(after({platform::CursorMoved{left + 150, y}}), (Names{"SetDragSelecting", "SetSelection"}));
  EXPECT_EQ(after({platform::CursorMoved{left + 200, y}}), (Names{"SetSelection"}));
  EXPECT_GT(app.editor->selection().head, 0u);
  EXPECT_EQ(after({platform::MouseInput{platform::MouseButton::Left, false}}), (Names{"SetDragSelecting"}));
  // Other buttons are not ours yet.
  EXPECT_EQ(after({platform::MouseInput{platform::MouseButton::Middle, true}}), Names{});
}

TEST_F(WindowEvents, WheelResizeScaleAndRedraw) {
  // One wheel line counts as 40 px, so -1 line becomes -40, while a delta in pixels passes
  // unchanged.
  std::optional<render_thread::ScrollWheel> wheel =
      last_sent<render_thread::ScrollWheel>({platform::MouseWheel{.delta_y = -1, .in_lines = true}});
  ASSERT_TRUE(wheel);
  EXPECT_EQ(wheel->delta, -40.0f);
  wheel = last_sent<render_thread::ScrollWheel>({platform::MouseWheel{.delta_y = 7.5f, .in_lines = false}});
  EXPECT_EQ(wheel->delta, 7.5f);
  EXPECT_EQ(after({platform::Resized{1000, 700}, platform::ScaleFactorChanged{2}, platform::RedrawRequested{}}),
            (Names{"Resize", "ScaleFactorChanged", "Repaint"}));
  EXPECT_EQ(app.inner_size, (std::array<std::uint32_t, 2>{1000, 700}));
}

TEST_F(WindowEvents, OcclusionIsNoModalPause) {
  // Two things can hold rendering: the hidden window (occluded) and a modal dialog
  // (render_paused). They are kept apart, and Resume is sent when the last of them ends, so that
  // neither end wakes the render thread while the other still holds.
  EXPECT_EQ(after({platform::Occluded{true}}), Names{"Pause"});
  EXPECT_TRUE(app.occluded);
  EXPECT_FALSE(app.render_paused);
  EXPECT_EQ(after({platform::Occluded{false}}), Names{"Resume"});

  // A modal pause that ends while the window is still minimised leaves the
  // render thread paused until the window comes back.
  EXPECT_EQ(after({platform::Occluded{true}}), Names{"Pause"});
  pause_rendering(app);
  resume_rendering(app);
  // The one Pause comes from pause_rendering; resume_rendering sends nothing because the window is
  // still occluded.
  EXPECT_EQ(commands(), Names{"Pause"});
  EXPECT_EQ(after({platform::Occluded{false}}), Names{"Resume"});

  // While a modal dialog holds the pause, the window's return does not end it.
  pause_rendering(app);
  render.take();
  // The occlusion sends its own Pause, but its end sends nothing, because render_paused is still
  // set.
  EXPECT_EQ(after({platform::Occluded{true}, platform::Occluded{false}}), Names{"Pause"});
  resume_rendering(app);
  EXPECT_EQ(commands(), Names{"Resume"});
}

}  // namespace
}  // namespace tessary::chrome::shell
