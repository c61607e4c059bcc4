/*
 * Shows the export form and carries its answer through to the export. Stored settings and the
 * document's manuscript fill the fields; when the page posts an export, the message becomes a
 * request in a process-wide slot and the form closes. Whoever takes the request from the slot
 * passes it to carry_out_export_request, which stores the details before calling an export
 * function. The slot is the only state shared between these steps, and it is read and replaced
 * under one mutex.
 */
#include "chrome/dialog_panels/export_form.h"

#include <mutex>
#include <type_traits>
#include <variant>

#include "chrome/dialog_panels/log_target.h"
#include "chrome/dialog_panels/templates.h"
#include "chrome/webview/page.h"
#include "core/log.h"
#include "i18n/ui_text.h"
#include "manuscript/manuscript.h"
#include "settings/settings.h"
#include "theme/palette.h"

namespace tessary::chrome::dialog_panels {

namespace {

using webview::FillContext;
using webview::FillEntry;

// A function-local static is built on first use, and the language makes that first use safe across
// threads.
std::mutex& pending_export_lock() {
  static std::mutex lock;
  return lock;
}

// Hands out a bare reference, so callers must hold pending_export_lock for as long as they use it.
std::optional<ExportRequest>& pending_export() {
  static std::optional<ExportRequest> slot;
  return slot;
}

// The same white space the settings trim by.
std::string trimmed(std::string_view text) { return settings::non_empty_trimmed(text).value_or(std::string()); }

// Only single ASCII bytes match. The bytes of a multi-byte UTF-8 character are all 0x80 or above,
// so a split can never fall inside one.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::optional<manuscript::Manuscript> manuscript_of(const std::optional<std::filesystem::path>& document) {
  // A manuscript is looked for in the document's folder, so an untitled document or a bare file
  // name without a folder has none.
  if (!document || !document->has_parent_path()) return std::nullopt;
  return manuscript::load_manuscript(document->parent_path());
}

// The match is exact and case-sensitive; an empty or unknown name falls back to Word.
exporting::ExportFormat format_named(std::string_view name) {
  if (name == "pdf") return exporting::ExportFormat::Pdf;
  if (name == "html") return exporting::ExportFormat::Html;
  return exporting::ExportFormat::Word;
}

}  // namespace

void put_pending_export(ExportRequest request) {
  const std::scoped_lock guard(pending_export_lock());
  pending_export() = std::move(request);
}

std::optional<ExportRequest> take_pending_export() {
  const std::scoped_lock guard(pending_export_lock());
  // The exchange empties the slot, so a request is handed out once. Merely moving from the
  // optional would leave it engaged, and the next call would return a request again.
  return std::exchange(pending_export(), std::nullopt);
}

AuthorName split_author_name(std::string_view name) {
  // Trimming comes first so that a space after the name is not taken for the split, which would
  // leave the last name empty.
  const std::string whole = trimmed(name);
  std::size_t last_space = std::string::npos;
  // The scan runs to the end, so the last match wins. For "Anna  Berg" with two spaces it stops at
  // index 5; the first part "Anna " is trimmed to "Anna" and the rest is "Berg".
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (is_space(whole[i])) last_space = i;
  }
  if (last_space == std::string::npos) return {whole, ""};
  return {trimmed(std::string_view(whole).substr(0, last_space)), trimmed(std::string_view(whole).substr(last_space + 1))};
}

std::string export_form_title(const std::optional<std::filesystem::path>& document) {
  const std::optional<manuscript::Manuscript> found = manuscript_of(document);
  if (!found) return "";
  return found->config.title.value_or(found->name);
}

std::optional<std::string> build_export_dialog_page(const std::optional<std::filesystem::path>& document) {
  const settings::Settings stored = settings::load_settings();
  // A setting that is absent shows as an empty field. The title comes from the manuscript and the
  // other values from the settings.
  return build_export_dialog_page(ExportFormValues{.author = split_author_name(stored.author_name.value_or("")),
                                                   .title = export_form_title(document),
                                                   .address = stored.contact_address.value_or(""),
                                                   .phone = stored.contact_phone.value_or(""),
                                                   .email = stored.contact_email.value_or("")},
                                  i18n::ui_text());
}

