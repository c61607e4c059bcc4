/*
 * Checks when the shell warms a panel's web view ahead of use, and that a window without web views
 * gets no panels. Each test opens a document, calls the shell's functions directly and reads the
 * fake's counter or the app's pointers.
 */
#include <gtest/gtest.h>

#include "chrome/shell/panels.h"
#include "app_fixture.h"
#include "support/fake_panel_system.h"

namespace tessary::chrome::shell {
namespace {

class PanelsTest : public fakes::AppFixture {};

TEST_F(PanelsTest, AViewIsWarmedOnlyWhenTheLoopIsIdleAndAgainAfterItsProcessEnded) {
  open("Text");
  auto system = std::make_unique<testing::FakePanelSystem>();
  testing::FakePanelSystem& panels = *system;
  app.panel_system = std::move(system);

  prewarm_panels_when_idle(app, true);
  EXPECT_EQ(panels.prewarmed, 0);
  prewarm_panels_when_idle(app, false);
  // The view is still warm from the call before, so the count stays at one.
  prewarm_panels_when_idle(app, false);
  EXPECT_EQ(panels.prewarmed, 1);

  // Its web process ended: warmed again at the next idle moment.
  panels.warm_view = false;
  prewarm_panels_when_idle(app, true);
  EXPECT_EQ(panels.prewarmed, 1);
  prewarm_panels_when_idle(app, false);
  EXPECT_EQ(panels.prewarmed, 2);
}

TEST_F(PanelsTest, AWindowWithoutWebViewsHasNoPanels) {
  open("Text");
  setup_panels(app);
  EXPECT_EQ(app.panel_system, nullptr);
  EXPECT_EQ(app.panel_hosts, nullptr);
  prewarm_panels_when_idle(app, false);
}

}  // namespace
}  // namespace tessary::chrome::shell
