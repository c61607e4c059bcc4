/*
 * Runs show_update_result against scripted dialogs and looks at its three effects: the message
 * shown, the address opened and what settings.toml holds afterwards. The fixture's show queues the
 * user's answer, if there is one, and then makes the call. Since gtest builds a new fixture for
 * each test, the folder, the answers and the records start out empty.
 */
#include "update/dialogs.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>

#include "settings/settings.h"
#include "support/temporary_folder.h"

namespace tessary::update {
namespace {

using platform::DialogLevel;
using platform::DialogResult;
using platform::DialogResultKind;

// Stands in for the user. Each message takes the next answer from the front of `answers`, while
// `shown` and `opened` keep what was asked for, in order. The file pickers return no path.
class ScriptedDialogs final : public platform::Dialogs {
 public:
  std::deque<DialogResult> answers;
  std::vector<platform::MessageDialogSpec> shown;
  std::vector<std::string> opened;

  std::optional<std::filesystem::path> open_file(const platform::FileDialogSpec&) override { return {}; }
  std::optional<std::filesystem::path> save_file(const platform::FileDialogSpec&) override { return {}; }
  std::optional<std::filesystem::path> pick_folder(const platform::FileDialogSpec&) override { return {}; }
  DialogResult message(const platform::MessageDialogSpec& spec) override {
    shown.push_back(spec);
    // With nothing queued a default DialogResult goes back, which the callers below rely on as a
    // dismissed dialog.
    if (answers.empty()) return {};
    DialogResult answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void open_url(const std::string& target) override { opened.push_back(target); }
};

// A press of the button at `index` in the offer's labels: 0 is Update, 1 Later, 2 Skip This
// Version. The label is made useless on purpose, so that code going by it would fail.
DialogResult pressed(std::size_t index) {
  return {.kind = DialogResultKind::Custom, .label = "whatever the label", .index = index};
}

const Available OFFER{"9.0.0", "https://example.invalid/get", "https://example.invalid/notes"};

class UpdateDialogs : public ::testing::Test {
 protected:
  void show(const UpdateCheckResult& result, std::optional<DialogResult> answer = std::nullopt) {
    // Has to come before the call, because the dialog is answered inside show_update_result.
    if (answer) dialogs.answers.push_back(*answer);
    show_update_result(result, dialogs, true, i18n::ui_text(), folder.path());
  }
  // Loads the settings from the folder again, so it sees what was really stored.
  std::optional<std::string> skipped() const { return settings::load_settings(folder.path()).skipped_update_version; }

  tessary::testing::TemporaryFolder folder;
  ScriptedDialogs dialogs;
};

TEST_F(UpdateDialogs, TheOfferShowsTheVersionAndTheNotesWhenThereAreAny) {
  // Whether notes are present decides on the second paragraph, not what they hold: an empty string
  // still gives `What's new: `. The last case shows that `%s` and `{}` in the notes come through
  // as plain text.
  struct Case {
    std::optional<std::string> notes;
    std::string_view text;
  };
  const Case cases[] = {
      {std::nullopt, "Tessary 9.0.0 is available."},
      {"https://example.invalid/notes", "Tessary 9.0.0 is available.\n\nWhat's new: https://example.invalid/notes"},
      {"", "Tessary 9.0.0 is available.\n\nWhat's new: "},
      {"%s%n<b>x</b>{}", "Tessary 9.0.0 is available.\n\nWhat's new: %s%n<b>x</b>{}"},
  };
  for (const Case& c : cases) {
    show({Available{"9.0.0", "https://example.invalid/get", c.notes}, false});
    const platform::MessageDialogSpec& spec = dialogs.shown.back();
    EXPECT_EQ(spec.title, "Update Tessary");
    EXPECT_EQ(spec.description, c.text);
    EXPECT_EQ(spec.level, DialogLevel::Information);
    EXPECT_EQ(spec.buttons.labels, (std::vector<std::string>{"Update", "Later", "Skip This Version"}));
    EXPECT_TRUE(spec.parented);
  }
  EXPECT_TRUE(dialogs.opened.empty());
  EXPECT_EQ(skipped(), std::nullopt);
}

TEST_F(UpdateDialogs, UpdateOpensTheAddressByTheButtonsPositionNotItsLabel) {
  DialogResult update = pressed(0);
  update.label = "Skip This Version";  // two translations may be equal
  // Position 0 comes with the label of button 2. Going by the label would store 9.0.0 as skipped
  // and open nothing.
  show({OFFER, true}, update);
  EXPECT_EQ(dialogs.opened, std::vector<std::string>{"https://example.invalid/get"});
  EXPECT_EQ(skipped(), std::nullopt);
}

TEST_F(UpdateDialogs, SkipStoresTheVersionAndKeepsTheOtherSettings) {
  std::ofstream(folder / "settings.toml") << "active_theme = \"dark\"\nauthor_name = \"Ada Writer\"\n"
                                             "skipped_update_version = \"1.1.0\"\n";
  show({Available{"1.2.0", "https://example.invalid/get", std::nullopt}, false}, pressed(2));
  const settings::Settings after = settings::load_settings(folder.path());
  EXPECT_EQ(after.skipped_update_version, "1.2.0");
  EXPECT_EQ(after.active_theme, "dark");
  EXPECT_EQ(after.author_name, "Ada Writer");
  EXPECT_TRUE(dialogs.opened.empty());
}

TEST_F(UpdateDialogs, LaterAndADismissedOfferDoNothing) {
  show({OFFER, false}, pressed(1));
  show({OFFER, false}, DialogResult{.kind = DialogResultKind::Cancel, .label = {}});
  show({OFFER, false});
  EXPECT_EQ(dialogs.shown.size(), 3u);
  EXPECT_TRUE(dialogs.opened.empty());
  // Stricter than asking for the skipped version: saving unchanged settings would create the file
  // and fail here.
  EXPECT_FALSE(std::filesystem::exists(folder / "settings.toml"));
}

TEST_F(UpdateDialogs, AManualCheckIsToldUpToDateOrThatCheckingFailed) {
  show({UpToDate{}, true}, DialogResult{.kind = DialogResultKind::Ok, .label = {}});
  show({Failed{}, true}, DialogResult{.kind = DialogResultKind::Ok, .label = {}});
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[0].title, "Check for Updates");
  // The UpToDate result is built without a version, so the 1.0.0 in this text comes from the
  // program's side.
  EXPECT_EQ(dialogs.shown[0].description, "You're running the latest version (1.0.0).");
  EXPECT_EQ(dialogs.shown[0].level, DialogLevel::Information);
  EXPECT_EQ(dialogs.shown[0].buttons.kind, platform::DialogButtonsKind::Ok);
  EXPECT_EQ(dialogs.shown[1].title, "Check for Updates");
  EXPECT_EQ(dialogs.shown[1].description, "Couldn't check for updates. Please try again later.");
  EXPECT_EQ(dialogs.shown[1].level, DialogLevel::Warning);
  EXPECT_TRUE(dialogs.opened.empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "settings.toml"));
}

}  // namespace
}  // namespace tessary::update
