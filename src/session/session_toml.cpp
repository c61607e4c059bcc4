#include "session/session_toml.h"

#include <fmt/format.h>

namespace tessary::session {

toml_records::ReadOutcome read_content_hash(const toml::node& item, std::uint64_t& out) {
  const toml::value<std::string>* text = item.as_string();
  if (text == nullptr) return std::unexpected(toml_records::type_error(item, "a hexadecimal string"));
  std::string_view digits = text->get();
  auto failure = [&](std::string_view why) {
    toml_records::TomlReadError error;
    error.message = fmt::format("invalid content hash \"{}\": {}", text->get(), why);
    error.position = toml_records::range_of(item.source());
    return std::unexpected(std::move(error));
  };
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return failure("no digits");
  std::uint64_t value = 0;
  for (char character : digits) {
    unsigned digit = 0;
    if (character >= '0' && character <= '9') {
      digit = static_cast<unsigned>(character - '0');
    } else if (character >= 'a' && character <= 'f') {
      digit = static_cast<unsigned>(character - 'a' + 10);
    } else if (character >= 'A' && character <= 'F') {
      digit = static_cast<unsigned>(character - 'A' + 10);
    } else {
      return failure("invalid digit found in string");
    }
    if (value > (UINT64_MAX >> 4)) return failure("number too large to fit in 64 bits");
    value = (value << 4) | digit;
  }
  out = value;
  return {};
}

}  // namespace tessary::session

namespace tessary::toml_records {

std::expected<TomlTable, TomlWriteError> serialize_session_file_entry(const session::FileEntry& entry) {
  TomlTable table;
  table.entries.reserve(6);
  TESSARY_TRY_WRITE(serialize_u64_field(table, "cursor_offset", entry.cursor_offset));
  TESSARY_TRY_WRITE(serialize_u64_field(table, "scroll_anchor_byte", entry.scroll_anchor_byte));
  TESSARY_TRY_WRITE(serialize_f32_field(table, "scroll_anchor_delta", entry.scroll_anchor_delta));
  TESSARY_TRY_WRITE(serialize_hex_u64_field(table, "content_hash", entry.content_hash));
  TESSARY_TRY_WRITE(serialize_u64_field(table, "last_accessed", entry.last_accessed));
  TESSARY_TRY_WRITE(serialize_editing_mode_field(table, "editing_mode", entry.editing_mode));
  return table;
}

WriteOutcome serialize_session_files_field(TomlTable& table, std::string_view key,
                                           const std::map<std::string, session::FileEntry>& files) {
  TomlTable entries;
  entries.entries.reserve(files.size());
  for (const auto& [file_key, entry] : files) {
    auto entry_table = serialize_session_file_entry(entry);
    if (!entry_table) return std::unexpected(std::move(entry_table.error()));
    // Keys are unique in the map, so appending keeps insertion order cheap.
    entries.entries.emplace_back(file_key, TomlValue{std::move(*entry_table)});
  }
  table.put(std::string(key), TomlValue{std::move(entries)});
  return {};
}

std::expected<TomlTable, TomlWriteError> serialize_session_state(const session::SessionState& state) {
  TomlTable table;
  TESSARY_TRY_WRITE(serialize_optional_string_field(table, "last_file", state.last_file));
  // Always written, also when empty (a lone header line then).
  TESSARY_TRY_WRITE(serialize_session_files_field(table, "files", state.files));
  TESSARY_TRY_WRITE(serialize_bool_field(table, "tutorial_completed", state.tutorial_completed));
  return table;
}

}  // namespace tessary::toml_records
