/*
 * Cuts text into word segments and reports, as byte ranges, those that hold a letter and are
 * unknown to a word source. One checker compares case-folded segments with a fixed set; the other
 * asks a dictionary and remembers its verdicts. A separate conversion turns UTF-16 ranges into
 * byte ranges.
 */
#include "spellcheck/checker.h"

#include "core/utf8.h"
#include "find/search.h"
#include "spellcheck/word_segments.h"

namespace tessary::spellcheck {

std::optional<ByteRange> utf16_range_to_utf8(std::string_view text, std::uint64_t start, std::uint64_t length) {
  const std::uint64_t end = start + length;
  std::optional<std::uint64_t> start_byte;
  std::uint64_t units = 0;
  std::size_t at = 0;
  // Every character start and the end of the text are looked at.
  for (;;) {
    // For "a", a four-byte character and "b", start 1 and length 2 give bytes [1, 5), as units
    // jumps from 1 to 3. A start of 2 is never met, so the result is none.
    if (units == start && !start_byte) start_byte = at;
    if (units == end && start_byte) return ByteRange{*start_byte, at};
    if (at >= text.size() || units > end) return std::nullopt;
    const utf8::Decoded decoded = utf8::next(text, at);
    units += decoded.valid && decoded.code_point >= 0x10000 ? 2 : 1;
    at += decoded.length;
  }
}

std::vector<ByteRange> WordListChecker::check_words(std::string_view text) const {
  std::vector<ByteRange> misspelled;
  for_each_segment(text, [&](std::size_t start, std::size_t end) {
    const std::string_view segment = text.substr(start, end - start);
    if (has_letter(segment) && (words_.empty() || !words_.contains(find::fold_case(segment)))) {
      misspelled.emplace_back(start, end);
    }
    return true;
  });
  return misspelled;
}

WordListChecker new_word_list_checker(const std::vector<std::string>& words) {
  std::unordered_set<std::string> set;
  for (const std::string& word : words) set.insert(find::fold_case(word));
  return WordListChecker(std::move(set));
}

bool DictionaryChecker::knows(std::string_view word) {
  // Looked up without building a key string for the common, remembered case.
  if (auto found = memo_.find(word); found != memo_.end()) return found->second;
  const bool known = dictionary_->knows(word);
  // Clearing before the insert keeps the memo from growing past MEMO_LIMIT. Keys keep their case,
  // so "Word" and "word" are judged apart.
  if (memo_.size() >= MEMO_LIMIT) memo_.clear();
  memo_.emplace(std::string(word), known);
  return known;
}

std::vector<ByteRange> DictionaryChecker::check(std::string_view text) {
  std::vector<ByteRange> misspelled;
  for_each_segment(text, [&](std::size_t start, std::size_t end) {
    const std::string_view segment = text.substr(start, end - start);
    if (has_letter(segment) && !knows(segment)) misspelled.emplace_back(start, end);
    return true;
  });
  return misspelled;
}

}  // namespace tessary::spellcheck
