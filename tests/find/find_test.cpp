#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corpus/corpus.h"
#include "find/find.h"

namespace tessary::find {
namespace {

using Matches = std::vector<FindMatch>;

// Records the render commands, or refuses them like a closed channel.
class FakeRenderSink : public FindRenderSink {
 public:
  bool accept = true;
  std::vector<FindSelection> selections;
  std::vector<std::pair<std::optional<std::size_t>, Matches>> match_sets;

  bool set_selection(std::uint64_t anchor, std::uint64_t head, std::uint8_t affinity) override {
    if (accept) selections.push_back({anchor, head, affinity});
    return accept;
  }
  bool set_find_matches(std::optional<std::size_t> current, std::vector<FindMatch> ranges) override {
    if (accept) match_sets.emplace_back(current, std::move(ranges));
    return accept;
  }
};

struct SearchCase {
  const char* text;
  const char* query;
  Matches matches;
};

class Search : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Search, FindsCaseInsensitiveMatchesAtOriginalOffsets) {
  const SearchCase& c = GetParam();
  FindState state;
  state.set_query(c.query, std::string_view(c.text), 1);
  EXPECT_EQ(state.matches, c.matches) << c.text << " / " << c.query;
  // The rope form searches the same text.
  FindState from_rope;
  from_rope.set_query(c.query, Rope(c.text), 1);
  EXPECT_EQ(from_rope.matches, c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Search,
    ::testing::Values(
        SearchCase{"aaaa", "aa", {{0, 2}, {2, 4}}},
        SearchCase{"hello Hello HELLO", "HELLO", {{0, 5}, {6, 11}, {12, 17}}},
        SearchCase{"anything", "", {}},
        SearchCase{"abc", "abcd", {}},
        // Lengths kept: the lower-cased text is searched directly.
        SearchCase{"Stra\xC3\x9F" "e STRASSE", "stra\xC3\x9F" "e", {{0, 7}}},
        SearchCase{"\xC3\x89t\xC3\xA9 \xC3\xA9T\xC3\x89", "\xC3\xA9t\xC3\xA9", {{0, 5}, {6, 11}}},
        // U+0130 lower-cases to two characters: the text is compared one
        // character at a time; the İ matches nothing, the rest as usual.
        SearchCase{"\xC4\xB0stanbul ISTANBUL", "stanbul", {{2, 9}, {11, 18}}},
        SearchCase{"\xC4\xB0i", "i", {{2, 3}}},
        SearchCase{"\xC4\xB0i", "\xC4\xB0", {}},
        // The Kelvin sign (three bytes) lower-cases to a one-byte k.
        SearchCase{"5\xE2\x84\xAA and k", "k", {{1, 4}, {9, 10}}},
        // A growing and a shrinking character side by side keep the total
        // length; offsets must still be those of the original.
        SearchCase{"\xC4\xB0\xE2\x84\xAA\xC8\xBA x k", "k", {{2, 5}, {10, 11}}},
        SearchCase{"\xC4\xB0 aa aaa", "aa", {{3, 5}, {6, 8}}}));

TEST(FoldCase, UsesFullLowerCasingWithTheFinalSigma) {
  EXPECT_EQ(fold_case("HELLO"), "hello");
  // İ becomes i and a combining dot above; ΟΔΟΣ ends in a final sigma.
  EXPECT_EQ(fold_case("\xC4\xB0"), "i\xCC\x87");
  EXPECT_EQ(fold_case("\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3"), "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82");
  FindState state;
  state.set_query("\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", std::string_view("\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"), 0);
  EXPECT_EQ(state.query_folded, "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82");
  EXPECT_EQ(state.matches, (Matches{{0, 8}}));
}

class FindStepping : public ::testing::Test {
 protected:
  // Matches at 4, 12 and 20.
  Rope text{"one the two the six the end"};
  FindState state;
  FakeRenderSink sink;

