// The export commands with scripted dialogs, a fake typesetting engine and,
// where it matters, an injected file writer.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app_actions/scripted_dialogs.h"
#include "export/commands.h"
#include "export/docx_writer.h"
#include "export/shunn_writer.h"
#include "export/html_writer.h"
#include "manuscript/manuscript.h"
#include "markdown/from_markdown.h"
#include "support/log_capture.h"
#include "support/temporary_folder.h"
#include "words/word_count.h"

namespace tessary::exporting {
namespace {

using testing::ScriptedDialogs;
using testing::TargetLogCapture;
using testing::TemporaryFolder;

// Stands in for the typesetter. It notes the markup before it looks at the failure, so a failed
// call is counted as well, and its result carries the markup so that different input gives
// different bytes.
class FakeEngine final : public TypesettingEngine {
 public:
  ExportBytes typeset(std::string_view markup) override {
    markups.emplace_back(markup);
    if (failure) return std::unexpected(*failure);
    return "%PDF-fake " + std::string(markup);
  }
  std::vector<std::string> markups;
  // While this is set, each call to typeset returns a copy of it.
  std::optional<ExportError> failure;
};

struct Written {
  std::filesystem::path path;
  std::string bytes;
};

// The context points at the fixture's own dialogs and engine, and its writer captures the fixture.
// The members exist before the constructor body runs, so the pointers are good from the start.
// Tests replace single hooks of the context to reach the real file writer, a failing packer or
// other settings.
class ExportCommandsTest : public ::testing::Test {
 protected:
  ExportCommandsTest() {
    context.dialogs = &dialogs;
    context.typesetting = &engine;
    context.write_file = [this](const std::filesystem::path& path, std::string_view bytes) -> config::FileWriteOutcome {
      // A default std::error_code is false and means success. Once a test sets it, the write is
      // refused and nothing is added to `written`.
      if (write_error) return std::unexpected(config::FileWriteError{write_error, "write failed"});
      written.push_back({path, std::string(bytes)});
      return {};
    };
  }

  // Sends the markdown through the same parser a test uses for its expected bytes. The source path
  // only matters for the proposed name and for the name in messages; nullopt stands for an
  // untitled document.
  void export_markdown(ExportFormat format, std::string_view markdown, std::optional<std::filesystem::path> source) {
    const document::ParsedDocument parsed = markdown::from_markdown(markdown);
    export_document(format, parsed.text, parsed, source, context);
  }

  std::string html_of(const std::vector<NamedDocument>& documents) {
    HtmlWriter writer;
    // A failed export becomes "", so the comparison with the written bytes fails instead of
    // value() throwing.
    return export_documents(documents, writer).value_or("");
  }

