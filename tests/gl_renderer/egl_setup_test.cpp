// The set-up sequence on a scripted EGL: each step that fails gives its one
// message as an error value, and everything made before it is released. A
// swap's failures are sorted, and a lost window surface is made again.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/linux/egl_setup.h"
#include "platform/linux/gl_device.h"

namespace tessary::gpu {
namespace {

// The values start at 0, so -1 matches no step and scripts a run where everything succeeds.
enum Step { OpenX, GetDisplay, Initialize, BindApi, CreateContext, MakeCurrent, ChooseConfig, CreateSurface, MakeCurrentSurface };

// Stands in for EGL without touching a display. One chosen step reports failure, and counters
// track what has been made and not yet released, so a test can see a leak as a count that is too
// high.
class ScriptedEgl final : public EglPlatform {
 public:
  explicit ScriptedEgl(int failing) : failing_(failing) {}

  bool open_x_display(const std::string&) override { return make(OpenX, x_open_); }
  // Unlike terminate() and destroy_window_surface(), this does not stop at zero: closing a
  // connection that was never opened drives the count to -1, which held() then shows.
  // destroy_context() works the same way.
  void close_x_display() override { --x_open_; }
  bool get_display(bool) override { return step(GetDisplay); }
  bool initialize() override { return make(Initialize, initialised_); }
  void terminate() override {
    if (initialised_ > 0) --initialised_;
  }
  bool bind_opengl() override { return step(BindApi); }
  bool create_context() override { return make(CreateContext, contexts_); }
  void destroy_context() override { --contexts_; }
  // A refused call leaves the flag as it was, so after a failure the earlier surface still counts
  // as current.
  bool make_current_without_surface() override {
    if (!step(MakeCurrent)) return false;
    current_with_surface_ = false;
    return true;
  }
  bool choose_window_config() override { return step(ChooseConfig); }
  // The window is recorded before the step can fail, so last_window() also tells of a refused
  // attempt.
  bool create_window_surface(unsigned long window) override {
    last_window_ = window;
    return make(CreateSurface, surfaces_);
  }
  void destroy_window_surface() override {
    if (surfaces_ > 0) --surfaces_;
  }
  bool make_current_with_surface() override {
    if (!step(MakeCurrentSurface)) return false;
    current_with_surface_ = true;
    return true;
  }
  SwapResult swap_buffers() override { return swap_; }
  std::string last_error() override { return "EGL_BAD_ALLOC"; }

  // Applies to later calls on the same object and keeps the counts, so a test can bring everything
  // up first and then make a step fail.
  void fail_at(int step) { failing_ = step; }
  void swap_gives(SwapResult result) { swap_ = result; }
  unsigned long last_window() const { return last_window_; }

  int held() const { return x_open_ + initialised_ + contexts_ + surfaces_; }
  int contexts() const { return contexts_; }
  int surfaces() const { return surfaces_; }
  bool current_with_surface() const { return current_with_surface_; }