  FindTarget target(std::uint64_t head, std::uint64_t version = 1) { return FindTarget{text, version, head, 1}; }
  std::optional<FindSelection> step(std::uint64_t head, bool forward) {
    FindTarget t = target(head);
    return find_step(state, &t, forward, &sink);
  }
};

TEST_F(FindStepping, WithoutACurrentMatchStartsAtTheCaretWhateverTheDirection) {
  state.set_query("THE", text, 1);
  EXPECT_EQ(step(5, true), (FindSelection{12, 15, 1}));
  state.set_query("the", text, 1);
  EXPECT_EQ(step(0, false), (FindSelection{4, 7, 1}));
  // After the last match: the last one, without wrapping.
  state.set_query("the", text, 1);
  EXPECT_EQ(step(26, true), (FindSelection{20, 23, 1}));
  EXPECT_EQ(state.current, 2u);
}

TEST_F(FindStepping, StepsForwardAndBackWithWrapAround) {
  state.set_query("the", text, 1);
  EXPECT_EQ(step(0, true)->anchor, 4u);
  EXPECT_EQ(step(0, true)->anchor, 12u);
  EXPECT_EQ(step(0, true)->anchor, 20u);
  EXPECT_EQ(step(0, true)->anchor, 4u);   // wraps to the first
  EXPECT_EQ(step(0, false)->anchor, 20u); // and back to the last
  EXPECT_EQ(step(0, false)->anchor, 12u);
  EXPECT_EQ(sink.selections.size(), 6u);
  EXPECT_EQ(sink.selections.back(), (FindSelection{12, 15, 1}));
}

TEST_F(FindStepping, NoMatchesOrNoTargetChangeNothing) {
  state.set_query("", text, 1);
  state.results_changed = false;
  EXPECT_FALSE(step(0, true));
  EXPECT_FALSE(state.results_changed);
  state.set_query("zzz", text, 1);
  state.results_changed = false;
  EXPECT_FALSE(step(0, true));
  EXPECT_FALSE(state.current);
  EXPECT_FALSE(state.results_changed);
  state.set_query("the", text, 1);
  EXPECT_FALSE(find_step(state, nullptr, true, &sink));
  EXPECT_FALSE(state.current);
  EXPECT_TRUE(sink.selections.empty());
}

TEST_F(FindStepping, AMissingOrRefusingRendererDropsTheCommandsButTheSelectionStillApplies) {
  state.set_query("the", text, 1);
  FindTarget t = target(0);
  EXPECT_EQ(find_step(state, &t, true, nullptr), (FindSelection{4, 7, 1}));
  sink.accept = false;
  EXPECT_EQ(find_step(state, &t, true, &sink), (FindSelection{12, 15, 1}));
  EXPECT_EQ(publish_find_results(state, &sink), (FindCounter{1, 3}));
  EXPECT_TRUE(sink.match_sets.empty());
  EXPECT_FALSE(state.results_changed);
}

TEST_F(FindStepping, TheRawEditorKeepsItsAffinity) {
  state.set_query("the", text, 1);
  FindTarget raw{text, 1, 0, 0};
  EXPECT_EQ(find_step(state, &raw, true, &sink), (FindSelection{4, 7, 0}));
  EXPECT_EQ(sink.selections.back().affinity, 0);
}

TEST_F(FindStepping, ResultsArePublishedOnceAfterEachChange) {
  state.set_query("the", text, 1);
  EXPECT_EQ(publish_find_results(state, &sink), (FindCounter{std::nullopt, 3}));
  EXPECT_FALSE(publish_find_results(state, &sink));
  step(0, true);
  EXPECT_EQ(publish_find_results(state, &sink), (FindCounter{0, 3}));
  ASSERT_EQ(sink.match_sets.size(), 2u);
  EXPECT_EQ(sink.match_sets[1].first, 0u);
  EXPECT_EQ(sink.match_sets[1].second, (Matches{{4, 7}, {12, 15}, {20, 23}}));
}

TEST_F(FindStepping, NeverStepsThroughMatchesOfAnOlderText) {
  state.set_query("the", text, 1);
  step(0, true);
  step(0, true);
  ASSERT_EQ(state.current, 1u);
  // The text changes while the find bar is closed: the old matches (4, 12,
  // 20) no longer lie on "the".
  text.insert(0, "THE ");
  FindTarget edited{text, 2, 0, 1};
  std::optional<FindSelection> selection = find_step(state, &edited, true, &sink);
  // Searched again, the step starts from the caret in the new text.
  EXPECT_EQ(selection, (FindSelection{0, 3, 1}));
  EXPECT_EQ(state.text_version, 2u);
  EXPECT_EQ(state.matches, (Matches{{0, 3}, {8, 11}, {16, 19}, {24, 27}}));
  EXPECT_EQ(state.current, 0u);
  EXPECT_EQ(text.slice(selection->anchor, selection->head), "THE");
}

TEST_F(FindStepping, RefreshSearchesAgainOnlyWhenTheTextChanged) {
  state.set_query("the", text, 1);
  step(0, true);
  state.results_changed = false;
  EXPECT_FALSE(state.refresh(target(0, 1)));
  EXPECT_EQ(state.current, 0u);
  text.remove(0, 4);
  EXPECT_TRUE(state.refresh(target(0, 2)));
  EXPECT_FALSE(state.current);
  EXPECT_TRUE(state.results_changed);
  EXPECT_EQ(state.matches, (Matches{{0, 3}, {8, 11}, {16, 19}}));
  // An empty query is never searched again.
  state.set_query("", text, 2);
  EXPECT_FALSE(state.refresh(target(0, 3)));
}

TEST(FindCorpus, RopeAndStringSearchesAgreeOnTheCorpus) {
  const std::string corpus = corpus::generate_novel();
  FindState from_string;
  from_string.set_query("The", std::string_view(corpus), 0);
  FindState from_rope;
  from_rope.set_query("The", Rope(corpus), 0);
  EXPECT_GT(from_string.matches.size(), 1000u);
  EXPECT_EQ(from_string.matches, from_rope.matches);
  for (const FindMatch& match : from_rope.matches) {
    std::string found = corpus.substr(match.start, match.end - match.start);
    ASSERT_TRUE(found == "the" || found == "The" || found == "THE") << found;
  }
}

}  // namespace
}  // namespace tessary::find
