#pragma once
// Which markers start a scene, and the process-wide setting of it. The
// setting is read on every scene scan (UI thread), so it lives in a global
// under a reader-writer lock, filled from settings.toml on first use; the
// preferences page changes it and the shell notices through
// SCENE_SETTINGS_CHANGED.

#include <atomic>

namespace tessary::document {

struct SceneDetection {
  bool divider = true;     // a scene-break line starts a scene
  bool heading_1 = false;  // a level-1 heading starts a scene
  bool heading_2 = true;
  bool heading_3 = true;
  bool operator==(const SceneDetection&) const = default;
};

// Raised by every set_scene_detection; the per-turn work consumes it with
// take_scene_settings_changed.
inline std::atomic<bool> SCENE_SETTINGS_CHANGED{false};

// A copy of SCENE_DETECTION, taken under its read lock.
SceneDetection scene_detection();
// Stores the value under the write lock and raises SCENE_SETTINGS_CHANGED
// while still holding it, even when the value did not change.
void set_scene_detection(SceneDetection value);
// Exchanges SCENE_SETTINGS_CHANGED with false; true when it was raised.
bool take_scene_settings_changed();

}  // namespace tessary::document
