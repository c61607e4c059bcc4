#include "text_layout/engine/layout_engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/ranges.h>

#include "core/content_hash.h"
#include "core/log.h"
#include "text_layout/engine/detail/layout_paragraph.h"
#include "theme/theme.h"

namespace tessary::text_layout {

namespace {

using document::BlockTag;
using editor::EditHintKind;

constexpr const char* LOG_TARGET = "tessary::text_layout";
constexpr float MOST_COLUMN_WIDTH = 640;
// Fewer paragraphs to shape than this are shaped on the engine's thread:
// waking the workers would cost more than it saves.
constexpr std::size_t LEAST_PARALLEL_PARAGRAPHS = 64;

std::uint32_t saturate_pixel_size(float value) {
  if (!(value > 0)) return 0;
  if (value >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

struct ColumnGeometry {
  float width = 0;
  float left_x = 0;
  float top_padding = 0;
  float scale = 1;
  std::uint32_t pixel_size = 0;
};

// A width that is not a finite number counts as 0 and a scale that is not a
// finite positive number as 1, so nonsense from the window system gives an
// empty column at the margin rather than NaN positions everywhere.
ColumnGeometry column_geometry(float width, float scale, const TextMetrics& metrics) {
  if (!std::isfinite(width)) width = 0;
  if (!std::isfinite(scale) || !(scale > 0)) scale = 1;
  ColumnGeometry geometry;
  geometry.scale = scale;
  geometry.pixel_size = saturate_pixel_size(metrics.font_size * scale);
  const float margin = metrics.margin * scale;
  geometry.top_padding = metrics.top_padding * scale;
  const float inset = metrics.sidebar_inset * scale;
  const float most = MOST_COLUMN_WIDTH * scale;
  float column = std::isnan(most) ? width - 2 * margin : std::min(most, width - 2 * margin);
  if (!(column > 0)) column = 0;
  geometry.width = column;
  const float left = std::max((width - column) / 2, margin);
  // The column moves right by half the sidebar, but never past the room
  // beyond the margin: a narrow window keeps it at the margin.
  geometry.left_x = left + std::min(inset / 2, std::max(left - margin, 0.0f));
  return geometry;
}

bool needs_gap(const ParagraphLayout& previous, const ParagraphLayout& next) {
  if (previous.space_after_flag) return true;
  const BlockTag a = previous.kind.tag;
  const BlockTag b = next.kind.tag;
  auto stands_apart = [](BlockTag tag) {
    return tag == BlockTag::Heading || tag == BlockTag::HorizontalRule || tag == BlockTag::SceneBreak ||
           tag == BlockTag::CodeBlock;
  };
  if (a != b) return stands_apart(a) || stands_apart(b);
  if (a == BlockTag::CodeBlock) return !previous.kind.lang || !next.kind.lang || *previous.kind.lang != *next.kind.lang;
  if (a == BlockTag::Heading) return previous.kind.level != next.kind.level;
  return false;
}

struct Range {
  std::size_t first = 0;
  std::size_t end = 0;
};

}  // namespace

// The engine's private state, for the free functions that work on it.
struct EngineAccess {
  // Applies the hint to the cache: drops, inserts and shifts entries so that
  // the cache lines up with the new text. Nothing when the hint does not fit.
  static std::optional<Range> apply_hint(LayoutEngine& engine, const editor::EditHint& hint, const Rope& text) {
    auto& paragraphs = engine.paragraphs_;
    auto& starts = engine.starts_;
    auto& tops = engine.tops_;
    tops.resize(paragraphs.size(), 0);
    const std::size_t count = text.len_lines();
    const auto& words = hint.words;
    auto shift_from = [&](std::size_t index, std::uint64_t delta) {
      for (std::size_t at = index; at < starts.size(); ++at) starts[at] += delta;
    };
    auto erase_after = [&](std::size_t index, std::uint64_t removed) -> bool {
      if (index > paragraphs.size() || removed > paragraphs.size() - index) return false;
      if (removed == 0) return true;
      paragraphs.erase(index, removed);
      starts.erase(starts.begin() + static_cast<std::ptrdiff_t>(index),
                   starts.begin() + static_cast<std::ptrdiff_t>(index + removed));
      tops.erase(tops.begin() + static_cast<std::ptrdiff_t>(index),
                 tops.begin() + static_cast<std::ptrdiff_t>(index + removed));
      return true;
    };
    auto insert_at = [&](std::size_t index, std::uint64_t inserted) -> bool {
      if (index > paragraphs.size() || inserted > count) return false;
      if (inserted == 0) return true;
      paragraphs.insert_empty(index, inserted);
      starts.insert(starts.begin() + static_cast<std::ptrdiff_t>(index), inserted, 0);
      // A top that is no number never equals a computed one, so placement
      // does not stop early at a new entry.
      tops.insert(tops.begin() + static_cast<std::ptrdiff_t>(index), inserted, std::numeric_limits<float>::quiet_NaN());
      return true;
    };
    Range range;
    switch (hint.kind) {
      case EditHintKind::Restyled:
        if (words[editor::restyled_word::ranged] == 0) {
          range = {0, count};
        } else {
          range = {words[editor::restyled_word::first_line], words[editor::restyled_word::end_line]};
        }
        break;
      case EditHintKind::Deleted: {
        using namespace editor::deleted_word;
        const std::uint64_t line = words[editor::deleted_word::line];
        if (line >= paragraphs.size() || words[end] < words[start]) return std::nullopt;
        if (!erase_after(line + 1, words[lines_removed])) return std::nullopt;
        shift_from(line + 1, words[start] - words[end]);
        range = {line, line + 1};
        break;
      }
      case EditHintKind::Inserted: {
        using namespace editor::inserted_word;
        const std::uint64_t line = words[editor::inserted_word::line];
        if (line >= paragraphs.size()) return std::nullopt;
        if (!erase_after(line + 1, words[lines_removed])) return std::nullopt;
        if (!insert_at(line + 1, words[lines_inserted])) return std::nullopt;
        shift_from(line + 1 + words[lines_inserted], words[inserted] - words[removed]);
        range = {line, line + 1 + words[lines_inserted]};
        break;
      }
      case EditHintKind::Replaced: {
        using namespace editor::replaced_word;
        const std::uint64_t first = words[first_line];
        const auto delta = static_cast<std::int64_t>(words[line_delta]);
        if (delta >= 0) {
          if (!insert_at(first, static_cast<std::uint64_t>(delta))) return std::nullopt;
        } else if (!erase_after(first, static_cast<std::uint64_t>(-delta))) {
          return std::nullopt;
        }
        shift_from(words[end_line], words[new_len] - words[old_len]);
        range = {first, words[end_line]};
        break;
      }
      case EditHintKind::None:
        return std::nullopt;
    }
    // The cache must now match the text line for line: one entry per line,
    // and the first entry after the range starting where its line does.
    if (paragraphs.size() != count) return std::nullopt;
    range.end = std::min(range.end, count);
    if (range.first > range.end) return std::nullopt;
    if (range.end < count && starts[range.end] != text.line_start(range.end)) return std::nullopt;
    return range;
  }
};

LayoutEngine::LayoutEngine(std::shared_ptr<const ShapingFaces> faces)
    : faces_(std::move(faces)), current_(std::make_shared<const DocumentLayout>()) {}

LayoutEngine load_shaping_font() { return LayoutEngine(std::make_shared<const ShapingFaces>()); }

void LayoutEngine::start_workers(std::size_t count) { workers_ = std::make_unique<LayoutWorkers>(count); }

void LayoutEngine::adopt(SharedDocumentLayout layout) {
  if (!layout) return;
  paragraphs_ = layout->paragraphs;
  starts_ = layout->starts;
  tops_ = layout->tops;
  column_width_ = layout->column_width;
  scale_ = layout->scale;
  base_pixel_size_ = layout->base_pixel_size;
  line_height_scale_ = layout->line_height_scale;
  theme_generation_ = layout->colors.theme_generation;
  base_text_color_ = layout->base_text_color;
  current_ = std::move(layout);
}

void LayoutEngine::clear_cache() {
  paragraphs_ = ParagraphList();
  starts_.clear();
  tops_.clear();
  column_width_ = 0;
  scale_ = 0;
  base_pixel_size_ = 0;
  line_height_scale_ = 0;
  theme_generation_.reset();
  base_text_color_ = {};
}

std::uint64_t paragraph_cache_key(std::string_view text, std::span<const document::StyledRun> runs) {
  ContentHasher hasher;
  hasher.update(text);
  for (const document::StyledRun& run : runs) {
    char bytes[21];
    std::memcpy(bytes, &run.start, 8);
    std::memcpy(bytes + 8, &run.end, 8);
    std::memcpy(bytes + 16, &run.face, 1);
    std::memcpy(bytes + 17, &run.size, 4);
    hasher.update(std::string_view(bytes, sizeof bytes));
  }
  // 0 marks a paragraph without text; a text hashing to it is not cached.
  return hasher.finish();
}

SharedDocumentLayout layout_document(LayoutEngine& engine, const Rope& text, editor::LineStyleSource& styles,
                                     float width, float scale, FontFaces& fonts, const TextMetrics& metrics,
                                     const editor::EditHint& hint) {
  const ColumnGeometry geometry = column_geometry(width, scale, metrics);
  // The generation is read before the theme, so it is never newer than the
  // colours taken with it.
  const theme::CurrentTheme current_theme = theme::current_theme_with_generation();
  LayoutColors colors;
  colors.theme_generation = current_theme.generation;
  colors.text = current_theme.theme->text;
  colors.decoration = current_theme.theme->decoration;
  colors.highlight_bg = current_theme.theme->highlight_bg;
  colors.code_bg = current_theme.theme->code_bg;

  const std::size_t count = text.len_lines();
  bool everything = engine.paragraphs_.empty() || hint.kind == EditHintKind::None;
  const float cached_column_width = engine.column_width_;
  if (engine.column_width_ != geometry.width || engine.scale_ != geometry.scale ||
      engine.base_pixel_size_ != geometry.pixel_size || engine.line_height_scale_ != metrics.line_height_scale) {
    everything = true;
    engine.column_width_ = geometry.width;
    engine.scale_ = geometry.scale;
    engine.base_pixel_size_ = geometry.pixel_size;
    engine.line_height_scale_ = metrics.line_height_scale;
  }
  // Colours are baked into the paragraphs: after a theme change (or a new
  // base colour) every paragraph is styled again, its shaped text reused.
  if (engine.theme_generation_ != colors.theme_generation || engine.base_text_color_ != metrics.text_color) {
    everything = true;
    engine.theme_generation_ = colors.theme_generation;
    engine.base_text_color_ = metrics.text_color;
  }

  Range range{0, count};
  if (!everything) {
    std::optional<Range> hinted = EngineAccess::apply_hint(engine, hint, text);
    if (hinted) {
      range = *hinted;
    } else {
      log::get(LOG_TARGET)->warn("layout: the edit hint ({} {}) does not fit the text; laying out everything",
                                 static_cast<int>(hint.kind), fmt::join(hint.words, " "));
      ++engine.counters_.hints_refused;
      everything = true;
    }
  }

  // The paragraphs a full layout replaces stay reachable until this layout
  // ends, so unchanged text is neither reshaped nor broken into lines again.
  std::optional<detail::ReplacedParagraphs> replaced;
  if (everything) {
    replaced.emplace(engine.paragraphs_.publish());
    engine.paragraphs_.assign(count);
    engine.starts_.assign(count, 0);
    range = {0, count};
  }

  detail::ShapingBuffer buffer;
  detail::ParagraphContext context;
  context.faces = engine.faces_.get();
  context.fonts = &fonts;
  context.buffer = &buffer;
  context.column_width = geometry.width;
  context.scale = geometry.scale;
  context.pixel_size = geometry.pixel_size;
  context.line_height_scale = metrics.line_height_scale;
  context.colors = colors;
  context.replaced = replaced ? &*replaced : nullptr;
  context.cached_column_width = cached_column_width;
  // The entry a new paragraph replaces: the cache's own, or after a full
  // layout's reset the one that stood at its index.
  const auto cached_at = [&](std::size_t index) {
    return replaced ? replaced->at(index) : engine.paragraphs_[index].get();
  };
  std::atomic<std::uint64_t> shaped_here{0};
  context.paragraphs_shaped = &shaped_here;

  auto& paragraphs = engine.paragraphs_;
  auto& starts = engine.starts_;
  if (range.first < range.end) {
    styles.prepare_line(text, range.first);
    if (engine.workers_ && range.end - range.first >= LEAST_PARALLEL_PARAGRAPHS) {
      // Styling stays on this thread, in order, as the style source needs,
      // and so does numbering the list items; the paragraphs are then laid
      // out on the pool, each exactly as it would be here.
      std::vector<document::StyledLine> lines;
      lines.reserve(range.end - range.first);
      for (std::size_t index = range.first; index < range.end; ++index) {
        lines.push_back(styles.style_line(text, index, geometry.pixel_size, metrics.text_color));
      }
      std::vector<std::uint64_t> numbers(lines.size(), 0);
      const auto kind_and_depth = [&](std::size_t at) {
        if (at >= range.first && at < range.end) {
          const document::StyledLine& line = lines[at - range.first];
          return detail::KindAndDepth{&line.kind, line.depth};
        }
        const ParagraphLayout* paragraph = paragraphs[at].get();
        return paragraph == nullptr ? detail::KindAndDepth{} : detail::KindAndDepth{&paragraph->kind, paragraph->depth};
      };
      for (std::size_t at = 0; at < lines.size(); ++at) {
        if (lines[at].kind.tag == BlockTag::OrderedListItem) {
          numbers[at] = detail::list_number_at(kind_and_depth, range.first + at, lines[at].depth);
        }
      }
      std::vector<SharedParagraphLayout> laid_out(lines.size());
      engine.workers_->run(lines.size(), fonts, [&](std::size_t at, LayoutTools& tools) {
        detail::ParagraphContext own = context;
        own.fonts = tools.fonts;
        own.buffer = &tools.buffer;
        laid_out[at] = detail::layout_paragraph(own, lines[at], cached_at(range.first + at), numbers[at]);
      });
      for (std::size_t at = 0; at < lines.size(); ++at) {
        paragraphs.set(range.first + at, std::move(laid_out[at]));
        starts[range.first + at] = lines[at].start;
      }
    } else {
      for (std::size_t index = range.first; index < range.end; ++index) {
        const document::StyledLine line = styles.style_line(text, index, geometry.pixel_size, metrics.text_color);
        const std::uint64_t number =
            line.kind.tag == BlockTag::OrderedListItem ? detail::list_number_at(paragraphs, index, line.depth) : 0;
        paragraphs.set(index, detail::layout_paragraph(context, line, cached_at(index), number));
        starts[index] = line.start;
      }
    }
  }
  engine.counters_.paragraphs_shaped += shaped_here.load();

  // An edit may change the numbers of the list items after it (an item
  // inserted, removed or indented, two lists joined): renumber them up to
  // the list's end, their text unchanged.
  for (std::size_t index = range.end; index < count; ++index) {
    const ParagraphLayout& paragraph = *paragraphs[index];
    if (paragraph.kind.tag != BlockTag::OrderedListItem && paragraph.kind.tag != BlockTag::UnorderedListItem) break;
    if (paragraph.kind.tag != BlockTag::OrderedListItem || paragraph.cache_key == 0) continue;
    const std::uint64_t number = detail::list_number_at(paragraphs, index, paragraph.depth);
    if (number != paragraph.list_number) paragraphs.set(index, detail::renumber_paragraph(context, paragraph, number));
  }

  // Tops, from the first paragraph laid out on.
  auto& tops = engine.tops_;
  tops.resize(count, 0);
  const float gap = face_line_height(fonts, 0, geometry.pixel_size);
  float y = geometry.top_padding;
  if (range.first > 0 && range.first < count) {
    const ParagraphLayout& previous = *paragraphs[range.first - 1];
    y = tops[range.first - 1] + previous.height + previous.space_after;
  }
  for (std::size_t index = std::min(range.first, count); index < count; ++index) {
    const ParagraphLayout& paragraph = *paragraphs[index];
    if (index > 0 && needs_gap(*paragraphs[index - 1], paragraph)) y += gap;
    const float top = y + paragraph.space_before;
    // Past the laid-out range the paragraphs are those of the last layout:
    // once one lands where it was, every later one does too.
    if (!everything && index >= range.end && tops[index] == top) break;
    tops[index] = top;
    y = top + paragraph.height + paragraph.space_after;
  }

  auto layout = std::make_shared<DocumentLayout>();
  layout->paragraphs = paragraphs.publish();
  layout->starts = starts;
  layout->tops = tops;
  layout->column_width = geometry.width;
  layout->column_left_x = geometry.left_x;
  layout->top_padding = geometry.top_padding;
  layout->scale = geometry.scale;
  layout->base_pixel_size = geometry.pixel_size;
  layout->line_height_scale = metrics.line_height_scale;
  layout->base_text_color = metrics.text_color;
  layout->colors = colors;
  engine.current_ = layout;
  return layout;
}

}  // namespace tessary::text_layout
