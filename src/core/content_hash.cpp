/*
 * Computes a 64-bit fingerprint of text that may arrive in pieces of any size. Whole eight-byte
 * blocks are mixed into four state words, while up to seven leftover bytes wait in the tail for
 * the next piece, so where the pieces were cut does not change the result. Flat text and ropes go
 * through the same hasher.
 */
#include "core/content_hash.h"

#include <bit>
#include <cstring>

#include "rope/rope.h"

namespace tessary {

namespace {

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
};

// Uses memcpy because the address may be unaligned, and swaps on big-endian machines so that a
// block equals one gathered byte by byte in the tail.
std::uint64_t load_little_endian(const unsigned char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

}  // namespace

void ContentHasher::compress(std::uint64_t block) {
  SipState state{v0_, v1_, v2_, v3_};
  state.v3 ^= block;
  state.round();
  state.round();
  state.v0 ^= block;
  v0_ = state.v0, v1_ = state.v1, v2_ = state.v2, v3_ = state.v3;
}

void ContentHasher::update(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t size = text.size();
  total_length_ += size;
  std::size_t index = 0;
  // Complete a block begun by an earlier piece.
  while (tail_length_ != 0 && index < size) {
    tail_ |= static_cast<std::uint64_t>(bytes[index++]) << (8 * tail_length_);
    if (++tail_length_ == 8) {
      compress(tail_);
      tail_ = 0;
      tail_length_ = 0;
    }
  }
  // Loaded only after the loop above, since compress changes the members. With 3 bytes pending, a
  // 10-byte piece gives 5 to the waiting block and leaves 5 for the last loop.
  SipState state{v0_, v1_, v2_, v3_};
  for (; index + 8 <= size; index += 8) {
    std::uint64_t block = load_little_endian(bytes + index);
    state.v3 ^= block;
    state.round();
    state.round();
    state.v0 ^= block;
  }
  v0_ = state.v0, v1_ = state.v1, v2_ = state.v2, v3_ = state.v3;
  for (; index < size; ++index) {
    tail_ |= static_cast<std::uint64_t>(bytes[index]) << (8 * tail_length_);
    ++tail_length_;
  }
}

std::uint64_t ContentHasher::finish() const {
  // Closing a copy leaves this hasher able to take more text.
  ContentHasher closing = *this;
  const char terminator = static_cast<char>(0xFF);
  closing.update(std::string_view(&terminator, 1));
  // At most 7 bytes are pending here, so the top byte is free for the length modulo 256,
  // terminator included: after "abc" it is 4.
  std::uint64_t last = closing.tail_ | (closing.total_length_ << 56);
  SipState state{closing.v0_, closing.v1_, closing.v2_, closing.v3_};
  state.v3 ^= last;
  state.round();
  state.round();
  state.v0 ^= last;
  state.v2 ^= 0xFF;
  for (int round = 0; round < 4; ++round) state.round();
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

std::uint64_t compute_content_hash(std::string_view text) {
  ContentHasher hasher;
  hasher.update(text);
  return hasher.finish();
}

std::uint64_t compute_content_hash(const Rope& text) {
  ContentHasher hasher;
  text.for_each_chunk(0, text.len_bytes(), [&](std::string_view piece, std::uint64_t) {
    hasher.update(piece);
    return true;
  });
  return hasher.finish();
}

}  // namespace tessary
