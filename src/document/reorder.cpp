/*
 * Rebuilds document text from a list of scene segments. apply_reorder_plan works in two passes: it
 * first collects the output lines and their blocks, settling the dividers, then joins the text and
 * moves spans and annotations to their new offsets. The other public functions mainly differ in
 * the plan they hand it: a new order, one scene and the rest, or two sources mixed. Plans point at
 * scenes owned by the caller, so those must outlive the call.
 */
#include "document/reorder.h"

#include <algorithm>

#include "core/log.h"

namespace tessary::document {
namespace {

constexpr const char* LOG_TARGET = "tessary::document::reorder";

struct OutputLine {
  const ReorderSource* source = nullptr;  // none for an inserted separator
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

Block separator_block() { return Block{BlockKind::scene_break(), 0, false, false}; }

// Lengths leave out the newline, and there is always at least one line: "ab\n\nc" gives starts 0,
// 3, 4 and lengths 2, 0, 1, while empty text gives one line of length 0.
void split_lines(ReorderSource& source) {
  std::string_view text(source.text);
  std::uint64_t offset = 0;
  for (;;) {
    std::size_t feed = text.find('\n', offset);
    std::size_t end = feed == std::string_view::npos ? text.size() : feed;
    source.line_lengths.push_back(end - offset);
    source.line_starts.push_back(offset);
    if (feed == std::string_view::npos) break;
    offset = feed + 1;
  }
}

// With fewer blocks than lines, the last block stands for the remaining lines.
const Block& block_of(const ReorderSource& source, std::uint64_t line) {
  static const Block DEFAULT_BLOCK{};
  if (source.blocks.empty()) return DEFAULT_BLOCK;
  return source.blocks[std::min<std::size_t>(line, source.blocks.size() - 1)];
}

}  // namespace

ReorderSource line_starts(std::string text, std::vector<Block> blocks, std::vector<InlineSpan> spans,
                          std::vector<Annotation> annotations) {
  ReorderSource source;
  source.text = std::move(text);
  source.blocks = std::move(blocks);
  source.spans = std::move(spans);
  source.annotations = std::move(annotations);
  split_lines(source);
  return source;
}

ReorderSource line_starts(const Document& document) {
  return line_starts(document.text().to_string(), document.blocks().to_vector(), document.spans().to_vector(),
                     document.annotations().to_vector());
}

std::optional<ParsedDocument> apply_reorder_plan(const ReorderPlan& plan, const ReorderSource& a,
                                                 const ReorderSource* b) {
  std::vector<Block> blocks;
  std::vector<OutputLine> lines;
  // Starts false and is cleared by a header, so the first scene, or one right after a header, gets
  // no added divider.
  bool after_scene = false;
  auto copy_lines = [&](const ReorderSource& source, std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t k = from; k < to && k < source.line_count(); ++k) {
      blocks.push_back(block_of(source, k));
      lines.push_back({&source, source.line_starts[k], source.line_starts[k] + source.line_lengths[k]});
    }
  };
  // The divider is an empty line without a source; only its block marks it as a break. Blocks and
  // lines must be pushed in pairs to stay aligned.
  auto add_separator = [&] {
    blocks.push_back(separator_block());
    lines.push_back({});
  };
  for (const PlanSegment& segment : plan) {
    if (segment.source == PlanSource::B && b == nullptr) {
      log::get(LOG_TARGET)->error("plan references source B but none was supplied");
      return std::nullopt;
    }
    const ReorderSource& source = segment.source == PlanSource::B ? *b : a;
    const Scene& scene = *segment.scene;
    const std::uint64_t s = scene.start_line;
    const std::uint64_t e = scene.end_line;
    switch (scene.kind) {
      case SceneKind::Header: copy_lines(source, s, e); break;
      case SceneKind::Body:
        // A body has no divider of its own, so one is added below another scene unless the body
        // opens with a heading.
        if (after_scene && s < source.line_count() && block_of(source, s).kind.tag != BlockTag::Heading) add_separator();
        copy_lines(source, s, e);
        break;
      case SceneKind::Break:
        if (s + 1 < e) {
          if (after_scene) add_separator();
          copy_lines(source, s + 1, e);
        } else {
          copy_lines(source, s, e);
        }
        break;
    }
    after_scene = scene.kind != SceneKind::Header;
  }
  // An empty plan still yields one blank line, because empty text counts as one line and needs a
  // block.
  if (lines.empty()) {
    blocks.push_back(Block{});
    lines.push_back({});
  }

