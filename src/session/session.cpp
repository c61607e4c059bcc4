/*
 * Keeps a per-file record of cursor, scroll position, content hash and editing mode, and carries
 * it between runs through a TOML file in the config folder. Loading and saving hand the parse and
 * render functions to the config module's file helpers; the rest works on a SessionState in memory
 * that the caller owns. Entries are found by the text key that session_key makes from a path, so
 * each lookup and update must go through it. Restored offsets come from disk and may not fit the
 * present text, so they pass through clamp_restore_to_text before use.
 */
#include "session/session.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "config/config_dir.h"
#include "config/toml_file.h"
#include "core/utf8.h"
#include "rope/rope.h"
#include "session/detail/session_toml.h"

namespace tessary::session {

namespace {

constexpr std::string_view LOG_TARGET = "tessary::session";

// Whole seconds, so two files recorded within the same second get equal times. A clock set before
// 1970 gives 0 instead of wrapping round to a huge unsigned value.
std::uint64_t seconds_since_epoch(const Clock& clock) {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(clock.wall_now().time_since_epoch()).count();
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

// Moves an offset back to the start of the UTF-8 sequence it falls in.
template <class ByteAt>
std::size_t snap_to_boundary(std::uint64_t offset, std::size_t length, ByteAt&& byte_at) {
  // Clamping comes first, so byte_at is only asked for offsets below the length; the length itself
  // is a valid position and is returned as it is. For "é" (bytes C3 A9), offset 1 falls on a
  // continuation byte and steps back to 0, while offset 9 becomes 2.
  std::size_t position = offset > length ? length : static_cast<std::size_t>(offset);
  while (position > 0 && position < length && utf8::is_continuation_byte(byte_at(position))) --position;
  return position;
}

// NaN and both infinities become 0, so a bad value cannot spread into later scroll arithmetic.
float finite_or_zero(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace

std::expected<SessionState, toml_records::TomlReadError> parse_session(std::string_view text) {
  return toml_records::read_toml_record<SessionState>(text);
}

std::expected<std::string, toml_records::TomlWriteError> render_session(const SessionState& state) {
  return toml_records::render_toml_record(state);
}

namespace {

constexpr config::TomlFileKind<SessionState> SESSION_FILE{
    {.log_target = LOG_TARGET, .record_name = "session", .folder_mode = config::CONFIG_FOLDER_MODE},
    &parse_session,
    &render_session,
};

}  // namespace

SessionState load_session(const std::filesystem::path& config_folder) {
  return config::load_toml_file(config_folder / SESSION_FILE_NAME, SESSION_FILE);
}

SessionState load_session() {
  const std::optional<std::filesystem::path>& folder = *config::CONFIG_DIR;
  // Without a config folder the session starts empty, and the matching save_session does nothing.
  if (!folder) return SessionState{};
  return load_session(*folder);
}

void save_session(const std::filesystem::path& config_folder, const SessionState& state) {
  config::save_toml_file(config_folder / SESSION_FILE_NAME, SESSION_FILE, state);
}

void save_session(const SessionState& state) {
  const std::optional<std::filesystem::path>& folder = *config::CONFIG_DIR;
  if (!folder) return;
  save_session(*folder, state);
}

// Resolving the path lets a relative path or a symlink reach the same entry as the real file.
// Where that fails, as for a file that does not exist, the key is the path just as given.
std::string session_key(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(path, error);
  // Path bytes that are not UTF-8 still name the file; as text they become
  // U+FFFD, one per maximal invalid subpart.
  return utf8::lossy(error ? path.native() : canonical.native());
}

void record_file_state(SessionState& state, const std::filesystem::path& path, std::uint64_t cursor_offset,
                       std::uint64_t scroll_anchor_byte, float scroll_anchor_delta, std::uint64_t content_hash,
                       const Clock& clock) {
  std::string key = session_key(path);
  EditingMode mode = EditingMode::Wysiwyg;
  // The entry is replaced as a whole below, so the mode set earlier for this file has to be read
  // out first or it would fall back to Wysiwyg.
  if (auto existing = state.files.find(key); existing != state.files.end()) mode = existing->second.editing_mode;
  state.last_file = key;
  state.files.insert_or_assign(key, FileEntry{cursor_offset, scroll_anchor_byte, scroll_anchor_delta, content_hash,
                                              seconds_since_epoch(clock), mode});
  if (state.files.size() <= MAX_SESSION_ENTRIES) return;

  // Oldest first; among equal times the key order decides, so the result
  // does not depend on chance.
  std::vector<std::pair<std::uint64_t, const std::string*>> by_age;
  by_age.reserve(state.files.size());
  for (const auto& [file_key, entry] : state.files) by_age.emplace_back(entry.last_accessed, &file_key);
  std::stable_sort(by_age.begin(), by_age.end(),
                   [](const auto& left, const auto& right) { return left.first < right.first; });
  // The full surplus goes at once, since set_editing_mode_for can add entries without evicting:
  // three entries over the limit means the three oldest are dropped.
  std::size_t excess = state.files.size() - MAX_SESSION_ENTRIES;
  // by_age points at keys inside the map, and erasing an entry destroys its key, so the keys are
  // copied out before the first erase.
  std::vector<std::string> evicted;
  evicted.reserve(excess);
  for (std::size_t index = 0; index < excess; ++index) evicted.push_back(*by_age[index].second);
  for (const std::string& file_key : evicted) state.files.erase(file_key);
}

// Newest first, with entries of equal time left in the map's order. The excluded path is compared
// by its session key, so another spelling of the same file is left out too.
std::vector<std::filesystem::path> recent_files(const SessionState& state,
                                                const std::optional<std::filesystem::path>& exclude,
                                                std::size_t count) {
  std::optional<std::string> excluded_key;
  if (exclude) excluded_key = session_key(*exclude);
  std::vector<std::pair<std::uint64_t, const std::string*>> candidates;
  candidates.reserve(state.files.size());
  for (const auto& [file_key, entry] : state.files) {
    if (excluded_key && file_key == *excluded_key) continue;
    candidates.emplace_back(entry.last_accessed, &file_key);
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& left, const auto& right) { return left.first > right.first; });
  std::vector<std::filesystem::path> paths;
  for (const auto& [last_accessed, file_key] : candidates) {
    // Checked before the file system is touched, so only as many files are probed as it takes to
    // fill the list. A count of 0 gives an empty list.
    if (paths.size() >= count) break;
    std::filesystem::path path(*file_key);
    std::error_code error;
    // Missing files and those whose status cannot be read are passed over without using up the
    // count; their entries stay in the state.
    if (!std::filesystem::exists(std::filesystem::status(path, error)) || error) continue;
    paths.push_back(std::move(path));
  }
  return paths;
}

// The stored positions are returned even when the content has changed; the last field tells the
// caller whether the hash still matches. An unknown file gives a default FileRestore.
FileRestore restore_state_for(const SessionState& state, const std::filesystem::path& path,
                              std::uint64_t content_hash) {
  auto found = state.files.find(session_key(path));
  if (found == state.files.end()) return FileRestore{};
  const FileEntry& entry = found->second;
  return FileRestore{entry.cursor_offset, entry.scroll_anchor_byte, entry.scroll_anchor_delta, entry.editing_mode,
                     entry.content_hash == content_hash};
}

std::optional<EditingMode> editing_mode_for(const SessionState& state, const std::filesystem::path& path) {
  auto found = state.files.find(session_key(path));
  if (found == state.files.end()) return std::nullopt;
  return found->second.editing_mode;
}

void set_editing_mode_for(SessionState& state, const std::filesystem::path& path, EditingMode mode,
                          const Clock& clock) {
  std::string key = session_key(path);
  // An existing entry keeps its positions, hash and access time, so changing the mode does not
  // make a file look recently used. A new one has default values there and needs a time, or it
  // would sort by its default one.
  auto [entry, inserted] = state.files.try_emplace(std::move(key));
  if (inserted) entry->second.last_accessed = seconds_since_epoch(clock);
  entry->second.editing_mode = mode;
}

RestoredPositions clamp_restore_to_text(const FileRestore& restore, std::string_view text) {
  auto byte_at = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  return RestoredPositions{snap_to_boundary(restore.cursor_offset, text.size(), byte_at),
                           snap_to_boundary(restore.scroll_anchor_byte, text.size(), byte_at),
                           finite_or_zero(restore.scroll_anchor_delta)};
}

// Same result as for flat text, but bytes are read straight from the rope, so the text is not
// copied into one string.
RestoredPositions clamp_restore_to_text(const FileRestore& restore, const Rope& text) {
  std::size_t length = static_cast<std::size_t>(text.len_bytes());
  auto byte_at = [&](std::size_t at) { return text.byte_at(at); };
  return RestoredPositions{snap_to_boundary(restore.cursor_offset, length, byte_at),
                           snap_to_boundary(restore.scroll_anchor_byte, length, byte_at),
                           finite_or_zero(restore.scroll_anchor_delta)};
}

}  // namespace tessary::session
