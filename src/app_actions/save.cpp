/*
 * Serialises the open document, hashes that text and writes it to disk, and touches the editor and
 * the caller's variables only once the write has succeeded.
 */
#include "app_actions/save.h"

#include "config/atomic_write.h"
#include "core/content_hash.h"
#include "core/log.h"

namespace tessary::app_actions {
namespace {

constexpr std::string_view LOG_TARGET = "tessary::app_actions";

}  // namespace

std::expected<std::uint64_t, std::string> write_document_to_path(editor::Editor& editor,
                                                                 const std::filesystem::path& target,
                                                                 DocumentPath& document_path,
                                                                 std::optional<SteadyInstant>& last_key_time) {
  const std::string markdown = editor.to_markdown();
  // The hash and the write share one string, so the returned hash cannot describe a different
  // text.
  const std::uint64_t hash = compute_content_hash(markdown);
  if (config::FileWriteOutcome written = config::write_file_atomically(target, markdown); !written) {
    const config::FileWriteError& error = written.error();
    log::get(LOG_TARGET)->warn("Failed to save file: {}", error.message);
    // An error code of zero carries no system text, so the writer's own message stands in.
    return std::unexpected(error.code ? error.code.message() : error.message);
  }
  editor.mark_saved();
  last_key_time.reset();
  document_path = DocumentPath::file(target);
  return hash;
}

}  // namespace tessary::app_actions
