#pragma once
// A spell-check service whose worker end the test holds: it reads the
// requests and answers them as a model checker that rejects a fixed list of
// words would, whenever the test says.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "find/search.h"
#include "spellcheck/service.h"
#include "spellcheck/word_segments.h"

namespace tessary::spellcheck::testing {

// The misspelled word segments of a text: those whose lower case is listed.
inline std::vector<ByteRange> model_check(std::string_view text, const std::vector<std::string>& bad) {
  std::vector<ByteRange> out;
  for_each_segment(text, [&](std::size_t start, std::size_t end) {
    const std::string_view segment = text.substr(start, end - start);
    if (has_letter(segment) && std::ranges::find(bad, find::fold_case(segment)) != bad.end()) {
      out.emplace_back(start, end);
    }
    return true;
  });
  return out;
}

inline Checked model_answer(const Check& check, const std::vector<std::string>& bad) {
  Checked reply{check.ranges, {}, check.generation};
  for (const CheckPiece& piece : check.pieces) {
    for (const auto& [start, end] : model_check(piece.text, bad)) {
      reply.misspelled.emplace_back(start + piece.offset, end + piece.offset);
    }
  }
  return reply;
}

class ServiceFixture : public ::testing::Test {
 protected:
  ServiceFixture() {
    auto [request_sender, request_receiver] = make_channel<SpellRequest>();
    auto [reply_sender, reply_receiver] = make_channel<SpellReply>();
    requests = std::move(request_receiver);
    replies = std::move(reply_sender);
    state = std::make_unique<SpellcheckState>(std::move(request_sender), std::move(reply_receiver), std::nullopt,
                                              clock);
  }

  bool poll() { return state->poll_spellcheck(0, text.len_bytes(), text, rich ? &blocks : nullptr); }

  // Every request sent since the last look.
  std::vector<SpellRequest> sent() {
    std::vector<SpellRequest> out;
    while (auto request = requests.try_recv()) out.push_back(std::move(*request));
    return out;
  }
  std::vector<Check> sent_checks() {
    std::vector<Check> out;
    for (SpellRequest& request : sent()) {
      if (auto* check = std::get_if<Check>(&request)) out.push_back(std::move(*check));
    }
    return out;
  }
  void answer(const Check& check) { replies.send(model_answer(check, bad)); }

  // Lets the pacing pass, polls, answers the check sent and polls again.
  void settle() {
    for (int round = 0; round < 20; ++round) {
      clock.advance(std::chrono::seconds(1));
      poll();
      std::vector<Check> checks = sent_checks();
      // An empty text stays dirty: there is nothing to send.
      if (checks.empty() && !state->awaiting_reply()) return;
      for (const Check& check : checks) answer(check);
      poll();
    }
    FAIL() << "the service did not settle";
  }

  void open(std::string content) {
    text = Rope(content);
    state->reset_spellcheck();
  }
  void type(std::uint64_t at, std::string_view typed) {
    text.insert(at, typed);
    state->mark_spell_dirty(editor::EditHint::inserted(at, typed.size(), 0, 0, 0, 0, true), text, at + typed.size());
  }
  void erase(std::uint64_t start, std::uint64_t end) {
    text.remove(start, end);
    state->mark_spell_dirty(editor::EditHint::deleted(start, end, 0, 0, true), text, start);
  }
  std::vector<std::string> underlined() const {
    std::vector<std::string> words;
    for (const auto& [start, end] : state->misspelled()) words.push_back(text.slice(start, end));
    return words;
  }

  FakeClock clock;
  RequestReceiver requests;
  ReplySender replies;
  std::unique_ptr<SpellcheckState> state;
  Rope text;
  bool rich = false;
  document::BlockList blocks;
  std::vector<std::string> bad{"ths", "tst", "wrold", "teh", "codde"};
};

}  // namespace tessary::spellcheck::testing