  ScriptedDialogs dialogs;
  FakeEngine engine;
  ExportContext context;
  std::vector<Written> written;
  std::error_code write_error;
};

TEST_F(ExportCommandsTest, SuggestsTheSourcesStemWithTheFormatsExtension) {
  struct Row {
    ExportFormat format;
    std::optional<std::filesystem::path> source;
    std::string name;
    std::string label;
  };
  // Only the last extension is replaced, so notes.final.md becomes notes.final.html. A file name
  // that is not valid UTF-8 can't be proposed and falls back to "untitled", as if there were no
  // source.
  const Row rows[] = {
      {ExportFormat::Html, std::nullopt, "untitled.html", "HTML"},
      {ExportFormat::Pdf, "/home/w/Chapter 3.md", "Chapter 3.pdf", "PDF"},
      {ExportFormat::Word, "/home/w/Chapter 3.md", "Chapter 3.docx", "Word Document"},
      {ExportFormat::Html, "/home/w/notes.final.md", "notes.final.html", "HTML"},
      {ExportFormat::Html, "/home/w/\xFF.md", "untitled.html", "HTML"},
  };
  for (const Row& row : rows) {
    // All rows share one dialogs object, so the specs of the row before must go for front() to be
    // this row's.
    dialogs.save_specs.clear();
    // nullopt plays a cancelled dialog: the spec is recorded, and the export ends there.
    dialogs.save_answers.push_back(std::nullopt);
    export_markdown(row.format, "Hello", row.source);
    ASSERT_EQ(dialogs.save_specs.size(), 1u) << row.name;
    const platform::FileDialogSpec& spec = dialogs.save_specs.front();
    EXPECT_EQ(spec.proposed_name, row.name);
    ASSERT_EQ(spec.filters.size(), 1u);
    EXPECT_EQ(spec.filters[0].label, row.label);
    EXPECT_EQ(spec.filters[0].extensions, std::vector<std::string>{std::string(format_filter(row.format).extension)});
  }
}

TEST_F(ExportCommandsTest, WritesTheWritersBytesToTheChosenFile) {
  TemporaryFolder folder;
  context.write_file = nullptr;  // the real writer
  const std::string markdown = "# Title\n\nSome **bold** text and a [link](http://x.org).\n\n- one\n- two\n";
  dialogs.save_answers.push_back(folder / "out");
  export_markdown(ExportFormat::Html, markdown, std::nullopt);
  const document::ParsedDocument parsed = markdown::from_markdown(markdown);
  // The name typed without its extension gets it.
  ASSERT_TRUE(std::filesystem::exists(folder / "out.html"));
  // The expected document is called x.md although the exported one is untitled, so the bytes can
  // match only if the name of a single document leaves no trace in the HTML.
  EXPECT_EQ(testing::read_text_file(folder / "out.html"), html_of({{"x.md", parsed}}));

  // The same name again, typed without the extension: the dialog asks again
  // with the full name, where the platform's overwrite question is asked.
  dialogs.save_answers.push_back(folder / "out");
  dialogs.save_answers.push_back(folder / "out.html");
  export_markdown(ExportFormat::Html, "Other", std::nullopt);
  // One dialog from the first export and two from the second: "out" completes to out.html, which
  // exists by now, so index 2 is the repeated question.
  ASSERT_EQ(dialogs.save_specs.size(), 3u);
  EXPECT_EQ(dialogs.save_specs[2].proposed_name, "out.html");
  EXPECT_EQ(dialogs.save_specs[2].folder, folder.path());
  EXPECT_EQ(testing::read_text_file(folder / "out.html"), html_of({{"x.md", markdown::from_markdown("Other")}}));
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ExportCommandsTest, ACancelledDialogWritesAndSaysNothing) {
  dialogs.save_answers.push_back(std::nullopt);
  TargetLogCapture log(LOG_TARGET);
  export_markdown(ExportFormat::Pdf, "Hello", std::filesystem::path("/w/a.md"));
  // The PDF is typeset before the dialog is shown, so cancelling comes after the engine has run
  // once.
  EXPECT_EQ(engine.markups.size(), 1u);
  EXPECT_TRUE(written.empty());
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(ExportCommandsTest, AFailedTypesettingIsLoggedAndShown) {
  engine.failure = ExportError::format("typst compilation failed: error: unclosed delimiter\nsecond line");
  TargetLogCapture log(LOG_TARGET);
  export_markdown(ExportFormat::Pdf, "Hello", std::filesystem::path("/w/Chapter 3.md"));
  // Typesetting comes first, so its failure means the user is never asked for a file name.
  EXPECT_TRUE(dialogs.save_specs.empty());
  EXPECT_TRUE(written.empty());
  // The logged error keeps its line feed and therefore spans two lines. The message for the user
  // stops at the first line of the error and ends with a full stop.
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0],
            "warning Export failed: Format(\"typst compilation failed: error: unclosed delimiter");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].description,
            "Tessary couldn’t export “Chapter 3.md”: typst compilation failed: error: unclosed delimiter.");
  EXPECT_EQ(dialogs.messages[0].level, platform::DialogLevel::Warning);
}

