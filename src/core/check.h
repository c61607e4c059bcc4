#pragma once
// Preconditions whose violation is a programming error (an offset inside a
// UTF-8 sequence, a line index past the end). What happens then is a
// process-wide policy: `Stop` ends the program at once so the caller is found
// (the default of debug builds); `Refuse` logs one error and the operation
// refuses to run, so the writer's text is never corrupted (the default of
// release builds). Tests switch to `Refuse` to check that every operation
// refuses cleanly; tests/editor_target/invalid_offsets_test.cpp lists what
// each offset-taking operation of the document and the editors does with an
// offset past the end or inside a character.

#include <cstdint>
#include <string_view>

namespace tessary {

enum class PreconditionPolicy : std::uint8_t { Stop, Refuse };

// Safe from any thread; the new policy applies to failures reported after it.
void set_precondition_policy(PreconditionPolicy policy);
PreconditionPolicy precondition_policy();

// How many violated preconditions were reported since the program started
// (under either policy); tests read it to see that a refusal was logged.
std::uint64_t precondition_failure_count();

// Logs a violated precondition under the given target, then stops the
// program under the `Stop` policy; otherwise returns so that the operation
// can refuse. For use inside TESSARY_PRECONDITION.
[[gnu::cold]] void report_precondition_failure(std::string_view target, std::string_view what,
                                               std::string_view function);

}  // namespace tessary

// An expression: true when `cond` holds. Otherwise it reports the violation
// under `target`, naming the enclosing function and the condition as
// written (which stops the program under the `Stop` policy), and is false,
// so that the caller refuses:
//
//   if (!TESSARY_PRECONDITION(offset <= len(), LOG_TARGET)) return {};
//
// `cond` is evaluated exactly once.
#define TESSARY_PRECONDITION(cond, target)                                    \
  (__builtin_expect(static_cast<bool>(cond), 1)                               \
       ? true                                                                 \
       : (::tessary::report_precondition_failure((target), #cond, __func__), false))
