/*
 * Checks that goal edits wait in a process-wide store until apply_pending_goal_edits writes them
 * to the manuscript's config file and empties the store. The edits are kept by config path and
 * field, and a daily goal also goes into the running session's state. The outcome tells whether a
 * word target was among them. As the store outlives a test's fixture, every test applies what it
 * has set.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "chrome/sidebar_panel/goal_edits.h"
#include "manuscript/manuscript.h"
#include "support/log_capture.h"
#include "support/temporary_folder.h"

namespace tessary::chrome::sidebar_panel {
namespace {

// Binary mode keeps the bytes as they are, which the byte-for-byte comparison needs.
std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class GoalEdits : public ::testing::Test {
 protected:
  // The session starts with a goal of 500 already reached, so a test can see whether an edit
  // replaced the goal and cleared the flag.
  GoalEdits() {
    manuscript::ensure_manuscript(folder.path());
    config = manuscript::manuscript_config_path(folder.path());
    neuro.daily_goal = 500;
    neuro.goal_complete_fired = true;
  }
  manuscript::ManuscriptConfig stored() const { return manuscript::read_manuscript_config(config); }

  testing::TemporaryFolder folder;
  std::filesystem::path config;
  neuro::NeuroState neuro;
};

TEST_F(GoalEdits, ADailyGoalOfZeroIsStoredAndBecomesTheSessionsGoal) {
  set_pending_daily_goal(config, 0);
  EXPECT_EQ(apply_pending_goal_edits(neuro).outcome, GoalEditOutcome::Applied);
  EXPECT_EQ(stored().daily_goal_words, 0u);
  EXPECT_EQ(neuro.daily_goal, 0u);
  EXPECT_FALSE(neuro.goal_complete_fired);
  EXPECT_EQ(apply_pending_goal_edits(neuro).outcome, GoalEditOutcome::NothingPending);
}

TEST_F(GoalEdits, ZeroTargetAndEmptyDeadlineRemoveTheirKeys) {
  manuscript::ManuscriptConfig before;
  before.manuscript_word_target = 90000;
  before.deadline = "2027-03-01";
  before.title = "Kept";
  manuscript::save_manuscript_config(before, config);
  // Unlike the daily goal, where 0 is stored as 0, a target of 0 and an empty deadline take their
  // keys out of the file.
  set_pending_word_target(config, 0);
  set_pending_deadline(config, "");
  const AppliedGoalEdits applied = apply_pending_goal_edits(neuro);
  EXPECT_EQ(applied.outcome, GoalEditOutcome::AppliedWithTarget);
  EXPECT_EQ(applied.word_target, 0u);
  EXPECT_EQ(stored().manuscript_word_target, std::nullopt);
  EXPECT_EQ(stored().deadline, std::nullopt);
  EXPECT_EQ(stored().title, "Kept");
  // No daily goal was pending, so the session's goal and its flag stay.
  EXPECT_EQ(neuro.daily_goal, 500u);
  EXPECT_TRUE(neuro.goal_complete_fired);
}

TEST_F(GoalEdits, TheLastEditOfAFieldWinsAndThreeFieldsAreOneWrite) {
  set_pending_daily_goal(config, 300);
  set_pending_daily_goal(config, 250000);
  set_pending_word_target(config, 5);
  set_pending_word_target(config, 120000);
  set_pending_deadline(config, "2027-01-01");
  EXPECT_EQ(apply_pending_goal_edits(neuro).outcome, GoalEditOutcome::AppliedWithTarget);
  const manuscript::ManuscriptConfig after = stored();
  EXPECT_EQ(after.daily_goal_words, 250000u);
  EXPECT_EQ(after.manuscript_word_target, 120000u);
  EXPECT_EQ(after.deadline, "2027-01-01");
  EXPECT_EQ(neuro.daily_goal, 250000u);
}

TEST_F(GoalEdits, EditsForTwoManuscriptsGoEachToItsOwnFile) {
  testing::TemporaryFolder other;
  manuscript::ensure_manuscript(other.path());
  const std::filesystem::path other_config = manuscript::manuscript_config_path(other.path());
  set_pending_daily_goal(config, 900);
  set_pending_deadline(other_config, "2028-02-02");
  apply_pending_goal_edits(neuro);
  EXPECT_EQ(stored().daily_goal_words, 900u);
  EXPECT_EQ(stored().deadline, std::nullopt);
  EXPECT_EQ(manuscript::read_manuscript_config(other_config).deadline, "2028-02-02");
  EXPECT_EQ(manuscript::read_manuscript_config(other_config).daily_goal_words, std::nullopt);
}

TEST_F(GoalEdits, AnUnparsableFileIsKeptAsideByteForByte) {
  // The array is never closed and \xff is not valid UTF-8, so this cannot be parsed as TOML.
  const std::string broken = "daily_goal_words = [oops\n\xff title";
  std::ofstream(config, std::ios::binary) << broken;
  testing::TargetLogCapture log("tessary::manuscript", "%l", spdlog::level::warn);
  set_pending_daily_goal(config, 640);
  apply_pending_goal_edits(neuro);
  std::filesystem::path aside = config;
  // += adds the suffix to the whole file name, without a separator and without replacing the
  // extension.
  aside += ".invalid";
  EXPECT_EQ(read(aside), broken);
  EXPECT_EQ(stored().daily_goal_words, 640u);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"warning"});
}

}  // namespace
}  // namespace tessary::chrome::sidebar_panel
