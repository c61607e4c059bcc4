// The program under Xvfb playing its demonstration to the end (sped up) and
// cancelled half way, and the first start's tutorial with its pill: a key
// ends it without being typed, a click on the pill starts a new document.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app_x11/program_window.h"
#include "session/session.h"

namespace tessary::testing {
namespace {

using namespace std::chrono_literals;

// The whole script takes about three minutes at its own pace; twenty times
// faster it fits a test, also on a sanitizer build.
constexpr std::string_view DEMO_SPEED = "TESSARY_DEMO_SPEED=20";
constexpr std::chrono::milliseconds DEMO_DEADLINE{150000};
// A start on a loaded machine (the renderer comes up on a software
// rasteriser) may take far longer than a window usually needs.
constexpr std::chrono::milliseconds START_DEADLINE{90000};
constexpr std::string_view PILL_TITLE = "TessaryTutorialPill";

class DemoAndTutorial : public ProgramWindow {
 protected:
  // Starts the program and waits until its script has started and the
  // window titled `title` is active.
  std::expected<WindowId, std::string> start(const std::vector<std::string>& arguments,
                                             const std::vector<std::string>& environment,
                                             std::string_view started_line, std::string_view title) {
    auto program = session_->launch(TESSARY_PROGRAM, arguments, environment);
    if (!program) return std::unexpected(program.error());
    program_.emplace(std::move(*program));
    auto started = program_->wait_for_log_line(started_line, START_DEADLINE);
    if (!started) return std::unexpected(started.error());
    return x().wait_for_window(title, WAIT_DEADLINE);
  }

  // What the clipboard holds, read by another client.
  std::string clipboard() const {
    const std::string command =
        "DISPLAY=" + session_->display_name() + " timeout 10 xclip -selection clipboard -o 2>/dev/null";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[4096];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
      ::pclose(pipe);
    }
    return out;
  }

  // Selects the whole text and copies it; the clipboard's text once it holds
  // something new.
  std::string copy_all() {
    const std::string before = clipboard();
    EXPECT_TRUE(x().key("ctrl+a"));
    EXPECT_TRUE(x().key("ctrl+c"));
    std::string copied;
    wait_until([&] {
      copied = clipboard();
      return !copied.empty() && copied != before;
    });
    return copied;
  }

  ProgramProcess& program() { return *program_; }
  std::optional<ProgramProcess> program_;
};

std::string file_text(const std::filesystem::path& path) {
  std::stringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

TEST_F(DemoAndTutorial, DemonstrationTypesTheWholeScript) {
  auto window = start({"--demo"}, {std::string(DEMO_SPEED)}, "Demo started (1366 steps)",
                      "Untitled — Edited — Tessary");
  ASSERT_TRUE(window) << window.error();
  auto finished = program().wait_for_log_line("Demo finished", DEMO_DEADLINE);
  ASSERT_TRUE(finished) << finished.error();
  // A demonstration never touches the tutorial.
  EXPECT_EQ(program().log().find("Tutorial"), std::string::npos);

  // The finished text as the rich view copies it (checked by eye once, then
  // kept): typos corrected, typographic dashes and quotes, no Markdown marks,
  // the Markdown view's hint replaced; it does not depend on the speed.
  const std::string copied = copy_all();
  const std::string expected = file_text(TESSARY_DEMO_TEXT);
  EXPECT_EQ(copied, expected) << "copied:\n" << copied;
}

TEST_F(DemoAndTutorial, EscapeCancelsTheDemonstration) {
  mark_tutorial_completed();
  // Typing has begun.
  auto window = start({"--demo"}, {"TESSARY_DEMO_SPEED=4"}, "Demo started", "Untitled — Edited — Tessary");
  ASSERT_TRUE(window) << window.error();
  ASSERT_TRUE(x().key("Escape"));
  ASSERT_TRUE(program().wait_for_log_line("Demo cancelled"));
  const std::string first = copy_all();
  ASSERT_FALSE(first.empty());
  // The text stops growing: a second copy a while later is the same.
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(x().key("End"));
  ASSERT_TRUE(x().type_text("!"));
  EXPECT_EQ(copy_all(), first + "!");
  EXPECT_EQ(program().log().find("Demo finished"), std::string::npos);
}

TEST_F(DemoAndTutorial, FirstStartPlaysTheTutorialWithItsPill) {
  // At half pace the script waits four seconds before it types: time to
  // find the window untouched.
  auto window = start({}, {"TESSARY_DEMO_SPEED=0.5"}, "Tutorial started (1366 steps)", "Untitled — Tessary");
  ASSERT_TRUE(window) << window.error();
  EXPECT_TRUE(wait_until([&] { return x().find_top_level(PILL_TITLE).has_value(); })) << x().describe_windows();
  // The pill never takes the focus.
  EXPECT_EQ(x().active_window(), *window);

  // Once the script types, a key ends the tutorial without being typed.
  ASSERT_TRUE(x().wait_for_title(*window, "Untitled — Edited — Tessary", WAIT_DEADLINE));
  ASSERT_TRUE(x().type_text("z"));
  ASSERT_TRUE(program().wait_for_log_line("Tutorial completed, showing post-tutorial pill"));
  EXPECT_TRUE(session::load_session(session_->config_home() / "tessary").tutorial_completed);
  const std::string typed = copy_all();
  EXPECT_FALSE(typed.empty());
  EXPECT_EQ(typed.find('z'), std::string::npos) << typed;
  EXPECT_TRUE(typed.starts_with("W")) << typed;

  // A click on the pill starts a new document, without a question for the
  // tutorial's own text, and the pill goes.
  const std::optional<WindowId> pill = x().find_top_level(PILL_TITLE);
  ASSERT_TRUE(pill) << x().describe_windows();
  ASSERT_TRUE(x().click_centre(*pill));
  auto fresh = x().wait_for_title(*window, "Untitled — Tessary", WAIT_DEADLINE);
  EXPECT_TRUE(fresh) << fresh.error();
  EXPECT_TRUE(wait_until([&] { return !x().find_top_level(PILL_TITLE).has_value(); })) << x().describe_windows();
  EXPECT_FALSE(x().find_window("Unsaved Changes"));
}

}  // namespace
}  // namespace tessary::testing
