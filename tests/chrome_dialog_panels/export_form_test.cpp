/*
 * Follows an export from the form to the export call. The page is filled from the settings and the
 * manuscript's configuration, a message from it puts a request into a pending slot, and carrying
 * out that request stores the author's details and the title and runs one of two export calls,
 * recorded here as text. The slot is shared by all tests and outlives the form, so it has to be
 * emptied before a test relies on it.
 */
#include <gtest/gtest.h>

#include "chrome/dialog_panels/export_form.h"
#include "dialog_fixture.h"
#include "manuscript/manuscript.h"
#include "support/log_capture.h"
#include "support/temporary_folder.h"

namespace tessary::chrome::dialog_panels {
namespace {

using exporting::ExportFormat;
using testing::FakePanelSystem;
using testing_support::read_file;
using testing_support::write_file;

// What the two export calls were given.
struct RecordedExports {
  // One entry for each call, in call order: the call's name, the format number for the manuscript
  // call, then the file name, or "-" when no path was passed. An example is "manuscript 1 one.md".
  std::vector<std::string> calls;
  ExportCalls calls_for() {
    // Both lambdas hold a pointer to this object, so it must stay in place for as long as the
    // returned calls are in use.
    return ExportCalls{
        .shunn = [this](const std::optional<std::filesystem::path>& document) {
          calls.push_back("shunn " + (document ? document->filename().string() : std::string("-")));
        },
        .manuscript = [this](ExportFormat format, const std::optional<std::filesystem::path>& document) {
          // The format appears as its enumerator's number, so reordering ExportFormat changes the
          // recorded text; Html is expected as 1.
          calls.push_back("manuscript " + std::to_string(static_cast<int>(format)) + " " +
                          (document ? document->filename().string() : std::string("-")));
        },
    };
  }
};

// Address, phone and email keep their defaults; a test that needs them sets them on the result.
ExportRequest request(std::string first, std::string last, std::string title, bool shunn,
                      ExportFormat format = ExportFormat::Word) {
  ExportRequest made;
  made.first_name = std::move(first);
  made.last_name = std::move(last);
  made.title = std::move(title);
  made.shunn = shunn;
  made.format = format;
  return made;
}

class ExportFormTest : public testing_support::DialogFixture {
 protected:
  // A request left pending by an earlier test is taken and dropped, since the slot is not part of
  // the fixture.
  void SetUp() override {
    DialogFixture::SetUp();
    (void)take_pending_export();
    // The folder's name matters, because it is the title the form offers while the configuration
    // has none.
    folder = temporary.path() / "Harbour Lights";
    manuscript::ensure_manuscript(folder);
    document = folder / "one.md";
    write_file(*document, "Text\n");
  }
  std::filesystem::path config_path() const { return manuscript::manuscript_config_path(folder); }

