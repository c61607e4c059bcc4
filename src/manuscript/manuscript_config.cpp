#include "manuscript/manuscript_config.h"

#include "config/toml_file.h"
#include "core/log.h"
#include "manuscript/manuscript_config_toml.h"

namespace tessary::toml_records {

std::expected<TomlTable, TomlWriteError> serialize_spelling_config(const manuscript::SpellingConfig& spelling) {
  TomlTable table;
  if (!spelling.ignored_words.empty()) {
    TESSARY_TRY_WRITE(serialize_string_list_field(table, "ignored_words", spelling.ignored_words));
  }
  return table;
}

std::expected<TomlTable, TomlWriteError> serialize_manuscript_file_entry(const manuscript::FileEntry& entry) {
  TomlTable table;
  table.entries.reserve(2);
  TESSARY_TRY_WRITE(serialize_string_field(table, "name", entry.name));
  TESSARY_TRY_WRITE(serialize_bool_field(table, "show_scenes", entry.show_scenes));
  return table;
}

WriteOutcome serialize_spelling_config_field(TomlTable& table, std::string_view key,
                                             const manuscript::SpellingConfig& spelling) {
  return serialize_table_field(table, key, serialize_spelling_config(spelling));
}

WriteOutcome serialize_manuscript_files_field(TomlTable& table, std::string_view key,
                                              const std::vector<manuscript::FileEntry>& files) {
  TomlArray elements;
  elements.reserve(files.size());
  for (const manuscript::FileEntry& entry : files) {
    auto element = serialize_manuscript_file_entry(entry);
    if (!element) return std::unexpected(std::move(element.error()));
    elements.push_back(TomlValue{std::move(*element)});
  }
  table.put(std::string(key), TomlValue{std::move(elements)});
  return {};
}

std::expected<TomlTable, TomlWriteError> serialize_manuscript_config(const manuscript::ManuscriptConfig& config) {
  TomlTable table;
  TESSARY_TRY_WRITE(serialize_optional_string_field(table, "title", config.title));
  TESSARY_TRY_WRITE(serialize_optional_u32_field(table, "daily_goal_words", config.daily_goal_words));
  TESSARY_TRY_WRITE(serialize_optional_u32_field(table, "manuscript_word_target", config.manuscript_word_target));
  TESSARY_TRY_WRITE(serialize_optional_string_field(table, "deadline", config.deadline));
  // Empty lists leave no trace in the file, not even a header.
  if (!config.spelling.ignored_words.empty()) {
    TESSARY_TRY_WRITE(serialize_spelling_config_field(table, "spelling", config.spelling));
  }
  if (!config.files.empty()) {
    TESSARY_TRY_WRITE(serialize_manuscript_files_field(table, "files", config.files));
  }
  return table;
}

}  // namespace tessary::toml_records

namespace tessary::manuscript {

namespace {

constexpr std::string_view LOG_TARGET = "tessary::manuscript";

}  // namespace

std::expected<ManuscriptConfig, toml_records::TomlReadError> parse_manuscript_config(std::string_view text) {
  return toml_records::read_toml_record<ManuscriptConfig>(text);
}

std::expected<std::string, toml_records::TomlWriteError> render_manuscript_config(const ManuscriptConfig& config) {
  auto root = toml_records::serialize_manuscript_config(config);
  if (!root) return std::unexpected(std::move(root.error()));
  return toml_records::render_toml_document(*root);
}

ManuscriptConfig read_manuscript_config(const std::filesystem::path& path) {
  config::ConfigText read = config::read_config_text(path);
  if (read.status != config::ConfigText::Status::Read) {
    if (read.status == config::ConfigText::Status::Failed) {
      log::get(LOG_TARGET)->debug("{} cannot be read, defaults used: {}", path.string(), read.failure);
    }
    return {};
  }
  auto parsed = parse_manuscript_config(read.text);
  if (!parsed) {
    // The file stays as it is; a later save keeps it aside before writing.
    log::get(LOG_TARGET)->debug("{} cannot be used, defaults used: {}", path.string(), parsed.error().to_string());
    return {};
  }
  return std::move(*parsed);
}

void save_manuscript_config(const ManuscriptConfig& config, const std::filesystem::path& path) {
  auto text = render_manuscript_config(config);
  if (!text) {
    log::get(LOG_TARGET)->error("{} not saved: {}", path.string(), text.error().message);
    return;
  }
  // Writers load through read_manuscript_config, which leaves an unusable
  // file in place (the folder must stay a manuscript): keep it aside now.
  if (!config::keep_unloadable_file_aside<ManuscriptConfig>(path, LOG_TARGET)) {
    log::get(LOG_TARGET)->error("{} could not be read nor kept aside; not writing over it", path.string());
    return;
  }
  config::FileWriteOutcome saved = config::save_toml_text(path, text);
  if (!saved) log::get(LOG_TARGET)->error("manuscript configuration not saved: {}", saved.error().message);
}

}  // namespace tessary::manuscript
