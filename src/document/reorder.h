#pragma once
// Rebuilding document contents from scenes: reordering the scenes of one
// document, moving one, cutting one out, and inserting a fragment as a scene.
// Scene-break lines are added or dropped so that scenes stay separated.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/scenes.h"

namespace tessary::document {

// A read-only view of one source of lines.
// Lines are kept as offsets, not views, so the source can be moved freely.
struct ReorderSource {
  std::string text;
  std::vector<std::uint64_t> line_lengths;
  std::vector<std::uint64_t> line_starts;
  std::vector<Block> blocks;
  std::vector<InlineSpan> spans;
  std::vector<Annotation> annotations;
  std::size_t line_count() const { return line_starts.size(); }
};

ReorderSource line_starts(std::string text, std::vector<Block> blocks, std::vector<InlineSpan> spans,
                          std::vector<Annotation> annotations);
ReorderSource line_starts(const Document& document);

enum class PlanSource : std::uint8_t { A = 0, B = 1 };

struct PlanSegment {
  PlanSource source = PlanSource::A;
  const Scene* scene = nullptr;
};

using ReorderPlan = std::vector<PlanSegment>;

// Nothing when the plan names source B and none was supplied.
std::optional<ParsedDocument> apply_reorder_plan(const ReorderPlan& plan, const ReorderSource& a,
                                                 const ReorderSource* b);

ReorderPlan plan_from_order(const std::vector<std::size_t>& order, const std::vector<Scene>& scenes);

// Indices not below the number of scenes are skipped.
ParsedDocument reorder_scenes(const Document& document, const std::vector<Scene>& scenes,
                              const std::vector<std::size_t>& order);

struct SceneMove {
  std::uint64_t caret = 0;
  ParsedDocument contents;
};
// Moves scene `from` before the scene at position `to` (counted in the old
// order; past the end means after the last) and rewrites the document.
std::optional<SceneMove> move_scene(Document& document, std::size_t from, std::size_t to,
                                    const SceneDetection& settings);

struct TakenScene {
  ParsedDocument scene;
  ParsedDocument rest;
};
std::optional<TakenScene> take_scene(const Document& document, std::size_t index, const SceneDetection& settings);

ParsedDocument insert_scene_at(const Document& document, const ParsedDocument& fragment, std::size_t index,
                               const SceneDetection& settings);

}  // namespace tessary::document
