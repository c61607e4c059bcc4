/*
 * Tracks when the document was edited, decides from that when a snapshot is due, and exchanges
 * commands and replies with a worker thread. Edits set the time marks, the due rule reads them,
 * and a reply to an automatic request clears them so that the next edit starts a new cycle. A
 * failed send or a failure reply turns the service off, and later edits are then ignored. Closing
 * has its own bounded waits, first for a last snapshot and then for the thread.
 */
#include "chronicle/state.h"

#include <thread>

#include "core/log.h"

namespace tessary::chronicle {
namespace {

// Whole seconds from `since` to `now`, never negative.
std::int64_t whole_seconds(SteadyInstant now, SteadyInstant since) {
  // The cast below drops fractions, so 7.9 seconds count as 7 and do not yet satisfy an 8-second
  // limit.
  if (now <= since) return 0;
  return std::chrono::duration_cast<std::chrono::seconds>(now - since).count();
}

}  // namespace

ChronicleState::ChronicleState(CommandSender commands, ReplyReceiver replies, std::optional<ChronicleWorker> worker)
    : commands_(std::move(commands)), replies_(std::move(replies)), worker_(std::move(worker)) {
  enabled_ = worker_.has_value();
}

// An earlier explicit shutdown does no harm here: the second call finds no worker and returns
// without waiting.
ChronicleState::~ChronicleState() { shutdown_chronicle(); }

void ChronicleState::note_edit(SteadyInstant now) {
  if (!enabled_) return;
  last_edit_ = now;
  // Keeps the first edit of the cycle, while last_edit_ moves with each one; the rule needs both.
  if (!dirty_since_) dirty_since_ = now;
}

// The minimum spacing outranks the quiet rule: with a snapshot at 0 s and a single edit at 50 s,
// the quiet time is over at 58 s but the snapshot is due at 120 s. Before the first snapshot there
// is no minimum, and the maximum counts from the first unsaved edit.
bool ChronicleState::snapshot_due(SteadyInstant now) const {
  if (!enabled_ || pending_ || !dirty_since_) return false;
  if (last_snapshot_ && whole_seconds(now, *last_snapshot_) < SNAPSHOT_MIN_SPACING.count()) return false;
  const SteadyInstant spacing_from = last_snapshot_.value_or(*dirty_since_);
  if (whole_seconds(now, spacing_from) >= SNAPSHOT_MAX_SPACING.count()) return true;
  return last_edit_ && whole_seconds(now, *last_edit_) >= SNAPSHOT_QUIET.count();
}

void ChronicleState::maybe_auto_snapshot(SteadyInstant now, std::string text, const std::filesystem::path& folder,
                                         const std::filesystem::path& path) {
  if (!snapshot_due(now)) return;
  // Holds back further automatic requests until a reply arrives.
  if (request_snapshot(std::move(text), folder, path)) pending_ = true;
}

bool ChronicleState::request_snapshot(std::string text, const std::filesystem::path& folder,
                                      const std::filesystem::path& path) {
  // Numbers start at 1, so a reply that still has the default 0 never counts as an answer in
  // snapshot_and_wait().
  ++request_counter_;
  const bool sent = commands_.send(command::Snapshot{folder, std::move(text), path, request_counter_});
  if (!sent) {
    pending_ = false;
    enabled_ = false;
  }
  return sent;
}

void ChronicleState::request_lost_passages(const std::filesystem::path& folder) {
  if (enabled_ && commands_.send(command::LostPassages{folder})) return;
  // An empty list is an answer, unlike nullopt, which means that none has come yet.
  lost_answer_ = std::vector<LostPassage>{};
}

void ChronicleState::apply_chronicle_reply(ChronicleReply reply, SteadyInstant now) {
  if (auto* taken = std::get_if<reply::SnapshotTaken>(&reply)) {
    // With nothing pending, as after a direct request_snapshot(), the time marks stay as they are
    // and just the lost passages are collected.
    if (pending_) {
      pending_ = false;
      last_snapshot_ = now;
      dirty_since_.reset();
      last_edit_.reset();
    }
    new_lost_.insert(new_lost_.end(), std::make_move_iterator(taken->new_lost.begin()),
                     std::make_move_iterator(taken->new_lost.end()));
  } else if (auto* lost = std::get_if<reply::LostPassages>(&reply)) {
    lost_answer_ = std::move(lost->passages);
  } else if (auto* failed = std::get_if<reply::Failed>(&reply)) {
    // One warning per run; later failures still update the state but log nothing.
    if (!warned_) {
      log::get(STATE_LOG_TARGET)->warn("writing history disabled: {}", display_text(failed->error));
      warned_ = true;
    }
    pending_ = false;
    enabled_ = false;
    if (failed->answers_lost_passages) lost_answer_ = std::vector<LostPassage>{};
  }
}

void ChronicleState::drain_chronicle_replies(SteadyInstant now) {
  for (;;) {
    auto received = replies_.try_recv();
    if (!received) return;
    apply_chronicle_reply(std::move(*received), now);
  }
}

void ChronicleState::snapshot_and_wait(SteadyInstant now, std::string text, const std::filesystem::path& folder,
                                       const std::filesystem::path& path) {
  if (!enabled_) return;
  if (!request_snapshot(std::move(text), folder, path)) return;
  const std::uint64_t own = request_counter_;
  // Read from the real clock rather than from `now`, because the wait has to follow time as it
  // passes.
  const auto deadline = std::chrono::steady_clock::now() + CLOSING_SNAPSHOT_WAIT;
  for (;;) {
    // Ends the loop on time even if unrelated replies keep arriving.
    if (std::chrono::steady_clock::now() >= deadline) return;
    auto received = replies_.recv_until(deadline);
    if (!received) return;
    const auto* taken = std::get_if<reply::SnapshotTaken>(&*received);
    // Worked out before the reply is moved away, since `taken` points into it. If the own number
    // is 5, a reply for 4 is applied and the wait goes on, while 5 or 6 ends it.
    const bool answered = taken != nullptr && taken->request >= own;
    apply_chronicle_reply(std::move(*received), now);
    if (answered) return;
  }
}

void ChronicleState::shutdown_chronicle() {
  (void)commands_.send(command::Shutdown{});
  if (!worker_) return;
  // Moving the worker out first leaves worker_ empty on each way out of the loop.
  ChronicleWorker worker = std::move(*worker_);
  worker_.reset();
  const auto deadline = std::chrono::steady_clock::now() + SHUTDOWN_WAIT;
  for (;;) {
    // Joining has no time limit, so the flag is polled instead, about 50 times at most. It is
    // tested before the deadline, so a worker that ended during the last sleep is still joined.
    if (worker.finished->load(std::memory_order_acquire)) {
      if (worker.thread.joinable()) worker.thread.join();
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      // The thread owns everything it still uses and ends on its own.
      if (worker.thread.joinable()) worker.thread.detach();
      return;
    }
    std::this_thread::sleep_for(SHUTDOWN_POLL);
  }
}

std::optional<std::vector<LostPassage>> ChronicleState::take_lost_answer() {
  // A plain move would leave the optional engaged with a moved-from list, and the next call would
  // report an answer again.
  return std::exchange(lost_answer_, std::nullopt);
}

std::unique_ptr<ChronicleState> start_chronicle(ChronicleEnvironment environment) {
  // Each side gets one end of each channel: the worker receives commands and sends replies, and
  // the state does the reverse.
  auto [command_sender, command_receiver] = make_channel<ChronicleCommand>();
  auto [reply_sender, reply_receiver] = make_channel<ChronicleReply>();
  std::optional<ChronicleWorker> worker =
      spawn_chronicle_thread(std::move(environment), std::move(command_receiver), std::move(reply_sender));
  return std::make_unique<ChronicleState>(std::move(command_sender), std::move(reply_receiver), std::move(worker));
}

}  // namespace tessary::chronicle
