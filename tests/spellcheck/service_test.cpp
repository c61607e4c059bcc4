#include "service_fixture.h"

namespace tessary::spellcheck::testing {
namespace {

using Ranges = std::vector<ByteRange>;
using std::chrono::milliseconds;
using Strings = std::vector<std::string>;

class SpellServiceTest : public ServiceFixture {};

TEST_F(SpellServiceTest, TheFirstCheckCoversTheWholeDocument30MsAfterStart) {
  text = Rope("Ths is a tst.");
  EXPECT_TRUE(poll());  // the initial state counts as changed
  EXPECT_TRUE(sent_checks().empty());
  EXPECT_EQ(state->spellcheck_wait_ms(), 30);
  clock.advance(milliseconds(30));
  poll();
  std::vector<Check> checks = sent_checks();
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].ranges, (Ranges{{0, 13}}));
  EXPECT_EQ(state->spellcheck_wait_ms(), AWAITING_POLL_MS);
  answer(checks[0]);
  EXPECT_TRUE(poll());
  EXPECT_EQ(underlined(), (Strings{"Ths", "tst"}));
  EXPECT_EQ(state->spellcheck_wait_ms(), -1);
}

TEST_F(SpellServiceTest, AnEmptyDocumentOrNothingDirtyCausesNoRequest) {
  open("");
  settle();
  EXPECT_TRUE(sent().empty());
  open("all fine");
  settle();
  clock.advance(std::chrono::seconds(5));
  poll();
  EXPECT_TRUE(sent().empty());
}

TEST_F(SpellServiceTest, AWordBeingTypedIsUnderlinedOnly500MsAfterTheLastKeystroke) {
  open("Hello ");
  settle();
  for (const char c : std::string("wrold")) {
    type(text.len_bytes(), std::string(1, c));
    clock.advance(milliseconds(120));
    poll();
    for (const Check& check : sent_checks()) answer(check);
    poll();
    EXPECT_TRUE(state->misspelled().empty());
  }
  EXPECT_GT(state->spellcheck_wait_ms(), 300);
  clock.advance(milliseconds(370));
  poll();
  EXPECT_TRUE(sent_checks().empty());
  EXPECT_TRUE(state->misspelled().empty());
  clock.advance(milliseconds(20));
  poll();
  std::vector<Check> checks = sent_checks();
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].pieces[0].text, "wrold");
  answer(checks[0]);
  EXPECT_TRUE(poll());
  EXPECT_EQ(underlined(), (Strings{"wrold"}));
}

TEST_F(SpellServiceTest, EditingAnUnderlinedWordKeepsItsUnderlineUntilTheNextAnswer) {
  open("teh wrold");
  settle();
  ASSERT_EQ(underlined(), (Strings{"teh", "wrold"}));
  // The caret moves into "wrold", which is marked: its underline stays while
  // it is edited, and the rest is untouched.
  state->note_caret_moved(text, 6);
  EXPECT_TRUE(state->caret_word_marked());
  type(6, "x");
  EXPECT_EQ(underlined(), (Strings{"teh", "wrxold"}));
  // A marked word is checked without waiting for the pause.
  clock.advance(milliseconds(30));
  poll();
  const std::vector<Check> checks = sent_checks();
  ASSERT_EQ(checks.size(), 1u);
  answer(checks[0]);
  poll();
  EXPECT_EQ(underlined(), (Strings{"teh"}));
}

TEST_F(SpellServiceTest, JoiningAnUnderlinedWordIntoAnUnmarkedCaretWordDropsItsUnderline) {
  open("xx tst");
  settle();
  ASSERT_EQ(underlined(), (Strings{"tst"}));
  // Joining the words makes the caret word "xxtst", which was not marked.
  erase(2, 3);
  EXPECT_TRUE(state->misspelled().empty());
}

