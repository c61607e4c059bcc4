#pragma once
// Preconditions whose violation is a programming error (an offset inside a
// UTF-8 sequence, a line index past the end). Debug builds stop at once so the
// caller is found; release builds log the violation and the operation refuses
// to run, so the writer's text is never corrupted.

#include <cassert>
#include <string_view>

namespace tessary {

// Logs a violated precondition under the given target. Never returns false:
// the value is for use inside TESSARY_REFUSE_UNLESS.
void report_precondition_failure(std::string_view target, std::string_view what,
                                 std::string_view function);

}  // namespace tessary

// Evaluates cond; when it is false, asserts in debug builds and otherwise logs
// and runs the statement that follows (usually `return ...;`).
#define TESSARY_REFUSE_UNLESS(cond, target)                                   \
  if (!(cond)) [[unlikely]]                                                   \
    if (assert(!"precondition failed: " #cond),                               \
        ::tessary::report_precondition_failure((target), #cond, __func__), true)
