// A plain Word export and a standard manuscript, converted to PDF by
// LibreOffice in one run with a private profile, then read with poppler:
// the text in order, list numbers and indents, table cells, the link, and
// the manuscript's pages, header and centred scene break.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "export/docx_check.h"
#include "export/docx_writer.h"
#include "export/driver.h"
#include "export/shunn_writer.h"
#include "markdown/from_markdown.h"
#include "support/temporary_folder.h"
#include "support/test_requirements.h"

namespace tessary::exporting {
namespace {

using testing::quoted;
using testing::run_command;

// The paragraph between the lists separates them, so the second must start at 1 again. The nested
// item is indented by four spaces to make it a child of "beta item", and the link target is in
// angle brackets because it contains a space.
constexpr std::string_view PLAIN_MARKDOWN =
    "# Fixture Heading\n"
    "\n"
    "An opening paragraph with **bold** and *italic* words.\n"
    "\n"
    "1. alpha item\n"
    "2. beta item\n"
    "    1. nested item\n"
    "\n"
    "A paragraph between the lists.\n"
    "\n"
    "1. gamma item\n"
    "2. delta item\n"
    "\n"
    "| Cell A1 | Cell B1 |\n"
    "|---------|---------|\n"
    "| Cell A2 | Cell B2 |\n"
    "\n"
    "Read the [reference page](<https://example.org/reference page>) today.\n"
    "\n"
    "The closing line.\n";

// The scene break should be the only "#" in the manuscript's pages, and "Second" occurs only in
// the other document. The searches below rely on both.
constexpr std::string_view FIRST_DOCUMENT =
    "# Chapter One\n\nThe first document begins here.\n\n* * *\n\nAfter the scene break.\n";
constexpr std::string_view SECOND_DOCUMENT = "Second document opening words.\n";

// The words of a page with their boxes, from pdftotext -bbox.
struct Word {
  // Coordinates are in points from the top left corner of the page, so y grows downwards.
  double x_min;
  double y_min;
  double x_max;
  double y_max;
  std::string text;
};

// Returns one list per page in page order, so index 0 is page 1, and a page without words still
// gets an empty list. Output without pages gives an empty result, which callers must check before
// indexing.
std::vector<std::vector<Word>> words_by_page(const std::filesystem::path& pdf) {
  const testing::CommandResult result = run_command("pdftotext -bbox " + quoted(pdf) + " -");
  std::vector<std::vector<Word>> pages;
  const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::size_t at = 0;
  while ((at = result.output.find("<page", at)) != std::string::npos) {
    const std::size_t end = result.output.find("</page>", at);
    // The regex iterators point into this string, so it has to be a named variable that outlives
    // the loop below.
    const std::string page = result.output.substr(at, end - at);
    pages.emplace_back();
    for (auto it = std::sregex_iterator(page.begin(), page.end(), word); it != std::sregex_iterator(); ++it) {
      pages.back().push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]),
                              (*it)[5]});
    }
    // Continues from the closing tag, which "<page" does not match, so the next search finds the
    // following page.
    at = end;
  }
  return pages;
}

// Matches a whole word exactly and returns the first one, or null. The pointer refers into `page`,
// so the caller must keep that list alive and unchanged.
const Word* find_word(const std::vector<Word>& page, std::string_view text) {
  for (const Word& word : page) {
    if (word.text == text) return &word;
  }
  return nullptr;
}