TEST_F(SpellServiceTest, EditsAroundAnUnderlineMoveTrimOrDropIt) {
  open("a teh b");
  settle();
  ASSERT_EQ(state->misspelled(), (Ranges{{2, 5}}));
  type(0, "xy ");  // before the word: moves
  EXPECT_EQ(state->misspelled(), (Ranges{{5, 8}}));
  erase(0, 3);
  EXPECT_EQ(state->misspelled(), (Ranges{{2, 5}}));
  erase(1, 6);  // holds the whole word: gone
  EXPECT_TRUE(state->misspelled().empty());
}

TEST_F(SpellServiceTest, AnEditWhileACheckIsInFlightLandsTheAnswerOnTheRightWords) {
  open("teh cat wrold");
  clock.advance(milliseconds(30));
  poll();
  std::vector<Check> checks = sent_checks();
  ASSERT_EQ(checks.size(), 1u);
  type(0, "The big ");
  erase(12, 16);  // " cat"
  answer(checks[0]);
  clock.advance(milliseconds(600));
  poll();
  EXPECT_EQ(text.to_string(), "The big teh wrold");
  EXPECT_EQ(underlined(), (Strings{"teh", "wrold"}));
}

// A stale reply must not end the wait for the newer check in flight, or the
// worker checks the whole document again and again and no answer is ever
// applied.
TEST_F(SpellServiceTest, AStaleReplyLeavesTheWaitForTheCheckInFlight) {
  open("Ths is a tst");
  clock.advance(milliseconds(30));
  poll();
  const Check old = sent_checks().at(0);
  // An edit nobody could follow: the old check is stale.
  state->mark_spell_dirty(editor::EditHint::none(), text, 0);
  EXPECT_FALSE(state->awaiting_reply());
  clock.advance(milliseconds(30));
  poll();
  const Check current = sent_checks().at(0);
  EXPECT_GT(current.generation, old.generation);
  answer(old);
  poll();
  EXPECT_TRUE(state->awaiting_reply());
  EXPECT_TRUE(sent_checks().empty());
  answer(current);
  poll();
  // The caret word waits for its pause after the edit.
  EXPECT_EQ(underlined(), (Strings{"tst"}));
  settle();
  EXPECT_EQ(underlined(), (Strings{"Ths", "tst"}));
}

TEST_F(SpellServiceTest, AResetDuringACheckIgnoresTheLateAnswerAndChecksTheWholeTextAgain) {
  open("Ths is a tst");
  clock.advance(milliseconds(30));
  poll();
  const Check old = sent_checks().at(0);
  text = Rope("teh new text");
  state->reset_spellcheck();
  answer(old);
  clock.advance(milliseconds(30));
  poll();
  const std::vector<Check> checks = sent_checks();
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].ranges, (Ranges{{0, 12}}));
  EXPECT_TRUE(state->misspelled().empty());
  answer(checks[0]);
  poll();
  EXPECT_EQ(underlined(), (Strings{"teh"}));
}

// An empty hint is a change of the whole text: all of it is dirty, and the
// old underlines stay within the new text until the answer replaces them.
TEST_F(SpellServiceTest, AnEmptyHintMarksTheWholeTextDirtyAndKeepsRangesInsideIt) {
  open("caf\xC3\xA9 teh wrold");
  settle();
  ASSERT_EQ(state->misspelled(), (Ranges{{6, 9}, {10, 15}}));
  text = Rope("caf\xC3\xA9 te");
  state->mark_spell_dirty(editor::EditHint::none(), text, text.len_bytes());
  EXPECT_TRUE(state->dirty().all);
  EXPECT_TRUE(state->dirty().ranges.empty());
  for (const auto& [start, end] : state->misspelled()) {
    EXPECT_LE(end, text.len_bytes());
    EXPECT_LT(start, end);
    EXPECT_TRUE(text.is_char_boundary(start) && text.is_char_boundary(end));
  }
  text = Rope("t\xC3\xA9");
  state->mark_spell_dirty(editor::EditHint::none(), text, 0);
  EXPECT_EQ(state->misspelled_ranges(text), (Ranges{}));
  settle();
  EXPECT_TRUE(state->misspelled().empty());
}

