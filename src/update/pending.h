#pragma once
// Where update checks leave their results for the UI thread, and the
// detached threads that run them. The UI thread takes the result once per
// turn of its loop; a check that stores one wakes the loop, so an answer to
// Help → Check for Updates shows without waiting for input.

#include <functional>
#include <optional>
#include <system_error>
#include <thread>

#include "update/check.h"

namespace tessary::update {

// Replaces any result not yet taken.
void store_update_result(UpdateCheckResult result);
// Takes the stored result and leaves the slot empty.
std::optional<UpdateCheckResult> take_update_result();

// Runs one check and stores its result when it offers a version or the
// writer asked for it; then calls `wake` (safe from any thread). An automatic
// check that finds nothing new or fails stores nothing and wakes nobody.
void update_check_thread(bool manual, const CheckInputs& inputs, const std::function<void()>& wake);

// Starts a thread for the body and lets it go; the thread constructor's
// error when it cannot start.
using ThreadStarter = std::function<void(std::function<void()> body)>;
void start_detached(std::function<void()> body);

// Starts a check on a detached thread with the production inputs (made on
// that thread). A thread that cannot start is logged as an error and
// otherwise ignored.
void spawn_update_check(bool manual, std::function<void()> wake);
void spawn_update_check(bool manual, std::function<void()> wake, std::function<CheckInputs()> inputs,
                        const ThreadStarter& starter);

}  // namespace tessary::update
