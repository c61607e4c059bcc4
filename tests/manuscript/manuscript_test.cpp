/*
 * Treats a folder as a manuscript once tessary/manuscript.toml exists in it, and checks how the
 * order, flags, ignored words and word target stored there affect its documents. Tests usually
 * create the marker, load a Manuscript, change or sync it, and then load again, because a loaded
 * Manuscript holds its own configuration and does not follow later edits of the file. Functions
 * such as add_ignored_word and word_target_of_document take just a document path and find the
 * manuscript through the folder around it. The ManuscriptFolder fixture supplies the folder and
 * the paths inside it.
 */
#include "manuscript/manuscript.h"

#include <gtest/gtest.h>

#include <chrono>

#include <fmt/format.h>

#include "i18n/ui_text.h"
#include "support/temporary_folder.h"

namespace tessary::manuscript {
namespace {

using testing::read_text_file;
using testing::TemporaryFolder;
using testing::write_text_file;

// GoogleTest builds a new fixture object for each test, so every test starts with its own empty
// folder and no marker.
class ManuscriptFolder : public ::testing::Test {
 protected:
  // Writes the file directly into the manuscript's root and returns its full path, the form in
  // which the listing functions report it.
  std::filesystem::path document(const std::string& name, std::string_view text = "text") {
    std::filesystem::path path = folder_ / name;
    write_text_file(path, text);
    return path;
  }
  // Gives the path alone and creates nothing; until ensure_manuscript or a save has run, there may
  // be no file here.
  std::filesystem::path config_path() const { return folder_ / "tessary" / "manuscript.toml"; }
  std::string config_text() const { return read_text_file(config_path()); }

