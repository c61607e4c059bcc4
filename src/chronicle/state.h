#pragma once
// The history service as the UI thread holds it: the two channel ends to
// the worker "chronicle", the automatic snapshot rule (a snapshot after 8 s
// of quiet, one every 5 minutes of continuous writing, never two within 2
// minutes), the replies applied once per turn, a last snapshot at close
// that waits at most 300 ms, and the stop at the end of the session, which
// waits at most 250 ms. Only those two ever block.
//
// The service disables itself for the rest of the run after a failed send
// or any `Failed` reply: no more snapshots, lost-passage requests or edit
// marks.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chronicle/diff.h"
#include "chronicle/messages.h"
#include "chronicle/thread.h"
#include "core/clock.h"

namespace tessary::chronicle {

inline constexpr std::string_view STATE_LOG_TARGET = "tessary::chronicle::state";

inline constexpr std::chrono::seconds SNAPSHOT_QUIET{8};
inline constexpr std::chrono::seconds SNAPSHOT_MIN_SPACING{120};
inline constexpr std::chrono::seconds SNAPSHOT_MAX_SPACING{300};
inline constexpr std::chrono::milliseconds CLOSING_SNAPSHOT_WAIT{300};
inline constexpr std::chrono::milliseconds SHUTDOWN_WAIT{250};
inline constexpr std::chrono::milliseconds SHUTDOWN_POLL{5};

class ChronicleState {
 public:
  // Over channel ends that are already made; `enabled` exactly when the
  // worker runs.
  ChronicleState(CommandSender commands, ReplyReceiver replies, std::optional<ChronicleWorker> worker);
  // Runs `shutdown_chronicle`.
  ~ChronicleState();
  ChronicleState(const ChronicleState&) = delete;
  ChronicleState& operator=(const ChronicleState&) = delete;

  // An edit of the open document at `now`.
  void note_edit(SteadyInstant now);
  // The automatic snapshot rule.
  bool snapshot_due(SteadyInstant now) const;
  // Sends a snapshot request when the rule holds and marks it pending.
  void maybe_auto_snapshot(SteadyInstant now, std::string text, const std::filesystem::path& folder,
                           const std::filesystem::path& path);
  // Sends a snapshot request whatever the rule says (callers test
  // `enabled`); false when the worker has gone, which disables the service.
  bool request_snapshot(std::string text, const std::filesystem::path& folder, const std::filesystem::path& path);
  // Asks for the manuscript's lost passages. When no answer can come (the
  // service is disabled or the request cannot be sent) the answer is an
  // empty list at once, so that nobody waits for it.
  void request_lost_passages(const std::filesystem::path& folder);
  void apply_chronicle_reply(ChronicleReply reply, SteadyInstant now);
  // Applies every reply that has arrived, without blocking.
  void drain_chronicle_replies(SteadyInstant now);
  // A snapshot request, then a wait of at most 300 ms for its
  // acknowledgement (or a later one).
  void snapshot_and_wait(SteadyInstant now, std::string text, const std::filesystem::path& folder,
                         const std::filesystem::path& path);
  // Sends Shutdown and waits at most 250 ms for the worker; one still busy
  // then is left to finish on its own.
  void shutdown_chronicle();

  // The latest lost-passage answer, leaving none.
  std::optional<std::vector<LostPassage>> take_lost_answer();
  // A passage put back from the recover panel.
  void add_recovered() { ++recovered_; }

  const std::vector<LostPassage>& new_lost() const { return new_lost_; }
  const std::optional<std::vector<LostPassage>>& lost_answer() const { return lost_answer_; }
  std::optional<SteadyInstant> last_snapshot() const { return last_snapshot_; }
  std::optional<SteadyInstant> dirty_since() const { return dirty_since_; }
  std::optional<SteadyInstant> last_edit() const { return last_edit_; }
  std::uint64_t request_counter() const { return request_counter_; }
  std::uint64_t recovered() const { return recovered_; }
  bool pending() const { return pending_; }
  bool enabled() const { return enabled_; }
  bool warned() const { return warned_; }
  bool has_worker() const { return worker_.has_value(); }

 private:
  CommandSender commands_;
  ReplyReceiver replies_;
  std::vector<LostPassage> new_lost_;
  std::optional<std::vector<LostPassage>> lost_answer_;
  std::optional<SteadyInstant> last_snapshot_;
  std::optional<SteadyInstant> dirty_since_;
  std::optional<SteadyInstant> last_edit_;
  std::optional<ChronicleWorker> worker_;
  std::uint64_t request_counter_ = 0;
  std::uint64_t recovered_ = 0;
  bool pending_ = false;
  bool enabled_ = false;
  bool warned_ = false;
};

// The turn's automatic snapshot: the rule first, so that the document's text
// (`make_text`, its Markdown) is made only when a request goes out. True
// when the rule held.
template <class MakeText>
bool auto_snapshot_turn(ChronicleState& state, SteadyInstant now, const std::filesystem::path& folder,
                        const std::filesystem::path& path, MakeText&& make_text) {
  if (!state.snapshot_due(now)) return false;
  state.maybe_auto_snapshot(now, make_text(), folder, path);
  return true;
}

// Makes both channels and starts the worker in `environment`; the service
// is disabled when the thread cannot start.
std::unique_ptr<ChronicleState> start_chronicle(ChronicleEnvironment environment = {});

}  // namespace tessary::chronicle
