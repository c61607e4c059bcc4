#pragma once
// Which lines open a scene: scene-break lines (the divider) and headings of
// levels 1 to 3, each switched on or off in the settings. The scene functions
// take it as an argument; the process-wide current value lives with the
// settings globals (settings/settings_globals.h).

namespace tessary::document {

struct SceneDetection {
  bool divider = true;
  bool heading_1 = false;
  bool heading_2 = true;
  bool heading_3 = true;
  bool operator==(const SceneDetection&) const = default;
};

}  // namespace tessary::document