// Pages count from 1 here, as pdftotext does, while the lists from `words_by_page` count from 0.
std::string page_text(const std::filesystem::path& pdf, int page) {
  return run_command("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                     quoted(pdf) + " -")
      .output;
}

// The positions of `needles` in `text`, each searched after the one before;
// npos for one that does not follow.
bool in_order(const std::string& text, const std::vector<std::string>& needles, std::string& missing) {
  std::size_t at = 0;
  for (const std::string& needle : needles) {
    const std::size_t found = text.find(needle, at);
    if (found == std::string::npos) {
      // Written only on failure; after a success it keeps its earlier value.
      missing = needle;
      return false;
    }
    // Continues behind the match, so the same piece of text cannot satisfy two needles.
    at = found + needle.size();
  }
  return true;
}

// The layout mode of pdftotext pads with spaces to keep columns in place. Newlines are kept, so a
// needle has to fit on one line.
std::string collapse_spaces(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

class OfficeReaderTest : public ::testing::Test {
 protected:
  // The tools are checked before the body, so that a missing one is reported by name and not as a
  // failed conversion.
  void SetUp() override {
    for (const std::string_view tool : {"soffice", "pdftotext", "pdfinfo", "pdftoppm"}) {
      TESSARY_REQUIRE_OR_SKIP(testing::tool_available(tool), std::string(tool) + " is not installed");
    }
  }
};

TEST_F(OfficeReaderTest, LibreOfficeReadsThePlainExportAndTheManuscript) {
  testing::TemporaryFolder folder;
  DocxWriter plain_writer;
  const std::vector<NamedDocument> plain_documents = {{"plain.md", markdown::from_markdown(PLAIN_MARKDOWN)}};
  const ExportBytes plain = export_documents(plain_documents, plain_writer);
  ASSERT_TRUE(plain);
  // The fields are filled in directly, so this test does not depend on how settings are read. The
  // byline and the surname differ so that the title page and the header can be told apart.
  ShunnFields fields;
  fields.byline = "George Eliot";
  fields.surname = "Evans";
  fields.title = "The Mill";
  fields.keyword = "MILL";
  fields.contact_lines = {"Mary Ann Evans", "12 High Street", "mae@example.org"};
  fields.word_count = 1450;
  ShunnDocxWriter shunn_writer(fields);
  const std::vector<NamedDocument> manuscript = {{"one.md", markdown::from_markdown(FIRST_DOCUMENT)},
                                                 {"two.md", markdown::from_markdown(SECOND_DOCUMENT)}};
  const ExportBytes shunn = export_documents(manuscript, shunn_writer);
  ASSERT_TRUE(shunn);
  testing::write_text_file(folder / "plain.docx", *plain);
  testing::write_text_file(folder / "shunn.docx", *shunn);

  // A profile of its own, so the conversion runs beside other tests and
  // beside a LibreOffice the user has open.
  const testing::CommandResult converted = run_command(
      "cd " + quoted(folder.path()) + " && soffice --headless --norestore -env:UserInstallation=file://" +
      (folder / "profile").string() + " --convert-to pdf --outdir " + quoted(folder / "out") + " plain.docx shunn.docx");
  ASSERT_EQ(converted.status, 0) << converted.output;
  const std::filesystem::path plain_pdf = folder / "out" / "plain.pdf";
  const std::filesystem::path shunn_pdf = folder / "out" / "shunn.pdf";
  // The exit status alone does not show that both files were written, so each is checked, with the
  // converter's output as the message.
  ASSERT_TRUE(std::filesystem::exists(plain_pdf)) << converted.output;
  ASSERT_TRUE(std::filesystem::exists(shunn_pdf)) << converted.output;

  // The plain export: every line in order, the second list numbered from 1
  // again, cells in row order.
  const std::string text = collapse_spaces(run_command("pdftotext -layout " + quoted(plain_pdf) + " -").output);
  std::string missing;
  EXPECT_TRUE(in_order(text, {"Fixture Heading", "An opening paragraph with bold and italic words.", "1. alpha item",
                              "2. beta item", "1. nested item", "A paragraph between the lists.", "1. gamma item",
                              "2. delta item", "Cell A1", "Cell B1", "Cell A2", "Cell B2",
                              "Read the reference page today.", "The closing line."},
                       missing))
      << "missing or out of order: " << missing << "\n" << text;
  const std::vector<std::vector<Word>> plain_words = words_by_page(plain_pdf);
  ASSERT_FALSE(plain_words.empty());
  const Word* parent = find_word(plain_words[0], "beta");
  const Word* nested = find_word(plain_words[0], "nested");
  ASSERT_TRUE(parent && nested);
  // Compares the left edges of a word from each level. The 20 points are a lower bound for the
  // indent, so the test does not depend on its exact size.
  EXPECT_GT(nested->x_min, parent->x_min + 20);
  const std::string urls = run_command("pdfinfo -url " + quoted(plain_pdf)).output;
  // The space in the target has to arrive percent-encoded in the PDF.
  EXPECT_NE(urls.find("https://example.org/reference%20page"), std::string::npos) << urls;

  // The manuscript: Letter pages; the title page without a header; the
  // header from page 2; the second document on a page of its own.
  const std::string info = run_command("pdfinfo -f 1 -l 3 " + quoted(shunn_pdf)).output;
  // Letter is 8.5 by 11 inches, which is 612 by 792 at 72 points to the inch.
  EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;
  const std::string first_page = collapse_spaces(page_text(shunn_pdf, 1));
  EXPECT_TRUE(in_order(first_page, {"Mary Ann Evans", "12 High Street", "mae@example.org"}, missing)) << missing;
  EXPECT_NE(first_page.find("about 1,500 words"), std::string::npos) << first_page;
  EXPECT_TRUE(in_order(first_page, {"The Mill", "by George Eliot", "Chapter One"}, missing))
      << missing << "\n" << first_page;
  // The keyword in capitals between slashes occurs only in the running header; the title on this
  // page is "The Mill" and cannot match.
  EXPECT_EQ(first_page.find(" / MILL / "), std::string::npos) << first_page;

  const std::vector<std::vector<Word>> pages = words_by_page(shunn_pdf);
  ASSERT_GE(pages.size(), 2u);
  // Skips blanks, newlines and form feeds before the first text, then takes the rest of that line.
  // A page without text gives an empty string.
  const auto first_line = [&](int page) {
    const std::string all = page_text(shunn_pdf, page);
    const std::size_t start = all.find_first_not_of(" \n\f");
    const std::string line = start == std::string::npos ? "" : all.substr(start, all.find('\n', start) - start);
    return collapse_spaces(line);
  };
  // The file stores 1 as the field's result, so a 2 shows that the page number is calculated when
  // the document is laid out.
  EXPECT_EQ(first_line(2), "Evans / MILL / 2");
  // Zero means not found. The check below rejects it together with page 1, where the second
  // document must not begin.
  int second_document_page = 0;
  for (std::size_t page = 0; page < pages.size(); ++page) {
    if (find_word(pages[page], "Second")) second_document_page = static_cast<int>(page) + 1;
  }
  ASSERT_GE(second_document_page, 2);
  const std::string second_page = page_text(shunn_pdf, second_document_page);
  // Cuts off the running header, which is the first line of the page. The next 30 characters are
  // exactly the length of "Second document opening words.", so anything left over from the first
  // document would come first and fail.
  const std::string after_header = second_page.substr(second_page.find('\n') + 1);
  EXPECT_EQ(collapse_spaces(after_header.substr(after_header.find_first_not_of(" \n"), 30)),
            "Second document opening words.")
      << second_page;

  // The "#" line's ink is centred on the page.
  int break_page = 0;
  const Word* hash = nullptr;
  // The loop ends once the word is found, and the page is set in the same round, so `break_page`
  // is the page, counted from 1, that holds it.
  for (std::size_t page = 0; page < pages.size() && !hash; ++page) {
    hash = find_word(pages[page], "#");
    break_page = static_cast<int>(page) + 1;
  }
  ASSERT_NE(hash, nullptr);
  // At 72 dots per inch one pixel is one point, so the word's box can be used as pixel rows
  // without scaling. A single output file gets no page number in its name, which gives "page.pgm".
  const testing::CommandResult rendered =
      run_command("pdftoppm -gray -r 72 -singlefile -f " + std::to_string(break_page) + " -l " +
                  std::to_string(break_page) + " " + quoted(shunn_pdf) + " " + quoted(folder / "page"));
  ASSERT_EQ(rendered.status, 0) << rendered.output;
  std::ifstream image(folder / "page.pgm", std::ios::binary);
  std::string magic;
  int width = 0;
  int height = 0;
  int maximum = 0;
  image >> magic >> width >> height >> maximum;
  // One whitespace byte separates the header from the pixels, and the reads above leave it in the
  // stream. Without this call every pixel would be shifted by one.
  image.get();
  ASSERT_EQ(magic, "P5");
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  image.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  // Starts as an empty range, so a line without ink leaves `right` below `left` and fails the
  // check after the loop.
  int left = width;
  int right = -1;
  for (int y = static_cast<int>(hash->y_min); y <= static_cast<int>(hash->y_max) && y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Darker than middle grey counts as ink, so the faint edges of smoothed glyphs are left out.
      if (pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  ASSERT_GE(right, left) << "no ink on the scene break's line";
  // `right` is the last inked pixel itself, so its far edge is one further: ink from 304 to 307
  // has its centre at 306, the middle of a page 612 wide.
  const double centre = (left + right + 1) / 2.0;
  // One percent is about 6 pixels. A half-inch first-line indent left on the centred line would
  // move it by about 18, so this catches it.
  EXPECT_NEAR(centre, width / 2.0, width * 0.01) << "ink from " << left << " to " << right;
}

}  // namespace
}  // namespace tessary::exporting
