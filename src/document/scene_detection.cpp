#include "document/scene_detection.h"

#include <mutex>
#include <shared_mutex>

#include "settings/settings_globals.h"

namespace tessary::document {

namespace {

struct SceneDetectionGlobal {
  std::shared_mutex mutex;
  SceneDetection value;
};

// Created on first access from any thread; settings.toml is read then, once.
SceneDetectionGlobal& scene_detection_global() {
  static SceneDetectionGlobal global{{}, settings::init_scene_detection()};
  return global;
}

}  // namespace

SceneDetection scene_detection() {
  SceneDetectionGlobal& global = scene_detection_global();
  std::shared_lock lock(global.mutex);
  return global.value;
}

void set_scene_detection(SceneDetection value) {
  SceneDetectionGlobal& global = scene_detection_global();
  std::unique_lock lock(global.mutex);
  global.value = value;
  SCENE_SETTINGS_CHANGED.store(true);
}

bool take_scene_settings_changed() { return SCENE_SETTINGS_CHANGED.exchange(false); }

}  // namespace tessary::document
