// The typst runner: stand-in programs for its failures, and the real program
// for the PDF itself, read back with poppler's tools.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "corpus/corpus.h"
#include "export/driver.h"
#include "export/random_export_document.h"
#include "export/recording_writer.h"
#include "export/typeset_writer.h"
#include "i18n/locale.h"
#include "markdown/from_markdown.h"
#include "platform/linux/typst_engine.h"
#include "support/temporary_folder.h"
#include "support/test_requirements.h"

namespace tessary::platform {
namespace {

using exporting::ExportBytes;
using testing::TemporaryFolder;

// The stand-in under a name of its own in a private folder, told what to do.
struct StandIn {
  explicit StandIn(const std::string& mode) {
    program = folder / "typst";
    std::filesystem::create_symlink(TESSARY_TYPST_STAND_IN, program);
    testing::write_text_file(program.string() + ".mode", mode + "\n");
  }
  // Gives an empty list when the program left no report, so callers check the size before they
  // index.
  std::vector<std::string> report() const {
    std::ifstream in(program.string() + ".report");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  TemporaryFolder folder;
  std::filesystem::path program;
};

// The kill takes effect at some point after the signal, so this polls 200 times, 10 ms apart, and
// gives up after about two seconds.
bool process_gone(pid_t pid) {
  // A process killed but not yet reaped by its new parent counts as gone.
  for (int attempt = 0; attempt < 200; ++attempt) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string line;
    std::getline(stat, line);
    // The command name in the second field may itself hold spaces or brackets, so the state letter
    // is found from the last ')'. In "123 (typst) Z 1" the bracket is at 10 and the Z at 12.
    const std::size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A failed ASSERT leaves this helper alone and the calling test goes on. It still keeps error()
// from being called on a result that holds bytes.
void expect_generation_failure(const ExportBytes& result) {
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), exporting::ExportError::Kind::Format);
  EXPECT_TRUE(result.error().message().starts_with("PDF generation failed: ")) << result.error().message();
}

TEST(TypstEngineTest, AMissingProgramFails) {
  TypstEngine engine(std::filesystem::path("/nonexistent/typst"));
  expect_generation_failure(engine.typeset("x"));
}

TEST(TypstEngineTest, TheEnvironmentVariableNamesTheProgram) {
  StandIn stand_in("fail");
  ::setenv("TESSARY_TYPST", stand_in.program.c_str(), 1);
  // The variable is set just while the constructor runs. The run below therefore passes only if
  // the engine has already taken the path from it, and later tests in this process don't inherit
  // it.
  TypstEngine engine;
  ::unsetenv("TESSARY_TYPST");
  const ExportBytes result = engine.typeset("x");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "typst compilation failed: error: unexpected end of file\n");
}

TEST(TypstEngineTest, ExitWithoutAPdfFails) {
  StandIn stand_in("no-pdf");
  TypstEngine engine(stand_in.program);
  expect_generation_failure(engine.typeset("x"));
}

TEST(TypstEngineTest, ATimeOutKillsTheWholeGroupAndRemovesTheFolder) {
  StandIn stand_in("hang");
  TypstEngine engine(stand_in.program, std::chrono::milliseconds(500));
  expect_generation_failure(engine.typeset("x"));
  const std::vector<std::string> report = stand_in.report();
  ASSERT_EQ(report.size(), 3u);
  EXPECT_TRUE(process_gone(std::stoi(report[0])));
  EXPECT_TRUE(process_gone(std::stoi(report[1])));
  EXPECT_FALSE(std::filesystem::exists(report[2]));
}

TEST(TypstEngineTest, TheProgramGetsThreeVariablesAndThreeDescriptors) {
  StandIn stand_in("env");
  TypstEngine engine(stand_in.program);
  const ExportBytes result = engine.typeset("x");
  ASSERT_FALSE(result);
  std::vector<std::string> variables;
  std::vector<std::string> descriptors;
  for (const std::string& line : stand_in.report()) {
    // Keeps the name alone: in "env HOME=/x" the '=' is at 8, so four characters are taken from
    // position 4.
    if (line.starts_with("env ")) variables.push_back(line.substr(4, line.find('=') - 4));
    if (line.starts_with("fd ")) descriptors.push_back(line.substr(3));
  }
  // Neither the environment nor a directory listing has a guaranteed order.
  std::ranges::sort(variables);
  std::ranges::sort(descriptors);
  EXPECT_EQ(variables, (std::vector<std::string>{"FONTCONFIG_FILE", "HOME", "XDG_CACHE_HOME"}));
  EXPECT_EQ(descriptors, (std::vector<std::string>{"0", "1", "2"}));
}

// --- The real program ---

class RealTypstTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TESSARY_REQUIRE_OR_SKIP(std::filesystem::exists(TESSARY_TYPST_PATH),
                            "typst is not installed (scripts/setup.sh installs it)");
    TESSARY_REQUIRE_OR_SKIP(testing::tool_available("pdftotext") && testing::tool_available("pdfinfo"),
                            "poppler-utils are not installed");
  }

  // Each call overwrites the same out.pdf, so a test must read one result before it asks for the
  // next. When the export fails, the failure is recorded and an empty file is written.
  std::string pdf_of(const document::ParsedDocument& document, const std::string& paper = "a4") {
    TypstEngine engine{std::filesystem::path(TESSARY_TYPST_PATH)};
    exporting::TypesetPdfWriter writer(paper, &engine);
    const ExportBytes bytes = exporting::export_single_document(document.text, document, writer);
    EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().message());
    testing::write_text_file(folder / "out.pdf", bytes.value_or(""));
    return (folder / "out.pdf").string();
  }

  // The command goes through a shell, hence the quotes callers put around paths. The exit status
  // is dropped and a failed start gives an empty string, so callers have to look for expected
  // content.
  static std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
    ::pclose(pipe);
    return output;
  }

  TemporaryFolder folder;
};

