#include "find/search.h"

#include <algorithm>
#include <functional>
#include <limits>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/edits.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "core/log.h"
#include "core/utf8.h"

namespace tessary::find {
namespace {

constexpr const char* LOG_TARGET = "tessary::find";
// Stands for a character that matches nothing: one whose lower case is
// several characters, or an invalid byte.
constexpr char32_t NO_MATCH = 0xFFFFFFFF;

// The lower-cased text, and whether every character kept its byte length.
struct Folded {
  std::string text;
  bool same_lengths = true;
  bool ok = true;
};

Folded fold_with_edits(std::string_view text) {
  Folded folded;
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    // Beyond what ICU takes in one call; the character-by-character
    // comparison has no such limit.
    folded.ok = false;
    return folded;
  }
  folded.text.reserve(text.size());
  icu::StringByteSink<std::string> sink(&folded.text);
  icu::Edits edits;
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())), sink,
                            &edits, status);
  if (U_FAILURE(status)) {
    log::get(LOG_TARGET)->warn("lower-casing failed: {}", u_errorName(status));
    folded.ok = false;
    return folded;
  }
  // The fine iterator reports every changed character on its own, so a
  // growing character next to a shrinking one is not hidden by a sum.
  icu::Edits::Iterator changes = edits.getFineChangesIterator();
  while (changes.next(status)) {
    if (changes.hasChange() && changes.oldLength() != changes.newLength()) {
      folded.same_lengths = false;
      break;
    }
  }
  if (U_FAILURE(status)) folded.same_lengths = false;
  return folded;
}

// The lower case of one character taken by itself (no final-sigma context),
// when it is exactly one character; NO_MATCH otherwise.
char32_t lower_single(UChar32 character) {
  if (character < 0) return NO_MATCH;
  if (character < 0x80) {
    return character >= 'A' && character <= 'Z' ? static_cast<char32_t>(character + ('a' - 'A'))
                                                 : static_cast<char32_t>(character);
  }
  UChar source[2];
  std::int32_t source_length = 0;
  UBool error = false;
  U16_APPEND(source, source_length, 2, character, error);
  if (error) return NO_MATCH;
  UChar lowered[8];
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t length = u_strToLower(lowered, 8, source, source_length, "", &status);
  if (U_FAILURE(status) || length <= 0) return NO_MATCH;
  std::int32_t position = 0;
  UChar32 first = 0;
  U16_NEXT(lowered, position, length, first);
  return position == length ? static_cast<char32_t>(first) : NO_MATCH;
}

std::vector<char32_t> decode(std::string_view text) {
  std::vector<char32_t> characters;
  std::size_t position = 0;
  while (position < text.size()) {
    const utf8::Decoded character = utf8::next(text, position);
    characters.push_back(character.valid ? character.code_point : NO_MATCH);
    position += character.length;
  }
  return characters;
}

bool continues_character(std::string_view text, std::size_t at) {
  return at < text.size() && utf8::is_continuation_byte(text[at]);
}

// Every character kept its length, so the lower-cased text has the original's
// offsets. A query holding stray bytes could still meet the text inside a
// character; such a place is no match.
std::vector<FindMatch> find_plain(std::string_view folded_text, std::string_view query_folded) {
  std::vector<FindMatch> matches;
  std::size_t at = folded_text.find(query_folded);
  while (at != std::string_view::npos) {
    std::size_t end = at + query_folded.size();
    if (continues_character(folded_text, at) || continues_character(folded_text, end)) {
      at = folded_text.find(query_folded, at + 1);
      continue;
    }
    matches.push_back({at, end});
    at = folded_text.find(query_folded, end);
  }
  return matches;
}

// Compares character by character on the original text, so that offsets stay
// those of the original even where lower-casing changes lengths.
std::vector<FindMatch> find_by_character(std::string_view text, std::string_view query_folded) {
  std::vector<char32_t> query = decode(query_folded);
  std::vector<char32_t> lowered;
  std::vector<std::uint64_t> offsets;  // offsets[i]: where character i starts; one more for the end
  lowered.reserve(text.size());
  offsets.reserve(text.size() + 1);
  std::size_t position = 0;
  while (position < text.size()) {
    offsets.push_back(position);
    const utf8::Decoded character = utf8::next(text, position);
    lowered.push_back(character.valid ? lower_single(static_cast<UChar32>(character.code_point)) : NO_MATCH);
    position += character.length;
  }
  offsets.push_back(text.size());

  std::vector<FindMatch> matches;
  if (query.empty() || std::find(query.begin(), query.end(), NO_MATCH) != query.end()) return matches;
  std::boyer_moore_horspool_searcher searcher(query.begin(), query.end());
  auto from = lowered.begin();
  while (true) {
    auto [first, last] = searcher(from, lowered.end());
    if (first == lowered.end()) break;
    auto start = static_cast<std::size_t>(first - lowered.begin());
    auto end = static_cast<std::size_t>(last - lowered.begin());
    matches.push_back({offsets[start], offsets[end]});
    from = last;
  }
  return matches;
}

}  // namespace

std::string fold_case(std::string_view text) {
  Folded folded = fold_with_edits(text);
  if (!folded.ok) return std::string(text);
  return std::move(folded.text);
}

std::vector<FindMatch> find_matches(std::string_view text, std::string_view query_folded) {
  if (query_folded.empty()) return {};
  Folded folded = fold_with_edits(text);
  if (folded.ok && folded.same_lengths) return find_plain(folded.text, query_folded);
  return find_by_character(text, query_folded);
}

}  // namespace tessary::find
