#pragma once
// Scenes: the pieces a chapter is cut into by scene-break lines and by the
// headings the settings switch on. Headings that do not open scenes stay as
// entries of their own (fixed chapter headers in the outline).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "document/scene_detection.h"

namespace tessary::document {

enum class SceneKind : std::uint8_t { Body = 0, Break = 1, Header = 2 };

struct Scene {
  std::string title;
  std::uint64_t start_line = 0;
  std::uint64_t end_line = 0;  // exclusive
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t body_start = 0;
  SceneKind kind = SceneKind::Body;
  bool operator==(const Scene&) const = default;
};

struct OutlineItem {
  std::string title;
  std::uint64_t offset = 0;
  std::uint64_t end = 0;
  bool movable = true;
  bool operator==(const OutlineItem&) const = default;
};

// Per line of a text: its offset, length and block. Lines are offsets into
// `text` rather than views, so the table can be moved freely.
struct SceneLineTable {
  std::string text;
  std::vector<std::uint64_t> offsets;
  std::vector<std::uint64_t> lengths;
  std::vector<const Block*> blocks;
  std::uint64_t length() const { return text.size(); }
  std::size_t line_count() const { return offsets.size(); }
  std::string_view line(std::size_t index) const {
    return std::string_view(text).substr(offsets[index], lengths[index]);
  }
};

SceneLineTable build_scene_line_table(const Document& document);
Scene make_scene(const SceneLineTable& table, std::uint64_t start_line, std::uint64_t end_line, SceneKind kind);

// Every scene in line order; never empty.
std::vector<Scene> scan_scenes(const Document& document, const SceneDetection& settings);
// The outline; empty when no block is a marker under the settings.
std::vector<OutlineItem> detect_scenes(const Document& document, const SceneDetection& settings);

}  // namespace tessary::document