TEST_F(ExportCommandsTest, AFailedWriteIsLoggedAndShown) {
  write_error = std::make_error_code(std::errc::no_space_on_device);
  dialogs.save_answers.push_back(std::filesystem::path("/w/out.html"));
  TargetLogCapture log(LOG_TARGET);
  export_markdown(ExportFormat::Html, "Hello", std::nullopt);
  // The wording of a system error differs between platforms, so the expected text is taken from
  // the same error code.
  const std::string reason = write_error.message();
  EXPECT_EQ(log.lines(), std::vector<std::string>{"warning Failed to write export file: " + reason});
  ASSERT_EQ(dialogs.messages.size(), 1u);
  // The document is untitled, so the name in the message is that of the chosen file.
  EXPECT_EQ(dialogs.messages[0].description, "Tessary couldn’t export “out.html”: " + reason + ".");
}

// A write that the system refuses half-way (here the file size limit) leaves
// the previous file as it was and no temporary file beside it.
TEST_F(ExportCommandsTest, AFailedWriteLeavesThePreviousFile) {
  TemporaryFolder folder;
  context.write_file = nullptr;
  testing::write_text_file(folder / "out.html", "previous");
  dialogs.save_answers.push_back(folder / "out.html");
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  // By default SIGXFSZ ends the process when a write goes past the limit. Ignored, it lets the
  // write fail with an error that the export can report.
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  // Only the soft limit goes down; the hard limit stays, so the process may raise the soft one
  // again. 64 bytes still leave room to begin the new file.
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // 500 characters can't fit into 64 bytes, so the write breaks off part of the way. The limit
  // holds for the whole process, which is why it is put back right after this call, before
  // anything else is written.
  export_markdown(ExportFormat::Html, std::string(500, 'x'), std::nullopt);
  ::setrlimit(RLIMIT_FSIZE, &previous);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(testing::read_text_file(folder / "out.html"), "previous");
  // The folder is listed in full, so a temporary file left behind under any name would show up.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"out.html"});
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_NE(dialogs.messages[0].description.find("“out.html”"), std::string::npos);
}

TEST_F(ExportCommandsTest, AWordExportSavesTheWritersPackage) {
  dialogs.save_answers.push_back(std::filesystem::path("/w/out.docx"));
  export_markdown(ExportFormat::Word, "Hello *there*", std::nullopt);
  ASSERT_EQ(written.size(), 1u);
  DocxWriter writer;
  const std::vector<NamedDocument> documents = {{"x.md", markdown::from_markdown("Hello *there*")}};
  // Comparing bytes works only as long as the writer gives the same package for the same document
  // on every run.
  EXPECT_EQ(written[0].bytes, export_documents(documents, writer).value());
  // A .docx file is a ZIP archive, and those begin with the letters PK.
  EXPECT_TRUE(written[0].bytes.starts_with("PK"));
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ExportCommandsTest, AFailedPackingIsLoggedAndShown) {
  // Replaces the packing step, so everything before it runs as usual and only the last step of
  // building the package fails.
  context.pack_docx = [](const docx::Document&) -> std::expected<std::string, std::string> {
    return std::unexpected(std::string("Out of memory"));
  };
  TargetLogCapture log(LOG_TARGET);
  export_markdown(ExportFormat::Word, "Hello", std::filesystem::path("/w/a.md"));
  EXPECT_EQ(log.lines(), std::vector<std::string>{"warning Export failed: Format(\"docx pack error: Out of memory\")"});
  // Packing happens before the dialog, so neither a question nor a write follows a failure. The
  // log wraps the reason in Format("..."), while the user sees the bare reason.
  EXPECT_TRUE(dialogs.save_specs.empty());
  EXPECT_TRUE(written.empty());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].description, "Tessary couldn’t export “a.md”: docx pack error: Out of memory.");
}

