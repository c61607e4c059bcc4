/*
 * Moves the settings record between memory, TOML text and the configuration folder, and tidies the
 * author details before they are stored. The parser and renderer are handed to the shared TOML
 * file code through SETTINGS_FILE, so loading and saving use the same pair. The overloads without
 * a folder look one up and then call the overloads that take it.
 */
#include "settings/settings.h"

#include "config/config_dir.h"
#include "core/utf8.h"
#include "config/toml_file.h"
#include "settings/detail/settings_toml.h"

namespace tessary::settings {

namespace {

constexpr std::string_view LOG_TARGET = "tessary::settings";

// Works on whole code points, not bytes, because several of these characters, such as U+00A0 and
// U+3000, take more than one byte in UTF-8.
bool is_white_space(char32_t code) {
  return (code >= 0x09 && code <= 0x0D) || code == 0x20 || code == 0x85 || code == 0xA0 || code == 0x1680 ||
         (code >= 0x2000 && code <= 0x200A) || code == 0x2028 || code == 0x2029 || code == 0x202F ||
         code == 0x205F || code == 0x3000;
}

// Returns a view into the given text, so it is valid only as long as that text. With U+00A0, a
// space, "Ann" and a space (seven bytes), begin moves to 3 and end to 6, which leaves "Ann".
std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const utf8::Decoded character = utf8::next(text, begin);
    if (!is_white_space(character.code_point)) break;
    begin += character.length;
  }
  std::size_t end = text.size();
  // Bounded by begin: for text of white space alone, begin has already reached the end and the
  // result is empty.
  while (end > begin) {
    const std::size_t start = utf8::previous(text, end);
    if (!is_white_space(utf8::next(text, start).code_point)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace

std::expected<Settings, toml_records::TomlReadError> parse_settings(std::string_view text) {
  return toml_records::read_toml_record<Settings>(text);
}

std::expected<std::string, toml_records::TomlWriteError> render_settings(const Settings& settings) {
  return toml_records::render_toml_record(settings);
}

namespace {

constexpr config::TomlFileKind<Settings> SETTINGS_FILE{
    {.log_target = LOG_TARGET, .record_name = "settings", .folder_mode = config::CONFIG_FOLDER_MODE},
    &parse_settings,
    &render_settings,
};

}  // namespace

Settings load_settings(const std::filesystem::path& config_folder) {
  return config::load_toml_file(config_folder / SETTINGS_FILE_NAME, SETTINGS_FILE);
}

Settings load_settings() {
  const std::optional<std::filesystem::path>& folder = *config::CONFIG_DIR;
  // Without a configuration folder there is no path to read, so the caller gets the defaults and
  // no file is touched.
  if (!folder) return Settings{};
  return load_settings(*folder);
}

void save_settings(const std::filesystem::path& config_folder, const Settings& settings) {
  // Failures are not the caller's concern: the in-memory record stays right
  // and the next change saves again. The log says why the file is behind.
  config::save_toml_file(config_folder / SETTINGS_FILE_NAME, SETTINGS_FILE, settings);
}

void save_settings(const Settings& settings) {
  const std::optional<std::filesystem::path>& folder = *config::CONFIG_DIR;
  // The change then lives only in the caller's record.
  if (!folder) return;
  save_settings(*folder, settings);
}

std::optional<std::string> non_empty_trimmed(std::string_view text) {
  std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  // Copies the text, so the result does not depend on the caller's buffer.
  return std::string(trimmed);
}

void set_author_details(Settings& settings, std::string_view name, std::string_view address, std::string_view phone,
                        std::string_view email) {
  settings.author_name = non_empty_trimmed(name);
  settings.contact_address = non_empty_trimmed(address);
  settings.contact_phone = non_empty_trimmed(phone);
  settings.contact_email = non_empty_trimmed(email);
}

}  // namespace tessary::settings
