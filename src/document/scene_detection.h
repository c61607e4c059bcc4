#pragma once
// Which lines open a scene: scene-break lines (the divider) and headings of
// levels 1 to 3, each switched on or off in the settings. The setting is read
// on every scene scan, so it lives in a process global under a reader-writer
// lock, filled from settings.toml on first use from any thread; the
// preferences page changes it, and the shell notices through
// SCENE_SETTINGS_CHANGED.

#include <atomic>
#include <shared_mutex>

namespace tessary::document {

struct SceneDetection {
  bool divider = true;
  bool heading_1 = false;
  bool heading_2 = true;
  bool heading_3 = true;
  bool operator==(const SceneDetection&) const = default;
};

// Raised by every set_scene_detection; the per-turn work consumes it with
// take_scene_settings_changed.
inline std::atomic<bool> SCENE_SETTINGS_CHANGED{false};

// The process-wide current value, read by scene detection and reordering on
// every call (a copy taken under the read lock).
SceneDetection scene_detection();
// Stores the value under the write lock and raises SCENE_SETTINGS_CHANGED
// while still holding it, even when the value did not change.
void set_scene_detection(SceneDetection value);
// Exchanges SCENE_SETTINGS_CHANGED with false; true when it was raised.
bool take_scene_settings_changed();

}  // namespace tessary::document
