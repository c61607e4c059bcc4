#include "document/scene_detection.h"

#include <mutex>

namespace tessary::document {
namespace {

struct SceneDetectionSlot {
  std::shared_mutex lock;
  SceneDetection value;
};

SceneDetectionSlot& slot() {
  static SceneDetectionSlot instance;
  return instance;
}

}  // namespace

SceneDetection scene_detection() {
  std::shared_lock lock(slot().lock);
  return slot().value;
}

void set_scene_detection(SceneDetection value) {
  std::unique_lock lock(slot().lock);
  slot().value = value;
}

}  // namespace tessary::document
