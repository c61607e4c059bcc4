// Malformed UTF-8 through every place where outside text enters the program,
// each with its own policy: documents and imported files fail to open,
// configuration files give defaults and are kept aside, clipboard text is no
// text, text handed to the editors is refused with one logged error, and
// only session keys (paths as text) replace what is not UTF-8.

#include <gtest/gtest.h>

#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/log.h"
#include "core/text_file.h"
#include "core/utf8.h"
#include "editor/shared/clipboard_provider.h"
#include "editor/raw/raw_editor.h"
#include "editor/rich/wysiwyg_editor.h"
#include "manuscript/manuscript_config.h"
#include "markdown/from_markdown.h"
#include "markdown/import.h"
#include "session/session.h"
#include "settings/settings.h"
#include "support/temporary_folder.h"
#include "theme/user_themes.h"

namespace tessary {
namespace {

using testing::read_text_file;
using testing::TemporaryFolder;
using testing::write_text_file;

struct InputRow {
  const char* name;
  std::string bytes;
  bool valid;
  // The bytes as the lossy conversion gives them.
  std::string lossy;
};

const std::vector<InputRow>& input_rows() {
  using namespace std::string_literals;
  static const std::vector<InputRow> rows = {
      {"valid multibyte", "caf\xC3\xA9 \xE2\x9C\x8D \xF0\x9F\x98\x80", true, "caf\xC3\xA9 \xE2\x9C\x8D \xF0\x9F\x98\x80"},
      {"NUL is a character", "a\0b"s, true, "a\0b"s},
      {"cut short", "ab\xE2\x82" "c", false, "ab\xEF\xBF\xBD" "c"},
      {"lone lead at end", "ab\xF0", false, "ab\xEF\xBF\xBD"},
      {"overlong", "a\xC0\xAF", false, "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "a\xED\xA0\x80", false, "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"stray continuation", "a\x80z", false, "a\xEF\xBF\xBDz"},
  };
  return rows;
}

// Collects what the editors log, so that a refusal is seen to be logged once.
class LogCapture {
 public:
  LogCapture() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)) {
    sink_->set_pattern("%v");
    for (const char* target : TARGETS) log::get(target)->sinks().push_back(sink_);
  }
  ~LogCapture() {
    for (const char* target : TARGETS) {
      auto& sinks = log::get(target)->sinks();
      sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
  }
  // The lines logged since the last call.
  std::vector<std::string> take() {
    std::vector<std::string> all = sink_->last_formatted();
    std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, all.size())), all.end());
    seen_ = all.size();
    return fresh;
  }

 private:
  static constexpr const char* TARGETS[] = {"tessary::editor", "tessary::editor::raw", "tessary::editor::clipboard"};
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
  std::size_t seen_ = 0;
};

// A provider that breaks its promise and hands on whatever it holds; the
// editors must not trust it.
class UncheckedClipboard final : public editor::ClipboardProvider {
 public:
  explicit UncheckedClipboard(std::string text) : text_(std::move(text)) {}
  std::optional<std::string> get_text() override { return text_; }
  void set_text(std::string_view) override {}

 private:
  std::string text_;
};

TEST(Utf8EntryPoints, DocumentsAndImportedFilesThatAreNotUtf8FailToOpen) {
  for (const InputRow& row : input_rows()) {
    SCOPED_TRACE(row.name);
    TemporaryFolder folder;
    const std::string text = "# Title\n\n" + row.bytes + "\n";
    write_text_file(folder / "novel.md", text);
    write_text_file(folder / "notes.txt", text);

    auto opened = read_utf8_file(folder / "novel.md");
    auto imported = markdown::import_file(folder / "notes.txt");
    if (row.valid) {
      ASSERT_TRUE(opened.has_value());
      EXPECT_EQ(*opened, text);
      ASSERT_TRUE(imported.has_value());
      EXPECT_EQ(*imported, markdown::import_as_markdown("notes.txt", text));
    } else {
      ASSERT_FALSE(opened.has_value());
      EXPECT_EQ(opened.error().kind, TextFileError::Kind::NotUtf8);
      EXPECT_NE(opened.error().message.find("not valid UTF-8"), std::string::npos);
      ASSERT_FALSE(imported.has_value());
      EXPECT_EQ(imported.error().kind, TextFileError::Kind::NotUtf8);
    }
    // Either way the file is left as it was.
    EXPECT_EQ(read_text_file(folder / "novel.md"), text);
  }
}

