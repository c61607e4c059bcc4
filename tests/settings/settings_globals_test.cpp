// The settings globals are filled once per process, so each case runs in a
// fresh child process (a death-test style check that exits with 0 when every
// expectation held).

#include "settings/settings_globals.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/temporary_folder.h"

namespace tessary::settings {
namespace {

using testing::TemporaryFolder;
using testing::write_text_file;

// Runs `body` in a child whose configuration folder is `folder`/tessary; the
// child exits with 0 when the body returns true.
template <class Body>
void in_fresh_process(const TemporaryFolder& folder, Body body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
        std::exit(body() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(SettingsGlobals, DefaultsWithoutASettingsFile) {
  TemporaryFolder folder;
  in_fresh_process(folder, [] {
    return text_size() == TextSize::Comfortable && document::scene_detection() == document::SceneDetection{} &&
           document::SceneDetection{} == document::SceneDetection{true, false, true, true} &&
           line_height_scale() == 1.3f;
  });
  EXPECT_FALSE(std::filesystem::exists(folder / "tessary"));
}

TEST(SettingsGlobals, FilledFromTheSettingsFileOnce) {
  TemporaryFolder folder;
  std::filesystem::create_directory(folder / "tessary");
  write_text_file(folder / "tessary" / "settings.toml",
                  "text_size = 'XLarge'\n[scene_detection]\nheading_1 = true\ndivider = false\n");
  in_fresh_process(folder, [&] {
    bool first = text_size() == TextSize::XLarge &&
                 document::scene_detection() == document::SceneDetection{false, true, true, true};
    // A hand edit while running reaches the globals only at the next start.
    write_text_file(folder / "tessary" / "settings.toml", "text_size = 'Large'\n");
    return first && text_size() == TextSize::XLarge;
  });
}

TEST(SettingsGlobals, SetterAsFirstAccess) {
  TemporaryFolder folder;
  std::filesystem::create_directory(folder / "tessary");
  write_text_file(folder / "tessary" / "settings.toml", "text_size = 'XLarge'\n");
  in_fresh_process(folder, [] {
    set_text_size(TextSize::Large);
    return text_size() == TextSize::Large;
  });
}

TEST(SettingsGlobals, SceneSettingsChangedIsRaisedByEveryStore) {
  TemporaryFolder folder;
  in_fresh_process(folder, [] {
    bool ok = !document::take_scene_settings_changed();
    document::set_scene_detection(document::SceneDetection{});  // same value
    ok = ok && document::take_scene_settings_changed() && !document::take_scene_settings_changed();
    document::set_scene_detection(document::SceneDetection{false, false, false, false});
    document::set_scene_detection(document::SceneDetection{true, false, false, false});
    ok = ok && document::take_scene_settings_changed() && !document::take_scene_settings_changed();
    return ok && document::scene_detection() == document::SceneDetection{true, false, false, false};
  });
}

TEST(SettingsGlobals, PreferenceChangesReachGlobalAndFile) {
  TemporaryFolder folder;
  in_fresh_process(folder, [&] {
    std::filesystem::path config = folder / "tessary";
    store_text_size(TextSize::Large);
    document::SceneDetection detection = document::scene_detection();
    detection.heading_1 = true;
    store_scene_detection(detection);
    Settings saved = load_settings(config);
    return text_size() == TextSize::Large && saved.text_size == TextSize::Large &&
           saved.scene_detection == detection && document::scene_detection() == detection;
  });
}

}  // namespace
}  // namespace tessary::settings
