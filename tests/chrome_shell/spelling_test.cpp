// Spell checking in the shell: the service's answers reaching the renderer,
// the edits it is told of, and the context menu of a right-click, with the
// worker's end held by the test.

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/per_turn.h"
#include "chrome/shell/spelling.h"
#include "chrome/shell/window_events.h"
#include "find/search.h"
#include "manuscript/manuscript.h"
#include "manuscript/manuscript_config.h"
#include "spellcheck/word_segments.h"
#include "support/temporary_folder.h"
#include "text_layout/query.h"

namespace tessary::chrome::shell {
namespace {

using std::chrono::milliseconds;
using Items = std::vector<platform::PopupMenuItem>;
using Strings = std::vector<std::string>;

platform::PopupMenuItem item(std::string text, bool enabled = true) { return {std::move(text), enabled, false}; }
platform::PopupMenuItem separator() { return {{}, false, true}; }

// Held in lower case because model_answer folds each word before looking it up; that is how "Ths"
// in the text matches "ths".
const std::vector<std::string> BAD{"ths", "tst", "teh"};

// Plays the worker's part. The ranges and the generation go back unchanged, while each word found
// gets the offset of its piece added, since segments are counted from the start of the piece and
// the checker needs positions in the document: a piece "a tst" with offset 7 gives 2..5 within the
// piece and so 9..12 in the reply.
spellcheck::Checked model_answer(const spellcheck::Check& check) {
  spellcheck::Checked reply{check.ranges, {}, check.generation};
  for (const spellcheck::CheckPiece& piece : check.pieces) {
    spellcheck::for_each_segment(piece.text, [&](std::size_t start, std::size_t end) {
      const std::string_view word = std::string_view(piece.text).substr(start, end - start);
      if (std::ranges::find(BAD, find::fold_case(word)) != BAD.end()) {
        reply.misspelled.emplace_back(start + piece.offset, end + piece.offset);
      }
      return true;
    });
  }
  return reply;
}

// The fixture keeps the worker's ends of both channels, so no request is answered until a test
// does it. Time is the fixture's clock, which moves only when it is advanced.
class SpellingShell : public fakes::AppFixture {
 protected:
  void SetUp() override { start("Ths is a tst of the checker.\nSecond line.\n"); }

  // Puts a fresh checker on new channels over the given text, lets it finish the first check and
  // throws away the render commands so far, so that a test sees only what it causes itself. It may
  // be called again for another text, but it leaves `checks` filled with the checks of this and
  // earlier starts; a test that counts on later ones has to clear it.
  void start(std::string text) {
    open(std::move(text));
    auto [request_sender, request_receiver] = make_channel<spellcheck::SpellRequest>();
    auto [reply_sender, reply_receiver] = make_channel<spellcheck::SpellReply>();
    requests = std::move(request_receiver);
    replies = std::move(reply_sender);
    app.spellcheck = std::make_unique<spellcheck::SpellcheckState>(std::move(request_sender),
                                                                   std::move(reply_receiver), std::nullopt, clock);
    reset_spelling(app);
    relayout_after_edit(app);
    settle();
    render.take();
  }

  // Empties the channel, so a request is seen once. Whatever the caller does not pick out of the
  // result is gone for the rest of the test.
  std::vector<spellcheck::SpellRequest> sent() {
    std::vector<spellcheck::SpellRequest> out;
    while (auto request = requests.try_recv()) out.push_back(std::move(*request));
    return out;
  }

  // Turns until the checker is quiet, every check answered by the model.
  void settle() {
    // The first poll gives the checker its chance to send, the second takes in the answers. The
    // limit of ten rounds keeps a checker that never falls quiet from hanging the test.
    for (int round = 0; round < 10; ++round) {
      clock.advance(std::chrono::seconds(1));
      poll_spelling(app);
      bool any = false;
      for (spellcheck::SpellRequest& request : sent()) {
        if (auto* check = std::get_if<spellcheck::Check>(&request)) {
          checks.push_back(*check);
          replies.send(model_answer(*check));
          any = true;
        }
      }
      poll_spelling(app);
      // Both halves are needed: a round may send no new check while an earlier one is still
      // unanswered.
      if (!any && !app.spellcheck->awaiting_reply()) return;
    }
  }