class ManuscriptExportTest : public ExportCommandsTest {
 protected:
  // Turns the temporary folder into a manuscript, so documents that the tests write into it belong
  // to one.
  ManuscriptExportTest() { manuscript::ensure_manuscript(folder.path()); }
  TemporaryFolder folder;
};

TEST_F(ManuscriptExportTest, ExportsTheReadableDocumentsInManuscriptOrder) {
  testing::write_text_file(folder / "b.md", "# B\r\n\r\nline one\r\nline two\r\n");
  testing::write_text_file(folder / "a.md", "# A\n");
  testing::write_text_file(folder / "c.md", "bad \xFF text");
  // The content is fine but the name is not valid UTF-8, which is enough to leave the document
  // out. The test needs a file system that accepts such a name.
  testing::write_text_file(folder / "d\xFF.md", "bad name");
  const std::optional<manuscript::Manuscript> loaded = manuscript::load_manuscript(folder.path());
  ASSERT_TRUE(loaded);

  std::vector<NamedDocument> expected;
  // The order comes from the manuscript itself rather than from an assumption here, so the
  // expected HTML follows whatever order it lists.
  for (const std::filesystem::path& path : manuscript::manuscript_documents(*loaded)) {
    const std::string name = path.filename().string();
    if (name == "a.md") expected.push_back({name, markdown::from_markdown("# A\n")});
    // Read with CR LF, exported as its LF twin.
    if (name == "b.md") expected.push_back({name, markdown::from_markdown("# B\n\nline one\nline two\n")});
  }
  // Makes sure that a.md and b.md are both listed; otherwise the comparison below would run
  // against a shorter export.
  ASSERT_EQ(expected.size(), 2u);

  dialogs.save_answers.push_back(folder / "book.html");
  export_manuscript(ExportFormat::Html, folder / "b.md", context);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].bytes, html_of(expected));
  // The proposed name comes from the open document b.md, although the export covers the whole
  // manuscript.
  EXPECT_EQ(dialogs.save_specs[0].proposed_name, "b.html");
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ManuscriptExportTest, AManuscriptWithoutReadableDocumentsSaysSo) {
  testing::write_text_file(folder / "c.md", "bad \xFF text");
  TargetLogCapture log(LOG_TARGET);
  // c.md is the only document and is not valid UTF-8, so nothing is left to export. That is
  // reported before any dialog is shown.
  export_manuscript(ExportFormat::Pdf, folder / "c.md", context);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"warning No documents found in manuscript"});
  EXPECT_TRUE(dialogs.save_specs.empty());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].description, "Tessary couldn’t export “c.md”: No documents found in manuscript.");
}

