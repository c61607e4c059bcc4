#pragma once
// Switches the process to refusing violated preconditions (as release builds
// do) for the life of the scope, and counts the refusals reported meanwhile.
// Debug builds otherwise stop at the first violation, which would hide
// whether the operation leaves the text untouched.

#include <cstdint>

#include "core/check.h"

namespace tessary::testing {

class RefusalScope {
 public:
  RefusalScope() : previous_(precondition_policy()), start_(precondition_failure_count()) {
    set_precondition_policy(PreconditionPolicy::Refuse);
  }
  ~RefusalScope() { set_precondition_policy(previous_); }
  RefusalScope(const RefusalScope&) = delete;
  RefusalScope& operator=(const RefusalScope&) = delete;

  // Refusals reported since the scope began (or since the last take).
  std::uint64_t refusals() const { return precondition_failure_count() - start_; }
  // The count so far, starting again from zero.
  std::uint64_t take() {
    const std::uint64_t counted = refusals();
    start_ = precondition_failure_count();
    return counted;
  }

 private:
  PreconditionPolicy previous_;
  std::uint64_t start_;
};

}  // namespace tessary::testing
