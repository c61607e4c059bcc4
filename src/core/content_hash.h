#pragma once
// The fingerprint of a document's text stored in session.toml, so that a
// remembered caret position is only used for the text it was recorded for.
// SipHash-2-4 with an all-zero key over the UTF-8 bytes followed by one 0xFF
// byte: "" gives 0x20dd4eb33d9590f2 and "abc" 0x8d4ae0d26b4dbbe0.

#include <cstdint>
#include <string_view>

namespace tessary {

class Rope;

// Hashes text given in pieces (a rope's chunks) without joining them.
class ContentHasher {
 public:
  void update(std::string_view bytes);
  // The hash of everything given so far, with the closing 0xFF byte.
  std::uint64_t finish() const;

 private:
  void compress(std::uint64_t block);

  std::uint64_t v0_ = 0x736f6d6570736575ull;
  std::uint64_t v1_ = 0x646f72616e646f6dull;
  std::uint64_t v2_ = 0x6c7967656e657261ull;
  std::uint64_t v3_ = 0x7465646279746573ull;
  std::uint64_t tail_ = 0;       // bytes not yet making a whole block
  unsigned tail_length_ = 0;     // 0 to 7
  std::uint64_t total_length_ = 0;
};

std::uint64_t compute_content_hash(std::string_view text);
std::uint64_t compute_content_hash(const Rope& text);

}  // namespace tessary
