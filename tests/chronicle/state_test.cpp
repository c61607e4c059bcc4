// The history service on the UI thread against a scripted worker end: the
// test holds the command receiver and the reply sender.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "chronicle/state.h"
#include "support/log_capture.h"

namespace tessary::chronicle {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path FOLDER = "/book";
const std::filesystem::path DOCUMENT = "/book/one.md";

// A worker thread that has already ended.
ChronicleWorker ended_worker() {
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([finished] { finished->store(true); });
  while (!finished->load()) std::this_thread::yield();
  return ChronicleWorker{std::move(thread), finished};
}

LostPassage passage(std::string text) { return LostPassage{std::move(text), "rev", "one.md", {}}; }

const SteadyInstant T0 = SteadyInstant(std::chrono::hours(1));

SteadyInstant at(std::chrono::duration<double> offset) {
  return T0 + std::chrono::duration_cast<std::chrono::steady_clock::duration>(offset);
}

// The service with the worker's ends of both channels in the test's hands.
struct Service {
  Service() {
    auto [command_sender, command_receiver] = make_channel<ChronicleCommand>();
    auto [reply_sender, reply_receiver] = make_channel<ChronicleReply>();
    commands = std::move(command_receiver);
    replies = std::move(reply_sender);
    state = std::make_unique<ChronicleState>(std::move(command_sender), std::move(reply_receiver), ended_worker());
  }

  // Commands sent so far, in order.
  std::vector<ChronicleCommand> sent() {
    std::vector<ChronicleCommand> all;
    while (auto command = commands.try_recv()) all.push_back(std::move(*command));
    return all;
  }
  std::vector<std::uint64_t> snapshot_requests() {
    std::vector<std::uint64_t> numbers;
    for (const ChronicleCommand& command : sent()) {
      if (const auto* snapshot = std::get_if<command::Snapshot>(&command)) numbers.push_back(snapshot->request);
    }
    return numbers;
  }

  CommandReceiver commands;
  ReplySender replies;
  std::unique_ptr<ChronicleState> state;
};

class HistoryService : public ::testing::Test {
 protected:
  std::vector<ChronicleCommand> sent() { return service.sent(); }
  std::vector<std::uint64_t> snapshot_requests() { return service.snapshot_requests(); }

