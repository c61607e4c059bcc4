/*
 * Derives the strings a manuscript prints beside its text from the author settings, a title and a
 * word count. Trimming, word splitting and keyword picking all step through the UTF-8 text with
 * the same two decoding helpers, so they agree on where a character ends and what white space is.
 * shunn_fields settles the title first, because the keyword is taken from it. The word count stays
 * exact in the fields and is rounded only when word_count_line formats it.
 */
#include "export/shunn_fields.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <limits>

#include "words/word_count.h"

namespace tessary::exporting {
namespace {

// One code point and its byte range, `end` exclusive. The code is negative where the bytes are not
// valid UTF-8.
struct Character {
  UChar32 code;
  std::size_t start;
  std::size_t end;
};

// `at` must lie below the size of the text, since U8_NEXT reads a byte before it checks the
// length. Malformed bytes still move `end` forward, so a loop that steps to `end` finishes.
Character character_at(std::string_view text, std::size_t at) {
  Character character{0, at, at};
  auto offset = static_cast<std::int32_t>(at);
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), offset, static_cast<std::int32_t>(text.size()),
          character.code);
  character.end = static_cast<std::size_t>(offset);
  return character;
}

// The character that ends at `end`.
Character character_before(std::string_view text, std::size_t end) {
  // `end` must be above 0: U8_PREV steps back before it checks the lower bound.
  auto offset = static_cast<std::int32_t>(end);
  UChar32 code = 0;
  U8_PREV(reinterpret_cast<const std::uint8_t*>(text.data()), 0, offset, code);
  return {code, static_cast<std::size_t>(offset), end};
}

// Malformed bytes count as text, so trimming stops at them instead of removing them.
bool is_white_space(UChar32 code) { return code >= 0 && u_hasBinaryProperty(code, UCHAR_WHITE_SPACE) != 0; }

// The number categories add what is not alphabetic, such as "7" or "½".
bool is_letter_or_digit(UChar32 code) {
  if (code < 0) return false;
  if (u_hasBinaryProperty(code, UCHAR_ALPHABETIC) != 0) return true;
  const std::int8_t category = u_charType(code);
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

// The runs of text between white space.
std::vector<std::string_view> words_of(std::string_view text) {
  // The views point into `text` and are valid only as long as its buffer.
  std::vector<std::string_view> words;
  std::size_t start = 0;
  bool in_word = false;
  for (std::size_t at = 0; at < text.size();) {
    const Character character = character_at(text, at);
    const bool space = is_white_space(character.code);
    // A word is stored on reaching the space after it; one that runs to the end is added after the
    // loop.
    if (space && in_word) words.push_back(text.substr(start, at - start));
    if (!space && !in_word) start = at;
    in_word = !space;
    at = character.end;
  }
  if (in_word) words.push_back(text.substr(start));
  return words;
}

// The root locale keeps the result independent of the user's language. The mapping can lengthen
// the text: "ß" becomes "SS".
std::string upper(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  unicode.toUpper(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

std::string lower(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

std::string with_thousands(std::uint64_t value) {
  std::string digits = std::to_string(value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 12500 has three left at i =
    // 2, giving "12,500". At i = 0 it is held back, so 500 gets no leading comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string trim_white_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const Character character = character_at(text, start);
    if (!is_white_space(character.code)) break;
    start = character.end;
  }
  std::size_t end = text.size();
  // Bounded by `start`, so a text of nothing but white space gives an empty string.
  while (end > start) {
    const Character character = character_before(text, end);
    if (!is_white_space(character.code)) break;
    end = character.start;
  }
  return std::string(text.substr(start, end - start));
}

// For `The "Long" Road`, "The" is skipped as an article and `"Long"` loses its quotes, giving
// "LONG".
std::string title_keyword(std::string_view title) {
  for (std::string_view word : words_of(title)) {
    while (!word.empty()) {
      const Character first = character_at(word, 0);
      if (is_letter_or_digit(first.code)) break;
      word.remove_prefix(first.end);
    }
    while (!word.empty()) {
      const Character last = character_before(word, word.size());
      if (is_letter_or_digit(last.code)) break;
      word.remove_suffix(word.size() - last.start);
    }
    // A word of punctuation only, such as a lone dash, has been stripped to nothing.
    if (word.empty()) continue;
    const std::string folded = lower(word);
    if (folded == "the" || folded == "an" || folded == "a") continue;
    return upper(word);
  }
  // Reached by titles such as "The", which gives "THE".
  return upper(trim_white_space(title));
}

std::uint64_t rounded_word_count(std::uint32_t count) {
  const std::uint64_t step = count < 1500 ? 100 : count < 20000 ? 500 : 1000;
  // 64 bits: the sum passes 32 bits for counts near the saturated maximum.
  const std::uint64_t halfway = std::uint64_t{count} + step / 2;
  // Adding half a step and dropping the remainder rounds halves up: 1750 becomes 2000 and stays
  // there, while 1749 becomes 1999 and falls to 1500.
  return halfway - halfway % step;
}

std::string word_count_line(std::uint32_t count) {
  return "about " + with_thousands(rounded_word_count(count)) + " words";
}

std::uint32_t total_word_count(std::span<const NamedDocument> documents) {
  constexpr std::uint64_t MAX = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t total = 0;
  for (const NamedDocument& named : documents) {
    // Capped after each document, so the cast below loses nothing.
    total = std::min(MAX, total + words::count_words(named.document.text));
  }
  return static_cast<std::uint32_t>(total);
}

ShunnFields shunn_fields(const settings::Settings& settings, const std::optional<std::string>& configured_title,
                         std::string_view manuscript_name, std::uint32_t word_count) {
  // Unset settings and blank ones both become empty, so the fallbacks below treat them alike.
  const auto trimmed = [](const std::optional<std::string>& value) {
    return value ? trim_white_space(*value) : std::string();
  };
  ShunnFields fields;
  const std::string author = trimmed(settings.author_name);
  const std::string pen_name = trimmed(settings.pen_name);
  fields.byline = pen_name.empty() ? author : pen_name;
  // Taken from the author's name even when the byline is a pen name.
  const std::vector<std::string_view> names = words_of(author);
  if (!names.empty()) fields.surname = std::string(names.back());
  const std::string title = trimmed(configured_title);
  fields.title = title.empty() ? trim_white_space(manuscript_name) : title;
  fields.keyword = title_keyword(fields.title);

  // The contact lines keep this order: name, address, phone, email. Empty ones are left out, so no
  // gaps appear.
  if (!author.empty()) fields.contact_lines.push_back(author);
  if (settings.contact_address) {
    std::string_view address = *settings.contact_address;
    while (true) {
      const std::size_t feed = address.find('\n');
      // Without a further line feed, substr takes the rest, so the last address line is kept
      // before the loop ends.
      std::string_view line = address.substr(0, feed);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      std::string kept = trim_white_space(line);
      if (!kept.empty()) fields.contact_lines.push_back(std::move(kept));
      if (feed == std::string_view::npos) break;
      address.remove_prefix(feed + 1);
    }
  }
  if (std::string phone = trimmed(settings.contact_phone); !phone.empty()) {
    fields.contact_lines.push_back(std::move(phone));
  }
  if (std::string email = trimmed(settings.contact_email); !email.empty()) {
    fields.contact_lines.push_back(std::move(email));
  }
  fields.word_count = word_count;
  return fields;
}

}  // namespace tessary::exporting
