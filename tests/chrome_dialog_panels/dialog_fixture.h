#pragma once
// What the dialog panels' tests share: panel hosts over the recording panel
// system, a render channel whose commands can be read back, and a fresh
// settings.toml (none) with the default theme and settings published.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chrome/webview/hosts.h"
#include "config/config_dir.h"
#include "core/channel.h"
#include "render_thread/render_command.h"
#include "settings/settings.h"
#include "settings/settings_globals.h"
#include "support/fake_panel_system.h"
#include "theme/theme.h"

namespace tessary::chrome::dialog_panels::testing_support {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The warnings among captured lines ("warning ..."; a message may run over
// several lines).
inline std::size_t warning_count(const std::vector<std::string>& lines) {
  return static_cast<std::size_t>(std::ranges::count_if(lines, [](const std::string& line) { return line.starts_with("warning "); }));
}

class DialogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(config_folder());
    settings::publish_globals(settings::Settings{});
    (void)settings::take_scene_settings_changed();
    theme::set_current_theme(*theme::builtin_theme_named("Verdant"));
    auto [sender, receiver] = make_channel<render_thread::RenderCommand>();
    render_sender = std::move(sender);
    render_receiver = std::move(receiver);
  }

  static std::filesystem::path config_folder() { return **config::CONFIG_DIR; }
  static std::filesystem::path settings_path() { return config_folder() / settings::SETTINGS_FILE_NAME; }

  // The commands sent so far.
  std::vector<render_thread::RenderCommand> commands() {
    std::vector<render_thread::RenderCommand> sent;
    while (auto command = render_receiver.try_recv()) sent.push_back(std::move(*command));
    return sent;
  }

  testing::FakePanelSystem panels;
  webview::PanelHosts hosts{panels};
  Sender<render_thread::RenderCommand> render_sender;
  Receiver<render_thread::RenderCommand> render_receiver;
};

}  // namespace tessary::chrome::dialog_panels::testing_support