  // Cuts the words out of the text as it is now, so ranges that were not moved along with an edit
  // show up as wrong words.
  Strings underlined() {
    const Rope text = app.editor->text();
    Strings words;
    for (const auto& [start, end] : app.spellcheck->misspelled()) words.push_back(text.slice(start, end));
    return words;
  }

  // Right-clicks inside the first occurrence of `word`.
  void right_click(std::string_view word) {
    // Finds the line that holds the middle of the word, then tries x positions one pixel apart
    // until the hit test lands strictly inside the word. A word that is not in the text leaves
    // `start` at the largest value, which no hit exceeds, and so ends in the failure below.
    const text_layout::LayoutView view = relayout_for_viewport(app);
    ASSERT_TRUE(view.layout);
    const std::uint64_t start = app.editor->text().to_string().find(word);
    const std::uint64_t target = start + word.size() / 2;
    for (const text_layout::LayoutLine& line : view.layout->lines) {
      if (target < line.start || target >= line.end) continue;
      // Line tops are counted from the top of the text, the pointer from the top of the view,
      // hence the scroll offset is taken off.
      const float y = line.top + line.height / 2 - view.scroll_offset;
      for (float x = view.layout->column_left_x; x < view.layout->column_left_x + 2000; x += 1) {
        // Inside the word, past its first character (a ligature may cover
        // the middle).
        const std::optional<std::uint64_t> hit = text_layout::hit_test(view.layout.get(), x, y, view.scroll_offset);
        if (hit && *hit > start && *hit < start + word.size()) {
          // The button events carry no position, so the pointer has to be moved to the word first.
          window_event(app, loop, platform::CursorMoved{x, y});
          window_event(app, loop, platform::MouseInput{platform::MouseButton::Right, true});
          window_event(app, loop, platform::MouseInput{platform::MouseButton::Right, false});
          return;
        }
      }
    }
    FAIL() << "no point over " << word;
  }

  // Returns the first suggestion request and drops the others drained with it, checks included.
  // Without one the test is marked as failed but goes on with an empty request.
  spellcheck::Suggest take_suggest() {
    for (spellcheck::SpellRequest& request : sent()) {
      if (auto* suggest = std::get_if<spellcheck::Suggest>(&request)) return *suggest;
    }
    ADD_FAILURE() << "no suggestion asked for";
    return {};
  }

  // The word and range of the request are sent back with the answer; they are all that ties it to
  // one right-click.
  void reply_suggestions(const spellcheck::Suggest& asked, Strings suggestions) {
    replies.send(spellcheck::Suggestions{asked.word, std::move(suggestions), asked.start, asked.end});
  }

  // The per-turn steps that poll the checker and open a waiting menu.
  void turn() {
    // Polling comes first: it takes in the suggestions the waiting menu needs to open in the same
    // turn.
    poll_spelling(app);
    open_pending_spelling_menu(app);
  }

  std::vector<std::vector<platform::PopupMenuItem>>& shown() { return main_window->popup.shown; }

  spellcheck::RequestReceiver requests;
  spellcheck::ReplySender replies;
  // The checks that were answered, oldest first; suggestion requests are not kept here.
  std::vector<spellcheck::Check> checks;
};

TEST_F(SpellingShell, TheWholeTextIsCheckedFirstAndItsMisspellingsReachTheRenderer) {
  ASSERT_FALSE(checks.empty());
  EXPECT_EQ(checks.front().ranges, (std::vector<spellcheck::ByteRange>{{0, app.editor->text_len()}}));
  EXPECT_EQ(underlined(), (Strings{"Ths", "tst"}));
  // No reply is sent after this key, and start() has emptied the render commands, so the ranges
  // found below come from the edit itself and not from a new answer of the worker.
  window_event(app, loop, platform::KeyboardInput{platform::KeyInput{.text = "x", .pressed = true}});
  clock.advance(milliseconds(30));
  poll_spelling(app);
  bool sent_ranges = false;
  for (render_thread::RenderCommand& command : render.take()) {
    sent_ranges = sent_ranges || std::holds_alternative<render_thread::SetSpellingRanges>(command);
  }
  EXPECT_TRUE(sent_ranges);
}

TEST_F(SpellingShell, TheContextMenuHasThreeShapes) {
  // A correct word: at once, Cut and Copy greyed without a selection.
  right_click("checker");
  // The menu is there without a turn() and, as the empty channel below shows, without asking the
  // worker anything.
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0], (Items{item("Cut", false), item("Copy", false), item("Paste")}));
  EXPECT_TRUE(sent().empty());

