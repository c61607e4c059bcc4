#pragma once
// Spell checkers: which byte ranges of a text are misspelled, and which
// replacements exist for one word. A checker is built once on the
// "spellcheck" thread and used only there. Nothing here knows of documents,
// generations or ignored words.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "spellcheck/ranges.h"

namespace tessary::spellcheck {

class SpellChecker {
 public:
  virtual ~SpellChecker() = default;
  // The misspelled words of `text` as half-open byte ranges on character
  // boundaries, in the order they were found.
  virtual std::vector<ByteRange> check(std::string_view text) = 0;
  // Replacements for one word, best first.
  virtual std::vector<std::string> suggest(std::string_view word) = 0;
  // The language tag the checker was made for.
  virtual std::string language() const = 0;
};

// Maps a UTF-16 range (start, length in code units) of a UTF-8 text to its
// byte range; none when either end falls inside a surrogate pair or beyond
// the text.
std::optional<ByteRange> utf16_range_to_utf8(std::string_view text, std::uint64_t start, std::uint64_t length);

// Judges words against a set of lower-cased words; with an empty set every
// word is misspelled.
class WordListChecker final : public SpellChecker {
 public:
  explicit WordListChecker(std::unordered_set<std::string> words) : words_(std::move(words)) {}

  std::vector<ByteRange> check(std::string_view text) override { return check_words(text); }
  std::vector<std::string> suggest(std::string_view) override { return {}; }
  std::string language() const override { return "en_US"; }

  std::vector<ByteRange> check_words(std::string_view text) const;

 private:
  std::unordered_set<std::string> words_;
};

WordListChecker new_word_list_checker(const std::vector<std::string>& words);

// Reports nothing: spelling is off when no dictionary could be had.
class SilentChecker final : public SpellChecker {
 public:
  std::vector<ByteRange> check(std::string_view) override { return {}; }
  std::vector<std::string> suggest(std::string_view) override { return {}; }
  std::string language() const override { return {}; }
};

// One dictionary that judges single words, as a spelling library offers it.
class WordDictionary {
 public:
  virtual ~WordDictionary() = default;
  // True for a known word; an error counts as known.
  virtual bool knows(std::string_view word) = 0;
  virtual std::vector<std::string> suggest(std::string_view word) = 0;
};

// A checker over a dictionary of single words: the text is cut into word
// segments, each segment with a letter is judged, and the verdicts are
// remembered, since a long text uses the same few thousand words again and
// again.
class DictionaryChecker final : public SpellChecker {
 public:
  // Past this many remembered words the memo starts over.
  static constexpr std::size_t MEMO_LIMIT = 200'000;

  DictionaryChecker(std::unique_ptr<WordDictionary> dictionary, std::string language)
      : dictionary_(std::move(dictionary)), language_(std::move(language)) {}

  std::vector<ByteRange> check(std::string_view text) override;
  std::vector<std::string> suggest(std::string_view word) override { return dictionary_->suggest(word); }
  std::string language() const override { return language_; }

  std::size_t memo_size() const { return memo_.size(); }

 private:
  bool knows(std::string_view word);

  std::unique_ptr<WordDictionary> dictionary_;
  std::string language_;
  struct WordHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view word) const { return std::hash<std::string_view>{}(word); }
  };
  std::unordered_map<std::string, bool, WordHash, std::equal_to<>> memo_;
};

}  // namespace tessary::spellcheck