  Service service;
  CommandReceiver& commands = service.commands;
  ReplySender& replies = service.replies;
  std::unique_ptr<ChronicleState>& state = service.state;
};

// The automatic rule turn by turn: one turn a second, edits at the given
// seconds, and each request acknowledged at the next turn. The seconds at
// which requests went out.
struct RuleCase {
  const char* name;
  std::vector<int> edits;
  int until;
  std::vector<int> expected_requests;
};

TEST_F(HistoryService, AutomaticRuleTurnByTurn) {
  std::vector<int> typing_every_5s;
  for (int t = 0; t <= 400; t += 5) typing_every_5s.push_back(t);
  std::vector<int> burst;
  for (int t = 0; t <= 20; ++t) burst.push_back(t);
  const RuleCase cases[] = {
      // Continuous writing: the first snapshot at t0 + 300 s; the next 300 s
      // after that one was acknowledged.
      {"continuous", typing_every_5s, 400, {300}},
      // A burst and silence: 8 s after the last edit.
      {"quiet", burst, 100, {28}},
      // Acknowledged at 9, one edit at 19: not before 9 + 120 s.
      {"spacing", {0, 19}, 200, {8, 129}},
      // Edits while the request is pending (8) are cleared by its
      // acknowledgement (9): nothing more without a further edit.
      {"edits while pending", {0, 8}, 400, {8}},
      {"nothing typed", {}, 400, {}},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Service fresh;
    std::vector<int> requested;
    bool acknowledge = false;
    std::size_t next_edit = 0;
    for (int t = 0; t <= c.until; ++t) {
      const SteadyInstant now = at(std::chrono::seconds(t));
      if (acknowledge) {
        fresh.replies.send(reply::SnapshotTaken{{}, fresh.state->request_counter()});
        acknowledge = false;
      }
      fresh.state->drain_chronicle_replies(now);
      const std::uint64_t before = fresh.state->request_counter();
      fresh.state->maybe_auto_snapshot(now, "text", FOLDER, DOCUMENT);
      if (fresh.state->request_counter() != before) {
        requested.push_back(t);
        acknowledge = true;
        EXPECT_TRUE(fresh.state->pending());
      }
      // Edits come after the turn's rule, as keystrokes come between turns.
      while (next_edit < c.edits.size() && c.edits[next_edit] == t) {
        fresh.state->note_edit(now);
        ++next_edit;
      }
    }
    EXPECT_EQ(requested, c.expected_requests);
  }
}

TEST_F(HistoryService, RuleComparesWholeSeconds) {
  state->note_edit(at(0s));
  EXPECT_FALSE(state->snapshot_due(at(7.9s)));
  EXPECT_TRUE(state->snapshot_due(at(8s)));

  state->maybe_auto_snapshot(at(8s), "text", FOLDER, DOCUMENT);
  replies.send(reply::SnapshotTaken{{}, 1});
  state->drain_chronicle_replies(at(10s));
  state->note_edit(at(20s));
  EXPECT_FALSE(state->snapshot_due(at(129.9s)));
  EXPECT_TRUE(state->snapshot_due(at(130s)));
  // An instant before the stored one counts as no time at all.
  EXPECT_FALSE(state->snapshot_due(at(5s)));
}

TEST_F(HistoryService, TextIsMadeOnlyWhenARequestGoesOut) {
  int made = 0;
  auto markdown = [&] {
    ++made;
    return std::string("text");
  };
  state->note_edit(at(0s));
  // Typing every 2 s for 1,000 turns of 0.2 s: the rule never holds.
  for (int turn = 0; turn < 1000; ++turn) {
    const SteadyInstant now = at(std::chrono::duration<double>(turn * 0.2));
    if (turn % 10 == 0) state->note_edit(now);
    auto_snapshot_turn(*state, now, FOLDER, DOCUMENT, markdown);
  }
  EXPECT_EQ(made, 0);
  EXPECT_EQ(state->request_counter(), 0u);
  auto_snapshot_turn(*state, at(300s), FOLDER, DOCUMENT, markdown);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(snapshot_requests(), std::vector<std::uint64_t>{1});
}

TEST_F(HistoryService, PendingBlocksFurtherRequestsAndDirectAcknowledgementKeepsEdits) {
  state->note_edit(at(0s));
  state->maybe_auto_snapshot(at(8s), "text", FOLDER, DOCUMENT);
  ASSERT_TRUE(state->pending());
  state->maybe_auto_snapshot(at(500s), "text", FOLDER, DOCUMENT);
  EXPECT_EQ(snapshot_requests(), std::vector<std::uint64_t>{1});

  // A direct request's acknowledgement arrives first: it clears the
  // pending automatic request, whose own answer is still to come.
  Service other;
  other.state->note_edit(at(0s));
  ASSERT_TRUE(other.state->request_snapshot("text", FOLDER, DOCUMENT));
  other.replies.send(reply::SnapshotTaken{{passage("gone")}, 1});
  other.state->drain_chronicle_replies(at(1s));
  EXPECT_EQ(other.state->dirty_since(), at(0s));
  EXPECT_FALSE(other.state->last_snapshot());
  EXPECT_EQ(other.state->new_lost().size(), 1u);
}

TEST_F(HistoryService, FailedRepliesWarnOnceAndDisable) {
  tessary::testing::TargetLogCapture log(STATE_LOG_TARGET, "%l %v", spdlog::level::warn);
  state->note_edit(at(0s));
  state->maybe_auto_snapshot(at(8s), "text", FOLDER, DOCUMENT);
  replies.send(reply::Failed{HistoryError::commit("locked")});
  replies.send(reply::Failed{HistoryError::io("again")});
  state->drain_chronicle_replies(at(9s));
  EXPECT_EQ(log.lines(), std::vector<std::string>{"warning writing history disabled: history commit failed: locked"});
  EXPECT_FALSE(state->enabled());
  EXPECT_FALSE(state->pending());
  // Disabled: no edit marks, no requests of any kind.
  state->note_edit(at(20s));
  EXPECT_EQ(state->last_edit(), at(0s));
  state->snapshot_and_wait(at(30s), "text", FOLDER, DOCUMENT);
  EXPECT_EQ(snapshot_requests(), std::vector<std::uint64_t>{1});
}

TEST_F(HistoryService, LostPassageAnswers) {
  // An answer replaces one nobody took.
  state->request_lost_passages(FOLDER);
  ASSERT_EQ(sent().size(), 1u);
  replies.send(reply::LostPassages{{passage("a")}});
  replies.send(reply::LostPassages{{passage("b"), passage("c")}});
  state->drain_chronicle_replies(at(0s));
  EXPECT_EQ(state->take_lost_answer(), (std::vector<LostPassage>{passage("b"), passage("c")}));
  EXPECT_FALSE(state->lost_answer());

  // A request that can have no answer gives an empty one at once: on a
  // disabled service, when the send fails, and when the worker fails it.
  struct Case {
    const char* name;
    std::function<void(Service&)> arrange;
    bool answered_by_worker;
    bool enabled_after;
  };
  const Case cases[] = {
      {"disabled", [](Service& s) { s.replies.send(reply::Failed{HistoryError::io("x")}); }, false, false},
      // A lost-passage send that fails does not disable the service.
      {"send fails", [](Service& s) { s.commands = CommandReceiver(); }, false, true},
      {"worker fails it", [](Service&) {}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Service fresh;
    c.arrange(fresh);
    fresh.state->drain_chronicle_replies(at(0s));
    fresh.state->request_lost_passages(FOLDER);
    if (c.answered_by_worker) {
      EXPECT_FALSE(fresh.state->lost_answer());
      fresh.replies.send(reply::Failed{HistoryError::not_found(), true});
      fresh.state->drain_chronicle_replies(at(1s));
    }
    EXPECT_EQ(fresh.state->lost_answer(), std::vector<LostPassage>{});
    EXPECT_EQ(fresh.state->enabled(), c.enabled_after);
  }
}

TEST_F(HistoryService, ClosingSnapshotWaitsForItsOwnAcknowledgement) {
  ASSERT_TRUE(state->request_snapshot("earlier", FOLDER, DOCUMENT));
  replies.send(reply::SnapshotTaken{{passage("older")}, 1});
  replies.send(reply::SnapshotTaken{{passage("own")}, 2});
  replies.send(reply::SnapshotTaken{{passage("after")}, 3});
  state->note_edit(at(0s));
  state->snapshot_and_wait(at(1s), "last", FOLDER, DOCUMENT);
  EXPECT_EQ(state->new_lost(), (std::vector<LostPassage>{passage("older"), passage("own")}));
  // The acknowledgement of a request that set no pending flag leaves the
  // edit instants alone.
  EXPECT_EQ(state->dirty_since(), at(0s));
  const std::vector<ChronicleCommand> commands_sent = sent();
  ASSERT_EQ(commands_sent.size(), 2u);
  EXPECT_EQ(std::get<command::Snapshot>(commands_sent[1]).text, "last");
  EXPECT_EQ(std::get<command::Snapshot>(commands_sent[1]).request, 2u);
}

TEST_F(HistoryService, ClosingSnapshotReturnsWithoutAnAnswer) {
  struct Case {
    const char* name;
    std::function<void(Service&)> arrange;
    std::size_t commands_sent;
    bool enabled_after;
  };
  const Case cases[] = {
      {"disabled", [](Service& s) { s.state->apply_chronicle_reply(reply::Failed{HistoryError::io("x")}, {}); },
       0, false},
      {"send fails", [](Service& s) { s.commands = CommandReceiver(); }, 0, false},
      {"silent worker", [](Service&) {}, 1, true},
      {"reply channel gone", [](Service& s) { s.replies = ReplySender(); }, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Service fresh;
    fresh.state->note_edit(at(0s));
    c.arrange(fresh);
    fresh.state->snapshot_and_wait(at(1s), "last", FOLDER, DOCUMENT);
    EXPECT_EQ(fresh.sent().size(), c.commands_sent);
    EXPECT_EQ(fresh.state->enabled(), c.enabled_after);
    EXPECT_FALSE(fresh.state->pending());
    EXPECT_FALSE(fresh.state->last_snapshot());
    if (c.enabled_after) {
      EXPECT_EQ(fresh.state->dirty_since(), at(0s));
    }
  }
}

TEST_F(HistoryService, ShutdownJoinsAnEndedWorkerAndLeavesAStuckOne) {
  // Ended: joined at once; a second call sends only another Shutdown.
  state->shutdown_chronicle();
  EXPECT_FALSE(state->has_worker());
  state->shutdown_chronicle();
  const std::vector<ChronicleCommand> commands_sent = sent();
  ASSERT_EQ(commands_sent.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<command::Shutdown>(commands_sent[0]));
  EXPECT_TRUE(std::holds_alternative<command::Shutdown>(commands_sent[1]));

  // Stuck: the call returns and the thread keeps running on its own.
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::thread stuck([release, done, finished] {
    while (!release->load()) std::this_thread::sleep_for(1ms);
    done->store(true);
    finished->store(true);
  });
  auto [command_sender, command_receiver] = make_channel<ChronicleCommand>();
  auto [reply_sender, reply_receiver] = make_channel<ChronicleReply>();
  {
    ChronicleState busy(std::move(command_sender), std::move(reply_receiver),
                        ChronicleWorker{std::move(stuck), finished});
    busy.shutdown_chronicle();
    EXPECT_FALSE(busy.has_worker());
    EXPECT_FALSE(done->load());
  }
  release->store(true);
  while (!done->load()) std::this_thread::sleep_for(1ms);
}

}  // namespace
}  // namespace tessary::chronicle
