/*
 * Ties the session records to the TOML reader through tables that give each key, what its absence
 * means and the function that fills the member. The writers declared at the end go the other way
 * and return either a table or an error.
 */
#pragma once
// How session.toml's records are read and written.

#include "session/session.h"
#include "settings/settings_toml.h"
#include "toml_records/reader.h"
#include "toml_records/writer.h"

namespace tessary::session {
// A content hash: an optional "+", then one or more hexadecimal digits of
// either case, any number of leading zeros, at most 64 bits.
toml_records::ReadOutcome read_content_hash(const toml::node& item, std::uint64_t& out);
}  // namespace tessary::session

namespace tessary::toml_records {

// The positions, the hash and the access time must be present in an entry, while the scroll delta
// and the editing mode may be missing. The hash has its own reader because it is stored as
// hexadecimal text and not as a TOML integer.
template <>
struct RecordDescription<session::FileEntry> {
  using R = session::FileEntry;
  static constexpr std::string_view name = "FileEntry";
  static constexpr std::array<Field, 6> fields = {{
      {"cursor_offset", Absence::Required, &read_member<&R::cursor_offset>},
      {"scroll_anchor_byte", Absence::Required, &read_member<&R::scroll_anchor_byte>},
      {"scroll_anchor_delta", Absence::Defaulted, &read_member<&R::scroll_anchor_delta>},
      {"content_hash", Absence::Required, &read_member_with<&R::content_hash, &session::read_content_hash>},
      {"last_accessed", Absence::Required, &read_member<&R::last_accessed>},
      {"editing_mode", Absence::Defaulted, &read_member<&R::editing_mode>},
  }};
};

template <>
struct RecordDescription<session::SessionState> {
  using R = session::SessionState;
  static constexpr std::string_view name = "SessionState";
  // last_file is an std::optional and can itself express absence; the other two members have plain
  // defaults, an empty map and false.
  static constexpr std::array<Field, 3> fields = {{
      {"last_file", Absence::Optional, &read_member<&R::last_file>},
      {"files", Absence::Defaulted, &read_member<&R::files>},
      {"tutorial_completed", Absence::Defaulted, &read_member<&R::tutorial_completed>},
  }};
};

std::expected<TomlTable, TomlWriteError> serialize_session_file_entry(const session::FileEntry& entry);
// Takes the whole map, whose entries are FileEntry records of the kind that
// serialize_session_file_entry turns into one table.
WriteOutcome serialize_session_files_field(TomlTable& table, std::string_view key,
                                           const std::map<std::string, session::FileEntry>& files);
std::expected<TomlTable, TomlWriteError> serialize_session_state(const session::SessionState& state);

}  // namespace tessary::toml_records
