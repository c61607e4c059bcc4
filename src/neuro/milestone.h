#pragma once
// Milestones: moments of a writing session worth a small celebration.

#include <cstdint>
#include <string>

namespace tessary::neuro {

enum class MilestoneKind : std::uint32_t {
  Words = 0,             // the size of the session's word change reached a threshold
  SessionMinutes = 1,    // a keystroke fell on a new multiple of five minutes
  GoalComplete = 2,      // the session's net words reached the daily goal
  ResumeAfterPause = 3,  // typing resumed after more than four seconds
  FirstBurst = 4,        // a burst reached twenty keystrokes, once per session
};

struct Milestone {
  MilestoneKind kind = MilestoneKind::Words;
  std::uint32_t value = 0;  // the threshold or the minutes; 0 for the other kinds

  static Milestone words(std::uint32_t threshold) { return {MilestoneKind::Words, threshold}; }
  static Milestone session_minutes(std::uint32_t minutes) {
    return {MilestoneKind::SessionMinutes, minutes};
  }
  static Milestone goal_complete() { return {MilestoneKind::GoalComplete, 0}; }
  static Milestone resume_after_pause() { return {MilestoneKind::ResumeAfterPause, 0}; }
  static Milestone first_burst() { return {MilestoneKind::FirstBurst, 0}; }

  bool operator==(const Milestone&) const = default;
};

// The text form used in log lines: "Words(500)", "SessionMinutes(25)",
// "GoalComplete", ...
std::string to_string(const Milestone& milestone);

}  // namespace tessary::neuro
