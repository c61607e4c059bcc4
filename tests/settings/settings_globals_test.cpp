// The settings globals are process-wide, so each case runs in a fresh child
// process (a death-test style check that exits with 0 when every expectation
// held) and starts from the values before start-up publishes.

#include "settings/settings_globals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "support/temporary_folder.h"

namespace tessary::settings {
namespace {

using testing::TemporaryFolder;
using testing::write_text_file;

// Runs `body` in a child whose configuration folder is `folder`/tessary; the
// child exits with 0 when the body returns true.
template <class Body>
void in_fresh_process(const TemporaryFolder& folder, Body body) {
  // The "threadsafe" style starts the test program again for the child instead of only forking, so
  // the globals have their initial values there. The child runs the test from its beginning, so
  // folder set-up placed before the call happens in the child too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The variable is set inside the statement, so only the child's environment changes, and before
  // the body, which may look up the folder. Failed expectations in the child wouldn't reach the
  // parent, so the body returns a bool that becomes the exit code.
  EXPECT_EXIT(
      {
        ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
        std::exit(body() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(SettingsGlobals, DefaultsUntilPublishedWithoutReadingTheFile) {
  TemporaryFolder folder;
  std::filesystem::create_directory(folder / "tessary");
  // Both values differ from the defaults, so reading the file too early would show up in the
  // comparison.
  write_text_file(folder / "tessary" / "settings.toml", "text_size = 'XLarge'\n[scene_detection]\nheading_1 = true\n");
  in_fresh_process(folder, [] {
    SettingsGlobals defaults;
    return *settings_globals() == defaults && text_size() == TextSize::Comfortable &&
           scene_detection() == document::SceneDetection{} &&
           document::SceneDetection{} == document::SceneDetection{true, false, true, true} &&
           line_height_scale() == 1.3f;
  });
}

TEST(SettingsGlobals, PublishedFromTheSettingsRecord) {
  TemporaryFolder folder;
  std::filesystem::create_directory(folder / "tessary");
  write_text_file(folder / "tessary" / "settings.toml",
                  "text_size = 'XLarge'\n[scene_detection]\nheading_1 = true\ndivider = false\n");
  in_fresh_process(folder, [&] {
    // Holding this pointer across the publish shows that publishing installs a new record rather
    // than changing the shared one.
    std::shared_ptr<const SettingsGlobals> before = settings_globals();
    publish_globals(load_settings(folder / "tessary"));
    // The file sets only divider and heading_1. The other two headings keep their default of true,
    // which gives {false, true, true, true}.
    bool published = text_size() == TextSize::XLarge &&
                     scene_detection() == document::SceneDetection{false, true, true, true} &&
                     line_height_scale() == 1.3f;
    // A snapshot taken earlier keeps its values.
    bool kept = before->text_size == TextSize::Comfortable && before->scene_detection == document::SceneDetection{};
    // A hand edit while running reaches the globals only when published again.
    write_text_file(folder / "tessary" / "settings.toml", "text_size = 'Large'\n");
    bool unchanged = text_size() == TextSize::XLarge;
    // Absent fields publish their defaults.
    publish_globals(Settings{});
    return published && kept && unchanged && *settings_globals() == SettingsGlobals{};
  });
}

TEST(SettingsGlobals, EachSetterKeepsTheOtherValues) {
  TemporaryFolder folder;
  in_fresh_process(folder, [&] {
    // Each setter must carry over the value it doesn't set, so the two are called in turn and then
    // the first again. They change memory only: the configuration folder must still not exist
    // afterwards.
    set_text_size(TextSize::Large);
    set_scene_detection(document::SceneDetection{false, false, false, true});
    bool both = text_size() == TextSize::Large &&
                scene_detection() == document::SceneDetection{false, false, false, true};
    set_text_size(TextSize::XLarge);
    return both && text_size() == TextSize::XLarge &&
           scene_detection() == document::SceneDetection{false, false, false, true} &&
           !std::filesystem::exists(folder / "tessary");
  });
}

TEST(SettingsGlobals, SceneSettingsChangedIsRaisedByEveryStore) {
  TemporaryFolder folder;
  in_fresh_process(folder, [] {
    bool ok = !take_scene_settings_changed();
    // Storing an equal value still raises the flag; there is no comparison with the old one.
    // Taking the flag clears it, so the second take returns false.
    set_scene_detection(document::SceneDetection{});  // same value
    ok = ok && take_scene_settings_changed() && !take_scene_settings_changed();
    // Two stores before one take leave a single flag, not a count, and the later value wins.
    set_scene_detection(document::SceneDetection{false, false, false, false});
    set_scene_detection(document::SceneDetection{true, false, false, false});
    ok = ok && take_scene_settings_changed() && !take_scene_settings_changed();
    return ok && scene_detection() == document::SceneDetection{true, false, false, false};
  });
}

TEST(SettingsGlobals, PreferenceChangesReachGlobalAndFile) {
  TemporaryFolder folder;
  in_fresh_process(folder, [&] {
    std::filesystem::path config = folder / "tessary";
    // Unlike the plain setters, the store functions also write the settings file.
    store_text_size(TextSize::Large);
    document::SceneDetection detection = scene_detection();
    detection.heading_1 = true;
    store_scene_detection(detection);
    // The second store must not lose the text size saved by the first, so both are checked in one
    // loaded record.
    Settings saved = load_settings(config);
    return text_size() == TextSize::Large && saved.text_size == TextSize::Large &&
           saved.scene_detection == detection && scene_detection() == detection;
  });
}

}  // namespace
}  // namespace tessary::settings