// The text as poppler gives it back, compared without white space: the
// font's ligatures and typographic quotes folded to their plain letters.
std::string folded(std::string text) {
  const std::pair<std::string_view, std::string_view> folds[] = {
      {"\xEF\xAC\x80", "ff"}, {"\xEF\xAC\x81", "fi"}, {"\xEF\xAC\x82", "fl"}, {"\xEF\xAC\x83", "ffi"},
      {"\xEF\xAC\x84", "ffl"}, {"\xE2\x80\x98", "'"}, {"\xE2\x80\x99", "'"}, {"\xE2\x80\x9C", "\""},
      {"\xE2\x80\x9D", "\""}, {"\xE2\x80\xB2", "'"}, {"\xE2\x80\xB3", "\""}, {"\xE2\x81\x88", "?!"},
      {"\xE2\x81\x89", "!?"}, {"\xE2\x80\xBC", "!!"}, {"\xC2\xA0", " "}, {"\xE2\x80\xA8", " "}, {"\xE2\x80\xA9", " "}, {"\xC2\x85", " "},
  };
  for (const auto& [from, to] : folds) {
    // The search resumes behind the inserted text: a three-byte ligature at 0 becomes "fi" and the
    // next search starts at 2.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  // Runs after the folds, because the multi-byte breaks and the no-break space have become plain
  // spaces by then and a test of single bytes can drop them.
  std::string out;
  for (const char c : text) {
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r' && c != '\v' && c != '\f') out += c;
  }
  return out;
}

bool white(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Without the list markers the layout adds: bullets, and numbers followed by
// a full stop where they start a word (taken from both texts alike, so text
// of that form is compared too).
std::string without_markers(std::string text) {
  for (const std::string_view bullet : {"\xE2\x80\xA2", "\xE2\x80\xA3", "\xE2\x80\x93"}) {
    for (std::size_t at = text.find(bullet); at != std::string::npos; at = text.find(bullet, at)) {
      // A space rather than nothing, so that a number right behind a bullet still starts a word
      // below.
      text.replace(at, bullet.size(), " ");
    }
  }
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    // Looks at the input, not at what was kept, so one marker is taken per word: "1.2. x" becomes
    // "2. x", since the 2 follows a full stop.
    if (i == 0 || white(text[i - 1])) {
      std::size_t end = i;
      while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
      if (end > i && end < text.size() && text[end] == '.') {
        i = end + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

// What the PDF should show: every line's text, images as their bracketed
// text, scene breaks as their stars.
std::string expected_text(const document::ParsedDocument& document) {
  testing::RecordingWriter recorder;
  EXPECT_TRUE(exporting::export_single_document(document.text, document, recorder));
  std::string text;
  std::string alt;
  // While this is above zero, text is gathered as the image's alternative text instead of the
  // line's.
  int in_image = 0;
  for (const std::string& call : recorder.calls) {
    if (call.starts_with("begin_annotation image")) {
      ++in_image;
      alt.clear();
    } else if (call.starts_with("end_annotation image")) {
      --in_image;
      // An image without text of its own falls back to whatever the recorder wrote after the
      // annotation's name.
      text += "[Image:" + (alt.empty() ? call.substr(std::string("end_annotation image ").size()) : alt) + "]";
    } else if (call.starts_with("text ")) {
      (in_image > 0 ? alt : text) += call.substr(5);
    } else if (call.starts_with("begin SceneBreak") && !call.ends_with("cont")) {
      // A continued scene break falls through to the plain line feed, so its stars are counted
      // once.
      text += "\n***";
    } else if (call.starts_with("begin ") || call.starts_with("cell ")) {
      // The line feed also puts a number at the start of a block or cell where without_markers
      // sees it as starting a word.
      text += "\n";
    }
  }
  // The order matters: folded drops the white space by which without_markers recognises the start
  // of a word.
  return folded(without_markers(text));
}

TEST_F(RealTypstTest, EveryCharacterOfRandomLinesComesBack) {
  // Letters, digits, spaces, all ASCII punctuation and the engine's other
  // line breaks; images are left out (their title is no line's text).
  const std::string alphabet =
      "abcdefghijklmnopqrstuvwxyzABCXYZ0123456789     !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"
      "\v\f\xC2\x85\xE2\x80\xA8\xE2\x80\xA9";
  // A fixed seed, so that a failing document can be produced again.
  std::mt19937_64 random(20261219);
  document::ParsedDocument document = testing::random_export_document(random, 200, alphabet, false);
  std::erase_if(document.annotations, [](const document::Annotation& annotation) {
    return std::holds_alternative<document::ImageData>(annotation.kind);
  });
  const std::string pdf = pdf_of(document);
  EXPECT_EQ(folded(without_markers(run("pdftotext -raw '" + pdf + "' -"))), expected_text(document));
}

TEST_F(RealTypstTest, StructuresSurviveTheLayout) {
  const document::ParsedDocument document = markdown::from_markdown(
      "1. a\\\n   b\n2. c\n\n| h1 | h2 |\n|----|----|\n| x1 | x2 |\n\n> q1\\\n> q2\n\nafter [site](https://example.org/p)\n");
  const std::string pdf = pdf_of(document);
  const std::string layout = run("pdftotext -layout '" + pdf + "' -");
  // The markers are kept here, so this also shows that the second line of an item gets no number
  // of its own.
  EXPECT_NE(folded(layout).find("1.ab2.c"), std::string::npos) << layout;
  EXPECT_NE(folded(layout).find("h1h2x1x2"), std::string::npos) << layout;
  EXPECT_NE(folded(layout).find("q1q2after"), std::string::npos) << layout;
  // The address is not part of the visible text, so it is looked up among the PDF's links.
  EXPECT_NE(run("pdfinfo -url '" + pdf + "'").find("https://example.org/p"), std::string::npos);
}

TEST_F(RealTypstTest, PaperFollowsTheRegion) {
  const document::ParsedDocument document = markdown::from_markdown("Hello");
  const std::pair<const char*, const char*> rows[] = {{"GB", "A4"}, {"", "A4"}, {"US", "letter"}};
  for (const auto& [region, paper] : rows) {
    const std::optional<std::string> code = *region ? std::optional<std::string>(region) : std::nullopt;
    const std::string pdf = pdf_of(document, std::string(i18n::default_paper_for_region(code)));
    EXPECT_NE(run("pdfinfo '" + pdf + "'").find(paper), std::string::npos) << region;
  }
}

TEST_F(RealTypstTest, MarginsAreThreeCentimetresAtTheSideAndTwoAndAHalfAtTheTop) {
  TESSARY_REQUIRE_OR_SKIP(testing::tool_available("pdftoppm"), "poppler-utils are not installed");
  // Capitals only: the margin is measured to the top of capitals, and
  // ascenders reach a little above them.
  const std::string pdf = pdf_of(markdown::from_markdown("AVENUE WAXEN ZEAL"));
  run("pdftoppm -r 72 -f 1 -l 1 -gray '" + pdf + "' '" + (folder / "page").string() + "'");
  std::string pgm;
  // pdftoppm adds a page number to the name it is given, so the picture is found by its extension.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    if (entry.path().extension() == ".pgm") pgm = testing::read_text_file(entry.path());
  }
  ASSERT_FALSE(pgm.empty());
  // "P5\n<width> <height>\n255\n" then one byte a pixel.
  std::istringstream header(pgm);
  std::string magic;
  int width = 0;
  int height = 0;
  int maximum = 0;
  header >> magic >> width >> height >> maximum;
  // Reading the maximum stops at the single white-space byte before the pixels. With "P5\n595
  // 842\n255\n" tellg gives 14 and the pixels start at 15.
  const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
  // Both start one past the last pixel, so a blank page leaves left at the full width and fails
  // the check below.
  int left = width;
  int top = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Without the cast a signed char would turn white, 255, into -1 and count it as ink.
      if (static_cast<unsigned char>(pgm[start + static_cast<std::size_t>(y * width + x)]) < 128) {
        left = std::min(left, x);
        top = std::min(top, y);
      }
    }
  }
  // At 72 dots per inch a pixel is a point: 3 cm is 85.04 and 2.5 cm is 70.87, which makes 71 the
  // first whole row below the top margin.
  EXPECT_NEAR(left, 85, 2);
  EXPECT_GE(top, 71);
}

TEST_F(RealTypstTest, TheCorpusKeepsEveryChapterHeading) {
  const std::string markdown = corpus::generate_novel({.words = 20000, .chapters = 8});
  const document::ParsedDocument document = markdown::from_markdown(markdown);
  const std::string text = folded(run("pdftotext -raw '" + pdf_of(document) + "' -"));
  int headings = 0;
  // Walks blocks and lines in step, block k being the k-th line of the text.
  for (std::size_t k = 0, start = 0; k < document.blocks.size(); ++k) {
    const std::size_t feed = document.text.find('\n', start);
    if (document.blocks[k].kind.is(document::BlockTag::Heading) && document.blocks[k].kind.level == 1) {
      ++headings;
      // On the last line feed is npos, and substr cuts the oversized length at the end of the
      // text.
      const std::string heading = document.text.substr(start, feed - start);
      EXPECT_NE(text.find(folded(heading)), std::string::npos) << heading;
    }
    if (feed == std::string::npos) break;
    start = feed + 1;
  }
  // Without this the test would pass on a document in which no heading was recognised.
  EXPECT_GT(headings, 0);
}

}  // namespace
}  // namespace tessary::platform
