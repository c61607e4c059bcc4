// The render thread on Mesa's software rasteriser without a window: the GL
// context is brought up, used and released on the render thread itself, the
// first frame is announced, commands are handled, and Shutdown ends it
// cleanly.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "editor/target.h"
#include "markdown/from_markdown.h"
#include "platform/linux/gl_device_setup.h"
#include "render_thread/render_thread.h"
#include "rendering/renderer_fixture.h"
#include "support/test_requirements.h"

namespace tessary::render_thread {
namespace {

using namespace std::chrono_literals;

TEST(RenderThreadGlTest, ReadyFirstFrameCommandsAndShutdownOnHeadlessGl) {
  FakeClock document_clock;
  editor::Editor editor(editor::WysiwygEditor(
      document::Document::from_parsed(markdown::from_markdown(rendering::paragraphs(30))), document_clock));
  auto thread = RenderThread::start(gpu::gl_device_setup(std::nullopt), true);
  thread->attach({gpu::HeadlessSurface{320, 200}, 1.0, editor.text(), editor.style_snapshot(), nullptr});
  const SetupAnswer ready = thread->wait_ready();
  TESSARY_REQUIRE_OR_SKIP(ready.has_value(), "no headless OpenGL 3.3 through EGL: " + (ready ? "" : ready.error()));
  EXPECT_TRUE(thread->wait_first_frame(30s));

  const auto eventually = [](const auto& condition) {
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!condition() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    return condition();
  };
  thread->send(ScrollTo{150});
  EXPECT_TRUE(eventually([&] { return load_scroll_offset(*thread->scroll_offset_cell()) == 150.0f; }));
  thread->send(SetSelection{{10, 40, 1}});
  thread->send(Resize{400, 240});
  EXPECT_TRUE(eventually([&] { return thread->feedback()->snapshot().viewport_height == 240.0f; }));

  thread->stop_and_join();
  const FeedbackValues end = thread->feedback()->snapshot();
  EXPECT_TRUE(end.ended);
  EXPECT_FALSE(end.failed);
}

}  // namespace
}  // namespace tessary::render_thread
