#pragma once
// Which lines open a scene: scene-break lines (the divider) and headings of
// levels 1 to 3, each switched on or off in the settings.

#include <shared_mutex>

namespace tessary::document {

struct SceneDetection {
  bool divider = true;
  bool heading_1 = false;
  bool heading_2 = true;
  bool heading_3 = true;
  bool operator==(const SceneDetection&) const = default;
};

// The process-wide current value, read by scene detection and reordering on
// every call and replaced when the settings change.
SceneDetection scene_detection();
void set_scene_detection(SceneDetection value);

}  // namespace tessary::document
