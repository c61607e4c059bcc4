/*
 * Holds the settings that are read often in one process-wide published value, and keeps
 * settings.toml in step when the program changes one of them. Readers load a snapshot, and setters
 * replace a single field of it. The store functions run a setter first and then a load, modify and
 * save of the file. Scene detection also raises a flag that a later take clears.
 */
#include "settings/settings_globals.h"

#include "core/published.h"

namespace tessary::settings {

namespace {

// The defaults until start-up publishes; creating them reads nothing.
Published<SettingsGlobals>& published_globals() {
  // A function-local static is built on the first call, and C++ makes that initialisation
  // thread-safe, so use does not depend on the order in which other globals are set up.
  static Published<SettingsGlobals> global{SettingsGlobals{}};
  return global;
}

}  // namespace

std::shared_ptr<const SettingsGlobals> settings_globals() { return published_globals().load(); }

// Each getter loads its own snapshot, so two calls in a row may straddle a publish.
TextSize text_size() { return settings_globals()->text_size; }
float line_height_scale() { return settings_globals()->line_height_scale; }
document::SceneDetection scene_detection() { return settings_globals()->scene_detection; }

void publish_globals(const Settings& settings) {
  // line_height_scale keeps its initial value, as Settings has no such field.
  SettingsGlobals globals;
  globals.text_size = settings.text_size.value_or(TextSize::Comfortable);
  globals.scene_detection = settings.scene_detection.value_or(document::SceneDetection{});
  // Publishes without raising SCENE_SETTINGS_CHANGED, unlike set_scene_detection.
  published_globals().store(globals);
}

void set_text_size(TextSize size) {
  published_globals().update([size](SettingsGlobals& globals) { globals.text_size = size; });
}

void set_scene_detection(document::SceneDetection detection) {
  published_globals().update([detection](SettingsGlobals& globals) { globals.scene_detection = detection; });
  // Raised after the new value is published, so that whoever takes the flag
  // reads the new value.
  SCENE_SETTINGS_CHANGED.store(true);
}

// Reading and clearing are one atomic step, so a raise cannot slip in between and be lost. Several
// changes before a take give a single true.
bool take_scene_settings_changed() { return SCENE_SETTINGS_CHANGED.exchange(false); }

void store_text_size(const std::filesystem::path& config_folder, TextSize size) {
  set_text_size(size);
  // Loads the full record first, because the globals hold only a few of its fields and the save
  // writes the whole file.
  Settings settings = load_settings(config_folder);
  settings.text_size = size;
  save_settings(config_folder, settings);
}

void store_text_size(TextSize size) {
  set_text_size(size);
  Settings settings = load_settings();
  settings.text_size = size;
  save_settings(settings);
}

void store_scene_detection(const std::filesystem::path& config_folder, document::SceneDetection detection) {
  set_scene_detection(detection);
  Settings settings = load_settings(config_folder);
  settings.scene_detection = detection;
  save_settings(config_folder, settings);
}

void store_scene_detection(document::SceneDetection detection) {
  set_scene_detection(detection);
  Settings settings = load_settings();
  settings.scene_detection = detection;
  save_settings(settings);
}

}  // namespace tessary::settings
