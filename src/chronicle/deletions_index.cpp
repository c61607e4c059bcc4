/*
 * Turns a manuscript's lost passages into compact JSON and back, and keeps them in a file under
 * the manuscript folder. Saving goes from passages to hunks with times in whole seconds, then to
 * text, then to a file replacement whose result is dropped. Loading runs the other way and stops
 * at the first step that fails, so a caller gets a whole index or none. The head string travels
 * beside the list.
 */
#include "chronicle/deletions_index.h"

#include <chrono>
#include <limits>
#include <system_error>

#include "config/atomic_write.h"
#include "core/text_file.h"
#include "manuscript/manuscript_config.h"

namespace tessary::chronicle {
namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";

// Where char is signed, a UTF-8 byte such as 0xC3 is negative; without the cast it would count as
// a control character.
bool needs_escape(char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!needs_escape(c)) continue;
    // Runs of characters written as they are go in at once.
    out.append(text.substr(run_start, i - run_start));
    // The next run starts after the escaped character: for a"b the run "a" goes in, then the
    // escape, and "b" follows later.
    run_start = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out += HEX_DIGITS[static_cast<unsigned char>(c) >> 4];
        out += HEX_DIGITS[static_cast<unsigned char>(c) & 0xF];
    }
  }
  out.append(text.substr(run_start));
  out += '"';
}

// The largest number of seconds after the epoch that the clock's time type
// can hold.
constexpr std::uint64_t LATEST_REPRESENTABLE_SECONDS = static_cast<std::uint64_t>(
    std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::duration::max()).count());

}  // namespace

std::filesystem::path deletions_index_path(const std::filesystem::path& manuscript_folder) {
  return manuscript_folder / manuscript::MANUSCRIPT_FOLDER_NAME / DELETIONS_INDEX_FILE_NAME;
}

std::vector<PersistedHunk> to_persisted_hunks(const std::vector<LostPassage>& lost) {
  std::vector<PersistedHunk> hunks;
  hunks.reserve(lost.size());
  for (const LostPassage& passage : lost) {
    // Truncation toward zero drops the fraction of a time after the epoch;
    // a time before it is 0.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(passage.at.time_since_epoch()).count();
    // The sign is tested before the cast, which would turn a negative count into a huge one: 1.9 s
    // after the epoch gives 1, 5 s before it gives 0.
    hunks.push_back(PersistedHunk{passage.text, passage.rev, passage.path,
                                  seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0});
  }
  return hunks;
}

std::optional<std::vector<LostPassage>> from_persisted_hunks(std::vector<PersistedHunk> hunks) {
  std::vector<LostPassage> lost;
  lost.reserve(hunks.size());
  for (PersistedHunk& hunk : hunks) {
    // The check must precede the conversion: with a clock that counts nanoseconds, the seconds are
    // multiplied by 10^9 and a larger value would overflow.
    if (hunk.at_secs > LATEST_REPRESENTABLE_SECONDS) return std::nullopt;
    const std::chrono::system_clock::time_point at{
        std::chrono::seconds(static_cast<std::chrono::seconds::rep>(hunk.at_secs))};
    lost.push_back(LostPassage{std::move(hunk.text), std::move(hunk.rev), std::move(hunk.path), at});
  }
  return lost;
}

std::string render_deletions_index(const PersistedIndex& index) {
  std::string out;
  // The constants cover the fixed text: 21 characters for the root, and at most 62 for a hunk with
  // its comma and a 20-digit time. Escapes can exceed the estimate, which costs only a regrowth.
  std::size_t estimate = 32 + index.head.size();
  for (const PersistedHunk& hunk : index.lost) estimate += 64 + hunk.text.size() + hunk.rev.size() + hunk.path.size();
  out.reserve(estimate);
  out += "{\"head\":";
  append_json_string(out, index.head);
  out += ",\"lost\":[";
  bool first = true;
  for (const PersistedHunk& hunk : index.lost) {
    // The comma goes before each hunk but the first, so an empty list gives "lost":[].
    if (!first) out += ',';
    first = false;
    out += "{\"text\":";
    append_json_string(out, hunk.text);
    out += ",\"rev\":";
    append_json_string(out, hunk.rev);
    out += ",\"path\":";
    append_json_string(out, hunk.path);
    out += ",\"at_secs\":";
    out += std::to_string(hunk.at_secs);
    out += '}';
  }
  out += "]}";
  return out;
}

void save_deletions_index(const std::filesystem::path& manuscript_folder, std::string_view head,
                          const std::vector<LostPassage>& lost) {
  const std::string bytes = render_deletions_index(PersistedIndex{std::string(head), to_persisted_hunks(lost)});
  // The overload with an error code does not throw when the folder can't be made.
  std::error_code ignored;
  std::filesystem::create_directories(manuscript_folder / manuscript::MANUSCRIPT_FOLDER_NAME, ignored);
  // A failed write leaves the previous file whole; the worker then catches
  // up from its head or rebuilds, so there is nothing to report.
  (void)config::replace_file_contents(deletions_index_path(manuscript_folder), bytes,
                                      config::TemporaryName::AppendSuffix, config::DOCUMENT_FILE_MODE);
}

std::optional<DeletionsIndex> load_deletions_index(const std::filesystem::path& manuscript_folder) {
  const auto text = read_utf8_file(deletions_index_path(manuscript_folder));
  if (!text) return std::nullopt;
  std::optional<PersistedIndex> parsed = parse_deletions_index(*text);
  if (!parsed) return std::nullopt;
  // This empties only the list; parsed->head is still intact for the result below.
  std::optional<std::vector<LostPassage>> lost = from_persisted_hunks(std::move(parsed->lost));
  if (!lost) return std::nullopt;
  return DeletionsIndex{std::move(parsed->head), std::move(*lost)};
}

}  // namespace tessary::chronicle
