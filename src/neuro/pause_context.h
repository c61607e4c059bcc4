#pragma once
// Where the writer picked up again after a pause: at the start of a paragraph,
// after a sentence, between words or in the middle of a word. Decided from at
// most the two characters before the caret, so it costs the same anywhere in
// a long document.

#include <cstdint>
#include <string_view>

namespace tessary {
class Rope;
}

namespace tessary::neuro {

enum class PauseContext : std::uint8_t {
  Paragraph = 0,
  Sentence = 1,
  Word = 2,
  MidWord = 3,
};

// The byte value that stands for "no pause seen yet" where the context is
// stored as a byte (the heat-floor table has an entry for it).
inline constexpr std::uint8_t PAUSE_CONTEXT_NONE = 4;

// The text just before the caret, read only when a pause has ended. It refers
// to the text it was made from and must not outlive it. The caret is clamped
// to the text and, when it falls inside a UTF-8 sequence, taken as the start
// of that character.
class TextBeforeCaret {
 public:
  TextBeforeCaret(std::string_view text, std::uint64_t caret) : view_(text), caret_(caret) {}
  TextBeforeCaret(const Rope& text, std::uint64_t caret) : rope_(&text), caret_(caret) {}

  PauseContext pause_context() const;

 private:
  std::string_view view_;
  const Rope* rope_ = nullptr;
  std::uint64_t caret_;
};

}  // namespace tessary::neuro