TEST_F(ManuscriptExportTest, NoPathOrNoManuscriptDoesNothing) {
  TemporaryFolder plain;
  testing::write_text_file(plain / "a.md", "text");
  TargetLogCapture log(LOG_TARGET);
  export_manuscript(ExportFormat::Html, std::nullopt, context);
  // The folder `plain` was never made a manuscript, so a document in it is treated like an
  // untitled one: no log line, no dialog and no message.
  export_manuscript(ExportFormat::Html, plain / "a.md", context);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(dialogs.save_specs.empty());
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST(CountWordsTest, CountsRunsOfWordCharacters) {
  // An apostrophe, straight or curly, belongs to the word, so "don't stop" gives 2 and ’tis gives
  // 1. Hyphens and full stops split, so "3.14" gives 2, and a dash between spaces adds nothing.
  const std::pair<const char*, std::uint32_t> rows[] = {
      {"", 0},          {"don't stop", 2},           {"rock-n-roll", 3}, {"3.14", 2},
      {"naïve café", 2}, {"\xE2\x80\x99tis", 1}, {"a \xE2\x80\x94 b", 2},
  };
  for (const auto& [text, count] : rows) EXPECT_EQ(words::count_words(text), count) << text;
}

class ShunnExportTest : public ManuscriptExportTest {
 protected:
  ShunnExportTest() {
    // Supplies fixed settings, so the author's name in the package doesn't depend on the settings
    // of whoever runs the tests.
    context.load_settings = [] {
      settings::Settings settings;
      settings.author_name = "Mary Ann Evans";
      return settings;
    };
  }
};

TEST_F(ShunnExportTest, OffersTheManuscriptAsAShunnManuscriptOfTheOpenDocumentsName) {
  testing::write_text_file(folder / "One.md", "First chapter, four words.");
  testing::write_text_file(folder / "Two.md", "Second.");
  manuscript::ManuscriptConfig config = manuscript::load_manuscript(folder.path())->config;
  config.title = "The Mill on the Floss";
  // The title has to be saved before the manuscript is loaded again, because the export reads it
  // from the folder and not from this object.
  manuscript::save_manuscript_config(config, manuscript::manuscript_config_path(folder.path()));
  const std::optional<manuscript::Manuscript> loaded = manuscript::load_manuscript(folder.path());
  ASSERT_TRUE(loaded);
  std::vector<NamedDocument> documents;
  for (const std::filesystem::path& path : manuscript::manuscript_documents(*loaded)) {
    // Dereferenced without a check, since both documents were written above as plain readable
    // text.
    documents.push_back(*read_document_for_export(path));
  }
  settings::Settings settings = context.load_settings();
  // The last argument is the word count over all documents: four words in One.md plus one in
  // Two.md make 5.
  ShunnDocxWriter writer(shunn_fields(settings, "The Mill on the Floss", loaded->name, 5));
  const std::string expected = export_documents(documents, writer).value();

  dialogs.save_answers.push_back(folder / "book.docx");
  TargetLogCapture log(LOG_TARGET);
  export_shunn_manuscript(folder / "Two.md", context);
  ASSERT_EQ(dialogs.save_specs.size(), 1u);
  // Two.md is the open document, so its stem is proposed rather than the manuscript's title.
  EXPECT_EQ(dialogs.save_specs[0].proposed_name, "Two.docx");
  ASSERT_EQ(dialogs.save_specs[0].filters.size(), 1u);
  EXPECT_EQ(dialogs.save_specs[0].filters[0].label, "Shunn Manuscript");
  EXPECT_EQ(dialogs.save_specs[0].filters[0].extensions, std::vector<std::string>{"docx"});
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].path, folder / "book.docx");
  EXPECT_EQ(written[0].bytes, expected);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ShunnExportTest, OutsideAManuscriptOrUntitledNothingHappens) {
  TemporaryFolder plain;
  testing::write_text_file(plain / "a.md", "text");
  TargetLogCapture log(LOG_TARGET);
  export_shunn_manuscript(std::nullopt, context);
  export_shunn_manuscript(plain / "a.md", context);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(dialogs.save_specs.empty());
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(written.empty());
}

TEST_F(ShunnExportTest, AFailedPackingIsLoggedAndShownAndWritesNothing) {
  testing::write_text_file(folder / "One.md", "Text.");
  context.pack_docx = [](const docx::Document&) -> std::expected<std::string, std::string> {
    return std::unexpected(std::string("Can't write \"zip\""));
  };
  TargetLogCapture log(LOG_TARGET);
  export_shunn_manuscript(folder / "One.md", context);
  // The quotes inside the reason are escaped in the log, where the whole reason stands in quotes,
  // but they reach the user unchanged.
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "warning Shunn manuscript export failed: Format(\"docx pack error: Can't write \\\"zip\\\"\")"});
  EXPECT_TRUE(dialogs.save_specs.empty());
  EXPECT_TRUE(written.empty());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].description, "Tessary couldn’t export “One.md”: docx pack error: Can't write \"zip\".");
}

}  // namespace
}  // namespace tessary::exporting
