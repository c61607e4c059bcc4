#pragma once
// Laying out one styled paragraph, and the ordered-list number it shows.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "document/style.h"
#include "text_layout/engine/detail/shaping.h"
#include "text_layout/engine/font_faces.h"
#include "text_layout/engine/paragraph_layout.h"
#include "text_layout/engine/shaping_faces.h"

namespace tessary::text_layout::detail {

// The paragraphs a full layout replaces, offered back to it: by index, as
// the entry each new paragraph replaces, and by cache key for their shaped
// text, so that text which moved to another line is not reshaped either.
class ReplacedParagraphs {
 public:
  explicit ReplacedParagraphs(ParagraphList paragraphs) : paragraphs_(std::move(paragraphs)) {}

  const ParagraphLayout* at(std::size_t index) const {
    return index < paragraphs_.size() ? paragraphs_[index].get() : nullptr;
  }
  // The shaped text of a replaced paragraph with that key, if any. The index
  // by key is built on first need (most full layouts find every paragraph
  // at its own index); any thread may ask.
  std::shared_ptr<const ShapedParagraph> shaped_by_key(std::uint64_t key) const;

 private:
  ParagraphList paragraphs_;
  mutable std::once_flag indexed_;
  mutable std::vector<std::pair<std::uint64_t, const ParagraphLayout*>> by_key_;
};

// What every paragraph of one layout run is laid out with.
struct ParagraphContext {
  const ShapingFaces* faces = nullptr;  // none: no list numbers, no scene-break asterisks
  FontFaces* fonts = nullptr;
  ShapingBuffer* buffer = nullptr;
  float column_width = 0;
  float scale = 0;
  std::uint32_t pixel_size = 0;
  float line_height_scale = 0;
  LayoutColors colors;
  // Paragraphs the cache no longer holds (after a change of parameters or
  // theme), for this run only.
  const ReplacedParagraphs* replaced = nullptr;
  // The column width the cached paragraphs were broken into lines for: a
  // paragraph whose text, faces and sizes, indent and line height did not
  // change either keeps its lines.
  float cached_column_width = 0;
  std::atomic<std::uint64_t>* paragraphs_shaped = nullptr;
};

// The number an ordered-list item of that depth at `index` shows: 1, plus
// one for each ordered item of the same depth before it, counting back over
// deeper items and unordered items not shallower, up to anything else.
std::uint64_t list_number_at(const ParagraphList& paragraphs, std::size_t index,
                             std::uint8_t depth);
// The same over any list of kinds and depths.
struct KindAndDepth {
  const document::BlockKind* kind = nullptr;  // none: not laid out
  std::uint8_t depth = 0;
};
std::uint64_t list_number_at(const std::function<KindAndDepth(std::size_t)>& paragraph_at, std::size_t index,
                             std::uint8_t depth);

// Lays out one paragraph; `cached` is the entry it replaces (its shaped text
// is reused when the cache key matches), `list_number` what an ordered item
// shows. Any thread may lay out paragraphs at once, each with its own
// buffer and faces in the context.
SharedParagraphLayout layout_paragraph(const ParagraphContext& context, const document::StyledLine& line,
                                       const ParagraphLayout* cached, std::uint64_t list_number);

// The same paragraph showing another list number; its text is shared.
SharedParagraphLayout renumber_paragraph(const ParagraphContext& context, const ParagraphLayout& paragraph,
                                         std::uint64_t list_number);

}  // namespace tessary::text_layout::detail
