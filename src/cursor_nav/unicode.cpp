/*
 * Answers character questions for the boundary functions and lends them ICU break iterators. A
 * caller sets a Segmenter on a window's text and reads boundaries from its iterator; for graphemes
 * it also asks conjunct_joins_at about a boundary and moves on if a conjunct spans it. The
 * iterators belong to the thread, not to the Segmenter, so a second Segmenter of the same kind
 * would move the first one's iterator to another text.
 */
#include "cursor_nav/unicode.h"

#include <memory>

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include "core/log.h"
#include "core/utf8.h"

namespace tessary::cursor_nav::detail {
namespace {

constexpr const char* LOG_TARGET = "tessary::cursor_nav";

bool is_conjunct_linker(UChar32 c) {
  switch (c) {
    case 0x094D:  // Devanagari virama
    case 0x09CD:  // Bengali
    case 0x0ACD:  // Gujarati
    case 0x0B4D:  // Oriya
    case 0x0C4D:  // Telugu
    case 0x0D4D:  // Malayalam
      return true;
    default:
      return false;
  }
}

bool is_conjunct_consonant(UChar32 c) {
  // This range spans the blocks of all six scripts, so other text skips the ICU lookups. It also
  // holds scripts such as Tamil and Kannada, which the script switch below rejects.
  if (c < 0x0900 || c > 0x0D7F) return false;
  if (u_getIntPropertyValue(c, UCHAR_INDIC_SYLLABIC_CATEGORY) != U_INSC_CONSONANT) return false;
  UErrorCode status = U_ZERO_ERROR;
  UScriptCode script = uscript_getScript(c, &status);
  if (U_FAILURE(status)) return false;
  switch (script) {
    case USCRIPT_BENGALI:
    case USCRIPT_DEVANAGARI:
    case USCRIPT_GUJARATI:
    case USCRIPT_MALAYALAM:
    case USCRIPT_ORIYA:
    case USCRIPT_TELUGU:
      return true;
    default:
      return false;
  }
}

// Combining marks that may sit between the consonant, the linker and the next
// consonant without ending the conjunct: the zero-width joiner and extending
// characters with a non-zero combining class.
bool is_conjunct_extend(UChar32 c) {
  if (c == 0x200D) return true;
  // Viramas have a non-zero combining class too, so they would otherwise pass the test below as
  // plain marks.
  if (is_conjunct_linker(c)) return false;
  return u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_EXTEND && u_getCombiningClass(c) != 0;
}

icu::BreakIterator* create_iterator(Segmenter::Kind kind) {
  UErrorCode status = U_ZERO_ERROR;
  // The root locale keeps boundaries independent of the user's language settings. The unique_ptr
  // frees anything ICU returned along with a failure status.
  std::unique_ptr<icu::BreakIterator> iterator(
      kind == Segmenter::Kind::Grapheme ? icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status)
                                        : icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) {
    log::get(LOG_TARGET)->error("cannot create a break iterator: {}", u_errorName(status));
    return nullptr;
  }
  return iterator.release();
}

icu::BreakIterator* thread_iterator(Segmenter::Kind kind) {
  // Both kinds are created on a thread's first call, whichever is asked for. A failed creation is
  // not retried: that thread keeps getting null for that kind.
  thread_local std::unique_ptr<icu::BreakIterator> grapheme(create_iterator(Segmenter::Kind::Grapheme));
  thread_local std::unique_ptr<icu::BreakIterator> word(create_iterator(Segmenter::Kind::Word));
  return kind == Segmenter::Kind::Grapheme ? grapheme.get() : word.get();
}

}  // namespace

bool is_alphanumeric(UChar32 c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  std::int32_t category = u_charType(c);
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

bool contains_alphanumeric(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const utf8::Decoded c = utf8::next(text, i);
    // Invalid bytes never count as letters or digits; they are stepped over by the decoded length.
    if (c.valid && is_alphanumeric(static_cast<UChar32>(c.code_point))) return true;
    i += c.length;
  }
  return false;
}

// Looks at the consonant starting at `at`, then walks backwards. For KA, virama, SSA (three bytes
// each) and at = 6, it meets the virama at 3 and KA at 0 and returns true; without the virama it
// meets KA first and returns false. Reaching the start of the text without a consonant also gives
// false.
bool conjunct_joins_at(std::string_view text, std::size_t at) {
  if (at == 0 || at >= text.size()) return false;
  const utf8::Decoded after = utf8::next(text, at);
  if (!after.valid || !is_conjunct_consonant(static_cast<UChar32>(after.code_point))) return false;
  // Back over linkers and marks to the consonant that opens the conjunct; at
  // least one linker must lie between the two consonants.
  bool seen_linker = false;
  std::size_t position = at;
  while (position > 0) {
    position = utf8::previous(text, position);
    const utf8::Decoded decoded = utf8::next(text, position);
    if (!decoded.valid) return false;
    const auto c = static_cast<UChar32>(decoded.code_point);
    if (is_conjunct_linker(c)) {
      seen_linker = true;
    } else if (!is_conjunct_extend(c)) {
      return seen_linker && is_conjunct_consonant(c);
    }
  }
  return false;
}

// Opening the text as UTF-8 makes the iterator's boundaries byte offsets into it, so callers need
// no conversion from UTF-16.
Segmenter::Segmenter(Kind kind, std::string_view text) : iterator_(thread_iterator(kind)) {
  if (iterator_ == nullptr) return;
  UErrorCode status = U_ZERO_ERROR;
  // ICU wants a non-null pointer even for an empty text.
  utext_openUTF8(&text_, text.empty() ? "" : text.data(), static_cast<std::int64_t>(text.size()), &status);
  if (U_SUCCESS(status)) iterator_->setText(&text_, status);
  if (U_FAILURE(status)) {
    log::get(LOG_TARGET)->error("cannot segment text: {}", u_errorName(status));
    // Drops only this object's pointer, which sends the caller to its fallback; the thread still
    // owns the iterator, and the next Segmenter can try it again.
    iterator_ = nullptr;
  }
}

// Closes only the text handle. This also runs when the constructor returned early, where text_
// still has its initial value and closing does nothing.
Segmenter::~Segmenter() { utext_close(&text_); }

}  // namespace tessary::cursor_nav::detail