TEST(Utf8EntryPoints, ConfigurationFilesThatAreNotUtf8GiveDefaultsAndAreKeptAside) {
  for (const InputRow& row : input_rows()) {
    SCOPED_TRACE(row.name);
    TemporaryFolder folder;
    const std::string text = "author_name = \"" + row.bytes + "\"\n";
    // TOML allows no NUL in a string, so that row is refused by the TOML
    // reader rather than by the UTF-8 check; the outcome is the same.
    const bool loads = row.valid && row.bytes.find('\0') == std::string::npos;

    write_text_file(folder / "settings.toml", text);
    const settings::Settings loaded = settings::load_settings(folder.path());
    if (loads) {
      EXPECT_EQ(loaded.author_name, row.bytes);
      EXPECT_EQ(read_text_file(folder / "settings.toml"), text);
    } else {
      EXPECT_EQ(loaded, settings::Settings{});
      EXPECT_FALSE(std::filesystem::exists(folder / "settings.toml"));
      EXPECT_EQ(read_text_file(folder / "settings.toml.invalid"), text);
    }

    const std::string session_text = "last_file = \"" + row.bytes + "\"\n";
    write_text_file(folder / "session.toml", session_text);
    const session::SessionState session = session::load_session(folder.path());
    if (loads) {
      EXPECT_EQ(session.last_file, row.bytes);
    } else {
      EXPECT_EQ(session, session::SessionState{});
      EXPECT_FALSE(std::filesystem::exists(folder / "session.toml"));
      EXPECT_EQ(read_text_file(folder / "session.toml.invalid"), session_text);
    }

    // The manuscript's file gives defaults when read and is kept aside by the
    // next save, before anything is written over it.
    const std::string manuscript_text = "title = \"" + row.bytes + "\"\n";
    write_text_file(folder / "manuscript.toml", manuscript_text);
    const manuscript::ManuscriptConfig manuscript = manuscript::read_manuscript_config(folder / "manuscript.toml");
    if (loads) {
      EXPECT_EQ(manuscript.title, row.bytes);
    } else {
      EXPECT_EQ(manuscript, manuscript::ManuscriptConfig{});
      manuscript::save_manuscript_config(manuscript::ManuscriptConfig{}, folder / "manuscript.toml");
      EXPECT_EQ(read_text_file(folder / "manuscript.toml.invalid"), manuscript_text);
    }

    // A user theme is only read, never written: one that is not UTF-8 is
    // skipped and stays where it is.
    std::filesystem::create_directory(folder / theme::USER_THEMES_FOLDER);
    const std::filesystem::path theme_path = folder / theme::USER_THEMES_FOLDER / "mine.theme";
    const std::string theme_text =
        "name = \"" + row.bytes + "\"\n[colors]\nbackground = [0.9, 0.9, 0.9, 1.0]\ntext = [0.2, 0.2, 0.2, 1.0]\n"
        "cursor = [0.1, 0.5, 0.5, 1.0]\ndecoration = [0.7, 0.7, 0.7, 0.7]\nhighlight_bg = [0.8, 0.7, 0.3, 1.0]\n"
        "highlight_text = [0.2, 0.2, 0.2, 1.0]\nselection = [0.1, 0.2, 0.3, 0.4]\n";
    write_text_file(theme_path, theme_text);
    const std::vector<theme::Theme> themes = theme::load_user_themes(folder.path());
    if (loads) {
      ASSERT_EQ(themes.size(), 1u);
      EXPECT_EQ(themes[0].name, row.bytes);
    } else {
      EXPECT_TRUE(themes.empty());
    }
    EXPECT_EQ(read_text_file(theme_path), theme_text);
  }
}

