// Start-up: the command line, the window's first size and place, and the
// geometry stored at close.

#include <gtest/gtest.h>

#include <fstream>

#include "chrome/shell/closing.h"
#include "chrome/shell/resume.h"
#include "chrome/shell/startup.h"
#include "support/temporary_folder.h"

namespace tessary::chrome::shell {
namespace {

TEST(CommandLine, FlagsAnywhereAndTheFirstCandidateOnly) {
  ::tessary::testing::TemporaryFolder folder;
  // Creates the file, because a path that does not exist is refused, as the missing.md case shows.
  // The stream is a temporary and closes at the end of its statement, so the text is on disk
  // before the path is returned.
  const auto touch = [&](const char* name) {
    std::ofstream(folder.path() / name) << "text\n";
    return (folder.path() / name).string();
  };
  const std::string notes_md = touch("notes.md");
  const std::string notes_txt = touch("notes.txt");
  const std::string other_md = touch("other.md");
  const std::string upper_md = touch("NOTES.MD");
  const std::string missing_md = (folder.path() / "missing.md").string();

  struct Case {
    std::vector<std::string> arguments;
    bool demo;
    bool tutorial;
    std::optional<std::string> path;
  };
  // The first argument after the program name that is not a flag decides alone. When it is unfit,
  // as notes.txt, the empty string or the upper-case NOTES.MD are, a good path behind it is not
  // tried. An unknown flag such as -x is passed over.
  const std::vector<Case> cases = {
      {{"tessary", notes_md, "--demo"}, true, false, notes_md},
      {{"tessary", "--tutorial", "--demo", notes_md}, true, true, notes_md},
      {{"tessary", notes_txt, other_md}, false, false, std::nullopt},
      {{"tessary", "-x", notes_md}, false, false, notes_md},
      {{"tessary", upper_md}, false, false, std::nullopt},
      {{"tessary", missing_md}, false, false, std::nullopt},
      {{"tessary", "", notes_md}, false, false, std::nullopt},
      {{"tessary"}, false, false, std::nullopt},
      // The program's own name is never a candidate.
      {{notes_md}, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    // The views point into the strings of the case, which outlive the call.
    std::vector<std::string_view> views(c.arguments.begin(), c.arguments.end());
    const StartupOptions options = parse_command_line(views);
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    EXPECT_EQ(options.demo_requested, c.demo);
    EXPECT_EQ(options.tutorial_requested, c.tutorial);
    EXPECT_EQ(options.cli_path ? std::optional<std::string>(options.cli_path->string()) : std::nullopt, c.path);
  }
}

TEST(InitialGeometry, ComputedFromThePrimaryMonitor) {
  struct Case {
    platform::MonitorInfo monitor;
    InitialGeometry expected;
  };
  // The window is centred across, half of 1920 − 1267 being 326 after truncation, but sits above
  // the middle: of the 162 pixels left over in height, 65 are above it. At 150 % the result is in
  // logical units, since 1920 / 1.5 is 1280.
  const Case cases[] = {
      {{{0, 0, 1920, 1080}, 1.0}, {1267, 918, 326, 65}},
      {{{0, 0, 1280, 720}, 1.0}, {900, 640, 190, 32}},
      // 150 %: the same logical monitor as 1280 × 720.
      {{{0, 0, 1920, 1080}, 1.5}, {900, 640, 190, 32}},
      // A monitor right of another: its origin moves the window with it.
      {{{1920, 0, 1920, 1080}, 1.0}, {1267, 918, 2246, 65}},
      // Smaller than the least size: the monitor's size wins.
      {{{0, 0, 800, 600}, 1.0}, {800, 600, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(initial_window_geometry(c.monitor), c.expected) << c.monitor.bounds.width << "x" << c.monitor.bounds.height;
  }
}

TEST(InitialGeometry, SavedGeometryIsUsedOnlyWhenItsSizeIsSane) {
  const platform::MonitorInfo monitor{{0, 0, 1920, 1080}, 1.0};
  struct Case {
    settings::WindowGeometry saved;
    bool used;
  };
  // Only the size decides, so a negative x is kept. Each side must be above 0 and below 10000: 1
  // and 9999 pass, 0 and 10000 do not.
  const Case cases[] = {
      {{-50, 20, 1000, 700}, true},
      {{10, 20, 0, 700}, false},
      {{10, 20, 1000, 10000}, false},
      {{10, 20, 9999, 1}, true},
  };
  for (const Case& c : cases) {
    const platform::WindowAttributes attributes = main_window_attributes("t", c.saved, monitor);
    if (c.used) {
      EXPECT_EQ(attributes.width, c.saved.width);
      EXPECT_EQ(attributes.x, c.saved.x);
    } else {
      // A refused geometry falls back to the one computed from the monitor, the same 1267 and 326
      // as in the test above.
      EXPECT_EQ(attributes.width, 1267u);
      EXPECT_EQ(attributes.x, 326);
    }
    // The least size is set in either case, even beside a saved height of 1.
    EXPECT_EQ(attributes.min_width, 600u);
    EXPECT_EQ(attributes.min_height, 400u);
  }
}

TEST(Placement, MovesAndShrinksIntoTheNearestWorkArea) {
  const platform::PhysicalRect work{0, 30, 1920, 1050};
  // Inside already: nothing to do.
  EXPECT_FALSE(place_in_work_area({100, 100, 1000, 800}, 990, 770, work));
  // Left of the screen (a monitor that went away): moved in.
  std::optional<Placement> placed = place_in_work_area({-3000, 100, 1000, 800}, 990, 770, work);
  ASSERT_TRUE(placed);
  // Only x changes; y already lay within the work area. An empty result, as above, means the
  // window may stay where it is.
  EXPECT_EQ(placed->outer, (platform::PhysicalRect{0, 100, 1000, 800}));
  // Larger than the work area: shrunk to it, the frame kept out of the inner size.
  placed = place_in_work_area({500, 500, 2500, 1500}, 2490, 1470, work);
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->outer, (platform::PhysicalRect{0, 30, 1920, 1050}));
  // The frame is what the outer size has over the inner one, here 10 by 30, so 1920 − 10 and 1050
  // − 30 remain.
  EXPECT_EQ(placed->inner_width, 1910u);
  EXPECT_EQ(placed->inner_height, 1020u);
}

TEST(CloseGeometry, TruncatesTowardZeroAndSaturates) {
  // Position and size are divided by the scale: −7 / 1.5 is −4.67 and becomes −4, where rounding
  // down would give −5. The size comes from the inner 1500 by 1200, not from the outer rectangle.
  EXPECT_EQ(close_geometry({-7, 0, 1000, 800}, 1500, 1200, 1.5), (settings::WindowGeometry{-4, 0, 1000, 800}));
  EXPECT_EQ(close_geometry({326, 65, 1267, 948}, 1267, 918, 1.0), (settings::WindowGeometry{326, 65, 1267, 918}));
  // Dividing by 0.5 doubles the smallest 32-bit value, which no longer fits, so the result must
  // stay at that smallest value instead of wrapping round.
  EXPECT_EQ(close_geometry({-2147483647 - 1, 0, 1, 1}, 1, 1, 0.5).x, -2147483647 - 1);
}

}  // namespace
}  // namespace tessary::chrome::shell
