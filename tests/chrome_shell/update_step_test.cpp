// The update check in the shell: Help → Check for Updates starts a manual
// check, and a result waiting in the slot is shown in the next turn, with
// rendering paused around its dialog.

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "chrome/shell/dispatch.h"
#include "chrome/shell/per_turn.h"
#include "chrome/shell/update_step.h"
#include "i18n/ui_text.h"
#include "update/pending.h"

namespace tessary::chrome::shell {
namespace {

using Names = std::vector<std::string>;

class UpdateStep : public fakes::AppFixture {
 protected:
  void SetUp() override {
    open("Text.\n");
    render.take();
    update::take_update_result();
    app.hooks.update_result = show_pending_update;
  }
  void TearDown() override { update::take_update_result(); }
};

TEST_F(UpdateStep, CheckForUpdatesStartsAManualCheck) {
  std::vector<bool> started;
  app.services.start_update_check = [&started](bool manual) { started.push_back(manual); };
  dispatch_action(app, actions::ActionKind::CheckForUpdates, loop);
  EXPECT_EQ(started, std::vector<bool>{true});
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(UpdateStep, AWaitingResultIsShownOnceInTheNextTurnWithRenderingPaused) {
  about_to_wait(app, loop);
  EXPECT_TRUE(dialogs.messages.empty());

  update::store_update_result({update::UpToDate{}, true});
  render.take();
  about_to_wait(app, loop);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, i18n::ui_text().update_check_title);
  EXPECT_TRUE(dialogs.messages[0].parented);
  const Names sent = commands();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], "Pause");
  EXPECT_EQ(sent[1], "Resume");

  about_to_wait(app, loop);
  EXPECT_EQ(dialogs.messages.size(), 1u);
}

}  // namespace
}  // namespace tessary::chrome::shell
