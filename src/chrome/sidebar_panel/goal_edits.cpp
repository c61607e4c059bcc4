/*
 * Holds the newest edit of each goal field until the shell applies them. The setters fill three
 * slots, each with its own lock, and apply_pending_goal_edits empties them, groups the edits by
 * file, saves each file once and then updates the session's goal.
 */
#include "chrome/sidebar_panel/goal_edits.h"

#include <mutex>
#include <utility>
#include <vector>

#include "manuscript/manuscript_config.h"

namespace tessary::chrome::sidebar_panel {

namespace {

// One pending edit with the file it is meant for. Path and value are replaced together under the
// lock, so a value is never paired with another edit's path.
template <class Value>
struct Slot {
  std::mutex lock;
  std::optional<std::pair<std::filesystem::path, Value>> edit;

  void set(const std::filesystem::path& config, Value value) {
    std::lock_guard guard(lock);
    edit.emplace(config, std::move(value));
  }
  std::optional<std::pair<std::filesystem::path, Value>> take() {
    std::lock_guard guard(lock);
    return std::exchange(edit, std::nullopt);
  }
};

Slot<std::uint32_t> DAILY_GOAL;
Slot<std::uint32_t> WORD_TARGET;
Slot<std::string> DEADLINE;

}  // namespace

void set_pending_daily_goal(const std::filesystem::path& config, std::uint32_t value) { DAILY_GOAL.set(config, value); }

void set_pending_word_target(const std::filesystem::path& config, std::uint32_t value) {
  WORD_TARGET.set(config, value);
}

void set_pending_deadline(const std::filesystem::path& config, std::string_view value) {
  DEADLINE.set(config, std::string(value));
}

AppliedGoalEdits apply_pending_goal_edits(neuro::NeuroState& neuro) {
  // Taken one after the other, never nested.
  const auto daily = DAILY_GOAL.take();
  const auto target = WORD_TARGET.take();
  const auto deadline = DEADLINE.take();
  AppliedGoalEdits result;
  // With nothing pending, no file is read or written.
  if (!daily && !target && !deadline) return result;

  // Usually one file; two only when the writer switched manuscripts between
  // two edits of one turn.
  std::vector<std::filesystem::path> paths;
  auto note = [&](const std::filesystem::path& path) {
    for (const std::filesystem::path& known : paths) {
      if (known == path) return;
    }
    paths.push_back(path);
  };
  if (daily) note(daily->first);
  if (target) note(target->first);
  if (deadline) note(deadline->first);

  // Each edit goes only into the file it was made for. A daily goal of 500 and a target of 80000
  // for the same file end in one read and one save.
  for (const std::filesystem::path& path : paths) {
    manuscript::ManuscriptConfig config = manuscript::read_manuscript_config(path);
    if (daily && daily->first == path) config.daily_goal_words = daily->second;
    if (target && target->first == path) {
      // 0 removes the target from the file, while the result below still reports the 0.
      config.manuscript_word_target =
          target->second == 0 ? std::nullopt : std::optional<std::uint32_t>(target->second);
    }
    if (deadline && deadline->first == path) {
      config.deadline = deadline->second.empty() ? std::nullopt : std::optional<std::string>(deadline->second);
    }
    manuscript::save_manuscript_config(config, path);
  }
  if (daily) neuro::set_daily_goal(neuro, daily->second);
  result.outcome = GoalEditOutcome::Applied;
  // Only a word target changes the outcome further and hands its file back; a daily goal or
  // deadline alone stays Applied.
  if (target) {
    result.outcome = GoalEditOutcome::AppliedWithTarget;
    result.word_target = target->second;
    result.target_config = target->first;
  }
  return result;
}

}  // namespace tessary::chrome::sidebar_panel
