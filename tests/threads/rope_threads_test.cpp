// Run under ThreadSanitizer by the test script: a copy of a rope is read on a
// second thread while the original is edited on this one.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "rope/rope.h"

namespace tessary {
namespace {

TEST(RopeThreads, CopyReadOnAnotherThreadWhileOriginalIsEdited) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "the quiet line " + std::to_string(i) + "\n";
  Rope original(text);
  for (int round = 0; round < 20; ++round) {
    Rope snapshot = original;
    std::string expected = snapshot.to_string();
    std::atomic<bool> ok{true};
    std::thread reader([snapshot = std::move(snapshot), expected, &ok] {
      for (int pass = 0; pass < 5; ++pass) {
        if (snapshot.to_string() != expected) ok = false;
        if (snapshot.line_start(snapshot.len_lines() / 2) == 0) ok = false;
      }
    });
    for (int edit = 0; edit < 300; ++edit) {
      std::uint64_t at = (static_cast<std::uint64_t>(edit) * 7919u) % original.len_bytes();
      while (!original.is_char_boundary(at)) --at;
      if (edit % 3 == 0) {
        original.remove(at, std::min<std::uint64_t>(original.len_bytes(), at + 1));
      } else {
        original.insert(at, "x");
      }
    }
    reader.join();
    EXPECT_TRUE(ok.load());
  }
  EXPECT_TRUE(original.check_structure());
}

}  // namespace
}  // namespace tessary
