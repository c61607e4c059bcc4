/*
 * Runs the checker on its own thread, taking requests from one channel and sending suggestions and
 * check results back on another. The loop blocks until a request comes; on a check it first drains
 * the queue, so waiting suggestions and new ignored words are handled before the check it holds.
 * The ignored words live in the loop's state, which only that thread touches, so they need no
 * lock.
 */
#include "spellcheck/worker.h"

#include <exception>
#include <system_error>

#include <pthread.h>

#include "core/log.h"
#include "find/search.h"
#include "spellcheck/factory.h"

namespace tessary::spellcheck {

namespace {

struct WorkerState {
  SpellChecker& checker;
  const ReplySender& replies;
  std::unordered_set<std::string> ignored;
};

void answer_suggest(WorkerState& state, Suggest request) {
  std::vector<std::string> suggestions = state.checker.suggest(request.word);
  state.replies.send(Suggestions{std::move(request.word), std::move(suggestions), request.start, request.end});
}

void answer_check(WorkerState& state, Check check) {
  std::vector<ByteRange> misspelled;
  for (const CheckPiece& piece : check.pieces) {
    for (const auto& [start, end] : state.checker.check(piece.text)) {
      // Must come before the substr below, which throws when its start lies past the end of the
      // text.
      if (start >= end || end > piece.text.size()) continue;
      // The word is folded before the lookup, so the set has to hold folded words to match.
      if (!state.ignored.empty() &&
          state.ignored.contains(find::fold_case(std::string_view(piece.text).substr(start, end - start)))) {
        continue;
      }
      // The checker's ranges are relative to the piece: 4 to 9 in a piece at offset 100 becomes
      // 104 to 109.
      misspelled.emplace_back(start + piece.offset, end + piece.offset);
    }
  }
  // Sent even when nothing is misspelled, with the check's ranges and generation handed back
  // unchanged.
  state.replies.send(Checked{std::move(check.ranges), std::move(misspelled), check.generation});
}

}  // namespace

void spellcheck_thread_main(SpellChecker& checker, RequestReceiver& requests, const ReplySender& replies) {
  WorkerState state{checker, replies, {}};
  for (;;) {
    std::expected<SpellRequest, RecvError> next = requests.recv();
    if (!next) return;
    if (std::holds_alternative<Shutdown>(*next)) return;
    if (auto* ignored = std::get_if<SetIgnored>(&*next)) {
      state.ignored = std::move(ignored->words);
      continue;
    }
    if (auto* suggest = std::get_if<Suggest>(&*next)) {
      answer_suggest(state, std::move(*suggest));
      continue;
    }
    Check held = std::move(std::get<Check>(*next));
    bool shutting_down = false;
    // A burst of edits queues several checks; only the newest text matters.
    while (!shutting_down) {
      std::expected<SpellRequest, RecvError> queued = requests.try_recv();
      if (!queued) break;
      if (auto* check = std::get_if<Check>(&*queued)) {
        // The check replaced here gets no reply.
        held = std::move(*check);
      } else if (auto* ignored = std::get_if<SetIgnored>(&*queued)) {
        // Applies to the held check too, although these words were queued after it.
        state.ignored = std::move(ignored->words);
      } else if (auto* suggest = std::get_if<Suggest>(&*queued)) {
        answer_suggest(state, std::move(*suggest));
      } else {
        // Ends only the draining; the held check is still answered before the loop returns.
        shutting_down = true;
      }
    }
    answer_check(state, std::move(held));
    if (shutting_down) return;
  }
}

void spellcheck_thread_entry(CheckerFactory factory, RequestReceiver requests, ReplySender replies) {
  try {
    std::unique_ptr<SpellChecker> checker = factory();
    if (checker) spellcheck_thread_main(*checker, requests, replies);
  } catch (const std::exception& error) {
    log::get(THREAD_LOG_TARGET)->error("spellcheck thread ended by an error: {}", error.what());
  } catch (...) {
    log::get(THREAD_LOG_TARGET)->error("spellcheck thread ended by an unknown error");
  }
}

std::optional<std::thread> spawn_spellcheck_thread(CheckerFactory factory, RequestReceiver requests,
                                                   ReplySender replies) {
  try {
    std::thread thread([factory = std::move(factory), requests = std::move(requests),
                        replies = std::move(replies)]() mutable {
      pthread_setname_np(pthread_self(), "spellcheck");
      // The lambda is mutable because these moves would otherwise act on const captures.
      spellcheck_thread_entry(std::move(factory), std::move(requests), std::move(replies));
    });
    return thread;
  } catch (const std::system_error& error) {
    log::get(THREAD_LOG_TARGET)->error("failed to spawn spellcheck thread: {}", error.what());
    return std::nullopt;
  }
}

void shutdown_spellcheck(const RequestSender& requests, std::optional<std::thread>& worker) {
  (void)requests.send(Shutdown{});
  // Shutdown has to be sent first, or a worker blocked in recv could keep this join waiting.
  // Requests queued ahead of it are still taken, so the wait can include a running check.
  if (worker && worker->joinable()) worker->join();
  worker.reset();
}

}  // namespace tessary::spellcheck
