// The program's menu bar under Xvfb as a writer uses it with the mouse: a
// menu opened by its title pauses the drawing until it closes, closing it
// leaves the text as it was, an item opens its dialog, and the bar wears the
// theme's colour unless the desktop asks for high contrast.

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <map>
#include <thread>

#include "app_x11/program_window.h"
#include "app_x11/screen_analysis.h"
#include "export/docx_check.h"
#include "export/driver.h"
#include "export/html_writer.h"
#include "markdown/from_markdown.h"
#include "theme/theme.h"

namespace tessary::testing {
namespace {

constexpr std::string_view FIRST_LINE = "Alpha beta gamma delta.";
constexpr std::string_view PAUSED_LINE = "rendering paused after ";
constexpr std::string_view RESUMED_LINE = "rendering resumed after ";
// Long enough for the caret's animation to have drawn frames, were the
// drawing not paused.
constexpr std::chrono::milliseconds MENU_OPEN_FOR{1200};

// The frame count a "rendering paused/resumed after N frames" line gives.
std::optional<std::uint64_t> frames_in(const std::string& line, std::string_view fragment) {
  const std::size_t at = line.find(fragment);
  if (at == std::string::npos) return std::nullopt;
  const char* first = line.data() + at + fragment.size();
  std::uint64_t frames = 0;
  if (std::from_chars(first, line.data() + line.size(), frames).ec != std::errc{}) return std::nullopt;
  return frames;
}

// 0x00BBGGRR as the 0xRRGGBB of a capture.
std::uint32_t rgb_of(std::uint32_t bgr) {
  return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

class MenuBar : public ProgramWindow {
 protected:
  // Starts the program on a one-line document with the render thread's
  // pause lines in its log, and waits until it has settled.
  void start(const std::vector<std::string>& environment = {}, std::string_view log_name = "program.log",
             std::string_view content = "") {
    file_ = home() / "notes.md";
    if (content.empty()) {
      std::ofstream(file_) << FIRST_LINE << "\n";
    } else {
      std::ofstream(file_) << content;
    }
    std::vector<std::string> extra{"TESSARY_LOG=info,tessary::rendering::render_thread=debug"};
    extra.insert(extra.end(), environment.begin(), environment.end());
    auto program = session_->launch(TESSARY_PROGRAM, {file_.string()}, extra, log_name);
    ASSERT_TRUE(program) << program.error();
    program_.emplace(std::move(*program));
    auto window = x().wait_for_window("notes — Tessary", WAIT_DEADLINE);
    ASSERT_TRUE(window) << window.error();
    window_ = *window;
    ASSERT_TRUE(program_->wait_for_log_line("start-up settled"));
    // The writer starts once the line is there to see.
    auto drawn = x().wait_for_capture(
        x().text_area(window_),
        [](const ScreenImage& image) { return first_ink_band(image, commonest_colour(image)).has_value(); },
        WAIT_DEADLINE);
    ASSERT_TRUE(drawn) << drawn.error();
    drawn_ = *drawn;
    ASSERT_TRUE(wait_until([&] { return geometry_settled(); })) << "the window keeps moving";
    ASSERT_GT(bar_height(), 10) << "no menu bar above the text area";
  }

  // Reads where the window and its text area are; true when nothing moved
  // since the last read. The window manager may still place or resize the
  // window after its first frame, and a click aimed by an old reading lands
  // elsewhere (on the bar, say).
  bool geometry_settled() {
    const auto outer = x().geometry(window_);
    const auto text = x().geometry(x().text_area(window_));
    if (!outer || !text) return false;
    const bool same = *outer == outer_ && *text == text_;
    outer_ = *outer;
    text_ = *text;
    if (!same) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return same;
  }

  // A click at (x, y) of the text area as it stands now.
  void click_text(int x_in_text, int y_in_text) {
    geometry_settled();
    x().click_at(text_.x + x_in_text, text_.y + y_in_text);
  }

  int bar_height() const { return text_.y - outer_.y; }

  // Clicks the bar's first title (File) and waits for the drawing to pause;
  // the frame count at that moment.
  std::uint64_t open_file_menu() {
    geometry_settled();
    x().click_at(outer_.x + 14, outer_.y + bar_height() / 2);
    auto paused = program_->wait_for_log_line(PAUSED_LINE);
    EXPECT_TRUE(paused) << (paused ? "" : paused.error());
    return paused ? frames_in(*paused, PAUSED_LINE).value_or(0) : 0;
  }

  std::optional<std::uint64_t> wait_for_resumed() {
    auto resumed = program_->wait_for_log_line(RESUMED_LINE);
    EXPECT_TRUE(resumed) << (resumed ? "" : resumed.error());
    return resumed ? frames_in(*resumed, RESUMED_LINE) : std::nullopt;
  }

  // Saves with Ctrl+S and waits for the file to hold a text `accepted` takes.
  std::string save_and_read(const std::function<bool(const std::string&)>& accepted) {
    EXPECT_TRUE(x().key("ctrl+s"));
    std::string bytes;
    const bool written = wait_until([&] {
      bytes = read_file_bytes(file_);
      return accepted(bytes);
    });
    EXPECT_TRUE(written) << "the file holds: " << bytes;
    return bytes;
  }

  std::filesystem::path file_;
  WindowId window_ = 0;
  WindowGeometry outer_;
  WindowGeometry text_;
  ScreenImage drawn_;
};

TEST_F(MenuBar, AnOpenMenuDrawsNoFrameAndEscapeClosesItLeavingTheSelection) {
  ASSERT_NO_FATAL_FAILURE(start());
  // The caret starts at the top of a new file; the line is selected.
  ASSERT_TRUE(x().key("shift+End"));
  const std::uint64_t paused_at = open_file_menu();
  std::this_thread::sleep_for(MENU_OPEN_FOR);
  ASSERT_TRUE(x().key("Escape"));
  EXPECT_EQ(wait_for_resumed(), paused_at) << "frames were drawn while the menu was open";
  // The Escape went to the menu, not the text: typing replaces the selection.
  ASSERT_TRUE(x().type_text("X"));
  EXPECT_EQ(save_and_read([](const std::string& bytes) { return bytes.starts_with("X"); }), "X\n");
}

TEST_F(MenuBar, TheClickThatClosesAMenuDoesNotMoveTheCaretAndTheNextClickDoes) {
  ASSERT_NO_FATAL_FAILURE(start());
  // On the line's height near the paper's right edge: far from the File
  // menu, which hangs over the text's left side, and a click there puts the
  // caret at the end of the line.
  const std::optional<RowBand> line = first_ink_band(drawn_, commonest_colour(drawn_));
  ASSERT_TRUE(line) << "the line is not drawn";
  const int click_x = text_.width - 60;
  const int click_y = (line->top + line->bottom) / 2;

  open_file_menu();
  // GTK keeps a menu open through a click away that comes within a moment of
  // its opening; the writer has read the menu by then.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  click_text(click_x, click_y);
  ASSERT_TRUE(wait_for_resumed());
  ASSERT_TRUE(x().type_text("X"));
  click_text(click_x, click_y);
  ASSERT_TRUE(x().type_text("Y"));
  const std::string bytes = save_and_read([](const std::string& text) { return text.find('Y') != std::string::npos; });
  EXPECT_TRUE(bytes.starts_with(std::string("X") + std::string(FIRST_LINE.substr(0, 5)))) << bytes;
  EXPECT_GT(bytes.find('Y'), FIRST_LINE.size() / 2) << bytes;
}

TEST_F(MenuBar, FileSaveAsOpensTheSaveDialog) {
  ASSERT_NO_FATAL_FAILURE(start());
  open_file_menu();
  // New, New Manuscript…, Open…, Open Recent, Open Manuscript…, Import…
  // (the document is in a manuscript), Save, then Save As… (separators are
  // passed over).
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(x().key("Down"));
  const XClient::CreationMark before = press_opening("Return");
  auto dialog = x().wait_for_window("Save", WAIT_DEADLINE, before);
  ASSERT_TRUE(dialog) << dialog.error() << "\n" << x().describe_windows();
  ASSERT_TRUE(x().key("Escape"));
  EXPECT_TRUE(x().wait_for_window_gone(*dialog, WAIT_DEADLINE));
  EXPECT_TRUE(program_->running());
}

// The colour most of the bar's pixels have.
std::uint32_t bar_colour(const ScreenImage& image, int height) {
  std::map<std::uint32_t, int> counts;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < image.width; ++x) ++counts[image.at(x, y) & 0xFFFFFF];
  }
  return std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
           return a.second < b.second;
         })->first;
}

