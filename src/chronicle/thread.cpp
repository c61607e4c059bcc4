// The worker's command loop and its thread.
#include "chronicle/thread.h"

#include <pthread.h>

#include <exception>
#include <new>
#include <system_error>

#include "core/log.h"

namespace tessary::chronicle {
namespace {

// One request's reply, whatever it throws: memory running out, a file
// system or a parser failing must not end the thread (nor the program).
template <class Work>
ChronicleReply guarded(Work&& work, bool answers_lost_passages) {
  try {
    return work();
  } catch (const std::exception& error) {
    return reply::Failed{HistoryError::io(error.what()), answers_lost_passages};
  } catch (...) {
    return reply::Failed{HistoryError::io("unknown error"), answers_lost_passages};
  }
}

// A reply that cannot even be made (no memory left for it) is not sent; the
// UI side's waits are all bounded.
template <class Make>
void send_reply(const ReplySender& replies, Make&& make) {
  try {
    (void)replies.send(make());
  } catch (...) {
  }
}

}  // namespace

ChronicleReply ChronicleWorkerState::answer_lost_passages_request(const std::filesystem::path& folder) {
  return guarded(
      [&]() -> ChronicleReply {
        auto answer = answer_lost_passages(folder);
        if (!answer) return reply::Failed{answer.error(), true};
        return reply::LostPassages{std::move(*answer)};
      },
      true);
}

ChronicleReply ChronicleWorkerState::process_snapshot_request(const command::Snapshot& snapshot) {
  return guarded([&] { return process_snapshot(snapshot); }, false);
}

void chronicle_thread_main(ChronicleWorkerState& state, CommandReceiver& commands, const ReplySender& replies) {
  for (;;) {
    auto received = commands.recv();
    if (!received) return;
    if (std::holds_alternative<command::Shutdown>(*received)) return;
    if (auto* lost = std::get_if<command::LostPassages>(&*received)) {
      send_reply(replies, [&] { return state.answer_lost_passages_request(lost->folder); });
      continue;
    }
    command::Snapshot pending = std::get<command::Snapshot>(std::move(*received));
    bool stop = false;
    for (;;) {
      auto next = commands.try_recv();
      if (!next) break;
      if (auto* newer = std::get_if<command::Snapshot>(&*next)) {
        pending = std::move(*newer);
      } else if (auto* lost = std::get_if<command::LostPassages>(&*next)) {
        send_reply(replies, [&] { return state.answer_lost_passages_request(lost->folder); });
      } else {
        stop = true;
        break;
      }
    }
    send_reply(replies, [&] { return state.process_snapshot_request(pending); });
    if (stop) return;
  }
}

std::optional<ChronicleWorker> spawn_chronicle_thread(ChronicleEnvironment environment, CommandReceiver commands,
                                                      ReplySender replies) {
  // The logger is taken here and held by the thread: a thread left running
  // at exit must not look it up after the registry is gone.
  std::shared_ptr<spdlog::logger> log = log::get(THREAD_LOG_TARGET);
  auto finished = std::make_shared<std::atomic<bool>>(false);
  try {
    std::thread thread([environment = std::move(environment), commands = std::move(commands),
                        replies = std::move(replies), log, finished]() mutable {
      pthread_setname_np(pthread_self(), CHRONICLE_THREAD_NAME);
      {
        // Everything the thread holds is released here, before it says it
        // has finished.
        CommandReceiver own_commands = std::move(commands);
        ReplySender own_replies = std::move(replies);
        try {
          ChronicleWorkerState state(std::move(environment), log);
          chronicle_thread_main(state, own_commands, own_replies);
        } catch (...) {
          // Only the state's own making can get here; the thread ends.
        }
      }
      log.reset();
      finished->store(true, std::memory_order_release);
    });
    return ChronicleWorker{std::move(thread), std::move(finished)};
  } catch (const std::system_error& error) {
    log->error("failed to spawn chronicle thread: {}", error.code().message());
    return std::nullopt;
  }
}

}  // namespace tessary::chronicle
