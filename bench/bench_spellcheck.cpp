// Spell checking: the checker over the real American English dictionary on
// the worker's side (one screen, the whole novel, with and without the
// memo of verdicts, beside the hunspell program when it is installed), and
// the UI thread's service with the novel's misspellings open.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "corpus/corpus.h"
#include "platform/linux/enchant_checker.h"
#include "spellcheck/service.h"
#include "spellcheck/word_segments.h"

namespace {

using namespace tessary;

// Generated on the first call and kept for the rest of the run. The byte ranges the checkers
// return are offsets into this one text, so a range found by one benchmark fits the document
// another opens.
const std::string& novel() {
  static const std::string text = corpus::generate_novel();
  return text;
}

// Takes about 3,000 bytes from the middle of the novel: it starts just after the first blank line
// past the midpoint, and ends at the last space no further than 3,000 bytes on, so that the final
// word is not cut in half and counted as a misspelling.
std::string screen_of_novel() {
  const std::string& text = novel();
  std::size_t start = text.find("\n\n", text.size() / 2) + 2;
  std::size_t end = text.rfind(' ', start + 3000);
  return text.substr(start, end - start);
}

// One dictionary shared by every checker of a run: the library loads it once
// (~100 ms), and a fresh checker over it starts with a cold memo.
spellcheck::WordDictionary& shared_dictionary() {
  // The variable has to be set before the provider is made: enchant looks for its user
  // configuration and personal word lists below XDG_CONFIG_HOME, and words the user has added
  // there would change the verdicts from one machine to another.
  static std::unique_ptr<spellcheck::DictionaryProvider> provider = [] {
    static const std::filesystem::path config = std::filesystem::temp_directory_path() / "tessary-bench-enchant";
    std::filesystem::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    return platform::make_enchant_provider();
  }();
  // Constructed after the provider, so it is destroyed before it when the program ends.
  static std::unique_ptr<spellcheck::WordDictionary> dictionary = provider->request_dictionary("en_US");
  if (!dictionary) {
    std::fprintf(stderr, "the en_US dictionary (hunspell-en-us) is missing\n");
    std::abort();
  }
  return *dictionary;
}

// A DictionaryChecker takes its dictionary as a unique_ptr. This forwarder is what it owns
// instead, so destroying a checker leaves the shared dictionary loaded. The inner dictionary must
// outlive it, which the static in shared_dictionary() does.
class BorrowedDictionary final : public spellcheck::WordDictionary {
 public:
  explicit BorrowedDictionary(spellcheck::WordDictionary& inner) : inner_(inner) {}
  bool knows(std::string_view word) override { return inner_.knows(word); }
  std::vector<std::string> suggest(std::string_view word) override { return inner_.suggest(word); }

 private:
  spellcheck::WordDictionary& inner_;
};

std::unique_ptr<spellcheck::DictionaryChecker> fresh_checker() {
  return std::make_unique<spellcheck::DictionaryChecker>(std::make_unique<BorrowedDictionary>(shared_dictionary()),
                                                         "en_US");
}

// Checking fills the memo, so each iteration needs a checker of its own; a second check with the
// same one would be the warm case below. The checker is made while the timer is paused, which also
// keeps the loading of the dictionary, on first use, out of the figure.
void BM_CheckScreenColdMemo(benchmark::State& state) {
  const std::string screen = screen_of_novel();
  for (auto _ : state) {
    state.PauseTiming();
    auto checker = fresh_checker();
    state.ResumeTiming();
    benchmark::DoNotOptimize(checker->check(screen));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * screen.size()));
}
BENCHMARK(BM_CheckScreenColdMemo)->Unit(benchmark::kMillisecond);

void BM_CheckScreenWarmMemo(benchmark::State& state) {
  const std::string screen = screen_of_novel();
  auto checker = fresh_checker();
  // An untimed pass over the same text, after which the timed checks find its words already in the
  // memo.
  checker->check(screen);
  for (auto _ : state) benchmark::DoNotOptimize(checker->check(screen));
}
BENCHMARK(BM_CheckScreenWarmMemo)->Unit(benchmark::kMillisecond);