TEST_F(SpellServiceTest, CodeLinesAreLeftOutInTheRichEditorAndCheckedInTheRawOne) {
  const std::string content = "teh intro\ncodde here\nwrold end";
  for (const bool rich_mode : {true, false}) {
    rich = rich_mode;
    blocks = document::BlockList(std::vector<document::Block>{
        {document::BlockKind::paragraph()}, {document::BlockKind::code_block()}, {document::BlockKind::paragraph()}});
    open(content);
    settle();
    if (rich_mode) {
      EXPECT_EQ(underlined(), (Strings{"teh", "wrold"}));
    } else {
      EXPECT_EQ(underlined(), (Strings{"teh", "codde", "wrold"}));
    }
  }
  // An underline in a line that became code vanishes at the next request
  // of that line.
  rich = true;
  blocks = document::BlockList(std::vector<document::Block>{
      {document::BlockKind::code_block()}, {document::BlockKind::code_block()}, {document::BlockKind::paragraph()}});
  type(0, "`");
  clock.advance(milliseconds(600));
  poll();
  EXPECT_EQ(underlined(), (Strings{"codde", "wrold"}));
  EXPECT_TRUE(sent_checks().empty());  // nothing but code was dirty
}

TEST_F(SpellServiceTest, AddToDictionaryDropsEveryCaseOfTheWordAtOnceAndTellsTheWorkerOnce) {
  open("Teh teh TEH tst");
  settle();
  ASSERT_EQ(underlined().size(), 4u);
  state->add_to_dictionary("tEh", text);
  EXPECT_EQ(underlined(), (Strings{"tst"}));
  std::vector<SpellRequest> requests_sent = sent();
  ASSERT_EQ(requests_sent.size(), 1u);
  EXPECT_EQ(std::get<SetIgnored>(requests_sent[0]).words, (std::unordered_set<std::string>{"teh"}));
  state->add_to_dictionary("TEH", text);
  EXPECT_TRUE(sent().empty());
}

TEST_F(SpellServiceTest, IgnoredWordsReplacedByTheSameSetInAnotherOrderOrCaseChangeNothing) {
  open("plain");
  settle();
  const Strings words{"Zed", "alpha"};
  state->set_ignored_words(words);
  EXPECT_EQ(sent().size(), 1u);
  EXPECT_TRUE(state->dirty().all);  // the whole text is checked again
  settle();
  const Strings reordered{"ALPHA", "zed"};
  state->set_ignored_words(reordered);
  EXPECT_TRUE(sent().empty());
  EXPECT_FALSE(state->dirty().all);
  EXPECT_FALSE(poll());
}

TEST_F(SpellServiceTest, SuggestionsAreKeptUntilTaken) {
  state->request_suggestions("tst", 9, 12);
  const Suggest request = std::get<Suggest>(sent().at(0));
  EXPECT_EQ(request.word, "tst");
  replies.send(Suggestions{"tst", {"test"}, 9, 12});
  poll();
  ASSERT_TRUE(state->has_last_suggestions());
  EXPECT_EQ(state->take_last_suggestions()->suggestions, (Strings{"test"}));
  EXPECT_FALSE(state->take_last_suggestions());
}

TEST_F(SpellServiceTest, WaitTimesFollowThePacingAndTheCaretPause) {
  open("ok ");
  settle();
  EXPECT_EQ(state->spellcheck_wait_ms(), -1);
  type(3, "wo");
  clock.advance(milliseconds(10));
  // Within 30 ms of the last request? No: that was long ago. The caret word
  // waits for its pause.
  EXPECT_EQ(state->spellcheck_wait_ms(), 490);
  poll();
  EXPECT_TRUE(sent_checks().empty());
  clock.advance(milliseconds(490));
  poll();
  EXPECT_EQ(sent_checks().size(), 1u);
  EXPECT_EQ(state->spellcheck_wait_ms(), AWAITING_POLL_MS);
}

}  // namespace
}  // namespace tessary::spellcheck::testing
