#include "words/word_count.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include <unicode/uchar.h>

#include "core/utf8.h"

namespace tessary::words {
namespace {

// Word characters among the ASCII bytes: letters, digits and the apostrophe.
constexpr std::array<bool, 128> ascii_word_table() {
  std::array<bool, 128> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = true;
  table['\''] = true;
  return table;
}
constexpr std::array<bool, 128> ASCII_WORD = ascii_word_table();

// Counts words over text given in pieces. The rope splits its chunks on
// character boundaries, so a piece never ends inside a character; an invalid
// byte is a separator like any other non-word character.
class WordCounter {
 public:
  void feed(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    std::size_t position = 0;
    while (position < n) {
      std::uint8_t byte = bytes[position];
      bool word = false;
      if (byte < 0x80) {
        word = ASCII_WORD[byte];
        ++position;
      } else {
        const utf8::Decoded character = utf8::next(text, position);
        word = character.valid && is_word_character(character.code_point);
        position += character.length;
      }
      if (word && !in_word_ && count_ < std::numeric_limits<std::uint64_t>::max()) ++count_;
      in_word_ = word;
    }
  }

  // Ends the current word: what follows starts a new one.
  void separate() { in_word_ = false; }

  std::uint32_t count() const {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(count_, std::numeric_limits<std::uint32_t>::max()));
  }

 private:
  bool in_word_ = false;
  std::uint64_t count_ = 0;
};

}  // namespace

bool is_word_character(char32_t character) {
  if (character < 0x80) return ASCII_WORD[character];
  if (character == 0x2019) return true;
  auto c = static_cast<UChar32>(character);
  if (u_isUAlphabetic(c)) return true;
  std::int8_t type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::uint32_t count_words(std::string_view text) {
  WordCounter counter;
  counter.feed(text);
  return counter.count();
}

std::uint32_t word_count(const Rope& source) {
  WordCounter counter;
  source.for_each_chunk(0, source.len_bytes(), [&](std::string_view piece, std::uint64_t) {
    counter.feed(piece);
    return true;
  });
  return counter.count();
}

std::uint32_t word_count(const document::Document& document) {
  const document::BlockList& blocks = document.blocks();
  auto skipped = [&](std::uint64_t line) {
    if (blocks.empty()) return false;
    std::size_t index = static_cast<std::size_t>(std::min<std::uint64_t>(line, blocks.size() - 1));
    return blocks[index].kind.is(document::BlockTag::CodeBlock);
  };
  // Walk the text chunk by chunk, line by line: the line feed separates words,
  // so counting each counted line on its own is counting them in one stream
  // with the skipped lines left out.
  WordCounter counter;
  std::uint64_t line = 0;
  bool skipping = skipped(0);
  document.text().for_each_chunk(0, document.len(), [&](std::string_view piece, std::uint64_t) {
    std::size_t position = 0;
    while (position < piece.size()) {
      const void* found = std::memchr(piece.data() + position, '\n', piece.size() - position);
      std::size_t line_end =
          found == nullptr ? piece.size() : static_cast<std::size_t>(static_cast<const char*>(found) - piece.data());
      if (!skipping) counter.feed(piece.substr(position, line_end - position));
      if (found == nullptr) break;
      counter.separate();
      position = line_end + 1;
      ++line;
      skipping = skipped(line);
    }
    return true;
  });
  return counter.count();
}

}  // namespace tessary::words
