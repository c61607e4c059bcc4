#pragma once
// session.toml: where the user was in each recently opened document (caret,
// scroll anchor, editing mode and a fingerprint of the text), the last file
// worked on and whether the tutorial was completed. The state lives in the
// application state; the operations here change it in memory and the caller
// saves after each change.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/editing_mode.h"
#include "toml_records/read_error.h"
#include "toml_records/writer.h"

namespace tessary {
class Rope;
}

namespace tessary::session {

inline constexpr std::string_view SESSION_FILE_NAME = "session.toml";
// Entries kept after each recording; the least recently used go first.
inline constexpr std::size_t MAX_SESSION_ENTRIES = 50;

struct FileEntry {
  std::uint64_t cursor_offset = 0;
  // Offset at which the topmost (at least partly) visible visual line begins.
  std::uint64_t scroll_anchor_byte = 0;
  // Top of that line minus the scroll position, in logical pixels.
  float scroll_anchor_delta = 0.0f;
  std::uint64_t content_hash = 0;
  // Whole seconds since the Unix epoch at the last recording.
  std::uint64_t last_accessed = 0;
  EditingMode editing_mode = EditingMode::Wysiwyg;
  bool operator==(const FileEntry&) const = default;
};

struct SessionState {
  std::optional<std::string> last_file;
  // Keyed by session key; an ordered map, so that the file is written in key
  // order and the same state always gives the same bytes.
  std::map<std::string, FileEntry> files;
  bool tutorial_completed = false;
  bool operator==(const SessionState&) const = default;
};

struct FileRestore {
  std::uint64_t cursor_offset = 0;
  std::uint64_t scroll_anchor_byte = 0;
  float scroll_anchor_delta = 0.0f;
  EditingMode editing_mode = EditingMode::Wysiwyg;
  bool hash_matches = false;
};

// Positions of a FileRestore made safe for a given text: within it, on a
// character boundary, and a finite scroll delta. The stored numbers come
// from a file and may describe another text.
struct RestoredPositions {
  std::size_t cursor_offset = 0;
  std::size_t scroll_anchor_byte = 0;
  float scroll_anchor_delta = 0.0f;
};

SessionState load_session();
SessionState load_session(const std::filesystem::path& config_folder);
// Writes the record to session.toml; a failure is logged with its reason,
// not reported.
void save_session(const SessionState& state);
void save_session(const std::filesystem::path& config_folder, const SessionState& state);

std::expected<SessionState, toml_records::TomlReadError> parse_session(std::string_view text);
std::expected<std::string, toml_records::TomlWriteError> render_session(const SessionState& state);

// The key of a file in `files`: its canonical path (absolute, links
// resolved) when it can be found, else the path as given; as UTF-8 text.
std::string session_key(const std::filesystem::path& path);

// Stores the positions and hash of a file with last_accessed = now (its
// editing mode kept), makes it the last file, and evicts the least recently
// accessed entries beyond MAX_SESSION_ENTRIES.
void record_file_state(SessionState& state, const std::filesystem::path& path, std::uint64_t cursor_offset,
                       std::uint64_t scroll_anchor_byte, float scroll_anchor_delta, std::uint64_t content_hash,
                       const Clock& clock = SystemClock::instance());

// At most `count` remembered files that still exist, newest first, other
// than `exclude`.
std::vector<std::filesystem::path> recent_files(const SessionState& state,
                                                const std::optional<std::filesystem::path>& exclude,
                                                std::size_t count);

// What is remembered for a file; zeros, wysiwyg and no hash match when
// nothing is.
FileRestore restore_state_for(const SessionState& state, const std::filesystem::path& path,
                              std::uint64_t content_hash);

std::optional<EditingMode> editing_mode_for(const SessionState& state, const std::filesystem::path& path);

// Stores the mode for a file, creating an entry (zero positions, hash 0,
// last access now) when it has none.
void set_editing_mode_for(SessionState& state, const std::filesystem::path& path, EditingMode mode,
                          const Clock& clock = SystemClock::instance());

// Clamps the restored caret and scroll anchor to the text and moves each back
// to the start of the character it falls in.
RestoredPositions clamp_restore_to_text(const FileRestore& restore, std::string_view text);
RestoredPositions clamp_restore_to_text(const FileRestore& restore, const Rope& text);

}  // namespace tessary::session
