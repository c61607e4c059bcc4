#include "settings/settings.h"

#include "config/config_dir.h"
#include "config/toml_file.h"
#include "core/log.h"
#include "settings/settings_toml.h"

namespace tessary::settings {

namespace {

constexpr std::string_view LOG_TARGET = "tessary::settings";

// Decodes the code point that starts at `index` (for the white-space test
// only; an invalid sequence counts as one non-space byte).
char32_t decode_at(std::string_view text, std::size_t index, std::size_t& length) {
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  unsigned char lead = byte(index);
  length = 1;
  if (lead < 0x80) return lead;
  std::size_t size = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (size == 0 || index + size > text.size()) return 0xFFFD;
  char32_t code = lead & (0x7F >> size);
  for (std::size_t offset = 1; offset < size; ++offset) {
    if ((byte(index + offset) & 0xC0) != 0x80) return 0xFFFD;
    code = (code << 6) | (byte(index + offset) & 0x3F);
  }
  length = size;
  return code;
}

bool is_white_space(char32_t code) {
  return (code >= 0x09 && code <= 0x0D) || code == 0x20 || code == 0x85 || code == 0xA0 || code == 0x1680 ||
         (code >= 0x2000 && code <= 0x200A) || code == 0x2028 || code == 0x2029 || code == 0x202F ||
         code == 0x205F || code == 0x3000;
}

// The start of the code point that ends just before `end`.
std::size_t previous_start(std::string_view text, std::size_t end) {
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return start;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t length = 0;
    if (!is_white_space(decode_at(text, begin, length))) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = previous_start(text, end);
    std::size_t length = 0;
    char32_t code = decode_at(text, start, length);
    if (start + length != end || !is_white_space(code)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace

std::expected<Settings, toml_records::TomlReadError> parse_settings(std::string_view text) {
  return toml_records::read_toml_record<Settings>(text);
}

std::expected<std::string, toml_records::TomlWriteError> render_settings(const Settings& settings) {
  auto table = toml_records::serialize_settings(settings);
  if (!table) return std::unexpected(std::move(table.error()));
  return toml_records::render_toml_document(*table);
}

Settings load_settings(const std::filesystem::path& config_folder) {
  return config::load_toml_file<Settings>(config_folder / SETTINGS_FILE_NAME, LOG_TARGET);
}

Settings load_settings() {
  const std::optional<std::filesystem::path>& folder = *config::CONFIG_DIR;
  if (!folder) return Settings{};
  return load_settings(*folder);
}

void save_settings(const std::filesystem::path& config_folder, const Settings& settings) {
  // Failures are not the caller's concern: the in-memory record stays right
  // and the next change saves again. The log says why the file is behind.
  config::FileWriteOutcome saved =
      config::save_toml_text(config_folder / SETTINGS_FILE_NAME, render_settings(settings), config::CONFIG_FOLDER_MODE);
  if (!saved) log::get(LOG_TARGET)->error("settings not saved: {}", saved.error().message);
}

void save_settings(const Settings& settings) {
  const std::optional<std::filesystem::path>& folder = *config::CONFIG_DIR;
  if (!folder) return;
  save_settings(*folder, settings);
}

std::optional<std::string> non_empty_trimmed(std::string_view text) {
  std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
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
