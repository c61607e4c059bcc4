/*
 * Turns a `HistoryError` into text in two forms, and builds the store's path and the signature of
 * its snapshots. display_text puts the payload unchanged behind a readable prefix, while
 * debug_form names the kind and sends the payload through debug_quoted. The functions keep no
 * state and do not touch the disk.
 */
#include <fmt/format.h>

#include "chronicle/history.h"
#include "core/utf8.h"
#include "manuscript/manuscript_config.h"

namespace tessary::chronicle {
namespace {

// A string as a debug form quotes it: escapes for the quote, the backslash
// and the common control characters, \u{..} for the other controls.
std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t position = 0; position < text.size();) {
    const utf8::Decoded decoded = utf8::next(text, position);
    const std::string_view bytes = text.substr(position, decoded.length);
    // The loop header has no increment, so the position must move on before the `continue` below,
    // or an invalid sequence would be decoded forever.
    position += decoded.length;
    if (!decoded.valid) {
      out += utf8::REPLACEMENT_BYTES;
      continue;
    }
    switch (decoded.code_point) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\t': out += "\\t"; break;
      case U'\0': out += "\\0"; break;
      default:
        if (decoded.code_point < 0x20 || decoded.code_point == 0x7F) {
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(decoded.code_point));
        } else {
          out += bytes;
        }
    }
  }
  return out + "\"";
}

}  // namespace

std::string display_text(const HistoryError& error) {
  switch (error.kind) {
    case HistoryErrorKind::Init: return "history repo init/open failed: " + error.payload;
    case HistoryErrorKind::Commit: return "history commit failed: " + error.payload;
    case HistoryErrorKind::NotFound: return "revision or path not found in history";
    case HistoryErrorKind::Io: return "history i/o error: " + error.payload;
  }
  // The switch covers each of the four kinds; this return serves only a value outside them, so
  // that the function cannot end without a result.
  return "history i/o error: " + error.payload;
}

std::string debug_form(const HistoryError& error) {
  switch (error.kind) {
    case HistoryErrorKind::Init: return "Init(" + debug_quoted(error.payload) + ")";
    case HistoryErrorKind::Commit: return "Commit(" + debug_quoted(error.payload) + ")";
    case HistoryErrorKind::NotFound: return "NotFound";
    case HistoryErrorKind::Io: return "Io(" + debug_quoted(error.payload) + ")";
  }
  return "Io(" + debug_quoted(error.payload) + ")";
}

std::filesystem::path history_repository_path(const std::filesystem::path& manuscript_folder) {
  return manuscript_folder / manuscript::MANUSCRIPT_FOLDER_NAME / HISTORY_FOLDER_NAME;
}

HistorySignature history_signature(std::chrono::system_clock::time_point time) {
  return HistorySignature{std::string(HISTORY_AUTHOR_NAME), std::string(HISTORY_EMAIL), time};
}

}  // namespace tessary::chronicle
