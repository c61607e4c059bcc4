// The document's lists live in chunked storage with positions kept relative
// to one another. These tests hold every list operation to a plain model:
// vectors with absolute offsets, edited the simple way, on annotation lists
// both in start order and out of it (as nesting leaves them), and check that
// copies taken on the way never change.
#include <gtest/gtest.h>

#include <algorithm>

#include "document/style.h"
#include "support/random_document.h"
#include "support/refusal_scope.h"

namespace tessary::document {
namespace {

// Carries a range through the removal of the bytes from a up to b, and returns false when the
// range has to go. The caller must pass a <= b, as d is unsigned. With 4 to 6 removed, 2 to 8
// becomes 2 to 6, 5 to 9 becomes 4 to 7, 1 to 5 becomes 1 to 4, and 4 to 6 is dropped. Ranges that
// end at a or earlier are left as they are, empty ones included.
template <class Ranged>
bool shrink(Ranged& item, std::uint64_t a, std::uint64_t b) {
  const std::uint64_t d = b - a;
  if (item.end <= a) return true;
  if (item.start >= b) {
    item.start -= d;
    item.end -= d;
    return true;
  }
  // Has to come before the partial overlaps below: past this point a range that starts at a or
  // later must reach beyond b.
  if (a <= item.start && item.end <= b) return false;
  if (item.start >= a) {
    item.start = a;
    item.end -= d;
    return item.start < item.end;
  }
  if (item.end > b) {
    item.end -= d;
    return true;
  }
  item.end = a;
  return true;
}

// The lists with absolute offsets, edited one element at a time.
struct Model {
  // In order and without gaps. The list must hold at least one span, since insert starts from
  // size() - 1; remove puts in an empty span when nothing is left.
  std::vector<InlineSpan> spans;
  std::vector<Annotation> annotations;

  // Text at a border goes to the span before it. With spans 0 to 4 and 4 to 9, inserting 2 bytes
  // at 4 first finds the second span, steps back to the first, and gives 0 to 6 and 6 to 11. At
  // the end of the text no span ends later than p, so the last one grows.
  void insert(std::uint64_t p, std::uint64_t k) {
    std::size_t index = spans.size() - 1;
    for (std::size_t i = 0; i < spans.size(); ++i) {
      if (spans[i].end > p) {
        index = i;
        break;
      }
    }
    if (spans[index].start == p && index > 0) --index;
    spans[index].end += k;
    for (std::size_t i = index + 1; i < spans.size(); ++i) {
      spans[i].start += k;
      spans[i].end += k;
    }
    // An annotation grows only when p is strictly inside it. Text put in at its start pushes it
    // along, and text at its end stays outside.
    for (Annotation& annotation : annotations) {
      if (annotation.start >= p) {
        annotation.start += k;
        annotation.end += k;
      } else if (annotation.end > p) {
        annotation.end += k;
      }
    }
  }

  void remove(std::uint64_t a, std::uint64_t b) {
    std::vector<InlineSpan> out;
    for (InlineSpan span : spans) {
      if (!shrink(span, a, b) || span.start >= span.end) continue;
      // A removal can bring two equal styles together. Plain 0 to 3, bold 3 to 5, plain 5 to 9,
      // less 3 to 5, must end as one plain span 0 to 7.
      if (!out.empty() && out.back().style == span.style) {
        out.back().end = span.end;
      } else {
        out.push_back(span);
      }
    }
    if (out.empty()) out.push_back({0, 0, InlineStyle{}});
    spans = out;
    std::erase_if(annotations, [a, b](Annotation& annotation) { return !shrink(annotation, a, b); });
  }

  void restyle(std::uint64_t a, std::uint64_t b, InlineAttr attr, bool value) {
    std::vector<InlineSpan> out;
    for (const InlineSpan& span : spans) {
      // Cut at a and b, restyle the inside, then merge equal neighbours.
      std::uint64_t cuts[] = {span.start, std::clamp(a, span.start, span.end), std::clamp(b, span.start, span.end),
                              span.end};
      // Clamping gives up to three pieces per span. For a span 2 to 10 with a = 4 and b = 6 the
      // cuts are 2, 4, 6, 10, and only the middle piece is restyled. For a span outside the range
      // some cuts fall together, and those empty pieces are skipped.
      for (int i = 0; i < 3; ++i) {
        if (cuts[i] >= cuts[i + 1]) continue;
        InlineSpan piece{cuts[i], cuts[i + 1], span.style};
        if (piece.start >= a && piece.end <= b) piece.style.set(attr, value);
        if (!out.empty() && out.back().style == piece.style) {
          out.back().end = piece.end;
        } else {
          out.push_back(piece);
        }
      }
    }
    // In an empty document the one span has no length and yields no piece, so the old list is
    // kept.
    if (!out.empty()) spans = out;
  }

