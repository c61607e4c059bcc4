#pragma once
// Settings read on every layout and every scene scan, kept in a process
// global so that the hot paths never read the file: the text size, a fixed
// line-height factor and the scene detection. They are published together as
// one immutable snapshot that any thread may read without holding a lock
// across its own calls.
//
// Until start-up publishes the values of settings.toml (publish_globals), a
// read gives the defaults (Comfortable; the default SceneDetection; 1.3):
// a read never touches the disk. The program's own changes (store_*) publish
// a new snapshot and then write settings.toml with the same value.

#include <atomic>
#include <filesystem>
#include <memory>

#include "document/scene_detection.h"
#include "settings/settings.h"

namespace tessary::settings {

// The f32 nearest 1.3; never changed.
inline constexpr float LINE_HEIGHT_SCALE = 1.3f;

struct SettingsGlobals {
  TextSize text_size = TextSize::Comfortable;
  document::SceneDetection scene_detection{};
  float line_height_scale = LINE_HEIGHT_SCALE;
  bool operator==(const SettingsGlobals&) const = default;
};

// The snapshot as last published, for a reader that needs several values
// that belong together.
std::shared_ptr<const SettingsGlobals> settings_globals();
// One value of the current snapshot.
TextSize text_size();
float line_height_scale();
document::SceneDetection scene_detection();

// Start-up: publishes the values of a settings record just read (absent
// fields take their defaults). Runs on the UI thread before any other thread
// starts.
void publish_globals(const Settings& settings);

// Publishes a new snapshot with that value.
void set_text_size(TextSize size);
// Publishes a new snapshot with that value and raises SCENE_SETTINGS_CHANGED,
// even when the value did not change.
void set_scene_detection(document::SceneDetection detection);

// Raised by every set_scene_detection; the per-turn work consumes it with
// take_scene_settings_changed.
inline std::atomic<bool> SCENE_SETTINGS_CHANGED{false};
// Exchanges SCENE_SETTINGS_CHANGED with false; true when it was raised.
bool take_scene_settings_changed();

// A change made on the preferences page: the global first, then a
// load-modify-save of settings.toml with the same value.
void store_text_size(TextSize size);
void store_text_size(const std::filesystem::path& config_folder, TextSize size);
void store_scene_detection(document::SceneDetection detection);
void store_scene_detection(const std::filesystem::path& config_folder, document::SceneDetection detection);

}  // namespace tessary::settings
