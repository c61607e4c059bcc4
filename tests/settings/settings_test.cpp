/*
 * Checks how the settings record is turned into TOML, saved, loaded and recovered when the file
 * can't be used. Loading never fails for the caller in these cases: a missing file gives defaults,
 * and an unusable one is first moved aside under a new name. Saving writes the whole record again,
 * so a change is made by loading, editing and saving. The last case covers the trimming applied to
 * author details before they are stored in the record.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "support/temporary_folder.h"

namespace tessary::settings {
namespace {

using testing::read_text_file;
using testing::TemporaryFolder;
using testing::write_text_file;

// Gives the fields values that stress the format: a negative window position, a letter outside
// ASCII and an address with a line break.
Settings full_settings() {
  Settings settings;
  settings.active_theme = "Catppuccin Frappé";
  settings.text_size = TextSize::XLarge;
  settings.window = WindowGeometry{-8, 12, 1280, 800};
  settings.default_editing_mode = EditingMode::Raw;
  settings.skipped_update_version = "1.4.0";
  settings.sidebar = SidebarState{true, SidebarPane::Structure};
  settings.scene_detection = document::SceneDetection{false, true, true, false};
  settings.author_name = "Ada Writer";
  settings.pen_name = "A. W.";
  settings.contact_address = "1 Road\nTown";
  settings.contact_phone = "+44 1234";
  settings.contact_email = "ada@example.org";
  return settings;
}

// Plain keys come before the tables, because in TOML a key after a table header belongs to that
// table. The address uses a multi-line string, whose first line break after the opening quotes
// isn't part of the value.
constexpr std::string_view FULL_SETTINGS_TEXT =
    "active_theme = \"Catppuccin Frappé\"\n"
    "text_size = \"XLarge\"\n"
    "default_editing_mode = \"raw\"\n"
    "skipped_update_version = \"1.4.0\"\n"
    "author_name = \"Ada Writer\"\n"
    "pen_name = \"A. W.\"\n"
    "contact_address = \"\"\"\n1 Road\nTown\"\"\"\n"
    "contact_phone = \"+44 1234\"\n"
    "contact_email = \"ada@example.org\"\n"
    "\n"
    "[window]\n"
    "x = -8\n"
    "y = 12\n"
    "width = 1280\n"
    "height = 800\n"
    "\n"
    "[sidebar]\n"
    "visible = true\n"
    "pane = \"structure\"\n"
    "\n"
    "[scene_detection]\n"
    "divider = false\n"
    "heading_1 = true\n"
    "heading_2 = true\n"
    "heading_3 = false\n";

TEST(SettingsFile, WritesThePrettyLayoutAndReadsItBack) {
  auto text = render_settings(full_settings());
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, FULL_SETTINGS_TEXT);
  auto read = parse_settings(*text);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, full_settings());

  // Fields without a value are left out, so a default record renders as empty text rather than a
  // list of defaults.
  EXPECT_EQ(render_settings(Settings{}), std::string());
  Settings only_window;
  only_window.window = WindowGeometry{1, 2, 3, 4};
  EXPECT_EQ(render_settings(only_window), std::string("[window]\nx = 1\ny = 2\nwidth = 3\nheight = 4\n"));
}

TEST(SettingsFile, MissingFolderGivesDefaultsAndTheFirstSaveCreatesIt) {
  TemporaryFolder root;
  std::filesystem::path folder = root / "deeper" / "tessary";
  EXPECT_EQ(load_settings(folder), Settings{});
  // Loading must not create folders; only saving does.
  EXPECT_FALSE(std::filesystem::exists(root / "deeper"));

  save_settings(folder, full_settings());
  EXPECT_EQ(read_text_file(folder / "settings.toml"), FULL_SETTINGS_TEXT);
  struct stat status {};
  ASSERT_EQ(::stat(folder.c_str(), &status), 0);
  // The mask keeps just the permission bits. The created folder must be open to its owner alone.
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  EXPECT_EQ(load_settings(folder), full_settings());

  // The default record writes an empty file.
  save_settings(folder, Settings{});
  EXPECT_TRUE(std::filesystem::exists(folder / "settings.toml"));
  EXPECT_EQ(std::filesystem::file_size(folder / "settings.toml"), 0u);
  EXPECT_EQ(load_settings(folder), Settings{});
}

TEST(SettingsFile, UnusableFileIsKeptAsideAndDefaultsAreUsed) {
  // Each text has a valid author_name and one defect: wrong letter case, a missing height, an x
  // above 2147483647, a negative width, an unclosed string, a repeated key or invalid UTF-8.
  // Getting plain defaults back shows that the valid name isn't kept either.
  const std::string_view cases[] = {
      "author_name = 'Ada'\ntext_size = \"large\"\n",
      "author_name = 'Ada'\n[window]\nx = 1\ny = 2\nwidth = 3\n",
      "author_name = 'Ada'\nwindow = {x = 3000000000, y = 0, width = 1, height = 1}\n",
      "author_name = 'Ada'\nwindow = {x = 0, y = 0, width = -1, height = 1}\n",
      "author_name = 'Ada\n",
      "author_name = 'Ada'\nauthor_name = 'Bea'\n",
      "author_name = 'Ad\xff'\n",
  };
  for (std::string_view text : cases) {
    SCOPED_TRACE(text);
    TemporaryFolder folder;
    write_text_file(folder / "settings.toml", text);
    EXPECT_EQ(load_settings(folder.path()), Settings{});
    // The file is moved, not copied, so the next load finds no file instead of failing again.
    EXPECT_FALSE(std::filesystem::exists(folder / "settings.toml"));
    EXPECT_EQ(read_text_file(folder / "settings.toml.invalid"), text);
  }
}

TEST(SettingsFile, EarlierKeptFilesAreNotOverwritten) {
  TemporaryFolder folder;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // An integer is the wrong type for text_size, so each load moves the file aside. The number in
    // the text shows which attempt ended up under which name: 0 under .invalid, 1 under .invalid.1
    // and 2 under .invalid.2.
    write_text_file(folder / "settings.toml", "text_size = " + std::to_string(attempt) + "\n");
    EXPECT_EQ(load_settings(folder.path()), Settings{});
  }
  EXPECT_EQ(read_text_file(folder / "settings.toml.invalid"), "text_size = 0\n");
  EXPECT_EQ(read_text_file(folder / "settings.toml.invalid.1"), "text_size = 1\n");
  EXPECT_EQ(read_text_file(folder / "settings.toml.invalid.2"), "text_size = 2\n");

  // The next load-modify-save writes the change on top of the defaults.
  Settings settings = load_settings(folder.path());
  settings.active_theme = "Ember";
  save_settings(folder.path(), settings);
  EXPECT_EQ(read_text_file(folder / "settings.toml"), "active_theme = \"Ember\"\n");
  EXPECT_EQ(read_text_file(folder / "settings.toml.invalid"), "text_size = 0\n");
}

TEST(SettingsFile, LinkedFileIsKeptAsideBesideItsTarget) {
  TemporaryFolder folder;
  std::filesystem::create_directory(folder / "dotfiles");
  write_text_file(folder / "dotfiles" / "settings.toml", "text_size = 'huge'\n");
  std::filesystem::create_symlink(folder / "dotfiles" / "settings.toml", folder / "settings.toml");
  // The file behind the link is the one renamed, so the kept copy lies in dotfiles and not next to
  // the link.
  EXPECT_EQ(load_settings(folder.path()), Settings{});
  EXPECT_EQ(read_text_file(folder / "dotfiles" / "settings.toml.invalid"), "text_size = 'huge'\n");

  Settings settings;
  settings.text_size = TextSize::Large;
  save_settings(folder.path(), settings);
  // The save must write through the link. A rename onto the link's own path would replace it with
  // a plain file and cut it off from dotfiles.
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "settings.toml"));
  EXPECT_EQ(read_text_file(folder / "dotfiles" / "settings.toml"), "text_size = \"Large\"\n");
}

TEST(SettingsFile, UnknownKeysAreDroppedAndKeysReordered) {
  TemporaryFolder folder;
  write_text_file(folder / "settings.toml",
                  "[sidebar]\npane = 'goals'\n\n[mystery]\nvalue = 1\n\n[window]\nheight = 4\nwidth = 3\ny = 2\nx = 1\n");
  // An unknown table doesn't make the file unusable, but it is lost at the next save because only
  // known fields are written. The missing visible key reads as false and is then written out.
  Settings settings = load_settings(folder.path());
  EXPECT_EQ(settings.sidebar, (SidebarState{false, SidebarPane::Goals}));
  EXPECT_EQ(settings.window, (WindowGeometry{1, 2, 3, 4}));
  save_settings(folder.path(), settings);
  EXPECT_EQ(read_text_file(folder / "settings.toml"),
            "[window]\nx = 1\ny = 2\nwidth = 3\nheight = 4\n\n[sidebar]\nvisible = false\npane = \"goals\"\n");
}

TEST(SettingsFile, LeftoverTemporaryFileIsIgnoredAndReplaced) {
  TemporaryFolder folder;
  write_text_file(folder / "settings.toml", "active_theme = 'Lagoon'\n");
  write_text_file(folder / "settings.toml.tmp", "garbage that a crash left");
  // Only settings.toml is read, so a half-written temporary file can't affect loading. The next
  // save replaces it and leaves none behind.
  EXPECT_EQ(load_settings(folder.path()).active_theme, "Lagoon");
  Settings settings;
  settings.active_theme = "Ember";
  save_settings(folder.path(), settings);
  EXPECT_EQ(load_settings(folder.path()).active_theme, "Ember");
  EXPECT_FALSE(std::filesystem::exists(folder / "settings.toml.tmp"));
}

TEST(SettingsFile, FailedSaveLeavesTheTargetAndNoTemporaryFile) {
  TemporaryFolder folder;
  // A folder in the file's place cannot be replaced by a rename.
  std::filesystem::create_directory(folder / "settings.toml");
  write_text_file(folder / "settings.toml" / "inside", "kept");
  save_settings(folder.path(), full_settings());
  // The save fails without throwing, and the folder's content is untouched.
  EXPECT_EQ(read_text_file(folder / "settings.toml" / "inside"), "kept");
  EXPECT_FALSE(std::filesystem::exists(folder / "settings.toml.tmp"));
}

TEST(AuthorDetails, TrimmedAndEmptyRemoved) {
  Settings settings;
  settings.pen_name = "Pen";
  settings.contact_address = "old";
  // The arguments are author name, address, phone and email. A blank address clears the old one
  // instead of keeping it, and the pen name isn't an argument, so it must survive.
  set_author_details(settings, "  Ada Writer \t", "   ", "", "\u3000ada@example.org\u00a0\n");
  EXPECT_EQ(settings.author_name, "Ada Writer");
  EXPECT_EQ(settings.contact_address, std::nullopt);
  EXPECT_EQ(settings.contact_phone, std::nullopt);
  EXPECT_EQ(settings.contact_email, "ada@example.org");
  EXPECT_EQ(settings.pen_name, "Pen");

  // Trimming works on whole Unicode characters and covers the no-break and ideographic spaces as
  // well as the ASCII ones. Line breaks inside the text stay, and U+200B isn't white space, so it
  // is kept at both ends. Text made only of white space gives no value.
  const struct {
    std::string_view text;
    std::optional<std::string> trimmed;
  } cases[] = {
      {"", std::nullopt},
      {"\u3000\t\u3000", std::nullopt},
      {"\u2028\u0085\u1680\u200a\u202f\u205f\r\n\v\f", std::nullopt},
      {" Title ", "Title"},
      {"\u00a0Lines\nkept inside\u2029", "Lines\nkept inside"},
      {"\u200bzero width is no space\u200b", "\u200bzero width is no space\u200b"},
      {"été ", "été"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(non_empty_trimmed(test.text), test.trimmed) << test.text;
  }
}

}  // namespace
}  // namespace tessary::settings
