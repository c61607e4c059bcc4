#include "app_actions/export.h"

#include "core/log.h"

namespace tessary::app_actions {
namespace {

constexpr std::string_view LOG_TARGET = "tessary::export";

}  // namespace

std::string_view export_format_name(ExportFormat format) {
  switch (format) {
    case ExportFormat::Word: return "Word";
    case ExportFormat::Html: return "HTML";
    case ExportFormat::Pdf: return "PDF";
  }
  return "unknown";
}

// The exporters are not part of the program yet; the menu items already
// exist, so the request is only noted for whoever reads the debug log.
void export_current_document(const editor::Editor& /*editor*/, ExportFormat format,
                             const std::optional<std::filesystem::path>& /*source*/) {
  log::get(LOG_TARGET)->debug("export not available yet: {}", export_format_name(format));
}

}  // namespace tessary::app_actions
