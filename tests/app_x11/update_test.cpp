// The update check in the real program under Xvfb, against a manifest
// server of the test's own on loopback: the offer at start-up and its three
// answers, a skipped version staying quiet, and Help → Check for Updates
// answering without any further input.

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <sys/stat.h>

#include "app_x11/program_window.h"
#include "update/loopback_server.h"

namespace tessary::testing {
namespace {

using namespace std::chrono_literals;
using update::testing::Connection;
using update::testing::LoopbackServer;

constexpr std::string_view FINISHED_LINE = "update: check finished";

std::string read_text(const std::filesystem::path& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// Polls until the file holds `fragment`.
bool wait_for_file_text(const std::filesystem::path& path, std::string_view fragment) {
  const auto until = std::chrono::steady_clock::now() + WAIT_DEADLINE;
  while (std::chrono::steady_clock::now() < until) {
    if (read_text(path).find(fragment) != std::string::npos) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// The captured window as a binary PPM beside the test's other output.
void keep_screenshot(const ScreenImage& image, const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
  for (const std::uint32_t pixel : image.pixels) {
    const char rgb[3] = {static_cast<char>((pixel >> 16) & 0xFF), static_cast<char>((pixel >> 8) & 0xFF),
                         static_cast<char>(pixel & 0xFF)};
    out.write(rgb, 3);
  }
}

class UpdateCheck : public ProgramWindow {
 protected:
  void SetUp() override {
    ProgramWindow::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    mark_tutorial_completed();
    server_.emplace([this](Connection& connection, const std::string&) {
      std::lock_guard lock(mutex_);
      const std::string body = R"({"version":")" + offered_ +
                               R"(","url":"https://example.invalid/get/)" + offered_ +
                               R"(","notes_url":"https://example.invalid/notes"})";
      connection.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
    });
    manifest_url_ = server_->url();
  }

  void offer(std::string version) {
    std::lock_guard lock(mutex_);
    offered_ = std::move(version);
  }

  // The program on an untitled document, its update check asking the
  // test's server, with the check's trace lines in its log. An offer may
  // take the focus before the main window has it, so the window is only
  // waited for when no offer is expected.
  void start(bool offer_expected = false) {
    if (program_) program_->stop();
    auto program = session_->launch(
        TESSARY_PROGRAM, {}, {"TESSARY_UPDATE_MANIFEST=" + manifest_url_, "TESSARY_LOG=info,tessary::update=trace"},
        "program.log");
    ASSERT_TRUE(program) << program.error();
    program_.emplace(std::move(*program));
    if (offer_expected) return;
    auto window = x().wait_for_window("Untitled — Tessary", WAIT_DEADLINE);
    ASSERT_TRUE(window) << window.error();
    window_ = *window;
  }

  // A handler for https addresses, as the desktop's default: it writes the
  // address it is given into opened.txt.
  std::filesystem::path install_https_handler() {
    const std::filesystem::path applications = home() / ".local/share/applications";
    std::filesystem::create_directories(applications);
    std::filesystem::create_directories(session_->config_home());
    const std::filesystem::path opened = home() / "opened.txt";
    const std::filesystem::path script = home() / "open-https.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << "'\n";
    ::chmod(script.c_str(), 0755);
    std::ofstream(applications / "test-https.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test Handler\nExec=" << script.string()
        << " %u\nMimeType=x-scheme-handler/https;\nNoDisplay=true\n";
    const std::string defaults = "[Default Applications]\nx-scheme-handler/https=test-https.desktop\n";
    std::ofstream(session_->config_home() / "mimeapps.list") << defaults;
    std::ofstream(applications / "mimeapps.list") << defaults;
    return opened;
  }

  std::filesystem::path settings_file() const { return session_->config_home() / "tessary" / "settings.toml"; }

  WindowId window_{};
  std::optional<LoopbackServer> server_;
  std::optional<ProgramProcess> program_;
  std::string manifest_url_;
  std::mutex mutex_;
  std::string offered_ = "9.0.0";
};

TEST_F(UpdateCheck, AnOfferIsSkippedThenStaysQuietAndANewerOneOpensItsAddress) {
  const std::filesystem::path opened = install_https_handler();

  // 1. The offer at start-up; Skip This Version, by the keyboard.
  start(true);
  auto dialog = x().wait_for_window("Update Tessary", WAIT_DEADLINE);
  ASSERT_TRUE(dialog) << dialog.error() << '\n' << x().describe_windows();
  if (auto image = x().wait_for_capture(*dialog, [](const ScreenImage&) { return true; }, WAIT_DEADLINE)) {
    keep_screenshot(*image, std::filesystem::current_path() / "update_offer.ppm");
  }
  ASSERT_TRUE(x().key("Tab"));
  ASSERT_TRUE(x().key("Tab"));
  ASSERT_TRUE(x().key("Return"));
  ASSERT_TRUE(x().wait_for_window_gone(*dialog, WAIT_DEADLINE));
  EXPECT_TRUE(wait_for_file_text(settings_file(), "skipped_update_version = \"9.0.0\"")) << read_text(settings_file());
  EXPECT_FALSE(std::filesystem::exists(opened));

  // 2. The same version again: nothing once the check has finished.
  start();
  ASSERT_TRUE(program_->wait_for_log_line(FINISHED_LINE));
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(x().find_window("Update Tessary")) << x().describe_windows();

  // 3. A newer one is offered; Update hands its address to the desktop.
  offer("9.0.1");
  start(true);
  dialog = x().wait_for_window("Update Tessary", WAIT_DEADLINE);
  ASSERT_TRUE(dialog) << dialog.error();
  ASSERT_TRUE(x().key("Return"));
  EXPECT_TRUE(wait_for_file_text(opened, "https://example.invalid/get/9.0.1")) << read_text(opened);
  EXPECT_NE(read_text(settings_file()).find("skipped_update_version = \"9.0.0\""), std::string::npos);
}

TEST_F(UpdateCheck, CheckForUpdatesAnswersWithoutFurtherInput) {
  offer("1.0.0");
  start();
  ASSERT_TRUE(program_->wait_for_log_line(FINISHED_LINE));

  // File is the bar's first menu and Help its last, whose last item is
  // Check for Updates. After the menu closes, no key or pointer event
  // reaches the program.
  const auto outer = x().geometry(window_);
  const auto text = x().geometry(x().text_area(window_));
  ASSERT_TRUE(outer && text);
  const int bar_height = text->y - outer->y;
  ASSERT_GT(bar_height, 10);
  const auto check_from_menu = [&] {
    const XClient::CreationMark mark = x().mark_creations();
    x().click_at(outer->x + 14, outer->y + bar_height / 2);
    std::this_thread::sleep_for(700ms);
    ASSERT_TRUE(x().key("Left"));
    ASSERT_TRUE(x().key("Up"));
    ASSERT_TRUE(x().key("Return"));
    auto answer = x().wait_for_window("Check for Updates", WAIT_DEADLINE, mark);
    ASSERT_TRUE(answer) << answer.error() << '\n' << x().describe_windows();
    ASSERT_TRUE(x().key("Return"));
    ASSERT_TRUE(x().wait_for_window_gone(*answer, WAIT_DEADLINE));
  };
  check_from_menu();
  EXPECT_FALSE(std::filesystem::exists(settings_file()));

  // With the server gone the check fails, and says so under the same title.
  server_.reset();
  check_from_menu();
  EXPECT_NE(program_->log().find("Couldn't check for updates"), std::string::npos);
}

}  // namespace
}  // namespace tessary::testing