TEST_F(MenuBar, TheBarWearsTheThemesColourUnlessTheDesktopAsksForHighContrast) {
  const std::uint32_t themed = rgb_of(theme::theme_menu_bar_colors(*theme::current_theme()).bar_background);
  {
    ASSERT_NO_FATAL_FAILURE(start());
    auto image = x().capture(window_);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(bar_colour(*image, bar_height()), themed);
    program_.reset();
  }
  ASSERT_NO_FATAL_FAILURE(start({"GTK_THEME=HighContrast"}, "high-contrast.log"));
  auto image = x().capture(window_);
  ASSERT_TRUE(image) << image.error();
  EXPECT_NE(bar_colour(*image, bar_height()), themed);
}

constexpr std::string_view EXPORTED_MARKDOWN =
    "Some **bold** words and a [link](https://example.org/p).\n\n- one\n- two\n";

class MenuExport : public MenuBar {
 protected:
  // File, Export, then the item `down` places below Word: the mark taken
  // before its dialog opens.
  XClient::CreationMark open_export_dialog(int down) {
    open_file_menu();
    // New, New Manuscript…, Open…, Open Recent, Open Manuscript…, Import…,
    // Save, Save As…, then Export (separators are passed over).
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(x().key("Down"));
    EXPECT_TRUE(x().key("Right"));
    for (int i = 0; i < down; ++i) EXPECT_TRUE(x().key("Down"));
    return press_opening("Return");
  }
};

