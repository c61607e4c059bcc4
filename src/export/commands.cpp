/*
 * Builds an export completely in memory and only then asks where to save it. The export functions
 * take or load the documents, run them through a writer and pass the bytes to save_export_file,
 * which shows the dialog and writes. A failed build is therefore reported before a name is asked
 * for and before a target file is touched. ExportContext is shared by all steps and carries the
 * dialogs as well as optional replacements for writing, packing and loading settings.
 */
#include "export/commands.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "core/log.h"
#include "core/utf8.h"
#include "export/docx_writer.h"
#include "export/html_writer.h"
#include "export/shunn_writer.h"
#include "export/typeset_writer.h"
#include "i18n/locale.h"
#include "i18n/ui_text.h"
#include "markdown/from_markdown.h"

namespace tessary::exporting {
namespace {

constexpr std::string_view UNTITLED_STEM = "untitled";
constexpr std::size_t NOTICE_REASON_CHARACTERS = 200;
constexpr std::string_view NO_DOCUMENTS = "No documents found in manuscript";

// Anything at the name counts, a dangling link included.
bool something_exists_at(const std::filesystem::path& path) {
  std::error_code error;
  // symlink_status examines the link itself rather than its target, which is what makes a dangling
  // link count. With the error argument a failed lookup does not throw.
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

std::string stem_of(const std::optional<std::filesystem::path>& source) {
  if (!source || !source->has_filename()) return std::string(UNTITLED_STEM);
  std::string stem = source->stem().string();
  // The stem becomes part of a proposed file name, so one that is not valid UTF-8 is given up for
  // "untitled" as a whole. name_of, whose result is only displayed, converts such a name instead.
  // Only the last extension is cut: "report.final.md" gives "report.final".
  if (stem.empty() || !utf8::is_valid(stem)) return std::string(UNTITLED_STEM);
  return stem;
}

std::string name_of(const std::optional<std::filesystem::path>& document) {
  if (!document || !document->has_filename()) return std::string(UNTITLED_STEM);
  return utf8::lossy(document->filename().string());
}

// The save dialog of an export: one filter, the suggested name. A name typed
// without the extension gets it; when that name then exists, nothing is
// replaced unasked: the dialog opens again with the full name, where the
// platform's own overwrite question asks.
std::optional<std::filesystem::path> pick_export_path(platform::Dialogs& dialogs, std::string_view label,
                                                      std::string_view extension, std::string suggested) {
  platform::FileDialogSpec spec;
  spec.filters.push_back({std::string(label), {std::string(extension)}});
  spec.proposed_name = std::move(suggested);
  spec.confirm_overwrite = true;
  // Built by appending: g++ 12 warns falsely (-Wrestrict) on "." + string.
  std::string dotted = ".";
  dotted += extension;
  // Ends when the dialog is cancelled, when the chosen name already has the extension, or when the
  // completed name is free.
  while (true) {
    std::optional<std::filesystem::path> chosen = dialogs.save_file(spec);
    if (!chosen || chosen->extension().string() == dotted) return chosen;
    std::filesystem::path with_extension = *chosen;
    // Appends to the name and replaces nothing, so "draft.v2" becomes "draft.v2.docx" and keeps
    // its own dot. The completed name is not the one the dialog asked about, hence the check that
    // follows.
    with_extension += dotted;
    if (!something_exists_at(with_extension)) return with_extension;
    spec.folder = with_extension.parent_path();
    spec.proposed_name = with_extension.filename().string();
  }
}

config::FileWriteOutcome write_with(const ExportContext& context, const std::filesystem::path& path,
                                    std::string_view bytes) {
  if (context.write_file) return context.write_file(path, bytes);
  return config::replace_file_contents(path, bytes, config::TemporaryName::AppendSuffix,
                                       config::DOCUMENT_FILE_MODE);
}

// A failed walk or typesetting: the warning and the notice, named after the
// open document.
void report_failure(const ExportContext& context, std::string_view prefix, const ExportError& error,
                    const std::optional<std::filesystem::path>& document) {
  // The log gets the debug form of the error, while the notice shows its message. The log line is
  // written even when the context has no dialogs.
  log::get(LOG_TARGET)->warn("{}{}", prefix, error.debug_form());
  show_export_failed_notice(context, name_of(document), error.message());
}

// Replaces "{}" markers left to right, never scanning what was inserted.
std::string fill_in(std::string_view text, std::string_view first, std::string_view second) {
  std::string result;
  std::size_t position = 0;
  for (const std::string_view value : {first, second}) {
    const std::size_t marker = text.find("{}", position);
    // With fewer markers than values the remaining values are dropped, and the rest of the text is
    // still appended below. "{}: {}" with "a" and "b" gives "a: b", while "{} failed" uses only
    // "a".
    if (marker == std::string_view::npos) break;
    result.append(text.substr(position, marker - position));
    result.append(value);
    position = marker + 2;
  }
  result.append(text.substr(position));
  return result;
}

// The first line, at most `limit` characters, cut at a character boundary.
std::string first_line(std::string_view text, std::size_t limit) {
  const std::string valid = utf8::lossy(text.substr(0, text.find('\n')));
  std::size_t characters = 0;
  for (std::size_t i = 0; i < valid.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted.
    if ((static_cast<unsigned char>(valid[i]) & 0xC0) == 0x80) continue;
    // The cut comes at the first byte of the character after the limit, so a text of exactly
    // `limit` characters is returned whole. With a limit of 2, "aéb" is cut at byte 3, after both
    // bytes of the "é".
    if (characters == limit) return valid.substr(0, i);
    ++characters;
  }
  return valid;
}

}  // namespace

FormatFilter format_filter(ExportFormat format) {
  switch (format) {
    case ExportFormat::Word: return {"Word Document", "docx"};
    case ExportFormat::Html: return {"HTML", "html"};
    // PDF leaves the switch for the return below it, which also gives a value outside the enum a
    // result. new_export_writer does the same, so label, extension and writer agree.
    case ExportFormat::Pdf: break;
  }
  return {"PDF", "pdf"};
}

std::string system_paper() { return std::string(i18n::default_paper_for_region(i18n::system_region())); }

std::unique_ptr<ExportWriter> new_export_writer(ExportFormat format, const ExportContext& context) {
  switch (format) {
    case ExportFormat::Word:
      // An empty std::function throws when called, so an unset packer is replaced by the default
      // here.
      return std::make_unique<DocxWriter>(context.pack_docx ? context.pack_docx : docx::Packer(docx::pack_document));
    case ExportFormat::Html: return std::make_unique<HtmlWriter>();
    case ExportFormat::Pdf: break;
  }
  return std::make_unique<TypesetPdfWriter>(context.paper, context.typesetting);
}

void show_export_failed_notice(const ExportContext& context, std::string_view file_name, std::string_view reason) {
  // Without dialogs the notice is dropped silently, so callers need not check first.
  if (!context.dialogs) return;
  const i18n::UiText& text = i18n::ui_text();
  platform::MessageDialogSpec spec;
  spec.title = std::string(text.title_app_name);
  spec.description = fill_in(text.export_failed_message, utf8::lossy(file_name),
                             first_line(reason, NOTICE_REASON_CHARACTERS));
  spec.level = platform::DialogLevel::Warning;
  spec.parented = context.parented;
  context.dialogs->message(spec);
}

void export_document(ExportFormat format, std::string_view text, const document::ParsedDocument& contents,
                     const std::optional<std::filesystem::path>& source, ExportContext& context) {
  std::unique_ptr<ExportWriter> writer = new_export_writer(format, context);
  ExportBytes bytes = export_single_document(text, contents, *writer);
  if (!bytes) {
    report_failure(context, "Export failed: ", bytes.error(), source);
    return;
  }
  const FormatFilter filter = format_filter(format);
  save_export_file(*bytes, source, filter.extension, filter.label, context);
}

void export_manuscript(ExportFormat format, const std::optional<std::filesystem::path>& open_document,
                       ExportContext& context) {
  std::expected<ExportDocuments, ManuscriptLoadFailure> loaded = load_export_documents(open_document);
  if (!loaded) {
    // The other failure means that there is no manuscript to export, and it ends the command
    // without a notice. This one has already been logged by load_export_documents and only needs
    // showing.
    if (loaded.error() == ManuscriptLoadFailure::NoDocuments) {
      show_export_failed_notice(context, name_of(open_document), NO_DOCUMENTS);
    }
    return;
  }
  std::unique_ptr<ExportWriter> writer = new_export_writer(format, context);
  ExportBytes bytes = export_documents(loaded->documents, *writer);
  if (!bytes) {
    report_failure(context, "Manuscript export failed: ", bytes.error(), open_document);
    return;
  }
  const FormatFilter filter = format_filter(format);
  save_export_file(*bytes, open_document, filter.extension, filter.label, context);
}

void export_shunn_manuscript(const std::optional<std::filesystem::path>& open_document, ExportContext& context) {
  std::expected<ExportDocuments, ManuscriptLoadFailure> loaded = load_export_documents(open_document);
  if (!loaded) {
    if (loaded.error() == ManuscriptLoadFailure::NoDocuments) {
      show_export_failed_notice(context, name_of(open_document), NO_DOCUMENTS);
    }
    return;
  }
  const settings::Settings settings = context.load_settings ? context.load_settings() : settings::load_settings();
  ShunnFields fields = shunn_fields(settings, loaded->manuscript.config.title, loaded->manuscript.name,
                                    total_word_count(loaded->documents));
  // This layout is not one of the ExportFormat cases, so the writer is built here instead of in
  // new_export_writer, and the extension and label are given as literals when saving.
  ShunnDocxWriter writer(std::move(fields),
                         context.pack_docx ? context.pack_docx : docx::Packer(docx::pack_document));
  ExportBytes bytes = export_documents(loaded->documents, writer);
  if (!bytes) {
    report_failure(context, "Shunn manuscript export failed: ", bytes.error(), open_document);
    return;
  }
  save_export_file(*bytes, open_document, "docx", "Shunn Manuscript", context);
}

std::expected<ExportDocuments, ManuscriptLoadFailure> load_export_documents(
    const std::optional<std::filesystem::path>& open_document) {
  if (!open_document) return std::unexpected(ManuscriptLoadFailure::NotAManuscript);
  std::optional<manuscript::Manuscript> loaded = manuscript::load_manuscript(open_document->parent_path());
  if (!loaded) return std::unexpected(ManuscriptLoadFailure::NotAManuscript);
  // The manuscript is moved into the result before its documents are listed, so the list must come
  // from result.manuscript: `loaded` has been moved from.
  ExportDocuments result{std::move(*loaded), {}};
  for (const std::filesystem::path& path : manuscript::manuscript_documents(result.manuscript)) {
    // A document that cannot be read is left out and the export goes on with the others in their
    // order. Only when none is left does the load fail.
    if (std::optional<NamedDocument> named = read_document_for_export(path)) {
      result.documents.push_back(std::move(*named));
    }
  }
  if (result.documents.empty()) {
    log::get(LOG_TARGET)->warn("{}", NO_DOCUMENTS);
    return std::unexpected(ManuscriptLoadFailure::NoDocuments);
  }
  return result;
}

std::optional<NamedDocument> read_document_for_export(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  if (name.empty() || !utf8::is_valid(name)) return std::nullopt;
  // Binary mode keeps the stream from translating line ends, so the loop below sees the bytes as
  // stored.
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  // The extra parentheses around the first argument are needed: without them this line would
  // declare a function named text.
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad() || !utf8::is_valid(text)) return std::nullopt;
  std::string lf;
  lf.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Drops a CR only when an LF follows, so a lone CR stays: "a\r\nb\rc" becomes "a\nb\rc". The
    // length test keeps a CR at the very end from reading past the text.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lf += text[i];
  }
  return NamedDocument{std::move(name), markdown::from_markdown(lf)};
}

void save_export_file(std::string_view bytes, const std::optional<std::filesystem::path>& source,
                      std::string_view extension, std::string_view label, ExportContext& context) {
  // With no dialogs there is no way to get a target, so nothing is written.
  if (!context.dialogs) return;
  const std::optional<std::filesystem::path> chosen =
      pick_export_path(*context.dialogs, label, extension, stem_of(source) + "." + std::string(extension));
  if (!chosen) return;
  const config::FileWriteOutcome written = write_with(context, *chosen, bytes);
  if (written) return;
  // A system error code, when set, supplies the reason, otherwise the outcome's own message does.
  const std::string reason = written.error().code ? written.error().code.message() : written.error().message;
  log::get(LOG_TARGET)->warn("Failed to write export file: {}", reason);
  // Named after the chosen target, because that is the file that could not be written. Failures
  // while building are named after the open document instead.
  show_export_failed_notice(context, name_of(chosen), reason);
}

}  // namespace tessary::exporting
