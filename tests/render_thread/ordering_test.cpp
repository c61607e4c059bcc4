// Random interleavings of document changes (with and without the UI
// thread's layout), cross-faded swaps, replacements (animated or not, with
// each scroll request), pauses and passes through swap points, from fixed
// seeds. Throughout, a layout waits only beside the text it was made for;
// in the end the newest document sent is shown with its own layout, and
// every waiter was released exactly once.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "render_thread/loop_fixture.h"

namespace tessary::render_thread {
namespace {

// Plays random sessions of commands against the loop and keeps its own record of what was sent, to
// compare with what the loop holds and shows. next_document() notes each text and layout before
// the command goes into the channel, and new_signal() keeps a handle on each waiter. run_session()
// mixes sends, pauses and passes, then drains the loop. The choices all come from one generator,
// so adding or reordering a draw changes the rest of a session.
class OrderingTest : public LoopFixture {
 protected:
  struct Sent {
    Rope text;
    text_layout::SharedDocumentLayout layout;
  };

  // The result has to be sent before the next call, because newest_ already counts it as sent.
  Doc next_document(bool with_layout) {
    ++version_;
    const int paragraphs = std::uniform_int_distribution<int>(1, 24)(random_);
    Doc doc = document(rendering::paragraphs(paragraphs, "Version " + std::to_string(version_) + " of the draft"),
                       with_layout);
    // Keyed by address. A layout the loop still holds is alive, so its address is its own; if a
    // freed one's address comes round again, this replaces the old text.
    if (doc.layout) made_for_[doc.layout.get()] = doc.text;
    newest_ = {doc.text, doc.layout};
    return doc;
  }

  Selection some_selection(const Rope& text) {
    const std::uint64_t at = std::uniform_int_distribution<std::uint64_t>(0, text.len_bytes())(random_);
    return {at, at, 1};
  }

  SharedAppliedSignal new_signal() {
    signals_.push_back(std::make_shared<AppliedSignal>());
    return signals_.back();
  }

  ScrollRequest some_scroll(const Rope& text) {
    switch (std::uniform_int_distribution<int>(0, 2)(random_)) {
      case 0:
        return ScrollRequest::keep();
      case 1:
        return ScrollRequest::reset();
      default:
        return ScrollRequest::restore_anchor(
            std::uniform_int_distribution<std::uint64_t>(0, text.len_bytes())(random_),
            std::uniform_real_distribution<float>(-50, 200)(random_));
    }
  }

  // One document command of a random kind.
  void send_document() {
    // Half of the documents are changes, a quarter swaps and a quarter updates. With 0.6 of the
    // changes bringing a layout, about 30 in 100 documents have one.
    switch (std::uniform_int_distribution<int>(0, 3)(random_)) {
      case 0:
      case 1: {
        Doc doc = next_document(std::bernoulli_distribution(0.6)(random_));
        const Selection selection = some_selection(doc.text);
        send(DocumentChanged{std::move(doc.styles), {0, 2}, editor::EditHint::none(), doc.text, selection,
                             new_signal(), doc.layout});
        break;
      }
      case 2: {
        Doc doc = next_document(false);
        const Selection selection = some_selection(doc.text);
        send(SwapDocument{std::move(doc.styles), editor::EditHint::none(), doc.text, selection, new_signal()});
        break;
      }
      default: {
        Doc doc = next_document(false);
        const Selection selection = some_selection(doc.text);
        const ScrollRequest scroll = some_scroll(doc.text);
        send(UpdateDocument{std::move(doc.styles), editor::EditHint::none(), doc.text, selection, scroll, new_signal(),
                            std::bernoulli_distribution(0.5)(random_)});
        break;
      }
    }
  }

  // A layout beside a text must be that text's.
  void check_layouts_match_their_texts() {
    // contains() goes first because operator[] would add an empty text for an unknown layout.
    if (state().layout) {
      ASSERT_TRUE(made_for_.contains(state().layout.get()));
      EXPECT_EQ(made_for_[state().layout.get()], state().text) << "a layout waits beside another text";
    }
    if (state().pending_swap && state().pending_swap->layout) {
      ASSERT_TRUE(made_for_.contains(state().pending_swap->layout.get()));
      EXPECT_EQ(made_for_[state().pending_swap->layout.get()], state().pending_swap->text);
    }
  }

  void run_session(unsigned seed) {
    // The standard fixes the generator's sequence but not the distributions, so a seed can play a
    // different session with another standard library.
    random_.seed(seed);
    for (int step = 0; step < 40; ++step) {
      const int what = std::uniform_int_distribution<int>(0, 9)(random_);
      if (what < 5) {
        send_document();
      } else if (what < 7) {
        // A dialog: everything between Pause and Resume is one queue here.
        send(Pause{});
        const int inside = std::uniform_int_distribution<int>(0, 3)(random_);
        for (int i = 0; i < inside; ++i) send_document();
        send(Resume{});
      } else {
        // 0.3 s outlasts a 0.25 s fade-out in one go, 0.05 s needs several. pass() is not used, so
        // that the pairing is also checked between the queue and the pass.
        static constexpr double STEPS[] = {1.0 / 60, 0.05, 0.1, 0.3};
        clock.advance(Seconds(STEPS[std::uniform_int_distribution<int>(0, 3)(random_)]));
        ASSERT_EQ(loop->take_commands(), RenderLoop::Flow::Continue);
        check_layouts_match_their_texts();
        loop->pass();
        check_layouts_match_their_texts();
      }
    }
    // What is still queued, and through every swap point still ahead.
    int passes = 0;
    // The body runs at least once because the condition sees only the loop's state, not commands
    // still queued. The limit of 200 passes, 10 s of fake time, ends a session that never settles.
    do {
      pass(Seconds(0.05));
      check_layouts_match_their_texts();
    } while (++passes < 200 && (state().pending_swap || state().relayout || !renderer->doc_transition().idle()));
    pass();
  }

  std::mt19937 random_;
  int version_ = 0;
  Sent newest_;
  std::map<const text_layout::DocumentLayout*, Rope> made_for_;
  std::vector<SharedAppliedSignal> signals_;
};

TEST_F(OrderingTest, TheNewestDocumentIsShownWithItsOwnLayoutAndEveryWaiterIsReleasedOnce) {
  for (const unsigned seed : {1u, 2u, 3u, 7u, 42u, 2026u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    start(rendering::paragraphs(8));
    version_ = 0;
    made_for_.clear();
    signals_.clear();
    newest_ = {};
    run_session(seed);
    // A failed assertion in run_session() returns only from that method, so the test has to stop
    // here itself.
    if (HasFatalFailure()) return;

    ASSERT_FALSE(state().pending_swap.has_value());
    EXPECT_EQ(state().text, newest_.text);
    ASSERT_NE(renderer->document_layout(), nullptr);
    // A layout sent with the newest text must be the very object on show. One the loop made is
    // another object, so it is compared by its contents.
    if (newest_.layout) {
      EXPECT_EQ(renderer->document_layout(), newest_.layout) << "the UI thread's layout of the newest text";
    } else {
      EXPECT_TRUE(same_layout(*renderer->document_layout(), *layout_of(newest_.text, *state().styles)))
          << "laid out here from the newest text";
    }
    EXPECT_EQ(feedback->snapshot().layout, renderer->current_layout());
    for (std::size_t i = 0; i < signals_.size(); ++i) {
      EXPECT_EQ(signals_[i]->signal_count(), 1u) << "waiter " << i;
    }
  }
}

}  // namespace
}  // namespace tessary::render_thread