  void place(const Annotation& added) {
    auto at = std::partition_point(annotations.begin(), annotations.end(),
                                   [&](const Annotation& existing) { return existing.start < added.start; });
    annotations.insert(at, added);
  }
};

// Spans of a real document have no equal neighbours; the model's merging
// relies on that too.
Model model_of(const Document& document) { return {document.spans().to_vector(), document.annotations().to_vector()}; }

TEST(DocumentStorage, ListOperationsMatchAPlainModel) {
  std::mt19937_64 random(424242);
  for (int round = 0; round < 150; ++round) {
    Document doc = testing::random_document(random, 80);
    // Every other round, annotations nested out of start order: a table
    // holding a link, appended when each closes.
    if (round % 2 == 1) {
      std::uint64_t cuts[4];
      for (std::uint64_t& cut : cuts) cut = testing::random_offset(random, doc);
      std::sort(std::begin(cuts), std::end(cuts));
      ParsedDocument parsed = doc.to_parsed();
      parsed.annotations.push_back({LinkData{"https://example.org/inner", ""}, cuts[1], cuts[2]});
      parsed.annotations.push_back({TableData{{ColumnAlign::Left}}, cuts[0], cuts[3]});
      doc = Document::from_parsed(std::move(parsed));
    }
    Model model = model_of(doc);
    std::vector<std::pair<Document, Model>> copies;
    for (int step = 0; step < 60; ++step) {
      // Offsets are drawn from the document as it stands after the previous step, so they stay
      // within its current length.
      std::uint64_t a = testing::random_offset(random, doc);
      std::uint64_t b = testing::random_offset(random, doc);
      if (a > b) std::swap(a, b);
      const int operation = static_cast<int>(random() % 6);
      switch (operation) {
        case 0:
        case 1: {
          const std::string text = testing::random_text(random, 5);
          doc.insert_text(a, text);
          if (!text.empty()) model.insert(a, text.size());
          break;
        }
        case 2:
          doc.remove_range(a, b);
          if (a < b) model.remove(a, b);
          break;
        case 3: {
          const auto attr = static_cast<InlineAttr>(random() % 5);
          const bool value = random() % 2;
          set_attr_in_range(doc, a, b, attr, value);
          if (a < b) model.restyle(a, b, attr, value);
          break;
        }
        case 4: {
          const Annotation added{LinkData{"https://example.org/" + std::to_string(step), ""}, a, b};
          // The document reports the index at which it placed the annotation, and the model erases
          // at that same index. If the two had placed it differently, the comparison after the
          // switch would fail.
          const std::vector<PlacedAnnotation> placed = doc.place_annotations({added});
          model.place(added);
          if (random() % 2) {
            doc.remove_placed_annotations(placed);
            model.annotations.erase(model.annotations.begin() + static_cast<std::ptrdiff_t>(placed[0].index));
          }
          break;
        }
        default:
          if (copies.size() < 8) copies.emplace_back(doc, model);
          break;
      }
      ASSERT_EQ(doc.spans(), model.spans) << "round " << round << " step " << step << " op " << operation;
      ASSERT_EQ(doc.annotations(), model.annotations) << "round " << round << " step " << step << " op " << operation;
      ASSERT_EQ(doc.check_invariants(), std::nullopt);
    }
    // Compared only after the remaining steps have run, so an edit that reached into storage
    // shared with a copy would show here.
    for (const auto& [copy, copy_model] : copies) {
      EXPECT_EQ(copy.spans(), copy_model.spans);
      EXPECT_EQ(copy.annotations(), copy_model.annotations);
    }
  }
}

TEST(DocumentStorage, ReplacingTheContentsTakesThemOverShared) {
  std::mt19937_64 random(7);
  Document doc = testing::random_document(random, 200);
  const Fragment before = doc.contents();
  const ParsedDocument parsed_before = doc.to_parsed();
  Document other = testing::random_document(random, 200);
  doc.replace_contents(other.contents());
  EXPECT_EQ(doc.to_parsed().text, other.to_parsed().text);
  EXPECT_TRUE(doc.blocks().shares_root_with(other.blocks()));
  EXPECT_EQ(doc.check_invariants(), std::nullopt);
  doc.replace_contents(before);
  ParsedDocument restored = doc.to_parsed();
  // The front matter is taken from the earlier parse, which leaves the comparison to judge the
  // other parts.
  restored.front_matter = parsed_before.front_matter;
  EXPECT_EQ(restored, parsed_before);
  // Contents whose blocks do not give one per line are refused unchanged.
  Fragment broken = other.contents();
  broken.blocks = BlockList(broken.blocks.size() + 1, Block{});
  testing::RefusalScope refusals;
  doc.replace_contents(broken);
  EXPECT_EQ(refusals.refusals(), 1u);
  // Sharing the root is a stronger check than equal blocks: the refused call must have left the
  // very same list in place.
  EXPECT_TRUE(doc.blocks().shares_root_with(before.blocks));
}

}  // namespace
}  // namespace tessary::document