  // Ends the menu of every misspelled word, whatever the suggestions were. Cut and Copy are greyed
  // because the right-click leaves no selection.
  const Items tail{separator(), item("Add to Dictionary"), separator(), item("Cut", false), item("Copy", false),
                   item("Paste")};
  struct Case {
    Strings suggestions;
    Items head;
  };
  // The last case offers eight suggestions and expects the first five; the one before it expects a
  // single greyed line in their place.
  const Case cases[] = {
      {{"test", "tat", "ts"}, {item("test"), item("tat"), item("ts")}},
      {{}, {item("(No suggestions)", false)}},
      {{"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"}, {item("a1"), item("a2"), item("a3"), item("a4"), item("a5")}},
  };
  for (const Case& c : cases) {
    shown().clear();
    right_click("tst");
    const spellcheck::Suggest asked = take_suggest();
    EXPECT_EQ(asked.word, "tst");
    EXPECT_TRUE(shown().empty());  // not before the suggestions arrive
    reply_suggestions(asked, c.suggestions);
    // A short wait that the menu survives; the next test lets 600 ms pass and gets no menu.
    clock.advance(milliseconds(20));
    turn();
    ASSERT_EQ(shown().size(), 1u);
    Items expected = c.head;
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(shown()[0], expected);
  }
  // Rendering is paused while the menu is open.
  const std::vector<std::string> names = commands();
  EXPECT_NE(std::ranges::find(names, "Pause"), names.end());
  // The flag is down again by the end of the turn, as the popup has already returned its answer.
  EXPECT_FALSE(app.render_paused);
}

TEST_F(SpellingShell, ASecondRightClickReplacesTheWaitingOneAndLateAnswersOpenNothing) {
  right_click("Ths");
  const spellcheck::Suggest first = take_suggest();
  right_click("tst");
  const spellcheck::Suggest second = take_suggest();
  // The answer carries "Ths" and its range, while the menu now waiting is for "tst", so it must
  // neither open that menu nor use it up: the right answer still opens it below.
  reply_suggestions(first, {"This"});
  turn();
  EXPECT_TRUE(shown().empty());
  reply_suggestions(second, {"test"});
  turn();
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0][0], item("test"));

  shown().clear();
  right_click("tst");
  const spellcheck::Suggest late = take_suggest();
  // Longer than a waiting menu is kept. The pending entry has to go as well, or a later answer
  // could still open it.
  clock.advance(milliseconds(600));
  reply_suggestions(late, {"test"});
  turn();
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(app.pending_spelling_menu);
}

TEST_F(SpellingShell, ChoosingASuggestionReplacesTheWordAndUndoBringsItBack) {
  const std::string original = app.editor->text().to_string();
  // Index 0 is the first suggestion, as suggestions stand at the head of the menu.
  main_window->popup.answer = [](std::span<const platform::PopupMenuItem>) { return std::optional<std::size_t>(0); };
  right_click("tst");
  reply_suggestions(take_suggest(), {"test"});
  turn();
  std::string expected = original;
  expected.replace(original.find("tst"), 3, "test");
  EXPECT_EQ(app.editor->text().to_string(), expected);
  // Checked before settle(): the underline goes with the replaced word at once, without waiting
  // for the worker. The same line after settle() shows that the new check agrees.
  EXPECT_EQ(underlined(), (Strings{"Ths"}));
  settle();
  EXPECT_EQ(underlined(), (Strings{"Ths"}));
  // A single undo has to bring the word back, so the replacement must be one step in the history.
  app.editor->undo();
  EXPECT_EQ(app.editor->text().to_string(), original);
}

