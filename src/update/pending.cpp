/*
 * Runs update checks on threads of their own and passes results on through a single slot guarded
 * by a mutex. spawn_update_check starts the thread, update_check_thread runs the check and stores
 * what should be shown, and take_update_result empties the slot.
 */
#include "update/pending.h"

#include <mutex>
#include <utility>

namespace tessary::update {
namespace {

struct PendingUpdate {
  std::mutex mutex;
  std::optional<UpdateCheckResult> result;
};

// Never destroyed: a detached check may store into it while the process exits.
PendingUpdate& pending_update() {
  static auto* slot = new PendingUpdate();
  return *slot;
}

}  // namespace

void store_update_result(UpdateCheckResult result) {
  PendingUpdate& slot = pending_update();
  std::lock_guard lock(slot.mutex);
  slot.result = std::move(result);
}

std::optional<UpdateCheckResult> take_update_result() {
  PendingUpdate& slot = pending_update();
  std::lock_guard lock(slot.mutex);
  // Moving alone would leave the optional engaged with a moved-from result; the exchange empties
  // it under the same lock.
  return std::exchange(slot.result, std::nullopt);
}

void update_check_thread(bool manual, const CheckInputs& inputs, const std::function<void()>& wake) {
  UpdateCheckResult result = check_for_update(manual, inputs);
  const bool keep = manual || std::holds_alternative<Available>(result.outcome);
  // Stored before wake is called, so the woken loop finds the result. keep was worked out earlier
  // because the result is moved away here.
  if (keep) store_update_result(std::move(result));
  update_log()->trace("update: check finished");
  if (keep && wake) wake();
}

void start_detached(std::function<void()> body) { std::thread(std::move(body)).detach(); }

void spawn_update_check(bool manual, std::function<void()> wake, std::function<CheckInputs()> inputs,
                        const ThreadStarter& starter) {
  // The slot and the logger exist before any thread can reach them.
  pending_update();
  const auto& logger = update_log();
  // Covers only the start of the thread; the body's exceptions do not arrive here once it runs
  // detached.
  try {
    starter([manual, wake = std::move(wake), inputs = std::move(inputs)] {
      update_check_thread(manual, inputs(), wake);
    });
  } catch (const std::system_error& error) {
    logger->error("failed to spawn update check thread: {}", error.what());
  }
}

void spawn_update_check(bool manual, std::function<void()> wake) {
  spawn_update_check(manual, std::move(wake), production_inputs, start_detached);
}

}  // namespace tessary::update
