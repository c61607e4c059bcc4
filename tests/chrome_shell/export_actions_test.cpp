// The File menu's exports through the dispatcher: the renderer is paused
// while their dialogs are up, the file is the writer's bytes, and a failure
// is shown.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app_fixture.h"
#include "chrome/shell/dispatch.h"
#include "export/html_writer.h"
#include "export/driver.h"
#include "markdown/from_markdown.h"
#include "support/temporary_folder.h"

namespace tessary::chrome::shell {
namespace {

using actions::ActionKind;
using Names = std::vector<std::string>;

class ExportActions : public fakes::AppFixture {
 protected:
  ::tessary::testing::TemporaryFolder folder;
};

// Compares the file on disk with the output of the same parser and writer called directly, so it
// checks the path from menu to file and not the HTML itself.
TEST_F(ExportActions, HtmlOfTheRawSourceIsWrittenWithRenderingPaused) {
  const std::string markdown = "# Title\n\nSome **bold** and a [link](https://x.org).\n";
  open(markdown, EditingMode::Raw);
  app.document_path = app_actions::DocumentPath::file(folder.path() / "Chapter 3.md");
  // Drops the commands recorded while opening; the exact comparison at the end must see only the
  // export's own pair.
  render.take();
  // The answer has no extension, yet the file read back is out.html: the export adds the extension
  // to the chosen path.
  dialogs.file_answers.push_back(folder.path() / "out");
  EXPECT_FALSE(dispatch_action(app, ActionKind::ExportHtml, loop));
  ASSERT_EQ(dialogs.file_specs.size(), 1u);
  EXPECT_EQ(dialogs.file_specs[0].proposed_name, "Chapter 3.html");
  std::stringstream written;
  written << std::ifstream(folder.path() / "out.html").rdbuf();
  const document::ParsedDocument parsed = markdown::from_markdown(markdown);
  exporting::HtmlWriter writer;
  // A failed export would turn into "?", which the written page cannot equal.
  EXPECT_EQ(written.str(), exporting::export_single_document(parsed.text, parsed, writer).value_or("?"));
  EXPECT_EQ(commands(), (Names{"Pause", "Resume"}));
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ExportActions, APdfWithoutATypesettingEngineIsShownAsFailed) {
  open("Hello\n");
  render.take();
  EXPECT_FALSE(dispatch_action(app, ActionKind::ExportPdf, loop));
  // The failure comes before any file is asked for, but the message is still shown between Pause
  // and Resume.
  EXPECT_TRUE(dialogs.file_specs.empty());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Tessary");
  EXPECT_NE(dialogs.messages[0].description.find("“untitled”"), std::string::npos);
  EXPECT_TRUE(dialogs.messages[0].parented);
  EXPECT_EQ(commands(), (Names{"Pause", "Resume"}));
}

}  // namespace
}  // namespace tessary::chrome::shell
