/*
 * Cuts a document into consecutive line ranges and derives the outline from them. scan_scenes
 * builds a line table once, walks it from top to bottom and lets make_scene turn each range into
 * offsets and a title. The ranges touch and together cover every line, which is what allows scenes
 * to be put in another order without losing text. detect_scenes adds the rule for when there is no
 * outline at all.
 */
#include "document/scenes.h"

#include <unicode/uchar.h>

#include "core/utf8.h"

namespace tessary::document {
namespace {

bool is_heading(const Block& block) { return block.kind.tag == BlockTag::Heading; }
bool is_scene_break(const Block& block) { return block.kind.tag == BlockTag::SceneBreak; }

bool heading_enabled(const Block& block, const SceneDetection& settings) {
  if (!is_heading(block)) return false;
  switch (block.kind.level) {
    case 1: return settings.heading_1;
    case 2: return settings.heading_2;
    case 3: return settings.heading_3;
    // Deeper headings can't be switched on, so scan_scenes makes each of them a header entry.
    default: return false;
  }
}

bool is_marker(const Block& block, const SceneDetection& settings) {
  return (is_scene_break(block) && settings.divider) || heading_enabled(block, settings);
}

// Unicode white space trimmed from both ends.
std::string_view trim_white_space(std::string_view text) {
  auto is_space = [](const utf8::Decoded& c) {
    // A byte sequence that doesn't decode counts as content, so trimming stops there instead of
    // cutting into it.
    return c.valid && u_hasBinaryProperty(static_cast<UChar32>(c.code_point), UCHAR_WHITE_SPACE);
  };
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end) {
    const utf8::Decoded c = utf8::next(text, start);
    if (!is_space(c)) break;
    start += c.length;
  }
  while (end > start) {
    const std::size_t before = utf8::previous(text, end);
    if (!is_space(utf8::next(text, before))) break;
    end = before;
  }
  return text.substr(start, end - start);
}

}  // namespace

SceneLineTable build_scene_line_table(const Document& document) {
  SceneLineTable table;
  table.text = document.text().to_string();
  std::string_view text(table.text);
  std::uint64_t offset = 0;
  static const Block DEFAULT_BLOCK{};
  for (;;) {
    std::size_t feed = text.find('\n', offset);
    std::size_t end = feed == std::string_view::npos ? text.size() : feed;
    std::size_t index = table.offsets.size();
    table.offsets.push_back(offset);
    table.lengths.push_back(end - offset);
    // The table keeps pointers to the document's blocks, not copies, so the document must outlive
    // it and stay unedited meanwhile. Lines beyond the last block share that block.
    table.blocks.push_back(document.blocks().empty() ? &DEFAULT_BLOCK
                                                   : &document.blocks()[std::min(index, document.blocks().size() - 1)]);
    if (feed == std::string_view::npos) break;
    offset = feed + 1;
  }
  return table;
}

Scene make_scene(const SceneLineTable& table, std::uint64_t start_line, std::uint64_t end_line, SceneKind kind) {
  const std::uint64_t line_count = table.line_count();
  // The line after the last one maps to the text length. A scene therefore ends where the next
  // begins, its final newline included: in "a\nb\nc", lines [0, 2) give start 0 and end 4.
  auto offset_of = [&](std::uint64_t line) { return line < line_count ? table.offsets[line] : table.length(); };
  Scene scene;
  scene.kind = kind;
  scene.start_line = start_line;
  scene.end_line = end_line;
  scene.start = offset_of(start_line);
  scene.end = offset_of(end_line);
  // A break's first line is the divider, which belongs neither to the body nor to the title. If
  // nothing follows it, body_start falls back to the scene's end.
  const std::uint64_t first_content = kind == SceneKind::Break ? start_line + 1 : start_line;
  scene.body_start = first_content < end_line ? offset_of(first_content) : scene.end;
  for (std::uint64_t line = first_content; line < end_line && line < line_count; ++line) {
    std::string_view trimmed = trim_white_space(table.line(line));
    if (!trimmed.empty()) {
      scene.title = std::string(trimmed);
      break;
    }
  }
  return scene;
}

std::vector<Scene> scan_scenes(const Document& document, const SceneDetection& settings) {
  SceneLineTable table = build_scene_line_table(document);
  const std::uint64_t count = table.line_count();
  const Block* const* blocks = table.blocks.data();
  // Headings that are switched off end a scene too, because they become entries of their own. With
  // the divider off, a scene break is ordinary content.
  auto ends_scene = [&](std::uint64_t line) {
    return is_heading(*blocks[line]) || (settings.divider && is_scene_break(*blocks[line]));
  };
  std::vector<Scene> scenes;
  std::uint64_t i = 0;
  while (i < count) {
    const Block& block = *blocks[i];
    if (is_heading(block) && !heading_enabled(block, settings)) {
      scenes.push_back(make_scene(table, i, i + 1, SceneKind::Header));
      ++i;
      continue;
    }
    std::uint64_t j = i + 1;
    while (j < count && !ends_scene(j)) ++j;
    if (is_scene_break(block) && settings.divider) {
      if (j > i + 1) {
        scenes.push_back(make_scene(table, i, j, SceneKind::Break));
        i = j;
      } else if (!scenes.empty()) {
        // An empty divider joins the entry before it.
        Scene previous = std::move(scenes.back());
        scenes.pop_back();
        scenes.push_back(make_scene(table, previous.start_line, i + 1, previous.kind));
        ++i;
      } else {
        // With no entry before it to join, a bare divider stands as a scene of one line.
        scenes.push_back(make_scene(table, i, i + 1, SceneKind::Break));
        ++i;
      }
      continue;
    }
    scenes.push_back(make_scene(table, i, j, SceneKind::Body));
    i = j;
  }
  return scenes;
}

std::vector<OutlineItem> detect_scenes(const Document& document, const SceneDetection& settings) {
  std::vector<OutlineItem> items;
  // Switched-off headings don't count as markers: with the default settings, a text whose only
  // headings are of level 1 and that has no breaks gets no outline, although scan_scenes still
  // returns entries for it.
  bool any_marker = false;
  for (const Block& block : document.blocks()) {
    if (is_marker(block, settings)) {
      any_marker = true;
      break;
    }
  }
  if (!any_marker) return items;
  const std::uint64_t length = document.len();
  for (Scene& scene : scan_scenes(document, settings)) {
    items.push_back({std::move(scene.title), std::min(scene.body_start, length), scene.end,
                     scene.kind != SceneKind::Header});
  }
  return items;
}

}  // namespace tessary::document
