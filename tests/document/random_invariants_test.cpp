// Random sequences of every structural and style operation; the invariants
// must hold after each, and a slice put back where it came from must restore
// the document.
#include <gtest/gtest.h>

#include "document/style.h"
#include "support/random_document.h"

namespace tessary::document {
namespace {

bool crosses(const std::vector<Annotation>& annotations, std::uint64_t at) {
  for (const Annotation& annotation : annotations) {
    if (annotation.start < at && at < annotation.end) return true;
  }
  return false;
}

TEST(DocumentRandom, InvariantsHoldAfterEveryOperation) {
  std::mt19937_64 random(20261217);
  for (int round = 0; round < 60; ++round) {
    Document doc = testing::random_document(random, 60);
    ASSERT_EQ(doc.check_invariants(), std::nullopt);
    for (int step = 0; step < 80; ++step) {
      std::uint64_t a = testing::random_offset(random, doc);
      std::uint64_t b = testing::random_offset(random, doc);
      if (a > b) std::swap(a, b);
      int operation = static_cast<int>(random() % 8);
      switch (operation) {
        case 0:
        case 1: doc.insert_text(a, testing::random_text(random, 6)); break;
        case 2: doc.remove_range(a, b); break;
        case 3: {
          // A whole document has a block for every line; in place of a
          // range that ends before the end, its last line joins the text
          // after the range, which keeps its own block.
          Document other = testing::random_document(random, 20);
          ParsedDocument fragment = other.slice(0, other.len());
          if (b < doc.len()) fragment.blocks.pop_back();
          doc.replace_range(a, b, fragment);
          break;
        }
        case 4: set_attr_in_range(doc, a, b, static_cast<InlineAttr>(random() % 5), random() % 2); break;
        case 5: toggle_attr_in_range(doc, a, b, static_cast<InlineAttr>(random() % 5)); break;
        case 6: clear_styles_in_range(doc, a, b); break;
        default: {
          ParsedDocument fragment = doc.slice(a, b);
          doc.replace_range(a, b, fragment);
          break;
        }
      }
      auto problem = doc.check_invariants();
      ASSERT_EQ(problem, std::nullopt) << "round " << round << " step " << step << " op " << operation << ": " << *problem;
    }
  }
}

TEST(DocumentRandom, SliceThenReplaceRestoresTheDocument) {
  std::mt19937_64 random(99);
  for (int round = 0; round < 500; ++round) {
    Document doc = testing::random_document(random, 60);
    std::uint64_t a = testing::random_offset(random, doc);
    std::uint64_t b = testing::random_offset(random, doc);
    if (a > b) std::swap(a, b);
    if (random() % 10 == 0) b = doc.len() + 5;  // past the end is clamped
    ParsedDocument before = doc.to_parsed();
    ParsedDocument fragment = doc.slice(a, b);
    doc.replace_range(a, b, fragment);
    ParsedDocument after = doc.to_parsed();
    EXPECT_EQ(after.text, before.text) << round;
    EXPECT_EQ(after.blocks, before.blocks) << round;
    EXPECT_EQ(after.spans, before.spans) << round;
    std::uint64_t end = std::min<std::uint64_t>(b, before.text.size());
    if (!crosses(before.annotations, a) && !crosses(before.annotations, end)) {
      EXPECT_EQ(after.annotations, before.annotations) << round;
    }
  }
}

}  // namespace
}  // namespace tessary::document
