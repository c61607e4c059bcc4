// Run under ThreadSanitizer by the test script: the process-wide values
// (current theme, settings globals, loggers) read on several threads while
// one thread replaces them. Every snapshot a reader gets must be one of the
// values published, whole, and stay so while the reader holds it.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/log.h"
#include "settings/settings_globals.h"
#include "theme/theme.h"

namespace tessary {
namespace {

constexpr int READERS = 3;
constexpr int REPLACEMENTS = 400;

// Runs `read` on READERS threads until `write` has made its REPLACEMENTS
// changes on this one; `read` says whether everything it saw was right.
template <class Read, class Write>
void readers_against_a_writer(Read read, Write write) {
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::atomic<long> reads{0};
  std::vector<std::thread> readers;
  for (int index = 0; index < READERS; ++index) {
    readers.emplace_back([&] {
      do {
        if (!read()) ++wrong;
        ++reads;
      } while (!done.load());
    });
  }
  for (int change = 0; change < REPLACEMENTS; ++change) {
    // Each change waits for a read after the one before, so that reads and
    // changes interleave however the threads are scheduled.
    long seen = reads.load();
    write(change);
    while (reads.load() <= seen) std::this_thread::yield();
  }
  done = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GE(reads.load(), REPLACEMENTS);
}

TEST(GlobalsThreads, CurrentThemeReadWhileReplaced) {
  const theme::Theme verdant = *theme::builtin_theme_named("Verdant");
  const theme::Theme ember = *theme::builtin_theme_named("Ember");
  theme::set_current_theme(verdant);
  auto is_one_of_them = [&](const theme::Theme& theme) {
    return theme.name == "Verdant" ? theme == verdant : theme == ember;
  };
  readers_against_a_writer(
      [&] {
        std::shared_ptr<const theme::Theme> held = theme::current_theme();
        // A nested read while holding a snapshot, as a highlighter built
        // inside a layout pass would do, and the held one unchanged after.
        bool nested = is_one_of_them(*theme::current_theme());
        return nested && is_one_of_them(*held);
      },
      [&](int change) { theme::set_current_theme(change % 2 == 0 ? ember : verdant); });
  theme::set_current_theme(verdant);
}

TEST(GlobalsThreads, SettingsGlobalsReadWhileReplaced) {
  settings::Settings large;
  large.text_size = settings::TextSize::Large;
  large.scene_detection = document::SceneDetection{false, true, false, false};
  settings::Settings xlarge;
  xlarge.text_size = settings::TextSize::XLarge;
  xlarge.scene_detection = document::SceneDetection{true, false, true, true};
  settings::publish_globals(large);
  // Whole records published at once: a snapshot never mixes the two.
  readers_against_a_writer(
      [&] {
        std::shared_ptr<const settings::SettingsGlobals> held = settings::settings_globals();
        bool whole = held->text_size == settings::TextSize::Large
                         ? held->scene_detection == *large.scene_detection
                         : held->text_size == settings::TextSize::XLarge &&
                               held->scene_detection == *xlarge.scene_detection;
        return whole && held->line_height_scale == settings::LINE_HEIGHT_SCALE;
      },
      [&](int change) { settings::publish_globals(change % 2 == 0 ? xlarge : large); });

  // One value changed at a time, as the preferences page does: the other
  // value is never lost.
  settings::publish_globals(settings::Settings{});
  const document::SceneDetection none{false, false, false, false};
  readers_against_a_writer(
      [&] {
        settings::TextSize size = settings::text_size();
        document::SceneDetection detection = settings::scene_detection();
        return size != settings::TextSize::XLarge &&
               (detection == document::SceneDetection{} || detection == none);
      },
      [&](int change) {
        settings::set_text_size(change % 2 == 0 ? settings::TextSize::Large : settings::TextSize::Comfortable);
        settings::set_scene_detection(change % 2 == 0 ? none : document::SceneDetection{});
      });
  EXPECT_TRUE(settings::take_scene_settings_changed());
  EXPECT_EQ(settings::text_size(), settings::TextSize::Comfortable);
  EXPECT_EQ(settings::scene_detection(), document::SceneDetection{});
}

TEST(GlobalsThreads, LoggersLookedUpWhileCreatedAndRefiltered) {
  const std::shared_ptr<spdlog::logger> first = log::get("tessary::threads_test");
  std::atomic<int> next_target{0};
  readers_against_a_writer(
      [&] {
        // A known target, and a new one that adds to the table meanwhile.
        bool same = log::get("tessary::threads_test") == first;
        std::string fresh = "tessary::threads_test::" + std::to_string(next_target++ % 50);
        std::shared_ptr<spdlog::logger> created = log::get(fresh);
        return same && created->name() == fresh && log::get(fresh) == created;
      },
      [](int) { log::init(); });
}

}  // namespace
}  // namespace tessary
