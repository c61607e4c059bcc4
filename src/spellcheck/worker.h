#pragma once
// The "spellcheck" thread: it owns the checker and its own copy of the
// ignored words, answers suggestions at once and collapses queued checks
// into the newest one.

#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "spellcheck/checker.h"
#include "spellcheck/requests.h"

namespace tessary::spellcheck {

// Builds the checker on the worker thread, once.
using CheckerFactory = std::function<std::unique_ptr<SpellChecker>()>;

// The request loop; returns when the thread should end (Shutdown, or every
// request sender gone).
void spellcheck_thread_main(SpellChecker& checker, RequestReceiver& requests, const ReplySender& replies);

// The thread's body: the factory, the loop, then the checker and both
// channel ends are dropped here. Nothing thrown leaves it: an exception is
// logged and ends the thread.
void spellcheck_thread_entry(CheckerFactory factory, RequestReceiver requests, ReplySender replies);

// Starts the thread "spellcheck"; none (logged) when it cannot start.
std::optional<std::thread> spawn_spellcheck_thread(CheckerFactory factory, RequestReceiver requests,
                                                   ReplySender replies);

// Sends Shutdown (a failed send is fine) and waits for the thread to end.
void shutdown_spellcheck(const RequestSender& requests, std::optional<std::thread>& worker);

}  // namespace tessary::spellcheck
