#pragma once
// The export commands: the open document, or the manuscript it belongs to,
// through the writer of a format into a file the writer chooses. Everything
// runs on the calling (UI) thread. A failure leaves no file, or the previous
// one untouched, is logged as a warning and is shown in one notice; a
// cancelled dialog shows nothing.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/atomic_write.h"
#include "document/types.h"
#include "export/docx/package.h"
#include "export/driver.h"
#include "export/export_writer.h"
#include "export/typesetting_engine.h"
#include "manuscript/manuscript.h"
#include "platform/shell/dialogs.h"
#include "settings/settings.h"

namespace tessary::exporting {

using ExportFileWriter = std::function<config::FileWriteOutcome(const std::filesystem::path&, std::string_view)>;

// What an export needs of the program. Dialogs are modal; pausing the
// renderer around the whole export is the caller's task.
struct ExportContext {
  platform::Dialogs* dialogs = nullptr;
  bool parented = false;
  // Lays out PDF markup; without one a PDF export fails.
  TypesettingEngine* typesetting = nullptr;
  // The paper of a PDF ("a4", "us-letter").
  std::string paper = "a4";
  // Writes the chosen file; the default replaces it through a temporary file.
  ExportFileWriter write_file;
  // Packs a Word document; the default zips its parts.
  docx::Packer pack_docx;
  // The author settings of the standard manuscript; the default reads
  // settings.toml.
  std::function<settings::Settings()> load_settings;
};

struct FormatFilter {
  std::string_view label;
  std::string_view extension;
};
FormatFilter format_filter(ExportFormat format);

// The paper of the system's region.
std::string system_paper();

// The writer of a format.
std::unique_ptr<ExportWriter> new_export_writer(ExportFormat format, const ExportContext& context);

void export_document(ExportFormat format, std::string_view text, const document::ParsedDocument& contents,
                     const std::optional<std::filesystem::path>& source, ExportContext& context);

void export_manuscript(ExportFormat format, const std::optional<std::filesystem::path>& open_document,
                       ExportContext& context);

// The open document's whole manuscript as one standard manuscript for
// submission, saved as Word. Nothing happens without a path or outside a
// manuscript.
void export_shunn_manuscript(const std::optional<std::filesystem::path>& open_document, ExportContext& context);

struct ExportDocuments {
  manuscript::Manuscript manuscript;
  std::vector<NamedDocument> documents;
};

enum class ManuscriptLoadFailure : std::uint8_t {
  // No path, or its folder is no manuscript: nothing is said.
  NotAManuscript,
  // The manuscript has no document that could be read.
  NoDocuments,
};

std::expected<ExportDocuments, ManuscriptLoadFailure> load_export_documents(
    const std::optional<std::filesystem::path>& open_document);

// The file name with the document read and parsed; none when the name or the
// content is not UTF-8 or the file cannot be read. CR LF line ends read as LF.
std::optional<NamedDocument> read_document_for_export(const std::filesystem::path& path);

// Asks for the target (suggesting the source's stem, or "untitled", with the
// extension) and writes `bytes` there.
void save_export_file(std::string_view bytes, const std::optional<std::filesystem::path>& source,
                      std::string_view extension, std::string_view label, ExportContext& context);

// The notice of a failed export: the file's name and the reason (its first
// line, at most 200 characters).
void show_export_failed_notice(const ExportContext& context, std::string_view file_name, std::string_view reason);

}  // namespace tessary::exporting
