/*
 * Reads folders into ordered lists of Markdown documents and checks which entries are kept, in
 * what order, and what happens at the size cap or on an unreadable folder. The listing tests put
 * real entries into a new TemporaryFolder, read it back through read_document_listing,
 * list_documents or try_read_document_listing, and mostly compare bare names through names_of. The
 * DocumentNames tests call the folding, comparing and decoding helpers directly on strings, so a
 * wrong order can be traced either to the folder reading or to the comparison.
 */
#include "manuscript/listing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include <fmt/format.h>

#include "manuscript/document_names.h"
#include "support/temporary_folder.h"

namespace tessary::manuscript {
namespace {

using testing::TemporaryFolder;
using testing::write_text_file;

std::vector<std::string> names_of(const std::vector<std::filesystem::path>& documents) {
  std::vector<std::string> names;
  for (const auto& document : documents) names.push_back(document.filename().native());
  return names;
}

TEST(DocumentListing, KeepsOnlyRegularMarkdownFilesSortedIgnoringCase) {
  TemporaryFolder folder;
  // Five of these twelve names should remain. The extension is matched case-sensitively, so
  // notes.MD and notes.Md drop out; a bare .md is no document, but .hidden.md is.
  for (const char* name : {"Cherry.md", "banana.md", "Apple.md", "a.b.md", ".hidden.md", "notes.MD", "notes.Md",
                           "notes.markdown", ".md", "md", "README", "tessary"}) {
    write_text_file(folder / name, "text");
  }
  std::filesystem::create_directory(folder / "part.md");
  // The target is a regular file that is listed itself, yet x.md must not appear: the link is
  // judged, not what it points to.
  std::filesystem::create_symlink(folder / "Apple.md", folder / "x.md");
  std::filesystem::create_symlink(folder / "part.md", folder / "linked-folder.md");
  std::filesystem::create_symlink(folder / "missing.md", folder / "dangling.md");
  // A FIFO has to be skipped by its type, since opening one for reading can block until a writer
  // arrives.
  ASSERT_EQ(::mkfifo((folder / "pipe.md").c_str(), 0600), 0);

  DocumentListing listing = read_document_listing(folder.path());
  // The dot sorts before letters, so .hidden.md leads and a.b.md comes before Apple.md ('.'
  // against 'p' at the second character).
  EXPECT_EQ(names_of(listing.documents),
            (std::vector<std::string>{".hidden.md", "a.b.md", "Apple.md", "banana.md", "Cherry.md"}));
  EXPECT_TRUE(listing.beyond_cap.empty());
  for (const auto& document : listing.documents) EXPECT_EQ(document.parent_path(), folder.path());
}

TEST(DocumentListing, NamesThatAreNotTextSortFirst) {
  TemporaryFolder folder;
  write_text_file(folder / "a.md", "");
  // These bytes never occur in UTF-8, so the name has no text key. Plain byte order would put it
  // last, after the c3 of the next name; the listing must put it first.
  write_text_file(folder / "\xff\xfe.md", "");
  write_text_file(folder / "\xc3\xa9toile.md", "");  // étoile: after every ASCII name
  write_text_file(folder / "zebra.md", "");
  EXPECT_EQ(names_of(list_documents(folder.path())),
            (std::vector<std::string>{"\xff\xfe.md", "a.md", "zebra.md", "\xc3\xa9toile.md"}));
}

TEST(DocumentListing, EqualKeysKeepTheFolderOrder) {
  TemporaryFolder folder;
  // Each pair folds to one key, so only a stable sort keeps its order. The test needs a file
  // system that tells a.md from A.md.
  for (const char* name : {"a.md", "A.md", "b.md", "B.md"}) write_text_file(folder / name, "");
  std::vector<std::string> raw;
  // The standard leaves the iteration order unspecified, so the expected order is read from the
  // folder instead of being written down.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    raw.push_back(entry.path().filename().native());
  }
  auto before = [&](const std::string& x, const std::string& y) {
    return std::find(raw.begin(), raw.end(), x) < std::find(raw.begin(), raw.end(), y);
  };
  std::vector<std::string> listed = names_of(list_documents(folder.path()));
  // Stops the test here if a name is missing, because the lines below index up to listed[3].
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(lower_case(listed[0]), "a.md");
  EXPECT_EQ(lower_case(listed[1]), "a.md");
  EXPECT_TRUE(before(listed[0], listed[1]));
  EXPECT_TRUE(before(listed[2], listed[3]));
}

TEST(DocumentListing, CapKeepsTheFirstTwoHundredAndReportsTheRest) {
  TemporaryFolder folder;
  // Padding to three digits makes name order equal number order; unpadded, doc-10 would sort
  // before doc-2. With 201 files exactly one, doc-200.md, falls past the cap.
  for (int index = 0; index < 201; ++index) write_text_file(folder / fmt::format("doc-{:03}.md", index), "");
  DocumentListing listing = read_document_listing(folder.path());
  ASSERT_EQ(listing.documents.size(), MAX_LISTED_DOCUMENTS);
  EXPECT_EQ(listing.documents.back().filename(), "doc-199.md");
  EXPECT_EQ(names_of(listing.beyond_cap), (std::vector<std::string>{"doc-200.md"}));
  // list_documents gives the capped part alone, so its caller cannot see that doc-200.md was left
  // out.
  EXPECT_EQ(list_documents(folder.path()), listing.documents);
}

TEST(DocumentListing, UnreadableFolderListsNothing) {
  TemporaryFolder folder;
  write_text_file(folder / "file.md", "");
  EXPECT_TRUE(list_documents(folder / "missing").empty());
  // A regular file given as the folder counts as unreadable, just like a missing path, and here
  // both look like an empty folder.
  EXPECT_TRUE(list_documents(folder / "file.md").empty());
  // The variant that tells an unreadable folder from an empty one.
  EXPECT_FALSE(try_read_document_listing(folder / "missing"));
  EXPECT_FALSE(try_read_document_listing(folder / "file.md"));
  std::filesystem::create_directory(folder / "empty");
  const std::optional<DocumentListing> empty = try_read_document_listing(folder / "empty");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->documents.empty());
  const std::optional<DocumentListing> listed = try_read_document_listing(folder.path());
  ASSERT_TRUE(listed);
  EXPECT_EQ(names_of(listed->documents), std::vector<std::string>{"file.md"});
}