void BM_CheckNovelWithMemo(benchmark::State& state) {
  std::size_t found = 0;
  for (auto _ : state) {
    // A new checker per iteration, so that no verdicts carry over from the previous pass. Within a
    // pass, a word that comes again is still answered from the memo, which is the gain to compare
    // with the benchmark below.
    auto checker = fresh_checker();
    found = checker->check(novel()).size();
  }
  state.counters["misspelled"] = static_cast<double>(found);
}
BENCHMARK(BM_CheckNovelWithMemo)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CheckNovelWithoutMemo(benchmark::State& state) {
  // Goes round DictionaryChecker and asks the dictionary about each segment with a letter in it,
  // repeats included. The reference is taken before the loop so that loading the dictionary is not
  // timed.
  spellcheck::WordDictionary& dictionary = shared_dictionary();
  for (auto _ : state) {
    std::size_t found = 0;
    const std::string& text = novel();
    spellcheck::for_each_segment(text, [&](std::size_t start, std::size_t end) {
      const std::string_view segment = std::string_view(text).substr(start, end - start);
      if (spellcheck::has_letter(segment) && !dictionary.knows(segment)) ++found;
      return true;
    });
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_CheckNovelWithoutMemo)->Unit(benchmark::kMillisecond)->Iterations(1);

// The hunspell program listing the novel's misspelled words, for scale.
void BM_HunspellProgramOnNovel(benchmark::State& state) {
  // The shell's own lookup decides whether the program exists; without it the benchmark reports an
  // error instead of timing a failing command.
  if (std::system("command -v hunspell >/dev/null 2>&1") != 0) {
    state.SkipWithError("the hunspell program is not installed");
    return;
  }
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "tessary-bench-novel.txt";
  // The stream is a temporary, closed at the end of this statement, so the whole text is in the
  // file before the command reads it.
  std::ofstream(file) << novel();
  const std::string command = "hunspell -d en_US -l < '" + file.string() + "' > /dev/null";
  // The time covers the shell, the start of the process and its loading of the dictionary as well
  // as the check itself.
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("hunspell failed");
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_HunspellProgramOnNovel)->Unit(benchmark::kMillisecond)->Iterations(1);

// The service with a document open and `ranges` misspelled, its worker end
// held here.
struct OpenService {
  FakeClock clock;
  spellcheck::RequestReceiver requests;
  spellcheck::ReplySender replies;
  std::unique_ptr<spellcheck::SpellcheckState> state;
  Rope text;

  // The state gets the sending end of the requests and the receiving end of the replies; the
  // opposite ends stay here, so the benchmark plays the worker on the same thread. The first poll
  // must send a check, since its request is read without testing for an empty channel. The reply
  // carries back the request's ranges and generation, and the second poll takes it in, leaving
  // `misspelled` as the open ranges.
  OpenService(const std::string& content, const std::vector<spellcheck::ByteRange>& misspelled) : text(content) {
    auto [request_sender, request_receiver] = make_channel<spellcheck::SpellRequest>();
    auto [reply_sender, reply_receiver] = make_channel<spellcheck::SpellReply>();
    requests = std::move(request_receiver);
    replies = std::move(reply_sender);
    state = std::make_unique<spellcheck::SpellcheckState>(std::move(request_sender), std::move(reply_receiver),
                                                          std::nullopt, clock);
    state->reset_spellcheck();
    clock.advance(std::chrono::seconds(1));
    state->poll_spellcheck(0, text.len_bytes(), text, nullptr);
    auto check = std::get<spellcheck::Check>(*requests.try_recv());
    replies.send(spellcheck::Checked{check.ranges, misspelled, check.generation});
    state->poll_spellcheck(0, text.len_bytes(), text, nullptr);
  }

  // The rope is changed first, because the state is handed the text as it stands after the edit.
  // The last argument is the caret, here just behind the new character.
  void type_at(std::uint64_t at) {
    text.insert(at, "x");
    state->mark_spell_dirty(editor::EditHint::inserted(at, 1, 0, 0, 0, 0, true), text, at + 1);
  }
  void delete_at(std::uint64_t at) {
    text.remove(at, at + 1);
    state->mark_spell_dirty(editor::EditHint::deleted(at, at + 1, 0, 0, true), text, at);
  }
};

// Kept, because checking the whole novel is far slower than what the benchmarks using these ranges
// measure.
const std::vector<spellcheck::ByteRange>& novel_misspellings() {
  static const std::vector<spellcheck::ByteRange> ranges = fresh_checker()->check(novel());
  return ranges;
}

// Every word of the novel, up to 100,000: a document in a language without
// a dictionary.
std::vector<spellcheck::ByteRange> hundred_thousand_ranges() {
  std::vector<spellcheck::ByteRange> ranges = spellcheck::new_word_list_checker({}).check(novel());
  if (ranges.size() > 100'000) ranges.resize(100'000);
  return ranges;
}

// Looks for the first space in the 64 bytes from the midpoint and returns the byte after it: with
// the space at offset 3 of the probe, that is midpoint + 4. With no space there, npos + 1 wraps to
// 0 and the result is the midpoint itself.
std::uint64_t middle_word_start(const Rope& text) {
  const std::string probe = text.slice(text.len_bytes() / 2, text.len_bytes() / 2 + 64);
  return text.len_bytes() / 2 + probe.find(' ') + 1;
}

// The clock stands still and nothing polls inside the loop, so no check is sent and the figure
// holds only the insertion and the marking. Deleting the character again gives each iteration the
// same text and position.
void BM_MarkSpellDirtyOneCharacter(benchmark::State& state) {
  OpenService service(novel(), novel_misspellings());
  const std::uint64_t at = middle_word_start(service.text);
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    service.type_at(at);
    const auto typed = std::chrono::steady_clock::now();
    service.delete_at(at);
    const auto deleted = std::chrono::steady_clock::now();
    // One typed character (with its rope insertion); the deletion that
    // keeps the text the same is timed apart and left out.
    (void)deleted;
    state.SetIterationTime(std::chrono::duration<double>(typed - started).count());
  }
  state.counters["misspelled"] = static_cast<double>(novel_misspellings().size());
}
BENCHMARK(BM_MarkSpellDirtyOneCharacter)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Each round starts with one check in flight. It is answered with nothing misspelled, then an edit
// marks the word again and the clock moves on, so the one timed poll both applies the reply and
// sends the next check. That check is what the next round receives, so a poll that sent none would
// leave the following try_recv empty.
void poll_applying_a_reply(benchmark::State& state, const std::vector<spellcheck::ByteRange>& misspelled) {
  OpenService service(novel(), misspelled);
  const std::uint64_t at = middle_word_start(service.text);
  // A check in flight for a typed word.
  service.type_at(at);
  service.clock.advance(std::chrono::seconds(1));
  service.state->poll_spellcheck(0, service.text.len_bytes(), service.text, nullptr);
  // The setup above has typed a character, so the first round deletes it. Edits alternate from
  // there, and the text is never more than one character longer than the novel.
  bool typed = true;
  for (auto _ : state) {
    auto check = std::get<spellcheck::Check>(*service.requests.try_recv());
    service.replies.send(spellcheck::Checked{check.ranges, {}, check.generation});
    if (typed) {
      service.delete_at(at);
    } else {
      service.type_at(at);
    }
    typed = !typed;
    service.clock.advance(std::chrono::seconds(1));
    const auto started = std::chrono::steady_clock::now();
    service.state->poll_spellcheck(0, service.text.len_bytes(), service.text, nullptr);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
  state.counters["misspelled"] = static_cast<double>(service.state->misspelled().size());
}

void BM_PollAppliesReplyAndSendsNext(benchmark::State& state) { poll_applying_a_reply(state, novel_misspellings()); }
BENCHMARK(BM_PollAppliesReplyAndSendsNext)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PollAppliesReplyAndSendsNext100kRanges(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count; the
  // static keeps the ranges from being computed again.
  static const std::vector<spellcheck::ByteRange> ranges = hundred_thousand_ranges();
  poll_applying_a_reply(state, ranges);
}
BENCHMARK(BM_PollAppliesReplyAndSendsNext100kRanges)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