  testing::TemporaryFolder temporary;
  std::filesystem::path folder;
  // Optional because the calls under test take it that way; nullopt stands for a document that has
  // no file yet.
  std::optional<std::filesystem::path> document;
  RecordedExports exports;
};

TEST(ExportForm, AuthorNamesSplitAtTheLastSpace) {
  // Outer whitespace is trimmed first and a tab splits like a space. A single word becomes the
  // first name and leaves the last name empty.
  const std::pair<const char*, AuthorName> cases[] = {
      {"Anna Maria Berg", {"Anna Maria", "Berg"}},
      {"  Plato ", {"Plato", ""}},
      {"", {"", ""}},
      {"Ada\tLovelace", {"Ada", "Lovelace"}},
  };
  for (const auto& [name, split] : cases) EXPECT_EQ(split_author_name(name), split) << name;
}

TEST_F(ExportFormTest, TheTitleComesFromTheConfigurationElseTheFolder) {
  EXPECT_EQ(export_form_title(document), "Harbour Lights");
  manuscript::ManuscriptConfig config = manuscript::read_manuscript_config(config_path());
  config.title = "The Long Tide";
  manuscript::save_manuscript_config(config, config_path());
  EXPECT_EQ(export_form_title(document), "The Long Tide");
  // No title is offered without a document, nor for a file outside a manuscript: its folder's name
  // is not used as a fallback.
  EXPECT_EQ(export_form_title(std::nullopt), "");
  EXPECT_EQ(export_form_title(temporary.path() / "loose.md"), "");
}

TEST_F(ExportFormTest, ThePageShowsTheStoredDetailsEscaped) {
  // The name is stored as one string, so the page has to split it before escaping each part: "Anna
  // & <Maria>" and "Berg".
  settings::Settings stored;
  stored.author_name = "Anna & <Maria> Berg";
  stored.contact_address = "1 Quay Road\nPortsea";
  stored.contact_email = "anna@example.org";
  settings::save_settings(stored);
  const std::optional<std::string> page = build_export_dialog_page(document);
  ASSERT_TRUE(page);
  EXPECT_NE(page->find(R"(id="first-name" value="Anna &amp; &lt;Maria&gt;")"), std::string::npos);
  EXPECT_NE(page->find(R"(id="last-name" value="Berg")"), std::string::npos);
  EXPECT_NE(page->find(R"(id="title" value="Harbour Lights")"), std::string::npos);
  EXPECT_NE(page->find(">1 Quay Road\nPortsea</textarea>"), std::string::npos);
  EXPECT_NE(page->find(R"(id="phone" value="")"), std::string::npos);
  // A remaining "{{" would be a template marker that was never filled in.
  EXPECT_EQ(page->find("{{"), std::string::npos);
}

// The handler returns true when the form should close. That and filling the slot are separate
// effects: close gives the first without the second.
TEST(ExportFormMessages, CloseAndExportCloseTheFormAndOnlyExportFillsTheSlot) {
  (void)take_pending_export();
  EXPECT_TRUE(handle_export_dialog_message(R"({"type":"close"})"));
  EXPECT_FALSE(take_pending_export());
  // The last of these is an export message with most of its fields absent. It is refused as a
  // whole, so no half-filled request reaches the slot.
  for (const char* text : {"", "{]", R"({"type":"ready"})", R"({"type":"autoHeight","height":300})",
                           R"({"type":"themeChanged","index":0})", R"({"type":"exportManuscript","firstName":"A"})"}) {
    EXPECT_FALSE(handle_export_dialog_message(text)) << text;
    EXPECT_FALSE(take_pending_export()) << text;
  }

  // Only the family "shunn" selects that export; an unknown family counts as standard. Formats
  // match by exact case, so "PDF" falls back to Word.
  const std::tuple<const char*, const char*, bool, ExportFormat> cases[] = {
      {"shunn", "pdf", true, ExportFormat::Word},     {"shunn", "word", true, ExportFormat::Word},
      {"standard", "word", false, ExportFormat::Word}, {"standard", "html", false, ExportFormat::Html},
      {"standard", "pdf", false, ExportFormat::Pdf},   {"standard", "PDF", false, ExportFormat::Word},
      {"other", "", false, ExportFormat::Word},
  };
  for (const auto& [family, format, shunn, expected] : cases) {
    // Inside the raw string, \n is a JSON escape of two characters. The parser turns it into the
    // real newline expected in the address below.
    const std::string text = std::string(R"({"type":"exportManuscript","firstName":" A ","lastName":"B","address":"x\ny",)") +
                             R"("phone":"1","email":"e","title":"T","family":")" + family + R"(","stdFormat":")" + format + R"("})";
    EXPECT_TRUE(handle_export_dialog_message(text));
    const std::optional<ExportRequest> taken = take_pending_export();
    ASSERT_TRUE(taken) << family << " " << format;
    EXPECT_EQ(taken->shunn, shunn) << family;
    // The format has no bearing on a shunn request, so it is left unchecked there.
    if (!shunn) {
      EXPECT_EQ(taken->format, expected) << format;
    }
    // The spaces are still present at this stage; trimming happens when the request is carried
    // out.
    EXPECT_EQ(taken->first_name, " A ");
    EXPECT_EQ(taken->address, "x\ny");
  }
}

TEST_F(ExportFormTest, ASecondRequestReplacesTheFirst) {
  put_pending_export(request("", "", "first", true));
  put_pending_export(request("", "", "second", false));
  EXPECT_EQ(take_pending_export()->title, "second");
  EXPECT_FALSE(take_pending_export());
}

TEST_F(ExportFormTest, CarryingOutStoresTrimmedDetailsAndTitleThenExports) {
  settings::Settings stored;
  // The pen name is not on the form, so it must survive the save. The old phone number is there to
  // be removed by the blank field.
  stored.pen_name = "A. B. Seaman";
  stored.contact_phone = "old";
  settings::save_settings(stored);
  ExportRequest full = request("  Anna Maria ", "Berg ", "  The Long Tide ", false, ExportFormat::Html);
  full.address = " 1 Quay Road\nPortsea \n";
  full.phone = "  ";
  full.email = " anna@example.org";
  carry_out_export_request(full, document, exports.calls_for());
  const settings::Settings now = settings::load_settings();
  EXPECT_EQ(now.author_name, "Anna Maria Berg");
  EXPECT_EQ(now.contact_address, "1 Quay Road\nPortsea");
  EXPECT_EQ(now.contact_phone, std::nullopt);
  EXPECT_EQ(now.contact_email, "anna@example.org");
  EXPECT_EQ(now.pen_name, "A. B. Seaman");
  EXPECT_EQ(manuscript::read_manuscript_config(config_path()).title, "The Long Tide");
  EXPECT_EQ(exports.calls, std::vector<std::string>{"manuscript 1 one.md"});

  // Empty names and title remove their keys; the standard manuscript runs.
  carry_out_export_request(request(" ", "", "  ", true), document,
                           exports.calls_for());
  EXPECT_EQ(settings::load_settings().author_name, std::nullopt);
  EXPECT_EQ(manuscript::read_manuscript_config(config_path()).title, std::nullopt);
  EXPECT_EQ(exports.calls.back(), "shunn one.md");

  // With no first name, the last name is stored alone, without a leading space.
  carry_out_export_request(request("", "Sample", "", true), document, exports.calls_for());
  EXPECT_EQ(settings::load_settings().author_name, "Sample");
}

TEST_F(ExportFormTest, AnUntitledDocumentTouchesNoManuscriptAndPassesNoPath) {
  // The file is compared byte for byte, so even rewriting it with the same meaning would fail. The
  // author's name is still stored, since it belongs to the settings.
  const std::string before = read_file(config_path());
  carry_out_export_request(request("Anna", "", "Ignored", true), std::nullopt,
                           exports.calls_for());
  EXPECT_EQ(read_file(config_path()), before);
  EXPECT_EQ(settings::load_settings().author_name, "Anna");
  EXPECT_EQ(exports.calls, std::vector<std::string>{"shunn -"});
}

TEST_F(ExportFormTest, AnUnparsableManuscriptFileIsKeptAsideAndTheNewOneHoldsTheTitle) {
  // Neither the unclosed string nor the control character can be parsed as TOML, and the copy set
  // aside must hold exactly these bytes.
  const std::string broken = "title = \"unfinished\n[[files]\x01";
  write_file(config_path(), broken);
  testing::TargetLogCapture warnings("tessary::manuscript", "%l %v", spdlog::level::warn);
  carry_out_export_request(request("", "", "Kept", true), document, exports.calls_for());
  std::filesystem::path aside = config_path();
  // += on a path appends to the file name itself, whereas /= would make ".invalid" an entry inside
  // it.
  aside += ".invalid";
  EXPECT_EQ(read_file(aside), broken);
  EXPECT_EQ(manuscript::read_manuscript_config(config_path()).title, "Kept");
  EXPECT_EQ(testing_support::warning_count(warnings.lines()), 1u);
  EXPECT_EQ(exports.calls, std::vector<std::string>{"shunn one.md"});
}

TEST_F(ExportFormTest, TheFormOpensOnceClosesOnExportAndKeepsNothingElse) {
  ASSERT_TRUE(open_export_dialog(hosts, document));
  auto& form = *panels.last();
  EXPECT_EQ(form.spec.title, "Export Manuscript");
  // A second opening reports success but adds no window, since the form is already there.
  EXPECT_TRUE(open_export_dialog(hosts, document));
  EXPECT_EQ(panels.windows().size(), 1u);
  FakePanelSystem::post(form, R"({"type":"autoHeight","height":900})");
  EXPECT_TRUE(form.exists);
  FakePanelSystem::post(form, R"({"type":"exportManuscript","firstName":"A","lastName":"B","address":"",)"
                              R"("phone":"","email":"","title":"T","family":"standard","stdFormat":"pdf"})");
  EXPECT_FALSE(form.exists);
  const std::optional<ExportRequest> taken = take_pending_export();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->format, ExportFormat::Pdf);
  // Submitting the form only fills the slot. Nothing reaches settings.toml until the request is
  // carried out.
  EXPECT_FALSE(std::filesystem::exists(settings_path()));
}

}  // namespace
}  // namespace tessary::chrome::dialog_panels
