#pragma once
// The export manuscript form: the author's name, the manuscript's title and
// the contact details, and the choice between the standard manuscript and a
// plain export of the whole manuscript. Confirming stores the details in
// settings.toml and the title in manuscript.toml, then exports; the request
// waits in one slot until the loop's next turn carries it out.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "chrome/webview/hosts.h"
#include "export/export_writer.h"
#include "i18n/ui_text.h"

namespace tessary::chrome::dialog_panels {

inline constexpr std::int32_t EXPORT_FORM_WIDTH = 440;
inline constexpr std::int32_t EXPORT_FORM_HEIGHT = 560;

// What the form hands on; the texts exactly as the page sent them.
struct ExportRequest {
  std::string first_name;
  std::string last_name;
  std::string address;
  std::string phone;
  std::string email;
  std::string title;
  // The standard manuscript; otherwise a plain export in `format`.
  bool shunn = true;
  exporting::ExportFormat format = exporting::ExportFormat::Word;
  bool operator==(const ExportRequest&) const = default;
};

// PENDING_EXPORT, a process-wide slot under a lock: a new request replaces
// one not taken yet.
void put_pending_export(ExportRequest request);
std::optional<ExportRequest> take_pending_export();

struct AuthorName {
  std::string first;
  std::string last;
  bool operator==(const AuthorName&) const = default;
};
// Splits at the last white space of the trimmed name: "Anna Maria Berg"
// gives "Anna Maria" and "Berg"; a name without white space is all first name.
AuthorName split_author_name(std::string_view name);

// The manuscript's title for the form: the stored title, else the
// manuscript's name; "" without a document or outside a manuscript.
std::string export_form_title(const std::optional<std::filesystem::path>& document);

// What the form's fields show at opening.
struct ExportFormValues {
  AuthorName author;
  std::string title;
  std::string address;
  std::string phone;
  std::string email;
};

// The composed page from settings.toml and the document's manuscript; none
// when the template and its table disagree (logged).
std::optional<std::string> build_export_dialog_page(const std::optional<std::filesystem::path>& document);
std::optional<std::string> build_export_dialog_page(const ExportFormValues& values, const i18n::UiText& text);

// Acts on one posted text: an export fills the slot. True when the form
// should close (an export or "close").
bool handle_export_dialog_message(std::string_view text);

// The export functions the request ends in.
struct ExportCalls {
  std::function<void(const std::optional<std::filesystem::path>& document)> shunn;
  std::function<void(exporting::ExportFormat format, const std::optional<std::filesystem::path>& document)>
      manuscript;
};

// Stores the author details (trimmed; an empty one removed; the pen name
// untouched) and, for a document of a manuscript, its title (trimmed; empty
// removes it), then exports. An untitled document passes no path.
void carry_out_export_request(const ExportRequest& request, const std::optional<std::filesystem::path>& document,
                              const ExportCalls& calls);

// Opens the form for the open document, or brings the open one to the front
// with what was typed. False when nothing could open.
bool open_export_dialog(webview::PanelHosts& hosts, const std::optional<std::filesystem::path>& document);

}  // namespace tessary::chrome::dialog_panels