TEST(Utf8EntryPoints, ClipboardTextThatIsNotUtf8IsNoText) {
  for (const InputRow& row : input_rows()) {
    SCOPED_TRACE(row.name);
    editor::MemoryClipboard clipboard;
    clipboard.set_text(row.bytes);
    if (row.valid) {
      EXPECT_EQ(clipboard.get_text(), row.bytes);
    } else {
      EXPECT_EQ(clipboard.get_text(), std::nullopt);
    }
  }
}

TEST(Utf8EntryPoints, EditorsRefuseTextThatIsNotUtf8WithOneLoggedError) {
  LogCapture log;
  FakeClock clock;
  for (const InputRow& row : input_rows()) {
    SCOPED_TRACE(row.name);
    const std::string given = "x" + row.bytes;
    // Either the text goes in as it is, or nothing at all changes and one
    // error says why.
    auto check = [&](const std::string& before, const std::string& after, std::string_view operation) {
      SCOPED_TRACE(operation);
      const std::vector<std::string> logged = log.take();
      if (row.valid) {
        EXPECT_NE(after, before);
        EXPECT_NE(after.find(given), std::string::npos);
        EXPECT_TRUE(logged.empty());
      } else {
        EXPECT_EQ(after, before);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find("not valid UTF-8"), std::string::npos);
      }
    };

    {
      editor::RawEditor raw(Rope("hello"), 5, clock);
      auto state = [&] {
        return std::make_tuple(raw.text().to_string(), raw.caret().anchor, raw.caret().head, raw.edit_version(),
                               raw.history().undo.size());
      };
      const auto before = state();
      raw.insert_text(given);
      if (!row.valid) {
        EXPECT_EQ(state(), before);
      }
      check(std::get<0>(before), raw.text().to_string(), "raw insert_text");
    }
    {
      editor::RawEditor raw(Rope("hello"), 5, clock);
      const auto version = raw.edit_version();
      raw.replace_range(1, 3, given);
      if (!row.valid) {
        EXPECT_EQ(raw.edit_version(), version);
      }
      check("hello", raw.text().to_string(), "raw replace_range");
    }
    {
      editor::RawEditor raw(Rope("hello"), 5, clock);
      UncheckedClipboard clipboard(given);
      raw.paste(clipboard);
      check("hello", raw.text().to_string(), "raw paste");
    }
    {
      editor::WysiwygEditor rich(document::Document::from_parsed(markdown::from_markdown("hello")), clock);
      const auto version = rich.document().edit_version();
      UncheckedClipboard clipboard(given);
      rich.paste(clipboard);
      if (!row.valid) {
        EXPECT_EQ(rich.document().edit_version(), version);
      }
      check("hello", rich.document().text().to_string(), "rich paste");
    }
    {
      editor::WysiwygEditor rich(document::Document::from_parsed(markdown::from_markdown("hello")), clock);
      rich.replace_range(1, 3, given);
      check("hello", rich.document().text().to_string(), "rich replace_range");
    }
  }
}

TEST(Utf8EntryPoints, SessionKeysReplaceWhatIsNotUtf8) {
  for (const InputRow& row : input_rows()) {
    if (row.bytes.find('\0') != std::string::npos) continue;  // no path holds a NUL
    SCOPED_TRACE(row.name);
    const std::string key = session::session_key("missing folder/" + row.bytes + ".md");
    EXPECT_EQ(key, "missing folder/" + row.lossy + ".md");
    EXPECT_TRUE(utf8::is_valid(key));
  }
}

}  // namespace
}  // namespace tessary