std::optional<std::string> build_export_dialog_page(const ExportFormValues& values, const i18n::UiText& text) {
  const auto label = [](std::string_view value) { return std::string(value); };
  // The labels come from the program's own text record and go in as ProgramMarkup. The last six
  // values are what the writer typed or stored, so they use the Html context; a new field holding
  // such text belongs with them.
  const FillEntry entries[] = {
      {"EXPORT_MANUSCRIPT_CSS", std::string(export_form_css()), FillContext::ProgramMarkup},
      {"AUTHOR_HEADER", label(text.export_author), FillContext::ProgramMarkup},
      {"FIRST_NAME_LABEL", label(text.export_first_name), FillContext::ProgramMarkup},
      {"LAST_NAME_LABEL", label(text.export_last_name), FillContext::ProgramMarkup},
      {"MANUSCRIPT_HEADER", label(text.export_manuscript_header), FillContext::ProgramMarkup},
      {"TITLE_LABEL", label(text.export_title_label), FillContext::ProgramMarkup},
      {"CONTACT_HEADER", label(text.export_contact), FillContext::ProgramMarkup},
      {"ADDRESS_LABEL", label(text.export_address), FillContext::ProgramMarkup},
      {"PHONE_LABEL", label(text.export_phone), FillContext::ProgramMarkup},
      {"EMAIL_LABEL", label(text.export_email), FillContext::ProgramMarkup},
      {"FORMAT_HEADER", label(text.export_format), FillContext::ProgramMarkup},
      {"FORMAT_SHUNN", label(text.export_format_shunn), FillContext::ProgramMarkup},
      {"FORMAT_STANDARD", label(text.export_format_standard), FillContext::ProgramMarkup},
      {"FORMAT_WORD", label(text.export_format_word), FillContext::ProgramMarkup},
      {"FORMAT_HTML", label(text.export_format_html), FillContext::ProgramMarkup},
      {"FORMAT_PDF", label(text.export_format_pdf), FillContext::ProgramMarkup},
      {"CANCEL", label(text.export_cancel), FillContext::ProgramMarkup},
      {"EXPORT", label(text.export_button), FillContext::ProgramMarkup},
      {"FIRST_NAME", values.author.first, FillContext::Html},
      {"LAST_NAME", values.author.last, FillContext::Html},
      {"TITLE", values.title, FillContext::Html},
      {"ADDRESS", values.address, FillContext::Html},
      {"PHONE", values.phone, FillContext::Html},
      {"EMAIL", values.email, FillContext::Html},
  };
  auto page = webview::compose_page(export_form_template(), entries);
  if (!page) {
    log::get(LOG_TARGET)->error("export form page: {}", page.error().message);
    return std::nullopt;
  }
  return std::move(*page);
}

bool handle_export_dialog_message(std::string_view text) {
  std::optional<webview::IpcMessage> message = webview::receive_ipc_message(text);
  // A text that is no known message, like a known message of another kind below, gives false and
  // leaves the form open.
  if (!message) return false;
  // Closing without exporting leaves the slot alone, so a request already waiting there stays.
  if (std::holds_alternative<webview::ipc::Close>(*message)) return true;
  auto* form = std::get_if<webview::ipc::ExportManuscript>(&*message);
  if (form == nullptr) return false;
  // The message is a local about to be discarded, so its strings are moved out. Only the exact
  // family "shunn" selects the standard manuscript; the format is filled in either way but is not
  // used for that choice.
  put_pending_export(ExportRequest{
      .first_name = std::move(form->first_name),
      .last_name = std::move(form->last_name),
      .address = std::move(form->address),
      .phone = std::move(form->phone),
      .email = std::move(form->email),
      .title = std::move(form->title),
      .shunn = form->family == "shunn",
      .format = format_named(form->std_format),
  });
  return true;
}

void carry_out_export_request(const ExportRequest& request, const std::optional<std::filesystem::path>& document,
                              const ExportCalls& calls) {
  // The joining space is added even when a part is empty: "Anna" and "" give "Anna ", and two
  // empty parts give " ". The name therefore relies on set_author_details to trim it, and to treat
  // a lone space as empty.
  const std::string author = trimmed(request.first_name) + " " + trimmed(request.last_name);
  // The settings are loaded afresh and changed in place, so the values this form does not show are
  // written back as they were read.
  settings::Settings stored = settings::load_settings();
  settings::set_author_details(stored, author, request.address, request.phone, request.email);
  settings::save_settings(stored);
  // The exports below receive the document but none of the form's texts, so the details and the
  // title must be saved before either is called. Outside a manuscript the title is not stored, and
  // the export still goes ahead.
  if (std::optional<manuscript::Manuscript> found = manuscript_of(document)) {
    // A title of white space alone becomes no value, after which the form falls back to the
    // manuscript's name.
    found->config.title = settings::non_empty_trimmed(request.title);
    manuscript::save_manuscript_config(found->config, found->config_path);
  }
  if (request.shunn) {
    // Calling an empty std::function throws, so an export that was not supplied is skipped; the
    // details stay stored.
    if (calls.shunn) calls.shunn(document);
  } else if (calls.manuscript) {
    calls.manuscript(request.format, document);
  }
}

bool open_export_dialog(webview::PanelHosts& hosts, const std::optional<std::filesystem::path>& document) {
  webview::HostSpec spec;
  spec.class_name = "TessaryExportManuscriptPanel";
  spec.title = std::string(i18n::ui_text().export_title);
  spec.width = EXPORT_FORM_WIDTH;
  spec.height = EXPORT_FORM_HEIGHT;
  spec.background = theme::css_hex_color(theme::derive_palette().surface);
  // The message handler outlives this call, so it keeps a pointer to the hosts, which must live as
  // long as the window.
  webview::PanelHosts* host_pointer = &hosts;
  // The page builder holds `document` by reference, so it may run only during this call and must
  // not be kept. Building through a function also lets an already open form come forward without
  // reading the settings again.
  return hosts.show_dialog_webview(
      webview::DialogSlot::EXPORT_WINDOW, spec, [&document] { return build_export_dialog_page(document); },
      [host_pointer](std::string_view text) {
        if (!handle_export_dialog_message(text)) return;
        // The panel is looked up when the message arrives, since its id is not known when the
        // handler is made; an empty slot means there is nothing to close.
        if (auto id = host_pointer->dialog(webview::DialogSlot::EXPORT_WINDOW)) host_pointer->close_panel(*id);
      });
}

}  // namespace tessary::chrome::dialog_panels
