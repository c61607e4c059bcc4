/*
 * Tests loading the user's key bindings from keybindings.toml in a folder. Each test writes that
 * file into a temporary folder, calls load_user_bindings and checks both the bindings and the
 * captured log lines. Some tests then press keys against the defaults plus the loaded bindings.
 * Two kinds of failure are kept apart: an entry with a bad value is skipped with a warning, while
 * a file that cannot be read or has the wrong structure gives no bindings at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/ranges.h>

#include "chrome/menu/default_bindings.h"
#include "keymap/user_bindings.h"
#include "support/log_capture.h"
#include "support/temporary_folder.h"

namespace tessary::keymap {
namespace {

using actions::Action;
using actions::ActionKind;
using testing::TargetLogCapture;
using testing::TemporaryFolder;
using testing::write_text_file;

constexpr std::string_view LOG_TARGET = "tessary::keymap::config";

// Gives each test its own folder and log capture. The capture exists before the test body runs, so
// it also sees the first message of a load.
class UserBindings : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return folder_ / "keybindings.toml"; }
  // The loader is given the folder, not the file, and finds keybindings.toml in it by itself.
  std::optional<std::vector<KeyBinding>> load(std::string_view text) {
    write_text_file(file(), text);
    return load_user_bindings(folder_.path());
  }
  // The defaults followed by the user's bindings, as at start-up.
  std::optional<ActionKind> press(const std::vector<KeyBinding>& user, Modifiers modifiers, BindingKey key,
                                  const ActiveContexts& active = {"Editor"}) {
    std::vector<KeyBinding> all = chrome::menu::default_key_bindings();
    all.insert(all.end(), user.begin(), user.end());
    std::optional<Action> action = lookup_binding(all, key, modifiers, active);
    // Nothing means that no binding matched, which differs from a match whose action is
    // ActionKind::None.
    if (!action) return std::nullopt;
    return action->kind;
  }

  TemporaryFolder folder_;
  TargetLogCapture log_{LOG_TARGET};
};

const Modifiers CTRL{.primary = true};

TEST_F(UserBindings, MissingFileGivesNoneAndSaysNothing) {
  EXPECT_FALSE(load_user_bindings(folder_.path()));
  // A missing folder counts as a missing file: no bindings and no message, not even the info line
  // that a found file gets.
  EXPECT_FALSE(load_user_bindings(folder_ / "no-such-folder"));
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(UserBindings, ValidEntriesBecomeBindingsInFileOrder) {
  std::optional<std::vector<KeyBinding>> bindings = load(
      "title = \"mine\"  # other keys are ignored\n"
      "[[bind]]\nkey = \"primary+k\"\naction = \"ToggleBold\"\n"
      "[[bind]]\nkey = \"Tab\"\naction = \"None\"\ncomment = \"ignored too\"\n"
      "[[bind]]\nkey = \"PRIMARY+SHIFT+K\"\naction = \"ToggleHeading2\"\ncontext = \"Editor && !FindBar\"\n");
  ASSERT_TRUE(bindings);
  ASSERT_EQ(bindings->size(), 3u);
  EXPECT_EQ(log_.lines(), std::vector<std::string>{"info Loading user keybindings from " + file().string()});

  const KeyBinding& heading = (*bindings)[2];
  // The one word ToggleHeading2 becomes the ToggleHeading kind with level 2 as its payload, so the
  // whole action is compared.
  EXPECT_TRUE(actions::action_eq(heading.action, Action::toggle_heading(2)));
  EXPECT_EQ(heading.modifiers(), (Modifiers{.primary = true, .shift = true}));
  EXPECT_EQ(heading.key, BindingKey::character(U'k'));
  ASSERT_TRUE(heading.context);
  // An entry without a context key gets no expression and applies everywhere.
  EXPECT_FALSE((*bindings)[0].context);

  // Ctrl+K now toggles bold and Ctrl+B still does; Tab does nothing at all
  // (None is found, so the key is not typed either).
  EXPECT_EQ(press(*bindings, CTRL, BindingKey::character(U'k')), ActionKind::ToggleBold);
  EXPECT_EQ(press(*bindings, CTRL, BindingKey::character(U'b')), ActionKind::ToggleBold);
  EXPECT_EQ(press(*bindings, {}, BindingKey::named(NamedKey::Tab)), ActionKind::None);
  // Binding Tab alone leaves Shift+Tab with its default, because modifiers must match exactly.
  EXPECT_EQ(press(*bindings, {.shift = true}, BindingKey::named(NamedKey::Tab)), ActionKind::Outdent);
  EXPECT_EQ(press(*bindings, {.primary = true, .shift = true}, BindingKey::character(U'k')),
            ActionKind::ToggleHeading);
  // With the find bar open, the entry's context "Editor && !FindBar" is false, and no default
  // takes over.
  EXPECT_EQ(press(*bindings, {.primary = true, .shift = true}, BindingKey::character(U'k'), {"Editor", "FindBar"}),
            std::nullopt);
}

TEST_F(UserBindings, InvalidEntriesAreSkippedOneWarningEach) {
  // Nine entries, of which only the last is valid. The first four have bad key strings, the next
  // two unknown action names and the last two before the valid one bad contexts. An empty context
  // is an error, not the same as leaving it out.
  std::optional<std::vector<KeyBinding>> bindings = load(
      "[[bind]]\nkey = \"primary+space\"\naction = \"Save\"\n"
      "[[bind]]\nkey = \"ctrl+k\"\naction = \"Save\"\n"
      "[[bind]]\nkey = \"primary + k\"\naction = \"Save\"\n"
      "[[bind]]\nkey = \"primary++\"\naction = \"Save\"\n"
      "[[bind]]\nkey = \"primary+j\"\naction = \"ShowRecover\"\n"
      "[[bind]]\nkey = \"primary+j\"\naction = \"save\"\n"
      "[[bind]]\nkey = \"primary+j\"\naction = \"Save\"\ncontext = \"Editor &&\"\n"
      "[[bind]]\nkey = \"primary+j\"\naction = \"Save\"\ncontext = \"\"\n"
      "[[bind]]\nkey = \"primary+j\"\naction = \"Undo\"\n");
  ASSERT_TRUE(bindings);
  ASSERT_EQ(bindings->size(), 1u);
  EXPECT_EQ((*bindings)[0].action.kind, ActionKind::Undo);
  // Warnings come in file order and name only key and action, so the two entries with a bad
  // context give the same line.
  EXPECT_EQ(log_.lines(), (std::vector<std::string>{
                              "info Loading user keybindings from " + file().string(),
                              "warning Skipping invalid binding: key=primary+space action=Save",
                              "warning Skipping invalid binding: key=ctrl+k action=Save",
                              "warning Skipping invalid binding: key=primary + k action=Save",
                              "warning Skipping invalid binding: key=primary++ action=Save",
                              "warning Skipping invalid binding: key=primary+j action=ShowRecover",
                              "warning Skipping invalid binding: key=primary+j action=save",
                              "warning Skipping invalid binding: key=primary+j action=Save",
                              "warning Skipping invalid binding: key=primary+j action=Save",
                          }));
}

TEST_F(UserBindings, LaterEntryWinsAndLettersCompareFolded) {
  std::optional<std::vector<KeyBinding>> bindings = load(
      "[[bind]]\nkey = \"shift+k\"\naction = \"Undo\"\n"
      "[[bind]]\nkey = \"shift+K\"\naction = \"Redo\"\n");
  ASSERT_TRUE(bindings);
  // "shift+k" and "shift+K" are the same key, so the second entry overrides the first: Redo, not
  // Undo.
  EXPECT_EQ(press(*bindings, {.shift = true}, BindingKey::character(U'K')), ActionKind::Redo);
  // The capital in the file does not imply Shift, and Shift in the binding is required: plain k
  // stays unbound.
  EXPECT_EQ(press(*bindings, {}, BindingKey::character(U'k')), std::nullopt);
}

TEST_F(UserBindings, AFileThatDoesNotLoadGivesNoBindingAtAll) {
  // Put in front of several broken texts to show that a good entry is lost along with the rest of
  // the file.
  const std::string valid = "[[bind]]\nkey = \"primary+k\"\naction = \"ToggleBold\"\n";
  // A missing key or action, or a value of the wrong type, fails the whole file, unlike a string
  // with an unusable value. The byte that is not UTF-8 stands in a TOML comment and still fails,
  // already at the reading step.
  const struct {
    std::string text;
    std::string_view failure;  // the warning's start
    std::string_view reason;   // a part of the reason
  } cases[] = {
      {"", "Failed to parse", "bind"},
      {"title = \"no bindings\"\n", "Failed to parse", "bind"},
      {valid + "[[bind]]\nkey = \"primary+j\"\n", "Failed to parse", "action"},
      {valid + "[[bind]]\naction = \"Save\"\n", "Failed to parse", "key"},
      {"[[bind]]\nkey = \"primary+k\"\nkey = \"primary+j\"\naction = \"Save\"\n", "Failed to parse", ""},
      {valid + "[[bind]]\nkey = 5\naction = \"Save\"\n", "Failed to parse", "string"},
      {"bind = [1]\n", "Failed to parse", "struct BindingEntry"},
      {valid + "[[bind]\n", "Failed to parse", ""},
      {valid + "# caf\xE9\n", "Failed to read", "UTF-8"},
  };
  for (const auto& c : cases) {
    // One message (the reason may take several lines: it shows the place).
    TargetLogCapture log(LOG_TARGET, "@%l %v", spdlog::level::warn);
    EXPECT_FALSE(load(c.text)) << c.text;
    const std::vector<std::string> lines = log.lines();
    ASSERT_FALSE(lines.empty()) << c.text;
    EXPECT_EQ(std::ranges::count_if(lines, [](const std::string& line) { return line.starts_with('@'); }), 1);
    EXPECT_TRUE(lines[0].starts_with(fmt::format("@warning {} {}: ", c.failure, file().string()))) << lines[0];
    // The reason may stand on a later line than the first, so the search runs over all lines
    // joined.
    const std::string message = fmt::format("{}", fmt::join(lines, "\n"));
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
}

TEST_F(UserBindings, AFolderInThePlaceOfTheFileIsReportedUnreadable) {
  // A folder with the file's name exists but cannot be read as text, so it must be reported and
  // not pass for a missing file.
  std::filesystem::create_directory(file());
  TargetLogCapture log(LOG_TARGET, "%l %v", spdlog::level::warn);
  EXPECT_FALSE(load_user_bindings(folder_.path()));
  ASSERT_EQ(log.lines().size(), 1u);
  // Searching backwards from position 0 can only match at the start, so this tests the prefix. The
  // system's own reason after it is left unchecked.
  EXPECT_EQ(log.lines()[0].rfind("warning Failed to read " + file().string() + ": ", 0), 0u) << log.lines()[0];
}

}  // namespace
}  // namespace tessary::keymap
