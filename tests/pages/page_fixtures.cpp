// The page tests' helper. It composes the pages with the program's own
// builders from small fixed inputs and writes them, with the exact scripts
// the program sends in each scenario, into a folder:
//   page_fixtures write <folder>
// and it reads posted texts, one a line, and answers each with the kind the
// program's parser gives it (or "refused: <reason>"):
//   page_fixtures parse
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "chrome/dialog_panels/about.h"
#include "chrome/dialog_panels/export_form.h"
#include "chrome/dialog_panels/prefs.h"
#include "chrome/dialog_panels/reflection.h"
#include "chrome/webview/escape.h"
#include "i18n/tables.h"
#include "chrome/webview/ipc_message.h"
#include "chrome/webview/page.h"
#include "popup_pages.h"

// Defined in sidebar_fixtures.cpp, which has no header. It must stay outside the unnamed
// namespace, or it would declare a different function and the link would fail.
int write_sidebar_pages(const std::filesystem::path& folder);

namespace {

using namespace tessary::chrome::webview;

// Binary mode keeps the template's line ends as they are on disk on every platform, so the
// composed page does not depend on where the tool runs.
std::string read_template(const std::string& name) {
  std::ifstream in(std::string(TESSARY_PAGE_TEMPLATES_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Returns false when the file cannot be opened, for example because its folder does not exist; the
// stream does not create folders.
bool write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// A command as the program writes it: __tessary_dispatch with the type
// first, texts single-quoted and escaped.
std::string note_command(const std::string& text) {
  // Only the text is escaped, as the rest is code. Without that, the apostrophe in "two's" would
  // end the string literal early.
  return "__tessary_dispatch({type:'note',text:'" + js_string_escape(text) + "'})";
}

// Creates the folder that all other writers rely on, then writes the shared-script page, the
// popups and the sidebar in that order. The first failure ends the run with 1, and what was
// written before it stays on disk.
int write_pages(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  // The two entries use different contexts. The title is data holding a tag, an ampersand and
  // quotes, so it goes in as Html; the commands are code and go in as program markup, where
  // escaping as text would break them.
  const FillEntry entries[] = {
      {"TITLE", "Shared <script> & \"page\"", FillContext::Html},
      {"EARLY_COMMANDS", note_command("one") + ";\n" + note_command("two's") + ";", FillContext::ProgramMarkup},
  };
  const auto page = compose_page(read_template("shared_script_template.html"), entries);
  if (!page) {
    std::cerr << "page_fixtures: " << page.error().message << "\n";
    return 1;
  }
  // The keys name the scenarios for the page tests. The note holds a line break and a closing
  // script tag, two things that would end a string literal or a script element if they were not
  // escaped.
  const nlohmann::json scripts = {
      {"unknown", "__tessary_dispatch({type:'noSuchCommand'})"},
      {"grow", "__tessary_dispatch({type:'grow',height:500})"},
      {"signalReady", "__tessarySignalReady()"},
      {"note", note_command("three\n</script>")},
  };
  if (!write_file(folder / "shared_script.html", *page) ||
      !write_file(folder / "shared_script.scripts.json", scripts.dump(2))) {
    std::cerr << "page_fixtures: cannot write into " << folder << "\n";
    return 1;
  }
  if (write_popup_pages(folder) != 0) return 1;
  return write_sidebar_pages(folder);
}

// Preferences, the export form, About and the reflection, from fixed inputs.
int write_dialog_pages(const std::filesystem::path& folder) {
  namespace panels = tessary::chrome::dialog_panels;
  using tessary::i18n::Language;
  using tessary::i18n::table_of;
  std::vector<tessary::theme::Theme> themes = tessary::theme::builtin_themes();
  const auto english = table_of(Language::English);
  // Every page is built before the first is written. An empty optional stands for a page that
  // could not be composed.
  const std::pair<const char*, std::optional<std::string>> pages[] = {
      {"preferences.html", panels::build_prefs_page(themes, english)},
      {"preferences_de.html", panels::build_prefs_page(themes, table_of(Language::German))},
      {"export_form.html",
       panels::build_export_dialog_page(panels::ExportFormValues{.author = {"Anna Maria", "Berg"},
                                                                 .title = "Harbour Lights",
                                                                 .address = "1 Quay Road\nPortsea",
                                                                 .phone = "0123",
                                                                 .email = "anna@example.org"},
                                        english)},
      {"about.html", panels::build_about_page(english)},
      {"reflection_plain.html", panels::build_reflection_page(panels::nothing_to_reflect_texts(english), english)},
      {"reflection_footnote.html",
       panels::build_reflection_page(
           panels::ReflectionTexts{"You hit your mark today.", "412 words",
                                   "A footnote long enough to take two lines of the panel's narrow column of text."},
           english)},
  };
  for (const auto& [name, page] : pages) {
    // The page is tested first, so an empty optional is never dereferenced. A page that failed to
    // compose and one that failed to write give the same message.
    if (!page || !write_file(folder / name, *page)) {
      std::cerr << "page_fixtures: cannot write " << name << "\n";
      return 1;
    }
  }
  return 0;
}

// Writes one answer for each input line, in input order, so the caller can pair them by position.
// A refused line does not stop the loop or change the exit code; the run ends with the input.
int parse_lines() {
  for (std::string line; std::getline(std::cin, line);) {
    const auto parsed = parse_ipc_message(line);
    if (parsed) {
      std::cout << ipc_type(*parsed) << "\n";
    } else {
      std::cout << "refused: " << parsed.error().reason << "\n";
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Without arguments the mode is empty, matches neither branch and falls through to the usage
  // text with exit code 2.
  const std::string mode = argc > 1 ? argv[1] : "";
  // The dialog pages come second because they need the folder that write_pages creates. They are
  // skipped when it fails.
  if (mode == "write" && argc == 3) return write_pages(argv[2]) != 0 ? 1 : write_dialog_pages(argv[2]);
  if (mode == "parse" && argc == 2) return parse_lines();
  std::cerr << "usage: page_fixtures write <folder> | page_fixtures parse\n";
  return 2;
}