  ParsedDocument result;
  std::vector<InlineSpan> spans;
  std::uint64_t d = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const OutputLine& line = lines[i];
    const std::uint64_t length = line.end - line.start;
    if (line.source != nullptr && length > 0) {
      result.text.append(std::string_view(line.source->text).substr(line.start, length));
      for (const InlineSpan& span : spans_overlapping(std::span<const InlineSpan>(line.source->spans), line.start, line.end)) {
        // Clip to the line, then rebase to d, where the line begins in the output: for a line at
        // [10, 15) written at d = 3, a span [8, 12) is cut to [10, 12) and lands on [3, 5).
        std::uint64_t start = std::max(span.start, line.start);
        std::uint64_t end = std::min(span.end, line.end);
        if (start < end) spans.push_back({start - line.start + d, end - line.start + d, span.style});
      }
      // An annotation running over several lines comes out as one piece per line, none covering a
      // newline, since its lines may end up apart.
      for (const Annotation& annotation : line.source->annotations) {
        if (annotation.start < line.end && annotation.end > line.start) {
          Annotation copy = annotation;
          copy.start = std::max(annotation.start, line.start) - line.start + d;
          copy.end = std::min(annotation.end, line.end) - line.start + d;
          if (copy.start < copy.end) result.annotations.push_back(std::move(copy));
        }
      }
    }
    // The newline comes from no source line, so it gets its own span of default style; without it
    // the spans would leave a gap.
    if (i + 1 < lines.size()) {
      result.text += '\n';
      spans.push_back({d + length, d + length + 1, InlineStyle{}});
    }
    d += length + 1;
  }
  result.spans = normalize_spans(std::move(spans), result.text.size());
  result.blocks = std::move(blocks);
  return result;
}

// The plan holds pointers into scenes, so that vector must stay alive and unresized while the plan
// is used. An index listed twice copies its scene twice.
ReorderPlan plan_from_order(const std::vector<std::size_t>& order, const std::vector<Scene>& scenes) {
  ReorderPlan plan;
  for (std::size_t index : order) {
    if (index < scenes.size()) plan.push_back({PlanSource::A, &scenes[index]});
  }
  return plan;
}

ParsedDocument reorder_scenes(const Document& document, const std::vector<Scene>& scenes,
                              const std::vector<std::size_t>& order) {
  ReorderSource source = line_starts(document);
  // The plan names only source A, so the result always holds a value.
  return *apply_reorder_plan(plan_from_order(order, scenes), source, nullptr);
}

std::optional<SceneMove> move_scene(Document& document, std::size_t from, std::size_t to,
                                    const SceneDetection& settings) {
  std::vector<Scene> scenes = scan_scenes(document, settings);
  const std::size_t n = scenes.size();
  if (from >= n || scenes[from].kind == SceneKind::Header) return std::nullopt;
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  order.erase(order.begin() + static_cast<std::ptrdiff_t>(from));
  // Erasing shifts later positions down by one, hence to - 1. With four scenes, from 1 and to 3
  // give p = 2 and the order 0, 2, 1, 3; to 2 gives p = 1, the old order, and nothing is changed.
  const std::size_t p = std::min(from < to ? to - 1 : to, n - 1);
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(p), from);
  bool unchanged = true;
  for (std::size_t i = 0; i < n; ++i) unchanged = unchanged && order[i] == i;
  if (unchanged) return std::nullopt;

  ParsedDocument contents = reorder_scenes(document, scenes, order);
  document.replace_range(0, document.len(), contents);
  // Dividers added or dropped change the offsets and can change how scenes are cut, so the caret
  // comes from a fresh scan.
  std::vector<Scene> after = scan_scenes(document, settings);
  std::uint64_t caret = after.empty() ? 0 : after[std::min(p, after.size() - 1)].body_start;
  return SceneMove{caret, std::move(contents)};
}

std::optional<TakenScene> take_scene(const Document& document, std::size_t index, const SceneDetection& settings) {
  std::vector<Scene> scenes = scan_scenes(document, settings);
  if (index >= scenes.size()) return std::nullopt;
  const Scene& scene = scenes[index];
  if (scene.kind == SceneKind::Header) return std::nullopt;
  // A break that holds only its divider has no content to take.
  if (scene.kind == SceneKind::Break && scene.start_line + 1 >= scene.end_line) return std::nullopt;
  ReorderSource source = line_starts(document);
  TakenScene taken;
  taken.scene = *apply_reorder_plan({{PlanSource::A, &scene}}, source, nullptr);
  std::vector<std::size_t> rest;
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    if (i != index) rest.push_back(i);
  }
  taken.rest = *apply_reorder_plan(plan_from_order(rest, scenes), source, nullptr);
  return taken;
}

ParsedDocument insert_scene_at(const Document& document, const ParsedDocument& fragment, std::size_t index,
                               const SceneDetection& settings) {
  ReorderSource b = line_starts(fragment.text, fragment.blocks, fragment.spans, fragment.annotations);
  // The whole fragment counts as one body scene, whatever breaks or headings it holds inside.
  Scene pseudo;
  pseudo.kind = SceneKind::Body;
  pseudo.start_line = 0;
  pseudo.end_line = b.line_count();
  ReorderSource a = line_starts(document);
  ReorderPlan plan;
  // Declared outside the branch because the plan keeps pointers into it until the final call.
  std::vector<Scene> scenes;
  // An empty document still scans as one blank scene; leaving it out keeps a stray blank line away
  // from the fragment.
  if (document.len() == 0) {
    plan.push_back({PlanSource::B, &pseudo});
  } else {
    scenes = scan_scenes(document, settings);
    const std::size_t split = std::min(index, scenes.size());
    for (std::size_t i = 0; i < split; ++i) plan.push_back({PlanSource::A, &scenes[i]});
    plan.push_back({PlanSource::B, &pseudo});
    for (std::size_t i = split; i < scenes.size(); ++i) plan.push_back({PlanSource::A, &scenes[i]});
  }
  return *apply_reorder_plan(plan, a, &b);
}

}  // namespace tessary::document
