#pragma once
// How session.toml's records are read and written: one description each, for
// both directions. A detail of the session module: it brings the TOML
// library with it.

#include "session/session.h"
#include "settings/detail/settings_toml.h"
#include "toml_records/record.h"

namespace tessary::session {

// A content hash as the file holds it: 16 lowercase hexadecimal digits in a
// string. Read more leniently: an optional "+", then one or more hexadecimal
// digits of either case, any number of leading zeros, at most 64 bits.
struct ContentHashText {
  static toml_records::ReadOutcome read(const toml::node& item, std::uint64_t& out);
  static std::expected<toml_records::TomlValue, toml_records::TomlWriteError> write(std::uint64_t value,
                                                                                    std::string_view key);
};

}  // namespace tessary::session

namespace tessary::toml_records {

template <>
struct RecordDescription<session::FileEntry> {
  using R = session::FileEntry;
  static constexpr std::string_view name = "FileEntry";
  static constexpr std::array<Field, 6> fields = {{
      field<&R::cursor_offset>("cursor_offset", Absence::Required),
      field<&R::scroll_anchor_byte>("scroll_anchor_byte", Absence::Required),
      field<&R::scroll_anchor_delta>("scroll_anchor_delta", Absence::Defaulted),
      field<&R::content_hash, session::ContentHashText>("content_hash", Absence::Required),
      field<&R::last_accessed>("last_accessed", Absence::Required),
      field<&R::editing_mode>("editing_mode", Absence::Defaulted),
  }};
};

template <>
struct RecordDescription<session::SessionState> {
  using R = session::SessionState;
  static constexpr std::string_view name = "SessionState";
  static constexpr std::array<Field, 3> fields = {{
      field<&R::last_file>("last_file", Absence::Optional),
      // Always written, also when empty (a lone header line then).
      field<&R::files>("files", Absence::Defaulted),
      field<&R::tutorial_completed>("tutorial_completed", Absence::Defaulted),
  }};
};

}  // namespace tessary::toml_records
