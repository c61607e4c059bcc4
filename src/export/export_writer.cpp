/*
 * Renders an export error for the log: Io messages appear bare, Format messages quoted with quotes
 * and backslashes escaped.
 */
#include "export/export_writer.h"

namespace tessary::exporting {

std::string ExportError::debug_form() const {
  if (kind_ == Kind::Io) return "Io(" + message_ + ")";
  std::string form = "Format(\"";
  for (const char c : message_) {
    if (c == '"' || c == '\\') form += '\\';
    form += c;
  }
  form += "\")";
  return form;
}

}  // namespace tessary::exporting
