#pragma once
// The goals pane's edits on their way to manuscript.toml. The page's handler
// leaves each edit in a slot of its field (a newer edit of the same field
// replaces it), with the manuscript.toml of the document open at that
// moment; the shell writes them once per turn.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "neuro/neuro.h"

namespace tessary::chrome::sidebar_panel {

void set_pending_daily_goal(const std::filesystem::path& config, std::uint32_t value);
void set_pending_word_target(const std::filesystem::path& config, std::uint32_t value);
void set_pending_deadline(const std::filesystem::path& config, std::string_view value);

enum class GoalEditOutcome : std::uint8_t { NothingPending, Applied, AppliedWithTarget };

struct AppliedGoalEdits {
  GoalEditOutcome outcome = GoalEditOutcome::NothingPending;
  // With AppliedWithTarget: the new word target (0: none) and the
  // manuscript.toml it went to.
  std::uint32_t word_target = 0;
  std::filesystem::path target_config;
};

// Takes the three slots and writes what they held, one read-modify-write per
// manuscript.toml. A daily goal is stored even when 0 and becomes the
// session's goal (its goal-complete flag cleared, so the new goal can be
// reached again); a word target of 0 and an empty deadline remove their
// keys. A file that cannot be read as a configuration is kept aside by the
// save, never overwritten.
AppliedGoalEdits apply_pending_goal_edits(neuro::NeuroState& neuro);

}  // namespace tessary::chrome::sidebar_panel