  TemporaryFolder folder_;
};

TEST_F(ManuscriptFolder, EnsureMakesAnEmptyMarkerOnce) {
  EXPECT_FALSE(is_manuscript(folder_.path()));
  EXPECT_EQ(load_manuscript(folder_.path()), std::nullopt);
  ensure_manuscript(folder_.path());
  EXPECT_TRUE(is_manuscript(folder_.path()));
  EXPECT_EQ(config_text(), "");

  write_text_file(config_path(), "title = \"Kept\"\n");
  // A second call must leave an existing marker as it is. Writing an empty one again would wipe
  // the title.
  ensure_manuscript(folder_.path());
  EXPECT_EQ(config_text(), "title = \"Kept\"\n");

  std::optional<Manuscript> manuscript = load_manuscript(folder_.path());
  ASSERT_TRUE(manuscript);
  // The name comes from the folder even though the configuration has a title; the two are kept
  // apart.
  EXPECT_EQ(manuscript->name, folder_.path().filename().native());
  EXPECT_EQ(manuscript->config.title, "Kept");
  EXPECT_EQ(manuscript->config_path, config_path());
  EXPECT_EQ(manuscript->root, folder_.path());
}

TEST_F(ManuscriptFolder, WhatCountsAsAManuscript) {
  // create_directories turns the last component, manuscript.toml, into a folder too.
  std::filesystem::create_directories(config_path());  // a folder in the marker's place
  EXPECT_FALSE(is_manuscript(folder_.path()));
  // Removes only that innermost empty folder. The tessary folder stays, and the link below needs
  // it.
  std::filesystem::remove(config_path());

  // A marker reached through a link counts.
  TemporaryFolder elsewhere;
  write_text_file(elsewhere / "config.toml", "");
  std::filesystem::create_symlink(elsewhere / "config.toml", config_path());
  EXPECT_TRUE(is_manuscript(folder_.path()));

  // A broken marker loads as defaults and still marks a manuscript.
  std::filesystem::remove(config_path());
  write_text_file(config_path(), "title = ");
  std::optional<Manuscript> manuscript = load_manuscript(folder_.path());
  ASSERT_TRUE(manuscript);
  EXPECT_EQ(manuscript->config, ManuscriptConfig{});
  // Loading must not repair or rewrite the broken text.
  EXPECT_EQ(config_text(), "title = ");
}

TEST_F(ManuscriptFolder, NamesOfTheFolder) {
  std::filesystem::path odd = folder_ / "\xff-book";
  ensure_manuscript(odd);
  ASSERT_TRUE(load_manuscript(odd));
  // The folder's name is not UTF-8 and cannot be shown, so the interface's own text for an
  // untitled item takes its place.
  EXPECT_EQ(load_manuscript(odd)->name, i18n::ui_text().title_untitled);

  std::filesystem::path book = folder_ / "Book";
  ensure_manuscript(book);
  // The last component of this path is empty, and in the next it is a dot, so the name has to be
  // found past both. The root, in contrast, keeps the path exactly as it was passed in.
  EXPECT_EQ(load_manuscript(folder_ / "Book/")->name, "Book");
  EXPECT_EQ(load_manuscript(folder_ / "Book/.")->name, "Book");
  EXPECT_EQ(load_manuscript(folder_ / "Book/")->root, folder_ / "Book/");

  std::filesystem::path chapter = book / "one.md";
  write_text_file(chapter, "");
  ASSERT_TRUE(manuscript_of_document(chapter));
  EXPECT_EQ(manuscript_of_document(chapter)->root, book);
  // A marker in the subfolder Book does not make its parent a manuscript.
  EXPECT_EQ(manuscript_of_document(folder_ / "loose.md"), std::nullopt);
  EXPECT_EQ(manuscript_of_document("/"), std::nullopt);
  EXPECT_EQ(manuscript_of_document(""), std::nullopt);
}

TEST_F(ManuscriptFolder, SyncSavesOnlyWhenSomethingChanged) {
  ensure_manuscript(folder_.path());
  document("b.md");
  document("a.md");
  std::optional<Manuscript> manuscript = load_manuscript(folder_.path());
  ASSERT_TRUE(manuscript);
  // The marker was empty, so both documents get new entries in name order with their scenes shown,
  // and the change is saved at once.
  EXPECT_TRUE(sync_manuscript_files(*manuscript));
  EXPECT_EQ(config_text(),
            "[[files]]\nname = \"a.md\"\nshow_scenes = true\n\n[[files]]\nname = \"b.md\"\nshow_scenes = true\n");

  // Puts b.md in front of a.md, giving an order that differs from name order, so the checks below
  // can tell the two apart.
  move_file_entry(manuscript->config, folder_ / "b.md", folder_ / "a.md");
  set_show_scenes(manuscript->config, "a.md", false);
  // The two calls above change only the configuration in memory; without this save the reload
  // would bring back the old order.
  save_manuscript_config(manuscript->config, manuscript->config_path);
  manuscript = load_manuscript(folder_.path());
  EXPECT_EQ(manuscript_documents(*manuscript), (std::vector{folder_ / "b.md", folder_ / "a.md"}));
  EXPECT_EQ(folder_documents(folder_.path()), (std::vector{folder_ / "b.md", folder_ / "a.md"}));

  // In step: nothing is written, not even the same bytes again.
  write_text_file(config_path(), config_text() + "# hand-written\n");
  manuscript = load_manuscript(folder_.path());
  EXPECT_FALSE(sync_manuscript_files(*manuscript));
  EXPECT_NE(config_text().find("# hand-written"), std::string::npos);

  // A plain folder lists in name order.
  TemporaryFolder plain;
  write_text_file(plain / "b.md", "");
  write_text_file(plain / "A.md", "");
  EXPECT_EQ(folder_documents(plain.path()), (std::vector{plain / "A.md", plain / "b.md"}));
}

TEST_F(ManuscriptFolder, DocumentsPastTheCapKeepTheirEntries) {
  ensure_manuscript(folder_.path());
  for (int index = 0; index < 201; ++index) document(fmt::format("doc-{:03}.md", index), "");
  ManuscriptConfig config;
  // By name doc-200.md is the 201st document and past the cap, yet its entry stands first and has
  // a flag that differs from the default.
  config.files = {{"doc-200.md", false}, {"doc-000.md", true}};
  save_manuscript_config(config, config_path());

  std::optional<Manuscript> manuscript = load_manuscript(folder_.path());
  ASSERT_TRUE(manuscript);
  // Returns true because doc-001.md to doc-199.md are new: 199 entries added to the two already
  // there.
  EXPECT_TRUE(sync_manuscript_files(*manuscript));
  manuscript = load_manuscript(folder_.path());
  // 200 listed documents plus the kept entry of doc-200.md.
  ASSERT_EQ(manuscript->config.files.size(), 201u);
  EXPECT_EQ(manuscript->config.files[0], (FileEntry{"doc-200.md", false}));
  EXPECT_EQ(manuscript->config.files[1], (FileEntry{"doc-000.md", true}));
  EXPECT_EQ(manuscript->config.files[2], (FileEntry{"doc-001.md", true}));
  // An entry alone does not bring a document back: doc-200.md has one but is still past the cap.
  EXPECT_EQ(manuscript_documents(*manuscript).size(), MAX_LISTED_DOCUMENTS);

  // Once fewer documents are left, it is listed again at its place.
  std::filesystem::remove(folder_ / "doc-100.md");
  EXPECT_EQ(manuscript_documents(*manuscript).front(), folder_ / "doc-200.md");
}

TEST_F(ManuscriptFolder, BrokenConfigurationIsKeptAsideBeforeAWrite) {
  ensure_manuscript(folder_.path());
  document("a.md");
  // The goal of 900 is valid, but the negative target makes the whole file unusable, so the goal
  // does not reach the rewritten file either.
  const std::string broken = "daily_goal_words = 900\nmanuscript_word_target = -5\n";
  write_text_file(config_path(), broken);
  std::optional<Manuscript> manuscript = load_manuscript(folder_.path());
  ASSERT_TRUE(manuscript);
  EXPECT_TRUE(sync_manuscript_files(*manuscript));
  EXPECT_EQ(read_text_file(folder_ / "tessary" / "manuscript.toml.invalid"), broken);
  EXPECT_EQ(config_text(), "[[files]]\nname = \"a.md\"\nshow_scenes = true\n");

  write_text_file(config_path(), broken);
  add_ignored_word(folder_ / "a.md", "Brook");
  EXPECT_EQ(read_text_file(folder_ / "tessary" / "manuscript.toml.invalid.1"), broken);
  // Adding a word starts from defaults here and writes only that word; it does not sync the file
  // entries, so a.md gets none.
  EXPECT_EQ(config_text(), "[spelling]\nignored_words = [\"Brook\"]\n");
}

TEST_F(ManuscriptFolder, IgnoredWordsStaySortedWithoutCaseTwins) {
  ensure_manuscript(folder_.path());
  std::filesystem::path chapter = document("a.md");
  ManuscriptConfig config;
  config.spelling.ignored_words = {"apple", "Cedar"};
  save_manuscript_config(config, config_path());

  // Brook goes between the others because case is ignored; by bytes, both capitals would come
  // before apple.
  add_ignored_word(chapter, "Brook");
  EXPECT_EQ(read_manuscript_config(config_path()).spelling.ignored_words,
            (std::vector<std::string>{"apple", "Brook", "Cedar"}));
  // Already there ignoring case: unchanged, but written again.
  std::filesystem::remove(config_path());
  config.spelling.ignored_words = {"apple", "Brook", "Cedar"};
  save_manuscript_config(config, config_path());
  // The note serves as a detector again, this time for a save that is expected although the word
  // list stays the same.
  write_text_file(config_path(), config_text() + "# note\n");
  add_ignored_word(chapter, "APPLE");
  EXPECT_EQ(read_manuscript_config(config_path()).spelling.ignored_words,
            (std::vector<std::string>{"apple", "Brook", "Cedar"}));
  EXPECT_EQ(config_text().find("# note"), std::string::npos);

  add_ignored_word(chapter, "Über");
  add_ignored_word(chapter, "zebra");
  // Folds to the same key as the word added two lines above, so it is not added and the first
  // spelling stays. The folding must therefore cover more than ASCII; by that key the word sorts
  // after zebra.
  add_ignored_word(chapter, "ÜBER");
  EXPECT_EQ(read_manuscript_config(config_path()).spelling.ignored_words,
            (std::vector<std::string>{"apple", "Brook", "Cedar", "zebra", "Über"}));

  // Outside a manuscript nothing happens.
  TemporaryFolder plain;
  write_text_file(plain / "b.md", "");
  add_ignored_word(plain / "b.md", "word");
  EXPECT_FALSE(std::filesystem::exists(plain / "tessary"));
}

TEST_F(ManuscriptFolder, WordTarget) {
  std::filesystem::path chapter = document("a.md");
  // No document, a document outside a manuscript and a manuscript without a target all give 0, so
  // a caller cannot tell these cases apart.
  EXPECT_EQ(word_target_of_document(std::nullopt), 0u);
  EXPECT_EQ(word_target_of_document(chapter), 0u);
  ensure_manuscript(folder_.path());
  EXPECT_EQ(word_target_of_document(chapter), 0u);
  write_text_file(config_path(), "manuscript_word_target = 90000\n");
  EXPECT_EQ(word_target_of_document(chapter), 90000u);
}

TEST_F(ManuscriptFolder, UniqueDocumentPaths) {
  EXPECT_EQ(unique_document_path(folder_.path(), ""), folder_ / "untitled.md");
  document("untitled-2.md");
  // The plain name is tried before any number, so an existing untitled-2.md does not matter while
  // untitled.md is free.
  EXPECT_EQ(unique_document_path(folder_.path(), ""), folder_ / "untitled.md");
  document("untitled.md");
  // Now untitled.md and untitled-2.md are both taken, so the count, which starts at 2, moves on to
  // 3.
  EXPECT_EQ(unique_document_path(folder_.path(), "untitled"), folder_ / "untitled-3.md");
  // A folder also occupies the name, although it would never be listed as a document.
  std::filesystem::create_directory(folder_ / "draft.md");
  EXPECT_EQ(unique_document_path(folder_.path(), "draft"), folder_ / "draft-2.md");
  EXPECT_EQ(unique_document_path(folder_ / "missing", "x"), folder_ / "missing" / "x.md");
}

TEST_F(ManuscriptFolder, MostRecentDocument) {
  EXPECT_EQ(most_recent_document(folder_.path()), std::nullopt);
  std::filesystem::path a = document("a.md");
  std::filesystem::path b = document("b.md");
  std::filesystem::path c = document("c.md");
  // Times are set by hand because files written one right after another can end up with the same
  // timestamp.
  auto base = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(a, base);
  std::filesystem::last_write_time(b, base + std::chrono::minutes(5));
  std::filesystem::last_write_time(c, base + std::chrono::minutes(5));
  EXPECT_EQ(most_recent_document(folder_.path()), b);  // equal times: the first listed
  std::filesystem::last_write_time(a, base + std::chrono::minutes(6));
  EXPECT_EQ(most_recent_document(folder_.path()), a);
}

TEST_F(ManuscriptFolder, FirstDocumentFollowsTheManuscriptOrderThenTheNames) {
  EXPECT_EQ(first_document(folder_.path()), std::nullopt);
  std::filesystem::path b = document("b.md");
  std::filesystem::path c = document("C.md");
  // Ignoring case, b.md comes before C.md; by bytes the capital would win.
  EXPECT_EQ(first_document(folder_.path()), b);
  ManuscriptConfig config;
  // The first entry has no file and must be passed over; the next one then wins over b.md, which
  // has no entry.
  config.files = {{"gone.md", true}, {"C.md", true}};
  // ensure_manuscript was not called: saving creates the marker, and that alone makes the folder a
  // manuscript.
  save_manuscript_config(config, config_path());
  EXPECT_EQ(first_document(folder_.path()), c);
}

}  // namespace
}  // namespace tessary::manuscript
