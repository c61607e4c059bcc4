/*
 * Combines the saved file entries with a folder listing, purely in memory. order_documents sorts
 * the listed paths by the entries, sync_file_entries brings the entries in line with the listing
 * and tells whether that changed them, and the remaining functions move entries or read and set
 * their scene flags. Entries hold bare names while documents are paths, so the two are matched by
 * file name, and a path whose name is not UTF-8 has no entry of its own.
 */
#include "manuscript/order.h"

#include <gtest/gtest.h>

namespace tessary::manuscript {
namespace {

// Builds paths under a folder that need not exist, since the functions tested here look only at
// the names.
std::vector<std::filesystem::path> documents(std::initializer_list<const char*> names) {
  std::vector<std::filesystem::path> paths;
  for (const char* name : names) paths.push_back(std::filesystem::path("book") / name);
  return paths;
}

// Gives a braced list a type, which auto and the arguments of EXPECT_EQ cannot get from the braces
// alone.
std::vector<FileEntry> entries(std::initializer_list<FileEntry> list) { return list; }

TEST(ManuscriptOrder, EntriesFirstThenTheListing) {
  // The entries decide the front of the result, and listed documents without an entry follow in
  // listing order. An entry without a listed document adds nothing: with gone.md and b.md against
  // a.md and b.md, the result is b.md, a.md.
  const struct {
    std::vector<FileEntry> entries;
    std::vector<std::filesystem::path> listed;
    std::vector<std::filesystem::path> ordered;
  } cases[] = {
      {{}, {}, {}},
      {entries({{"a.md", true}}), {}, {}},
      {entries({{"b.md", true}, {"a.md", true}}), documents({"a.md", "b.md", "c.md"}),
       documents({"b.md", "a.md", "c.md"})},
      // Names match case-sensitively.
      {entries({{"Chapter.md", true}}), documents({"chapter.md", "z.md"}), documents({"chapter.md", "z.md"})},
      // A repeated entry counts once, at its first place.
      {entries({{"b.md", true}, {"a.md", true}, {"b.md", true}}), documents({"a.md", "b.md"}),
       documents({"b.md", "a.md"})},
      {entries({{"gone.md", true}, {"b.md", true}}), documents({"a.md", "b.md"}), documents({"b.md", "a.md"})},
      // A name that is not text has no place.
      {entries({{"a.md", true}}), documents({"\xff.md", "a.md", "b.md"}), documents({"a.md", "b.md"})},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(order_documents(test.entries, test.listed), test.ordered);
  }
}

TEST(ManuscriptOrder, ReconciliationKeepsPositionsAndFlags) {
  // Known names keep their place and flag, missing ones go, and new ones are appended with the
  // flag true. A change of case counts as a new name, so Chapter.md loses its false flag. Of two
  // equal names the first stays. A document that is not text gets no entry and does not count as a
  // change, or every sync would lead to another save.
  const struct {
    std::vector<FileEntry> before;
    std::vector<std::filesystem::path> listed;
    std::vector<FileEntry> after;
    bool changed;
  } cases[] = {
      {{}, {}, {}, false},
      {entries({{"a.md", false}}), {}, {}, true},
      {entries({{"b.md", false}, {"a.md", true}}), documents({"a.md", "b.md", "c.md"}),
       entries({{"b.md", false}, {"a.md", true}, {"c.md", true}}), true},
      {entries({{"b.md", false}, {"a.md", true}}), documents({"a.md", "b.md"}),
       entries({{"b.md", false}, {"a.md", true}}), false},
      {entries({{"Chapter.md", false}}), documents({"chapter.md"}), entries({{"chapter.md", true}}), true},
      {entries({{"a.md", false}, {"b.md", true}, {"a.md", true}}), documents({"a.md", "b.md"}),
       entries({{"a.md", false}, {"b.md", true}}), true},
      {entries({{"a.md", true}}), documents({"\xff.md", "a.md"}), entries({{"a.md", true}}), false},
  };
  for (const auto& test : cases) {
    ManuscriptConfig config;
    config.files = test.before;
    // The second, empty part is the documents past the cap, so here an entry survives only if its
    // document is listed.
    EXPECT_EQ(sync_file_entries(config, DocumentListing{test.listed, {}}), test.changed);
    EXPECT_EQ(config.files, test.after);
  }
}

TEST(ManuscriptOrder, EntriesOfDocumentsPastTheCapSurvive) {
  ManuscriptConfig config;
  // The first z.md is past the cap and stays, the second is a duplicate and goes, and gone.md
  // appears in neither list and goes too.
  config.files = entries({{"z.md", false}, {"a.md", true}, {"gone.md", true}, {"z.md", true}});
  DocumentListing listing{documents({"a.md", "b.md"}), documents({"y.md", "z.md"})};
  EXPECT_TRUE(sync_file_entries(config, listing));
  // z.md keeps its place and flag; documents past the cap get no new entry.
  EXPECT_EQ(config.files, entries({{"z.md", false}, {"a.md", true}, {"b.md", true}}));
  // The surviving z.md entry adds no document, because only listed paths are ordered.
  EXPECT_EQ(order_documents(config.files, listing.documents), documents({"a.md", "b.md"}));
  // A second sync with the same listing must find nothing to do, even though z.md is still not
  // among the listed documents.
  EXPECT_FALSE(sync_file_entries(config, listing));
}

TEST(ManuscriptOrder, MovingEntries) {
  const auto abc = entries({{"a.md", true}, {"b.md", false}, {"c.md", true}});
  // A moved entry keeps its flag and goes in front of the given document, or to the end if there
  // is none or it has no entry. Moving a.md before itself also sends it to the end, as if it were
  // taken out before its target is looked up. Moving a name without an entry changes nothing.
  const struct {
    const char* moved;
    std::optional<std::filesystem::path> before;
    std::vector<FileEntry> after;
  } cases[] = {
      {"c.md", std::filesystem::path("book/a.md"), entries({{"c.md", true}, {"a.md", true}, {"b.md", false}})},
      {"c.md", std::nullopt, abc},
      {"a.md", std::filesystem::path("book/a.md"), entries({{"b.md", false}, {"c.md", true}, {"a.md", true}})},
      {"b.md", std::filesystem::path("book/none.md"), entries({{"a.md", true}, {"c.md", true}, {"b.md", false}})},
      {"b.md", std::filesystem::path("book/\xff.md"), entries({{"a.md", true}, {"c.md", true}, {"b.md", false}})},
      {"none.md", std::filesystem::path("book/a.md"), abc},
      {"\xff.md", std::nullopt, abc},
  };
  for (const auto& test : cases) {
    ManuscriptConfig config;
    config.files = abc;
    move_file_entry(config, std::filesystem::path("book") / test.moved, test.before);
    EXPECT_EQ(config.files, test.after) << test.moved;
  }
}

TEST(ManuscriptOrder, SceneFlags) {
  ManuscriptConfig config;
  config.files = entries({{"a.md", false}, {"a.md", true}});
  // With two entries for one name, the first decides.
  EXPECT_FALSE(show_scenes_for(config, "a.md"));
  EXPECT_TRUE(show_scenes_for(config, "b.md"));
  // Sets the flag on both twins, so the answer does not depend on which one is found.
  set_show_scenes(config, "a.md", true);
  // b.md has no entry, and setting its flag does not create one, so the choice is dropped without
  // notice.
  set_show_scenes(config, "b.md", false);
  EXPECT_EQ(config.files, entries({{"a.md", true}, {"a.md", true}}));
  EXPECT_EQ(file_entry_for_document("book/a.md", entries({{"a.md", false}})), (FileEntry{"a.md", false}));
  // A name that is not text is treated as an empty name, and so it matches an entry whose name is
  // empty.
  EXPECT_EQ(file_entry_for_document("book/\xff.md", entries({{"", false}})), (FileEntry{"", false}));
  EXPECT_EQ(file_entry_for_document("book/n.md", {}), (FileEntry{"n.md", true}));
}

}  // namespace
}  // namespace tessary::manuscript
