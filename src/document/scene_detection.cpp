#include "document/scene_detection.h"

#include <mutex>

#include "settings/settings_globals.h"

namespace tessary::document {
namespace {

struct SceneDetectionSlot {
  std::shared_mutex lock;
  SceneDetection value;
};

// Created on first access from any thread (settings.toml is read then, once);
// a second thread waits for the creation.
SceneDetectionSlot& slot() {
  static SceneDetectionSlot instance{{}, settings::init_scene_detection()};
  return instance;
}

}  // namespace

SceneDetection scene_detection() {
  SceneDetectionSlot& current = slot();
  std::shared_lock lock(current.lock);
  return current.value;
}

void set_scene_detection(SceneDetection value) {
  SceneDetectionSlot& current = slot();
  std::unique_lock lock(current.lock);
  current.value = value;
  SCENE_SETTINGS_CHANGED.store(true);
}

bool take_scene_settings_changed() { return SCENE_SETTINGS_CHANGED.exchange(false); }

}  // namespace tessary::document
