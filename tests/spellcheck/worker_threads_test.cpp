/*
 * These tests drive the spellcheck thread from outside, through a request channel and a reply
 * channel. The fixture starts the thread with a scripted checker, and a test then sends requests
 * and reads the replies in the order they come. A mutex-guarded script, shared by reference with
 * the checker, lets a test stop the thread inside a check and later read what was checked. Any
 * held check has to be released before the thread is joined, or the join would not return. Two
 * tests skip the fixture's start and spawn their own thread, one with a plain word list and one
 * with a factory that throws.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "spellcheck/worker.h"
#include "support/log_capture.h"

namespace tessary::spellcheck {
namespace {

using Ranges = std::vector<ByteRange>;

// Rejects the words of its list (any case), reports what it was asked, and
// can hold the thread at its first check until released, so that requests
// queue behind it.
class ScriptedChecker final : public SpellChecker {
 public:
  struct Script {
    std::mutex mutex;
    std::condition_variable changed;
    bool hold_first_check = false;
    bool holding = false;
    bool released = false;
    std::vector<std::string> checked;
  };
  ScriptedChecker(std::vector<std::string> bad, Script& script)
      : bad_(new_word_list_checker({})), list_(std::move(bad)), script_(script) {}

  std::vector<ByteRange> check(std::string_view text) override {
    {
      std::unique_lock lock(script_.mutex);
      // The text is recorded before the wait, so a held check already counts as asked.
      script_.checked.emplace_back(text);
      if (script_.hold_first_check && !script_.released) {
        // Set under the mutex that wait_until_holding uses, so the notification cannot slip
        // between its test of the flag and its wait. Since released stays true once set, later
        // checks pass straight through.
        script_.holding = true;
        script_.changed.notify_all();
        script_.changed.wait(lock, [&] { return script_.released; });
      }
    }
    Ranges out;
    // The inner checker has an empty word list and so marks every word, which makes it a word
    // splitter here. Its ranges are then narrowed to the words on list_.
    for (const ByteRange& r : bad_.check(text)) {
      const std::string word(text.substr(r.first, r.second - r.first));
      for (const std::string& bad : list_) {
        if (word == bad || (word.size() == bad.size() && std::equal(word.begin(), word.end(), bad.begin(), [](char a, char b) {
                              return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                            }))) {
          out.push_back(r);
          break;
        }
      }
    }
    return out;
  }
  std::vector<std::string> suggest(std::string_view word) override { return {std::string(word) + "!"}; }
  std::string language() const override { return "en_US"; }

 private:
  WordListChecker bad_;
  std::vector<std::string> list_;
  Script& script_;
};

class SpellWorkerTest : public ::testing::Test {
 protected:
  void start(std::vector<std::string> bad, bool hold_first = false) {
    // Written without the mutex because the thread that reads it does not exist yet.
    script.hold_first_check = hold_first;
    auto [request_sender, request_receiver] = make_channel<SpellRequest>();
    auto [reply_sender, reply_receiver] = make_channel<SpellReply>();
    requests = std::move(request_sender);
    replies = std::move(reply_receiver);
    // The factory runs on the new thread, so the checker is built there. It reaches script through
    // this, which is why the fixture must outlive the thread.
    worker = spawn_spellcheck_thread(
        [this, bad = std::move(bad)] { return std::make_unique<ScriptedChecker>(bad, script); },
        std::move(request_receiver), std::move(reply_sender));
    ASSERT_TRUE(worker);
  }
  void wait_until_holding() {
    std::unique_lock lock(script.mutex);
    script.changed.wait(lock, [&] { return script.holding; });
  }
  void release() {
    std::lock_guard lock(script.mutex);
    script.released = true;
    script.changed.notify_all();
  }
  // Blocks until a reply comes or the reply sender is gone. In the second case the test is marked
  // failed and gets a default SpellReply, so that no missing value is dereferenced.
  SpellReply next_reply() {
    auto reply = replies.recv();
    EXPECT_TRUE(reply.has_value());
    return reply ? std::move(*reply) : SpellReply{};
  }
  static Check check_of(std::string text, std::uint64_t offset, std::uint64_t generation) {
    // Taken before text is moved into the piece below. "all fine here" has 13 bytes, so at offset
    // 5 the range is {5, 18}.
    const std::uint64_t end = offset + text.size();
    return Check{{{offset, end}}, {CheckPiece{std::move(text), offset}}, generation};
  }
  // A test that fails early can leave the thread held, so it is released before the join. Tests
  // that join the thread themselves reset worker, which skips this; a std::thread destroyed while
  // still joinable would end the whole program.
  ~SpellWorkerTest() override {
    if (worker) {
      release();
      shutdown_spellcheck(requests, worker);
    }
  }

  // Lives in the fixture rather than in the checker, so that it can still be read after the thread
  // has ended and taken the checker with it.
  ScriptedChecker::Script script;
  RequestSender requests;
  ReplyReceiver replies;
  std::optional<std::thread> worker;
};

TEST_F(SpellWorkerTest, AnswersEachPieceAtItsDocumentOffsetKeepingRangesAndGeneration) {
  start({"tst", "ths"});
  // Ranges in a piece count from the start of its text and are shifted by its offset: "tst" is at
  // {2, 5} in "a tst", which at offset 20 gives {22, 25}.
  Check check{{{0, 40}}, {CheckPiece{"Ths is", 0}, CheckPiece{"a tst", 20}, CheckPiece{"all fine", 30}}, 7};
  requests.send(check);
  const Checked reply = std::get<Checked>(next_reply());
  EXPECT_EQ(reply.generation, 7u);
  EXPECT_EQ(reply.ranges, (Ranges{{0, 40}}));
  EXPECT_EQ(reply.misspelled, (Ranges{{0, 3}, {22, 25}}));
  // All correct: an empty list, the ranges unchanged.
  requests.send(check_of("all fine here", 5, 8));
  const Checked fine = std::get<Checked>(next_reply());
  EXPECT_TRUE(fine.misspelled.empty());
  EXPECT_EQ(fine.ranges, (Ranges{{5, 18}}));
}

TEST_F(SpellWorkerTest, QueuedRequestsBehindACheckAreDrainedBeforeItIsAnswered) {
  start({"tst", "wrd"}, /*hold_first=*/true);
  // The worker is held inside a first check while the rest queue up.
  requests.send(check_of("first", 0, 1));
  // Without this wait the first check could still be in the queue when the next ones arrive, and
  // be replaced by them instead of being answered.
  wait_until_holding();
  requests.send(check_of("a tst", 0, 2));
  requests.send(check_of("a tst and a wrd", 0, 3));  // replaces the one before
  requests.send(SetIgnored{{"wrd"}});                // already applies to the held check
  requests.send(Suggest{"tst", 2, 5});               // answered before it
  requests.send(Shutdown{});                         // the held check is still answered
  release();
  EXPECT_EQ(std::get<Checked>(next_reply()).generation, 1u);
  const Suggestions suggestions = std::get<Suggestions>(next_reply());
  EXPECT_EQ(suggestions.word, "tst");
  EXPECT_EQ(suggestions.suggestions, (std::vector<std::string>{"tst!"}));
  EXPECT_EQ(suggestions.start, 2u);
  EXPECT_EQ(suggestions.end, 5u);
  const Checked last = std::get<Checked>(next_reply());
  EXPECT_EQ(last.generation, 3u);
  // "wrd" at {12, 15} is missing because the ignore list sent after this check was applied before
  // it ran.
  EXPECT_EQ(last.misspelled, (Ranges{{2, 5}}));
  worker->join();
  worker.reset();
  // The thread ended after Shutdown: its reply sender is gone.
  EXPECT_EQ(replies.recv().error(), RecvError::Disconnected);
  // Generation 2 did not even reach the checker. Reading the list without the mutex is sound here
  // because the thread has been joined.
  EXPECT_EQ(script.checked, (std::vector<std::string>{"first", "a tst and a wrd"}));
}

