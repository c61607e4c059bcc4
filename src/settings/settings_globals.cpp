#include "settings/settings_globals.h"

#include <mutex>
#include <shared_mutex>

namespace tessary::settings {

namespace {

template <class T>
struct LockedGlobal {
  std::shared_mutex mutex;
  T value;

  T read() {
    std::shared_lock lock(mutex);
    return value;
  }
  void write(T new_value) {
    std::unique_lock lock(mutex);
    value = new_value;
  }
};

// Created on first access from any thread; a second thread waits for the
// creation.
LockedGlobal<TextSize>& text_size_global() {
  static LockedGlobal<TextSize> global{{}, init_text_size()};
  return global;
}

LockedGlobal<float>& line_height_scale_global() {
  static LockedGlobal<float> global{{}, init_line_height_scale()};
  return global;
}

}  // namespace

TextSize init_text_size() { return load_settings().text_size.value_or(TextSize::Comfortable); }

document::SceneDetection init_scene_detection() {
  return load_settings().scene_detection.value_or(document::SceneDetection{});
}

float init_line_height_scale() { return 1.3f; }

TextSize text_size() { return text_size_global().read(); }
void set_text_size(TextSize size) { text_size_global().write(size); }
float line_height_scale() { return line_height_scale_global().read(); }

void store_text_size(const std::filesystem::path& config_folder, TextSize size) {
  set_text_size(size);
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
  document::set_scene_detection(detection);
  Settings settings = load_settings(config_folder);
  settings.scene_detection = detection;
  save_settings(config_folder, settings);
}

void store_scene_detection(document::SceneDetection detection) {
  document::set_scene_detection(detection);
  Settings settings = load_settings();
  settings.scene_detection = detection;
  save_settings(settings);
}

}  // namespace tessary::settings
