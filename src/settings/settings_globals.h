#pragma once
// Settings read on every layout and every scene scan, held in process globals
// under reader-writer locks so that the hot paths never read the file: the
// text size, a fixed line-height factor and (in document/scene_detection.h)
// the scene detection. Each global is filled once per process, on first
// access from any thread; the program's own changes write both the global
// and settings.toml.

#include <filesystem>

#include "document/scene_detection.h"
#include "settings/settings.h"

namespace tessary::settings {

// A copy of TEXT_SIZE, taken under its read lock.
TextSize text_size();
// Stores the value under TEXT_SIZE's write lock.
void set_text_size(TextSize size);
// A copy of LINE_HEIGHT_SCALE (the f32 nearest 1.3, never changed).
float line_height_scale();

// The initialisers, run once at first access: from settings.toml, else the
// defaults (Comfortable; the default SceneDetection; 1.3).
TextSize init_text_size();
document::SceneDetection init_scene_detection();
float init_line_height_scale();

// A change made on the preferences page: the global first, then a
// load-modify-save of settings.toml with the same value.
void store_text_size(TextSize size);
void store_text_size(const std::filesystem::path& config_folder, TextSize size);
void store_scene_detection(document::SceneDetection detection);
void store_scene_detection(const std::filesystem::path& config_folder, document::SceneDetection detection);

}  // namespace tessary::settings