TEST_F(SpellWorkerTest, IgnoredWordsMatchInAnyCase) {
  start({"teh"});
  requests.send(SetIgnored{{"teh"}});
  // The scripted checker matches in any case too and marks all three words, so the empty reply
  // shows the ignore list at work.
  requests.send(check_of("Teh TEH teh", 0, 1));
  EXPECT_TRUE(std::get<Checked>(next_reply()).misspelled.empty());
  // A new list replaces the old one: with an empty one all three words are marked again.
  requests.send(SetIgnored{{}});
  requests.send(check_of("Teh TEH teh", 0, 2));
  EXPECT_EQ(std::get<Checked>(next_reply()).misspelled.size(), 3u);
}

TEST_F(SpellWorkerTest, TheEmptyWordListMarksEveryWordButTheIgnoredOnes) {
  auto [request_sender, request_receiver] = make_channel<SpellRequest>();
  auto [reply_sender, reply_receiver] = make_channel<SpellReply>();
  std::optional<std::thread> thread =
      spawn_spellcheck_thread([] { return std::make_unique<WordListChecker>(new_word_list_checker({})); },
                              std::move(request_receiver), std::move(reply_sender));
  request_sender.send(SetIgnored{{"tessary"}});
  request_sender.send(Check{{{0, 30}}, {CheckPiece{"Tessary writes 2 words", 0}}, 1});
  // "Tessary" at {0, 7} is ignored despite its capital, and the digit at 15 is not taken for a
  // word.
  EXPECT_EQ(std::get<Checked>(*reply_receiver.recv()).misspelled, (Ranges{{8, 14}, {17, 22}}));
  shutdown_spellcheck(request_sender, thread);
  EXPECT_FALSE(thread);
}

TEST_F(SpellWorkerTest, AnExceptionEndsTheThreadWithAnErrorAndTheJoinReturns) {
  // Capturing starts before the thread does, so its error line cannot be missed.
  testing::TargetLogCapture log("tessary::spellcheck::thread");
  auto [request_sender, request_receiver] = make_channel<SpellRequest>();
  auto [reply_sender, reply_receiver] = make_channel<SpellReply>();
  std::optional<std::thread> thread = spawn_spellcheck_thread(
      []() -> std::unique_ptr<SpellChecker> { throw std::runtime_error("no dictionary today"); },
      std::move(request_receiver), std::move(reply_sender));
  // The exception unwinds on the thread and drops its reply sender, so this wait ends with an
  // error instead of hanging.
  EXPECT_EQ(reply_receiver.recv().error(), RecvError::Disconnected);
  shutdown_spellcheck(request_sender, thread);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"error spellcheck thread ended by an error: no dictionary today"}));
  // Requests after the end go nowhere, and that is no failure.
  EXPECT_FALSE(request_sender.send(Shutdown{}));
}

TEST_F(SpellWorkerTest, TheLoopEndsWhenEverySenderIsGone) {
  start({});
  // The fixture holds the one request sender, so replacing it with an empty one closes the
  // channel. No Shutdown is sent; the join below returns because the loop sees the disconnection.
  requests = RequestSender{};
  worker->join();
  worker.reset();
  EXPECT_EQ(replies.recv().error(), RecvError::Disconnected);
}

}  // namespace
}  // namespace tessary::spellcheck
