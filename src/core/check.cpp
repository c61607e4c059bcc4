/*
 * Counts each reported precondition failure, then ends the process or logs the refusal and
 * returns, by a process-wide policy that can change at run time.
 */
#include "core/check.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "core/log.h"

namespace tessary {
namespace {

#ifdef NDEBUG
constexpr PreconditionPolicy DEFAULT_POLICY = PreconditionPolicy::Refuse;
#else
constexpr PreconditionPolicy DEFAULT_POLICY = PreconditionPolicy::Stop;
#endif

// Relaxed order is enough for both atomics, since no other data is published through them.
std::atomic<PreconditionPolicy> current_policy{DEFAULT_POLICY};
std::atomic<std::uint64_t> failures{0};

}  // namespace

void set_precondition_policy(PreconditionPolicy policy) { current_policy.store(policy, std::memory_order_relaxed); }

PreconditionPolicy precondition_policy() { return current_policy.load(std::memory_order_relaxed); }

std::uint64_t precondition_failure_count() { return failures.load(std::memory_order_relaxed); }

void report_precondition_failure(std::string_view target, std::string_view what,
                                 std::string_view function) {
  failures.fetch_add(1, std::memory_order_relaxed);
  // The views need not end in a null byte, so the message gives each length as a precision.
  if (precondition_policy() == PreconditionPolicy::Stop) {
    // Straight to stderr: the log filter must not hide why the program ended.
    std::fprintf(stderr, "%.*s: precondition failed in %.*s: %.*s\n", static_cast<int>(target.size()),
                 target.data(), static_cast<int>(function.size()), function.data(), static_cast<int>(what.size()),
                 what.data());
    // abort need not flush stdio buffers, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
  }
  // This path returns, so the caller itself must abandon the operation.
  log::get(target)->error("refused {}: precondition failed: {}", function, what);
}

}  // namespace tessary