// The writer may type between the click and the menu: the suggestion then
// must not overwrite what they typed.
TEST_F(SpellingShell, ASuggestionIsNotAppliedWhereTheWordNoLongerStands) {
  main_window->popup.answer = [](std::span<const platform::PopupMenuItem>) { return std::optional<std::size_t>(0); };
  right_click("tst");
  const spellcheck::Suggest asked = take_suggest();
  std::string expected = app.editor->text().to_string();
  // "tst" stands at 9..12, and "cat" has the same length. The range from the click therefore still
  // fits the text, and only comparing the word itself can tell that it is gone.
  expected.replace(9, 3, "cat");
  app.editor->replace_range(9, 12, "cat");
  relayout_pending_edit(app);
  reply_suggestions(asked, {"test"});
  turn();
  // The menu still opens and its first entry is chosen; it is the replacement that must not
  // happen.
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(app.editor->text().to_string(), expected);
}

TEST_F(SpellingShell, AddToDictionaryTeachesTheCheckerAndTheManuscriptButNotAnUntitledFile) {
  // Looks the entry up by its text because its index moves with the suggestions: it is 2 after one
  // suggestion or the "(No suggestions)" line, but 4 after three.
  const auto choose_add = [](std::span<const platform::PopupMenuItem> items) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].text == "Add to Dictionary") return i;
    }
    return std::nullopt;
  };
  main_window->popup.answer = choose_add;
  right_click("Ths");
  reply_suggestions(take_suggest(), {});
  turn();
  // No settle() in between: the underline must go as soon as the word is added. The ignored set
  // holds the folded form, "ths" for "Ths".
  EXPECT_EQ(underlined(), (Strings{"tst"}));
  EXPECT_EQ(app.spellcheck->ignored(), (std::unordered_set<std::string>{"ths"}));

  // A document of a manuscript: the word joins its ignored words, sorted.
  testing::TemporaryFolder folder;
  manuscript::ensure_manuscript(folder.path());
  app.document_path = app_actions::DocumentPath::file(folder.path() / "chapter.md");
  // Added first so that the order can be seen: "tst" must come before "Zebra", although by plain
  // byte values the capital Z would come first.
  manuscript::add_ignored_word(folder.path() / "chapter.md", "Zebra");
  right_click("tst");
  reply_suggestions(take_suggest(), {"test"});
  turn();
  EXPECT_EQ(manuscript::read_manuscript_config(manuscript::manuscript_config_path(folder.path())).spelling.ignored_words,
            (Strings{"tst", "Zebra"}));
  EXPECT_TRUE(underlined().empty());
}

// One taken hint serves layout and spelling: typing in the middle of a long
// text sends only the words typed, never the whole text again.
TEST_F(SpellingShell, TypingMidTextSendsOnlyCaretWordSizedPieces) {
  // Each sentence is 40 bytes, so the text is about 16,000 bytes long and position 8000 is the
  // start of a sentence in its middle.
  std::string long_text;
  for (int i = 0; i < 400; ++i) long_text += "Some words of a paragraph that goes on. ";
  long_text += "\n";
  start(long_text);
  // The check of the whole text made by start() would break the size limit below.
  checks.clear();
  app.editor->set_selection(editor::Selection{8000, 8000, 1});
  // Typed key by key with the worker answering along the way, as in real typing. The string is 22
  // bytes long, so a limit of 24 leaves room for what was typed but not for the text around it.
  for (const char c : std::string(" abcdefghij klmnopqrs ")) {
    window_event(app, loop, platform::KeyboardInput{platform::KeyInput{.text = std::string(1, c), .pressed = true}});
    clock.advance(milliseconds(40));
    poll_spelling(app);
    for (spellcheck::SpellRequest& request : sent()) {
      if (auto* check = std::get_if<spellcheck::Check>(&request)) {
        checks.push_back(*check);
        replies.send(model_answer(*check));
      }
    }
  }
  settle();
  // Without this the loop below would pass even if nothing had been checked.
  ASSERT_FALSE(checks.empty());
  for (const spellcheck::Check& check : checks) {
    for (const spellcheck::CheckPiece& piece : check.pieces) EXPECT_LE(piece.text.size(), 24u) << piece.text;
  }
}

}  // namespace
}  // namespace tessary::chrome::shell
