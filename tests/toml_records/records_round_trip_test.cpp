// Every record the program keeps in a TOML file, written with every field
// away from its default and read back; and the check that each record's keys
// come from one list for both directions, shown to catch a description whose
// writer uses another key than its reader.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manuscript/detail/manuscript_config_toml.h"
#include "neuro/detail/neuro_toml.h"
#include "session/detail/session_toml.h"
#include "settings/detail/settings_toml.h"
#include "theme/detail/theme_toml.h"
#include "toml_records/record.h"

namespace tessary::toml_records {

// A record whose description was edited by hand in one direction only: the
// colour is read under "colour" but written under its old name "color".
struct Renamed {
  float colour = 0.0f;
  std::uint32_t size = 0;
  bool operator==(const Renamed&) const = default;
};

// The key passed in is ignored, which is what makes the two directions disagree. The record
// arrives as an untyped pointer, so this function may stand only in a description of `Renamed`.
WriteOutcome write_under_old_name(TomlTable& table, std::string_view, const void* record) {
  table.entries.emplace_back("color", TomlValue{static_cast<double>(static_cast<const Renamed*>(record)->colour)});
  return {};
}

// The first entry pairs its reader and writer by hand, while `field` builds both from one key.
// `colour` has to be defaulted here: with its key absent the record still reads, keeping 0, so the
// mismatch shows as a different record and not as a failed read.
template <>
struct RecordDescription<Renamed> {
  static constexpr std::string_view name = "Renamed";
  static constexpr std::array<Field, 2> fields = {{
      {"colour", Absence::Defaulted, &read_member<&Renamed::colour, TypeCodec<float>>, &write_under_old_name},
      field<&Renamed::size>("size", Absence::Defaulted),
  }};
};

namespace {

using ::testing::IsEmpty;

// Two keys give `[color, size]`, and an empty list gives `[]`.
std::string joined(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& key : keys) text += (text.empty() ? "" : ", ") + key;
  return "[" + text + "]";
}

// What is wrong with the description of R, seen through `full`, a record
// whose every field differs from the default: it must be written under
// exactly the described keys, in their order, read back as itself, and each
// key must carry a field (without it the record is refused, when required,
// or reads back as another record).
template <DescribedRecord R>
std::vector<std::string> description_faults(const R& full) {
  std::vector<std::string> faults;
  const auto& fields = RecordDescription<R>::fields;
  // A default sample would prove nothing, since a reader that ignored every key would still return
  // an equal record.
  if (full == R{}) faults.push_back("the sample is the default record");
  std::expected<TomlTable, TomlWriteError> table = write_record(full);
  if (!table) return {"not written: " + table.error().message};

  std::vector<std::string> written;
  std::vector<std::string> described;
  for (const TomlEntry& entry : table->entries) written.push_back(entry.first);
  for (const Field& field : fields) described.emplace_back(field.key);
  // The lists are compared with their order and length, so a key that was left out or moved is
  // found as well as a renamed one.
  if (written != described) {
    faults.push_back("written under " + joined(written) + " but described as " + joined(described));
  }

  std::expected<std::string, TomlWriteError> text = render_toml_document(*table);
  if (!text) return {"not rendered: " + text.error().message};
  ReadResult<R> back = read_toml_record<R>(*text);
  // A failed or unequal read does not end the check; the loop below still tests the keys one by
  // one.
  if (!back) {
    faults.push_back("does not read back: " + back.error().to_string());
  } else if (*back != full) {
    faults.push_back("reads back as another record from:\n" + *text);
  }

  // One key at a time is removed from a copy of the table, and the rest is read again. A required
  // key must make the read fail. Any other must let it succeed but with a different record; if the
  // result still equals `full`, the key had no effect, or the sample held that field's default.
  for (const Field& field : fields) {
    TomlTable without = *table;
    std::erase_if(without.entries, [&](const TomlEntry& entry) { return entry.first == field.key; });
    ReadResult<R> reduced = read_toml_record<R>(*render_toml_document(without));
    const std::string key(field.key);
    if (field.absence == Absence::Required) {
      if (reduced) faults.push_back("`" + key + "` is required, yet the record reads without it");
    } else if (!reduced) {
      faults.push_back("without `" + key + "` the record does not read: " + reduced.error().to_string());
    } else if (*reduced == full) {
      faults.push_back("`" + key + "` is read into no field");
    }
  }
  return faults;
}

// A field added to the settings needs a value here that differs from its default, or the check
// cannot tell whether it is read. The address holds a line break, so the rendering of such text is
// tested as well.
settings::Settings full_settings() {
  settings::Settings record;
  record.active_theme = "Ember";
  record.text_size = settings::TextSize::XLarge;
  record.window = settings::WindowGeometry{-120, 80, 1440, 900};
  record.default_editing_mode = EditingMode::Raw;
  record.skipped_update_version = "1.4.2";
  record.sidebar = settings::SidebarState{true, settings::SidebarPane::Structure};
  // Each flag is the opposite of its default, which is true, false, true, true.
  record.scene_detection = document::SceneDetection{false, true, false, false};
  record.author_name = "Ada Writer";
  record.pen_name = "A. W. Pen";
  record.contact_address = "12 Long Road\nSmall Town";
  record.contact_phone = "+44 1234 567890";
  record.contact_email = "ada@example.org";
  return record;
}

session::FileEntry full_session_entry() {
  // The hash has its top bit set and so lies above the largest signed 64-bit integer, which a
  // reader going through a signed number would not bring back.
  return session::FileEntry{1234, 1000, -13.25f, 0xfedcba9876543210u, 1700000000, EditingMode::Raw};
}

session::SessionState full_session() {
  session::SessionState state;
  state.last_file = "/home/writer/novel.md";
  state.files["/home/writer/novel.md"] = full_session_entry();
  // The backslashes and the colon in this map key have to survive being written as a TOML key.
  // This entry also brings in the other editing mode.
  state.files["C:\\Users\\writer\\notes.md"] = session::FileEntry{1, 2, 0.5f, 3, 4, EditingMode::Wysiwyg};
  state.tutorial_completed = true;
  return state;
}

manuscript::ManuscriptConfig full_manuscript() {
  manuscript::ManuscriptConfig config;
  config.title = "The Long Road";
  config.daily_goal_words = 1500;
  config.manuscript_word_target = 90000;
  config.deadline = "2027-03-01";
  config.spelling.ignored_words = {"Aragon", "colour"};
  // The test below checks the first entry on its own, so that is the one whose values must differ
  // from the defaults.
  config.files = {{"01-start.md", false}, {"02-middle.md", true}};
  return config;
}

neuro::SessionHistory full_history() {
  neuro::SessionHistory history;
  // Records are compared exactly, so floats without an exact binary form, such as 0.1, must come
  // back as the very same float.
  history.last_session = neuro::PreviousSession{"2025-03-01", 700, -20, 1834.25, 0.1f, 0.78f};
  history.streak = neuro::StreakState{2, "2025-03-01", 5};
  history.baseline = neuro::PersonalBaseline{25.5f, 3.0f, 0.2f, 0.01f, 262.0f, 1000};
  return history;
}

theme::ThemeColors full_colors() {
  theme::ThemeColors colors;
  colors.background = {0.9f, 0.9f, 0.85f, 1.0f};
  colors.text = {0.2f, 0.2f, 0.2f, 1.0f};
  colors.cursor = {0.1f, 0.5f, 0.5f, 1.0f};
  // The selection can be a list of colours or a single one. The list is used here, and the test
  // below sets the single colour on a copy.
  colors.selection = std::vector<theme::Rgba>{{0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}};
  colors.decoration = {0.7f, 0.7f, 0.7f, 0.7f};
  colors.highlight_bg = {0.8f, 0.7f, 0.3f, 1.0f};
  colors.highlight_text = {0.25f, 0.2f, 0.2f, 1.0f};
  colors.code_bg = theme::Rgba{0.2f, 0.26f, 0.24f, 0.12f};
  colors.spell_underline = {0.9f, 0.1f, 0.1f, 0.8f};
  colors.flow_background = {0.03f, 0.02f, 0.02f};
  colors.cursor_glow = {0.6f, 0.6f, 0.8f};
  colors.flow_cursor_glow = {0.7f, 0.6f, 0.8f};
  // A channel above 1 must come back as it is, so this would catch a reader or writer that limits
  // colours to 1.
  colors.afterglow = {1.1f, 0.5f, 0.9f};
  colors.flow_afterglow = {1.2f, 0.6f, 0.7f};
  colors.flow_vignette = {0.05f, 0.04f, 0.03f, 0.9f};
  colors.bloom_threshold = 0.8f;
  colors.bloom_intensity = 0.4f;
  colors.flow_bloom_intensity = 0.1f;
  return colors;
}

TEST(RecordDescriptions, EveryFieldOfEveryRecordRoundTrips) {
  const settings::Settings settings = full_settings();
  const manuscript::ManuscriptConfig manuscript = full_manuscript();
  const neuro::SessionHistory history = full_history();
  theme::ThemeColors solid = full_colors();
  solid.selection = theme::Rgba{0.3f, 0.3f, 0.6f, 0.5f};

  // The check of an outer record removes whole entries such as `window` and never a key inside
  // them, so each nested record needs a call of its own. The dereferences rely on the sample
  // functions having set these optional members.
  EXPECT_THAT(description_faults(*settings.window), IsEmpty());
  EXPECT_THAT(description_faults(*settings.sidebar), IsEmpty());
  EXPECT_THAT(description_faults(*settings.scene_detection), IsEmpty());
  EXPECT_THAT(description_faults(settings), IsEmpty());
  EXPECT_THAT(description_faults(full_session_entry()), IsEmpty());
  EXPECT_THAT(description_faults(full_session()), IsEmpty());
  EXPECT_THAT(description_faults(manuscript.spelling), IsEmpty());
  EXPECT_THAT(description_faults(manuscript.files.front()), IsEmpty());
  EXPECT_THAT(description_faults(manuscript), IsEmpty());
  EXPECT_THAT(description_faults(*history.last_session), IsEmpty());
  EXPECT_THAT(description_faults(history.streak), IsEmpty());
  EXPECT_THAT(description_faults(*history.baseline), IsEmpty());
  EXPECT_THAT(description_faults(history), IsEmpty());
  EXPECT_THAT(description_faults(full_colors()), IsEmpty());
  EXPECT_THAT(description_faults(solid), IsEmpty());
  EXPECT_THAT(description_faults(theme::ThemeFile{"Mine", full_colors()}), IsEmpty());
}

TEST(RecordDescriptions, AWriterUnderAnotherKeyIsCaught) {
  const std::vector<std::string> faults = description_faults(Renamed{0.5f, 3});
  // The table holds `color` and `size`, so reading finds no `colour` and returns 0 and 3 instead
  // of 0.5 and 3. The loop adds no third fault: without `colour` nothing is removed and the result
  // is again 0 and 3, and without `size` it is 0 and 0, both different from the sample.
  ASSERT_EQ(faults.size(), 2u) << joined(faults);
  EXPECT_EQ(faults[0], "written under [color, size] but described as [colour, size]");
  EXPECT_TRUE(faults[1].starts_with("reads back as another record")) << faults[1];
}

}  // namespace
}  // namespace tessary::toml_records
