/*
 * Turns a milestone into its log text; the word and minute kinds carry their number, the others
 * just a name.
 */
#include "neuro/milestone.h"

#include <fmt/format.h>

namespace tessary::neuro {

std::string to_string(const Milestone& milestone) {
  switch (milestone.kind) {
    case MilestoneKind::Words:
      return fmt::format("Words({})", milestone.value);
    case MilestoneKind::SessionMinutes:
      return fmt::format("SessionMinutes({})", milestone.value);
    case MilestoneKind::GoalComplete:
      return "GoalComplete";
    case MilestoneKind::ResumeAfterPause:
      return "ResumeAfterPause";
    case MilestoneKind::FirstBurst:
      return "FirstBurst";
  }
  // Reached only when kind holds a number that matches no enumerator.
  return "Unknown";
}

}  // namespace tessary::neuro
