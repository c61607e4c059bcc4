#include "app_x11/program_window.h"

#include "app_x11/screen_analysis.h"
#include "app_x11/session_requirements.h"
#include "session/session.h"

namespace tessary::testing {
namespace {

// How long a file dialog gets to go after its answer before Return is
// pressed again: its name completion may have taken the first one.
constexpr std::chrono::milliseconds DIALOG_GONE_WAIT{3000};
constexpr int DIALOG_RETURN_ATTEMPTS = 5;
constexpr std::chrono::milliseconds TYPED_PATH_WAIT{5000};
constexpr int TYPING_ATTEMPTS = 3;

// The file chooser is drawn in the toolkit's light theme. The strip at its
// top is where its location field shows,
// and how many of its columns gain ink when the field appears (its frame) and
// when a path is typed into it (the text).
constexpr RowBand LOCATION_BAND{0, 45};
constexpr int LOCATION_FIELD_COLUMNS = 200;
constexpr int LOCATION_TEXT_COLUMNS = 100;

}  // namespace

bool light(std::uint32_t colour) {
  constexpr std::uint32_t LIGHT = 0xc0;
  return ((colour >> 16) & 0xff) >= LIGHT && ((colour >> 8) & 0xff) >= LIGHT && (colour & 0xff) >= LIGHT;
}

std::string trimmed_trailing_newlines(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

void ProgramWindow::SetUp() {
  TESSARY_REQUIRE_OR_SKIP(tool_available("Xvfb"), "Xvfb is not installed");
  TESSARY_REQUIRE_OR_SKIP(tool_available("openbox"), "openbox is not installed");
  auto started = XSession::start();
  ASSERT_TRUE(started) << started.error();
  session_ = std::move(*started);
  // The tests' documents live in a manuscript: outside one, the program
  // offers to make their folder one after every open and save. A test of
  // that offer uses a folder of its own.
  make_manuscript(home());
}

void ProgramWindow::make_manuscript(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder / "tessary");
  write_text_file(folder / "tessary" / "manuscript.toml", "");
}

std::expected<ProgramProcess, std::string> ProgramWindow::launch(const std::vector<std::string>& arguments) {
  return session_->launch(TESSARY_PROGRAM, arguments);
}

std::expected<WindowId, std::string> ProgramWindow::open_on(const std::filesystem::path& file) {
  auto program = launch({file.string()});
  if (!program) return std::unexpected(program.error());
  program_.emplace(std::move(*program));
  auto window = x().wait_for_window(file.stem().string() + " — Tessary", WAIT_DEADLINE);
  if (!window) return window;
  if (auto settled = program_->wait_for_log_line("start-up settled"); !settled) {
    return std::unexpected(settled.error());
  }
  return window;
}

void ProgramWindow::mark_tutorial_completed() {
  const std::filesystem::path folder = session_->config_home() / "tessary";
  std::filesystem::create_directories(folder);
  session::SessionState state;
  state.tutorial_completed = true;
  session::save_session(folder, state);
  ASSERT_TRUE(std::filesystem::exists(folder / session::SESSION_FILE_NAME));
}

XClient::CreationMark ProgramWindow::press_opening(std::string_view chord) {
  const XClient::CreationMark mark = x().mark_creations();
  EXPECT_TRUE(x().key(chord)) << chord;
  return mark;
}

std::expected<XClient::CreationMark, std::string> ProgramWindow::answer_save_dialog(
    XClient::CreationMark opened, const std::filesystem::path& path) {
  auto chooser = x().wait_for_window("Save", WAIT_DEADLINE, opened);
  if (!chooser) return std::unexpected(chooser.error());
  if (auto selected = x().key("ctrl+a"); !selected) return std::unexpected(selected.error());
  if (auto typed = x().type_text(path.string()); !typed) return std::unexpected(typed.error());
  return press_opening("Return");
}

std::expected<XClient::CreationMark, std::string> ProgramWindow::answer_open_dialog(
    XClient::CreationMark opened, const std::filesystem::path& path) {
  auto chooser = x().wait_for_window("Open", WAIT_DEADLINE, opened);
  if (!chooser) return std::unexpected(chooser.error());
  // Until the chooser has drawn itself, its pixels are whatever was on the
  // screen there before (the question it followed, the dark document).
  auto drawn = x().wait_for_capture(
      *chooser, [](const ScreenImage& image) { return light(commonest_colour(image)); }, WAIT_DEADLINE);
  if (!drawn) return std::unexpected("the open dialog shows nothing: " + drawn.error());
  const std::uint32_t paper = commonest_colour(*drawn);
  // Ctrl+L brings the chooser's location field, whatever it showed first.
  // Keys typed before the field is there are lost, so the typing waits for
  // it, and Return waits for the typed path to show.
  if (auto located = x().key("ctrl+l"); !located) return std::unexpected(located.error());
  auto field = x().wait_for_capture(
      *chooser,
      [&](const ScreenImage& image) {
        return columns_with_new_ink(*drawn, image, LOCATION_BAND, paper) >= LOCATION_FIELD_COLUMNS;
      },
      WAIT_DEADLINE);
  if (!field) return std::unexpected("the open dialog shows no location field: " + field.error());
  const auto path_shows = [&](const ScreenImage& image) {
    return columns_with_new_ink(*field, image, LOCATION_BAND, paper) >= LOCATION_TEXT_COLUMNS;
  };
  std::expected<ScreenImage, std::string> shown = std::unexpected(std::string("not typed"));
  for (int attempt = 0; !shown && attempt < TYPING_ATTEMPTS; ++attempt) {
    // Should the field not have had the focus yet, the keys went elsewhere:
    // Ctrl+L focuses it again and Ctrl+A selects what it holds, so the path
    // replaces it.
    if (attempt > 0) {
      if (auto located = x().key("ctrl+l"); !located) return std::unexpected(located.error());
      if (auto selected = x().key("ctrl+a"); !selected) return std::unexpected(selected.error());
    }
    if (auto typed = x().type_text(path.string()); !typed) return std::unexpected(typed.error());
    shown = x().wait_for_capture(*chooser, path_shows, TYPED_PATH_WAIT);
  }
  if (!shown) return std::unexpected("the typed path does not show in the open dialog: " + shown.error());
  return accept_until_gone(*chooser, path);
}

std::expected<XClient::CreationMark, std::string> ProgramWindow::accept_until_gone(WindowId chooser,
                                                                                   const std::filesystem::path& path) {
  const XClient::CreationMark answered = press_opening("Return");
  auto gone = x().wait_for_window_gone(chooser, DIALOG_GONE_WAIT);
  for (int attempt = 1; !gone && attempt < DIALOG_RETURN_ATTEMPTS; ++attempt) {
    // Still in front with nothing new opened: the completion took Return.
    if (x().active_window() == chooser) {
      if (auto pressed = x().key("Return"); !pressed) return std::unexpected(pressed.error());
    }
    gone = x().wait_for_window_gone(chooser, DIALOG_GONE_WAIT);
  }
  if (!gone) return std::unexpected("the file dialog did not take \"" + path.string() + "\": " + gone.error());
  return answered;
}

std::expected<XClient::CreationMark, std::string> ProgramWindow::answer_untitled_save_dialog(
    XClient::CreationMark opened, const std::filesystem::path& path, bool wait_until_gone) {
  // The dialog has no title: it is the window that became active.
  auto chooser = x().wait_for_created_active_window(opened, WAIT_DEADLINE);
  if (!chooser) return std::unexpected(chooser.error());
  auto drawn = x().wait_for_capture(
      *chooser, [](const ScreenImage& image) { return light(commonest_colour(image)); }, WAIT_DEADLINE);
  if (!drawn) return std::unexpected("the save dialog shows nothing: " + drawn.error());
  const std::uint32_t paper = commonest_colour(*drawn);
  // The name field at the top holds the proposed name. Keys sent before the
  // toolkit has given the field the focus are lost, so the path is typed
  // again until it shows: a path is far wider than the proposed name.
  const auto path_shows = [&](const ScreenImage& image) {
    return columns_with_new_ink(*drawn, image, LOCATION_BAND, paper) >= LOCATION_TEXT_COLUMNS;
  };
  std::expected<ScreenImage, std::string> shown = std::unexpected(std::string("not typed"));
  for (int attempt = 0; !shown && attempt < TYPING_ATTEMPTS; ++attempt) {
    if (auto selected = x().key("ctrl+a"); !selected) return std::unexpected(selected.error());
    if (auto typed = x().type_text(path.string()); !typed) return std::unexpected(typed.error());
    shown = x().wait_for_capture(*chooser, path_shows, TYPED_PATH_WAIT);
  }
  if (!shown) return std::unexpected("the typed path does not show in the save dialog: " + shown.error());
  if (!wait_until_gone) return press_opening("Return");
  return accept_until_gone(*chooser, path);
}

}  // namespace tessary::testing
