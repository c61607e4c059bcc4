#include "app_actions/dialogs.h"

#include <array>
#include <initializer_list>
#include <system_error>
#include <utility>

#include "core/utf8.h"
#include "i18n/plural.h"
#include "i18n/ui_text.h"

namespace tessary::app_actions {
namespace {

using platform::DialogButtons;
using platform::DialogButtonsKind;
using platform::DialogLevel;
using platform::DialogResult;
using platform::DialogResultKind;
using platform::FileDialogSpec;
using platform::MessageDialogSpec;

constexpr std::string_view MARKDOWN_EXTENSION = ".md";

// Menu labels that open a dialog end in an ellipsis; the dialog's own title
// does not.
std::string_view without_ellipsis(std::string_view label) {
  for (const std::string_view ellipsis : {std::string_view("…"), std::string_view("...")}) {
    if (label.ends_with(ellipsis)) return label.substr(0, label.size() - ellipsis.size());
  }
  return label;
}

FileDialogSpec markdown_file_dialog(std::string_view title) {
  FileDialogSpec spec;
  spec.title = std::string(title);
  spec.filters.push_back({std::string(i18n::ui_text().file_filter_markdown), {"md"}});
  return spec;
}

bool has_markdown_extension(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  if (extension.size() != MARKDOWN_EXTENSION.size()) return false;
  // "Notes.MD" is as much a Markdown file as "notes.md".
  for (std::size_t i = 0; i < extension.size(); ++i) {
    char byte = extension[i];
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
    if (byte != MARKDOWN_EXTENSION[i]) return false;
  }
  return true;
}

// Anything at the name counts, a dangling link included: writing there would
// replace something the writer did not choose.
bool something_exists_at(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

MessageDialogSpec information(bool parented, std::string_view title, std::string_view text, DialogButtons buttons) {
  MessageDialogSpec spec;
  spec.title = std::string(title);
  spec.description = std::string(text);
  spec.level = DialogLevel::Information;
  spec.buttons = std::move(buttons);
  spec.parented = parented;
  return spec;
}

DialogButtons custom_buttons(DialogButtonsKind kind, std::initializer_list<std::string_view> labels) {
  DialogButtons buttons;
  buttons.kind = kind;
  for (const std::string_view label : labels) buttons.labels.emplace_back(label);
  return buttons;
}

bool confirmed(const DialogResult& result, std::string_view confirm_label) {
  return result.kind == DialogResultKind::Ok ||
         (result.kind == DialogResultKind::Custom && result.label == confirm_label);
}

bool ask_to_create(platform::Dialogs& dialogs, bool parented, std::string_view title, std::string_view text,
                   std::string_view confirm_label, std::string_view cancel_label, std::size_t default_button) {
  MessageDialogSpec spec = information(parented, title, text,
                                       custom_buttons(DialogButtonsKind::OkCancelCustom, {confirm_label, cancel_label}));
  spec.default_button = default_button;
  return confirmed(dialogs.message(spec), confirm_label);
}

// Replaces the markers "{}" of `text` left to right by `values` in order; the
// inserted values are never scanned again.
template <std::size_t Count>
std::string fill_in_order(std::string_view text, const std::array<std::string_view, Count>& values) {
  std::string result;
  std::size_t position = 0;
  for (const std::string_view value : values) {
    const std::size_t marker = text.find("{}", position);
    if (marker == std::string_view::npos) break;
    result.append(text.substr(position, marker - position));
    result.append(value);
    position = marker + 2;
  }
  result.append(text.substr(position));
  return result;
}

// A failed file operation: the template's first marker takes the file name,
// the second the reason, in one pass so that braces in either are shown as
// they are.
void show_failure_notice(platform::Dialogs& dialogs, bool parented, std::string_view message,
                         const std::filesystem::path& path, std::string_view reason) {
  // The dialog shows text only; a file name or a reason in another encoding
  // is shown with replacement characters rather than not at all.
  const std::string file_name = utf8::lossy(path.filename().string());
  const std::string reason_text = utf8::lossy(reason);
  MessageDialogSpec spec = information(parented, i18n::ui_text().title_app_name,
                                       fill_in_order<2>(message, {file_name, reason_text}), DialogButtons{});
  // A failure, not news: the platform marks it as a warning.
  spec.level = DialogLevel::Warning;
  dialogs.message(spec);
}

}  // namespace

std::string format_window_title(const std::optional<std::filesystem::path>& path, bool dirty) {
  const i18n::UiText& text = i18n::ui_text();
  std::optional<std::string> name;
  if (path) name = file_stem_text(*path);
  std::string title = name ? std::move(*name) : std::string(text.title_untitled);
  if (dirty) title += text.title_edited;
  title += text.title_separator;
  title += text.title_app_name;
  return title;
}

std::optional<std::string> file_stem_text(const std::filesystem::path& path) {
  if (!path.has_filename()) return std::nullopt;
  std::string stem = path.stem().string();
  if (stem.empty() || !utf8::is_valid(stem)) return std::nullopt;
  return stem;
}

std::optional<std::filesystem::path> pick_open_file(platform::Dialogs& dialogs) {
  return dialogs.open_file(markdown_file_dialog(without_ellipsis(i18n::ui_text().menu_open)));
}

std::optional<std::filesystem::path> pick_import_file(platform::Dialogs& dialogs) {
  const i18n::UiText& text = i18n::ui_text();
  FileDialogSpec spec;
  spec.title = std::string(without_ellipsis(text.menu_import));
  spec.filters.push_back({std::string(text.file_filter_text_markdown), {"txt", "md", "markdown"}});
  return dialogs.open_file(spec);
}

std::optional<std::filesystem::path> pick_folder(platform::Dialogs& dialogs, std::string_view title) {
  FileDialogSpec spec;
  spec.title = std::string(without_ellipsis(title));
  return dialogs.pick_folder(spec);
}

std::optional<std::filesystem::path> pick_save_path(platform::Dialogs& dialogs) {
  FileDialogSpec spec = markdown_file_dialog(i18n::ui_text().menu_save);
  spec.proposed_name = std::string(i18n::ui_text().file_default_name);
  spec.confirm_overwrite = true;
  while (true) {
    std::optional<std::filesystem::path> chosen = dialogs.save_file(spec);
    if (!chosen || has_markdown_extension(*chosen)) return chosen;
    std::filesystem::path with_extension = *chosen;
    with_extension += MARKDOWN_EXTENSION;
    if (!something_exists_at(with_extension)) return with_extension;
    // The platform asked about replacing the name that was typed, not this
    // one; ask again with the full name, so that its question is about the
    // file that would be replaced.
    spec.folder = with_extension.parent_path();
    spec.proposed_name = with_extension.filename().string();
  }
}

SaveChoice ask_save_changes(platform::Dialogs& dialogs, bool parented) {
  const i18n::UiText& text = i18n::ui_text();
  const DialogResult result = dialogs.message(
      information(parented, text.unsaved_title, text.unsaved_message,
                  custom_buttons(DialogButtonsKind::YesNoCancelCustom,
                                 {text.unsaved_save, text.unsaved_dont_save, text.unsaved_cancel})));
  const bool custom = result.kind == DialogResultKind::Custom;
  if (result.kind == DialogResultKind::Yes || (custom && result.label == text.unsaved_save)) return SaveChoice::Save;
  if (result.kind == DialogResultKind::No || (custom && result.label == text.unsaved_dont_save)) {
    return SaveChoice::Discard;
  }
  return SaveChoice::Cancel;
}

bool ask_manuscript_folder_choice(platform::Dialogs& dialogs, bool parented) {
  const i18n::UiText& text = i18n::ui_text();
  return ask_to_create(dialogs, parented, text.manuscript_here_title, text.manuscript_here_message,
                       text.manuscript_here_create, text.manuscript_here_cancel, 0);
}

bool ask_create_manuscript(platform::Dialogs& dialogs, bool parented, std::string_view folder_name) {
  const i18n::UiText& text = i18n::ui_text();
  return ask_to_create(dialogs, parented, text.make_manuscript_title,
                       i18n::replace_markers(text.make_manuscript_message, folder_name), text.make_manuscript_create,
                       // It can come up while the writer types: Enter must not
                       // make a manuscript unasked.
                       text.make_manuscript_not_now, 1);
}

void show_message_dialog(platform::Dialogs& dialogs, bool parented, std::string_view title, std::string_view text) {
  dialogs.message(information(parented, title, text, DialogButtons{}));
}

void show_open_manuscript_notice(platform::Dialogs& dialogs, bool parented) {
  const i18n::UiText& text = i18n::ui_text();
  show_message_dialog(dialogs, parented, text.not_manuscript_title, text.not_manuscript_message);
}

void show_new_manuscript_notice(platform::Dialogs& dialogs, bool parented) {
  const i18n::UiText& text = i18n::ui_text();
  show_message_dialog(dialogs, parented, text.already_manuscript_title, text.already_manuscript_message);
}

void show_save_failed_notice(platform::Dialogs& dialogs, bool parented, const std::filesystem::path& target,
                             std::string_view reason) {
  show_failure_notice(dialogs, parented, i18n::ui_text().save_failed_message, target, reason);
}

void show_open_failed_notice(platform::Dialogs& dialogs, bool parented, const std::filesystem::path& path,
                             std::string_view reason) {
  show_failure_notice(dialogs, parented, i18n::ui_text().open_failed_message, path, reason);
}

}  // namespace tessary::app_actions
