#include "neuro/pause_context.h"

#include <algorithm>

#include "core/utf8.h"
#include "rope/rope.h"

namespace tessary::neuro {
namespace {

bool ends_sentence(unsigned char byte) {
  return byte == '.' || byte == '!' || byte == '?' || byte == ':' || byte == ';';
}

// Decides the context from the byte reader of either kind of text. Only ASCII
// characters matter: a character of several bytes is "anything else" before
// the caret and never a sentence mark before a space, so looking at single
// bytes is enough once the caret sits on a character boundary.
template <class ByteAt, class IsBoundary>
PauseContext classify(std::uint64_t length, std::uint64_t caret, ByteAt byte_at,
                      IsBoundary is_boundary) {
  if (caret == 0 || length == 0) return PauseContext::Paragraph;
  caret = std::min(caret, length);
  // A UTF-8 sequence is at most four bytes long.
  for (int step = 0; step < 3 && caret > 0 && !is_boundary(caret); ++step) --caret;
  if (caret == 0) return PauseContext::Paragraph;

  const unsigned char previous = byte_at(caret - 1);
  if (previous == '\n') return PauseContext::Paragraph;
  if (previous == ' ' || previous == '\t') {
    if (caret >= 2 && ends_sentence(byte_at(caret - 2))) return PauseContext::Sentence;
    return PauseContext::Word;
  }
  return PauseContext::MidWord;
}

}  // namespace

PauseContext TextBeforeCaret::pause_context() const {
  if (rope_ != nullptr) {
    const Rope& rope = *rope_;
    return classify(
        rope.len_bytes(), caret_, [&](std::uint64_t at) { return rope.byte_at(at); },
        [&](std::uint64_t at) { return rope.is_char_boundary(at); });
  }
  const std::string_view text = view_;
  return classify(
      text.size(), caret_, [&](std::uint64_t at) { return static_cast<unsigned char>(text[at]); },
      [&](std::uint64_t at) {
        return at >= text.size() || !utf8::is_continuation_byte(text[at]);
      });
}

}  // namespace tessary::neuro