constexpr int HTML_ITEM = 1;
constexpr int PDF_ITEM = 2;

TEST_F(MenuExport, HtmlAndPdfFromTheFileMenu) {
  ASSERT_NO_FATAL_FAILURE(start({}, "program.log", EXPORTED_MARKDOWN));
  const document::ParsedDocument parsed = markdown::from_markdown(EXPORTED_MARKDOWN);
  exporting::HtmlWriter writer;
  const std::string page = exporting::export_single_document(parsed.text, parsed, writer).value_or("?");
  // Typed without the extension: the export adds it.
  const std::filesystem::path typed = home() / "exported";

  auto answered = answer_untitled_save_dialog(open_export_dialog(HTML_ITEM), typed);
  ASSERT_TRUE(answered) << answered.error();
  EXPECT_TRUE(wait_for_file_bytes(home() / "exported.html", page));
  ASSERT_TRUE(wait_for_resumed());

  // The same name again: the dialog opens again with the full name, and the
  // toolkit asks before replacing the file. Declining leaves it as it was.
  answered = answer_untitled_save_dialog(open_export_dialog(HTML_ITEM), typed, false);
  ASSERT_TRUE(answered) << answered.error();
  // The dialog that opens again belongs to the main window; the question
  // belongs to the dialog. Should the name's completion have taken the
  // extension before Return, the toolkit asks straight away.
  auto next = x().wait_for_created_active_window(*answered, WAIT_DEADLINE);
  ASSERT_TRUE(next) << next.error() << "\n" << x().describe_windows();
  WindowId question = *next;
  if (x().transient_for(*next) == window_) {
    auto drawn = x().wait_for_capture(
        *next, [](const ScreenImage& image) { return light(commonest_colour(image)); }, WAIT_DEADLINE);
    ASSERT_TRUE(drawn) << drawn.error();
    auto asked = x().wait_for_created_active_window(press_opening("Return"), WAIT_DEADLINE);
    ASSERT_TRUE(asked) << asked.error() << "\n" << x().describe_windows();
    question = *asked;
  }
  const std::optional<WindowId> chooser = x().transient_for(question);
  ASSERT_TRUE(chooser && *chooser != window_) << "no question over the dialog: " << x().describe_windows();
  ASSERT_TRUE(x().key("Escape"));
  ASSERT_TRUE(x().wait_for_window_gone(question, WAIT_DEADLINE));
  ASSERT_TRUE(x().key("Escape"));
  ASSERT_TRUE(x().wait_for_window_gone(*chooser, WAIT_DEADLINE));
  ASSERT_TRUE(wait_for_resumed());
  EXPECT_EQ(read_file_bytes(home() / "exported.html"), page);

  answered = answer_untitled_save_dialog(open_export_dialog(PDF_ITEM), typed);
  ASSERT_TRUE(answered) << answered.error();
  const std::filesystem::path pdf = home() / "exported.pdf";
  ASSERT_TRUE(wait_until([&] { return read_file_bytes(pdf).starts_with("%PDF-"); })) << "no PDF was written";
  ASSERT_TRUE(wait_for_resumed());
  std::string text;
  if (FILE* pipe = ::popen(("pdftotext '" + pdf.string() + "' -").c_str(), "r")) {
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
    ::pclose(pipe);
  }
  EXPECT_NE(text.find("bold"), std::string::npos) << text;
  EXPECT_NE(text.find("link"), std::string::npos) << text;
  EXPECT_NE(text.find("two"), std::string::npos) << text;
  EXPECT_TRUE(program_->running());
}

constexpr int WORD_ITEM = 0;

// Word, first in the submenu: the file unzips, and its paragraphs read as the
// document's lines.
TEST_F(MenuExport, WordFromTheFileMenu) {
  ASSERT_NO_FATAL_FAILURE(start({}, "program.log", EXPORTED_MARKDOWN));
  auto answered = answer_untitled_save_dialog(open_export_dialog(WORD_ITEM), home() / "exported");
  ASSERT_TRUE(answered) << answered.error();
  const std::filesystem::path docx = home() / "exported.docx";
  // The file is renamed into place whole: once it starts as a zip, it is all there.
  ASSERT_TRUE(wait_until([&] { return read_file_bytes(docx).starts_with("PK"); })) << "no Word file was written";
  ASSERT_TRUE(wait_for_resumed());
  const UnpackedPackage package = unpack(read_file_bytes(docx));
  ASSERT_EQ(package.problem, "");
  const auto document = parse_xml(package.parts.at("word/document.xml"));
  ASSERT_TRUE(document);
  std::vector<std::string> lines;
  for (const XmlElement* paragraph : document->all("w:p")) lines.push_back(paragraph->run_text());
  EXPECT_EQ(lines, (std::vector<std::string>{"Some bold words and a link.", "one", "two"}));
  EXPECT_EQ(document->all("w:hyperlink").size(), 1u);
  EXPECT_TRUE(program_->running());
}

}  // namespace
}  // namespace tessary::testing