TEST(DocumentNames, LowerCaseKeys) {
  EXPECT_EQ(lower_case("ÉCLAIR"), "éclair");
  // The final sigma takes its final form.
  EXPECT_EQ(lower_case("ΟΔΟΣ"), "οδος");
  // One character of two bytes becomes an i plus a combining dot, three bytes in all, so a key can
  // be longer than its name.
  EXPECT_EQ(lower_case("İ"), "i\xcc\x87");
  EXPECT_TRUE(compare_document_names("x/Apple.md", "y/banana.md"));
  EXPECT_FALSE(compare_document_names("banana.md", "Apple.md"));
  EXPECT_TRUE(compare_document_names("\xff.md", "a.md"));
  EXPECT_TRUE(compare_document_names("a.md", "a.md.md"));  // a proper prefix first
  // False in both directions means the names are equivalent, as a strict weak ordering needs;
  // returning true for equal keys would break std::sort and its relatives.
  EXPECT_FALSE(compare_document_names("A.md", "a.md"));
  EXPECT_FALSE(compare_document_names("a.md", "A.md"));
}

TEST(DocumentNames, NamesThatAreNotUtf8AreNotText) {
  EXPECT_EQ(file_name_text("folder/\xff.md"), std::nullopt);
  EXPECT_EQ(file_name_text("folder/\xed\xa0\x80.md"), std::nullopt);  // a surrogate
  EXPECT_EQ(file_name_text("folder/ab\xe2\x9c.md"), std::nullopt);     // cut short
  EXPECT_EQ(file_name_text("folder/plain \xe2\x9c\x8d.md"), "plain \xe2\x9c\x8d.md");
  // A path ending in a slash has an empty file name, which gives no text at all instead of an
  // empty string.
  EXPECT_EQ(file_name_text("folder/"), std::nullopt);
  EXPECT_EQ(file_name_text("folder/a.md"), "a.md");
}

}  // namespace
}  // namespace tessary::manuscript