 private:
  bool step(int which) { return which != failing_; }
  // The count rises only on success: a step that fails has made nothing that needs releasing.
  bool make(int which, int& count) {
    if (!step(which)) return false;
    ++count;
    return true;
  }
  int failing_;
  int x_open_ = 0, initialised_ = 0, contexts_ = 0, surfaces_ = 0;
  bool current_with_surface_ = false;
  unsigned long last_window_ = 0;
  SwapResult swap_ = SwapResult::Presented;
};

TEST(EglSetup, EachFailingStepGivesItsMessageAndLeavesNothingBehind) {
  struct Case {
    Step step;
    const char* message;
  };
  for (const Case& c : {Case{OpenX, "failed to create surface"}, Case{GetDisplay, "failed to create surface"},
                        Case{Initialize, "failed to create surface"}, Case{BindApi, "no suitable GPU adapter found"},
                        Case{CreateContext, "failed to create device"}, Case{MakeCurrent, "failed to create device"}}) {
    SCOPED_TRACE(c.step);
    ScriptedEgl egl(c.step);
    auto result = run_bring_up(egl, std::string());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_EQ(egl.held(), 0);
  }
  // The script refuses OpenX, so a headless bring-up that depended on it would return an error
  // here.
  ScriptedEgl headless(OpenX);
  EXPECT_TRUE(run_bring_up(headless, std::nullopt).has_value()) << "headless never opens an X connection";
}

TEST(EglSetup, AFailedWindowLeavesTheContextAsItWas) {
  struct Case {
    Step step;
    const char* message;
  };
  for (const Case& c : {Case{ChooseConfig, "no suitable GPU adapter found"}, Case{CreateSurface, "failed to create surface"},
                        Case{MakeCurrentSurface, "failed to create device"}}) {
    SCOPED_TRACE(c.step);
    ScriptedEgl egl(c.step);
    // The scripted step belongs to attaching the window, so the bring-up before it has to succeed.
    ASSERT_TRUE(run_bring_up(egl, std::string()).has_value());
    auto result = run_attach_window(egl, 0x1234);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, c.message);
    // For MakeCurrentSurface the count has gone from 0 to 1 before the failure, so the attach must
    // release the new surface to get back to 0. The context from the bring-up must survive in each
    // case.
    EXPECT_EQ(egl.surfaces(), 0);
    EXPECT_EQ(egl.contexts(), 1);
    EXPECT_FALSE(egl.current_with_surface());
  }
  ScriptedEgl egl(-1);
  ASSERT_TRUE(run_bring_up(egl, std::string()).has_value());
  EXPECT_TRUE(run_attach_window(egl, 0x1234).has_value());
  EXPECT_TRUE(egl.current_with_surface());
}

TEST(EglSetup, ASwapSortsItsFailures) {
  ScriptedEgl egl(-1);
  ASSERT_TRUE(run_bring_up(egl, std::string()).has_value());
  ASSERT_TRUE(run_attach_window(egl, 0x1234).has_value());
  struct Case {
    SwapResult result;
    bool presented;
  };
  // Another failure keeps the surface: the next frame simply tries again.
  for (const Case& c : {Case{SwapResult::Presented, true}, Case{SwapResult::SurfaceLost, false},
                        Case{SwapResult::Failed, true}}) {
    SCOPED_TRACE(static_cast<int>(c.result));
    egl.swap_gives(c.result);
    EXPECT_EQ(run_swap(egl), c.presented);
  }
  // A lost context is the one result that throws instead of returning a bool. The text in brackets
  // comes from last_error().
  egl.swap_gives(SwapResult::ContextLost);
  try {
    run_swap(egl);
    FAIL() << "a lost context goes on";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "the GL context was lost (EGL_BAD_ALLOC)");
  }
}

TEST(EglSetup, ALostWindowSurfaceIsMadeAgainOnTheSameWindow) {
  ScriptedEgl egl(-1);
  ASSERT_TRUE(run_bring_up(egl, std::string()).has_value());
  ASSERT_TRUE(run_attach_window(egl, 0x1234).has_value());
  ASSERT_TRUE(run_remake_window_surface(egl, 0x1234).has_value());
  // The remake creates a second surface, so the count would be 2 if the first were not destroyed.
  EXPECT_EQ(egl.surfaces(), 1) << "the old surface is released";
  EXPECT_EQ(egl.last_window(), 0x1234u);
  EXPECT_TRUE(egl.current_with_surface());

  // The window went too: the context stays, current without a surface, and
  // a later attempt can still succeed.
  struct Case {
    Step step;
    const char* message;
  };
  // The cases share one object, so each starts from what the last one left. CreateSurface leaves
  // no surface; MakeCurrentSurface then starts from 0, makes one and must release it again.
  for (const Case& c : {Case{MakeCurrent, "failed to create device"}, Case{CreateSurface, "failed to create surface"},
                        Case{MakeCurrentSurface, "failed to create device"}}) {
    SCOPED_TRACE(c.step);
    egl.fail_at(c.step);
    auto remade = run_remake_window_surface(egl, 0x1234);
    ASSERT_FALSE(remade.has_value());
    EXPECT_EQ(remade.error().message, c.message);
    EXPECT_LE(egl.surfaces(), 1);
    EXPECT_EQ(egl.contexts(), 1);
    // When MakeCurrent is refused, the script never clears its current-with-surface flag, and the
    // old surface may or may not remain. The stricter checks therefore hold only for the other two
    // steps.
    if (c.step != MakeCurrent) {
      EXPECT_EQ(egl.surfaces(), 0);
      EXPECT_FALSE(egl.current_with_surface());
    }
  }
  // No step fails from here on, and the remake starts with no surface left, showing that earlier
  // failures do not block a later success.
  egl.fail_at(-1);
  ASSERT_TRUE(run_remake_window_surface(egl, 0x1234).has_value());
  EXPECT_EQ(egl.surfaces(), 1);
  EXPECT_TRUE(egl.current_with_surface());
}

// This one goes through the real device instead of the script, and counts on no X server answering
// at display 987.
TEST(EglSetup, NoXConnectionFailsToCreateTheSurface) {
  auto device = bring_up_device(std::string(":987"));
  ASSERT_FALSE(device.has_value());
  EXPECT_EQ(device.error().message, "failed to create surface");
}

}  // namespace
}  // namespace tessary::gpu
