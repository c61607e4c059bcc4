// The program under Xvfb offering to make a document's folder a manuscript:
// after saving into a folder of documents that is none, "Create a
// Manuscript?" comes up, and agreeing makes the folder one whose documents
// the Manuscript menu lists.

#include <gtest/gtest.h>

#include "app_x11/program_window.h"

namespace tessary::testing {
namespace {

constexpr std::string_view MENU_LINE = "manuscript menu:";

class ManuscriptOffer : public ProgramWindow {};

TEST_F(ManuscriptOffer, SavingIntoAFolderOfDocumentsOffersAManuscriptAndCreatingOneListsThem) {
  const std::filesystem::path draft = home() / "draft";
  std::filesystem::create_directories(draft);
  write_text_file(draft / "one.md", "One.\n");
  write_text_file(draft / "two.md", "Two.\n");
  mark_tutorial_completed();
  auto program = session_->launch(TESSARY_PROGRAM, {}, {"TESSARY_LOG=info,tessary::chrome::shell=debug"});
  ASSERT_TRUE(program) << program.error();
  auto window = x().wait_for_window("Untitled — Tessary", WAIT_DEADLINE);
  ASSERT_TRUE(window) << window.error();
  ASSERT_TRUE(x().type_text("Three"));
  ASSERT_TRUE(x().wait_for_title(*window, "Untitled — Edited — Tessary", WAIT_DEADLINE));

  auto answered = answer_save_dialog(press_opening("ctrl+s"), draft / "three.md");
  ASSERT_TRUE(answered) << answered.error();
  auto question = x().wait_for_window("Create a Manuscript?", WAIT_DEADLINE, *answered);
  ASSERT_TRUE(question) << question.error() << "\n" << x().describe_windows();
  EXPECT_TRUE(std::filesystem::exists(draft / "three.md"));
  EXPECT_FALSE(std::filesystem::exists(draft / "tessary" / "manuscript.toml"));

  // "Not Now" has the focus; "Create Manuscript" is the button before it.
  const std::size_t menus_before = [&] {
    std::size_t count = 0;
    const std::string log = program->log();
    for (std::size_t at = log.find(MENU_LINE); at != std::string::npos; at = log.find(MENU_LINE, at + 1)) ++count;
    return count;
  }();
  ASSERT_TRUE(x().key("shift+Tab"));
  ASSERT_TRUE(x().key("Return"));
  ASSERT_TRUE(x().wait_for_window_gone(*question, WAIT_DEADLINE));
  EXPECT_TRUE(wait_until([&] { return std::filesystem::exists(draft / "tessary" / "manuscript.toml"); }))
      << "no manuscript.toml in " << draft;

  // The last menu line lists the three documents with Quick Open and Import
  // enabled.
  std::string last;
  EXPECT_TRUE(wait_until([&] {
    const std::string log = program->log();
    std::size_t count = 0;
    std::size_t at = log.find(MENU_LINE);
    std::size_t found = std::string::npos;
    for (; at != std::string::npos; at = log.find(MENU_LINE, at + 1)) {
      ++count;
      found = at;
    }
    if (count <= menus_before || found == std::string::npos) return false;
    last = log.substr(found, log.find('\n', found) - found);
    return true;
  })) << program->log();
  EXPECT_EQ(last, "manuscript menu: [one.md, three.md, two.md], quick open enabled, import enabled");
}

TEST_F(ManuscriptOffer, AFileOutsideAManuscriptIsOfferedOneAfterStartUpAndEnterAnswersNotNow) {
  const std::filesystem::path loose = home() / "loose";
  std::filesystem::create_directories(loose);
  write_text_file(loose / "notes.md", "Notes.\n");
  auto program = launch({(loose / "notes.md").string()});
  ASSERT_TRUE(program) << program.error();
  auto window = x().wait_for_window("notes — Tessary", WAIT_DEADLINE);
  ASSERT_TRUE(window) << window.error();
  auto question = x().wait_for_window("Create a Manuscript?", WAIT_DEADLINE);
  ASSERT_TRUE(question) << question.error() << "\n" << x().describe_windows();

  // Typing on into the question must not make a manuscript.
  ASSERT_TRUE(x().key("Return"));
  ASSERT_TRUE(x().wait_for_window_gone(*question, WAIT_DEADLINE));
  ASSERT_TRUE(x().wait_for_window("notes — Tessary", WAIT_DEADLINE));
  EXPECT_FALSE(std::filesystem::exists(loose / "tessary"));
}

}  // namespace
}  // namespace tessary::testing
