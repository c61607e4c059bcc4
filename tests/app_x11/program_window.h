#pragma once
// The fixture of the program's own window tests: a private desktop per test,
// the program started on it, and the writer's ways through its dialogs.

#include <gtest/gtest.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_x11/x_session.h"

namespace tessary::testing {

std::string trimmed_trailing_newlines(std::string text);

// Whether a colour (0xRRGGBB) is light in every channel: the program's paper
// and the toolkit's dialogs, not a window that has not drawn yet.
bool light(std::uint32_t colour);

class ProgramWindow : public ::testing::Test {
 protected:
  void SetUp() override;

  XClient& x() { return session_->x(); }
  const std::filesystem::path& home() const { return session_->home(); }

  std::expected<ProgramProcess, std::string> launch(const std::vector<std::string>& arguments);

  // Starts the program on `file` as `program_` and waits for its window and
  // for start-up to settle (keys that move by lines need the first layout).
  std::expected<WindowId, std::string> open_on(const std::filesystem::path& file);

  // A session.toml that only says the tutorial was completed: a start
  // without arguments then opens an untitled document.
  void mark_tutorial_completed();

  // Makes a folder a manuscript (an empty manuscript.toml), so that opening
  // or saving its documents offers none.
  static void make_manuscript(const std::filesystem::path& folder);

  // Presses `chord`, which should open a window; the mark taken just before.
  XClient::CreationMark press_opening(std::string_view chord);

  // In the save dialog opened after `opened`, replaces the proposed name by
  // `path` and accepts it. Returns the mark taken before accepting.
  std::expected<XClient::CreationMark, std::string> answer_save_dialog(XClient::CreationMark opened,
                                                                       const std::filesystem::path& path);

  // In the open dialog opened after `opened`, types `path` into its location
  // field and accepts it; returns once the dialog has gone. Returns the mark
  // taken before accepting, so that a window the answer opens can be told.
  std::expected<XClient::CreationMark, std::string> answer_open_dialog(XClient::CreationMark opened,
                                                                       const std::filesystem::path& path);

  // In a save dialog without a title opened after `opened` (the window that
  // became active), types `path` over the proposed name and presses Return.
  // With `wait_until_gone`, returns once the dialog has gone; otherwise right
  // after Return, for a question the answer raises. Returns the mark taken
  // before Return.
  std::expected<XClient::CreationMark, std::string> answer_untitled_save_dialog(XClient::CreationMark opened,
                                                                                const std::filesystem::path& path,
                                                                                bool wait_until_gone = true);

  // Presses Return in `chooser` until it has gone (its completion may take
  // the first one). Returns the mark taken before the first Return.
  std::expected<XClient::CreationMark, std::string> accept_until_gone(WindowId chooser,
                                                                      const std::filesystem::path& path);

  std::unique_ptr<XSession> session_;
  std::optional<ProgramProcess> program_;
};

}  // namespace tessary::testing
