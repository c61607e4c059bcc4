/*
 * Shows the outcome of an update check as one message dialog and acts on the button pressed.
 * show_update_result chooses by the variant's alternative: an Available goes to offer, while the
 * other two share answer_check with their own level and text. Only the offer has consequences,
 * opening an address or rewriting the settings. No state is kept between calls.
 */
#include "update/dialogs.h"

#include "i18n/plural.h"
#include "settings/settings.h"
#include "update/version.h"

namespace tessary::update {
namespace {

// The offer's buttons, in the order they are shown.
enum OfferButton : std::size_t { UPDATE_BUTTON = 0, LATER_BUTTON = 1, SKIP_BUTTON = 2 };

void skip_version(const std::string& version, const std::optional<std::filesystem::path>& config_folder) {
  // Without a folder there is nowhere to write, so the choice is dropped silently.
  if (!config_folder) return;
  settings::Settings settings = settings::load_settings(*config_folder);
  settings.skipped_update_version = version;
  settings::save_settings(*config_folder, settings);
}

void offer(const Available& available, platform::Dialogs& dialogs, bool parented, const i18n::UiText& text,
           const std::optional<std::filesystem::path>& config_folder) {
  // The labels must stay in OfferButton's order, since the answer comes back as an index: the
  // third label is index 2, which is SKIP_BUTTON.
  platform::MessageDialogSpec spec{
      .title = std::string(text.update_title),
      .description = offer_text(available, text),
      .level = platform::DialogLevel::Information,
      .buttons = {.kind = platform::DialogButtonsKind::YesNoCancelCustom,
                  .labels = {std::string(text.update_update), std::string(text.update_later),
                             std::string(text.update_skip)}},
      .parented = parented};
  const platform::DialogResult answer = dialogs.message(spec);
  if (answer.kind != platform::DialogResultKind::Custom) return;  // dismissed: as Later
  switch (answer.index) {
    case UPDATE_BUTTON:
      // The manifest's reader let only an https address through.
      dialogs.open_url(available.url);
      break;
    case SKIP_BUTTON:
      skip_version(available.version, config_folder);
      break;
    // LATER_BUTTON lands here and leaves both browser and settings alone.
    default:
      break;
  }
}

// The dialog's answer is discarded, as there is nothing to choose.
void answer_check(platform::Dialogs& dialogs, bool parented, const i18n::UiText& text, platform::DialogLevel level,
                  std::string description) {
  dialogs.message({.title = std::string(text.update_check_title),
                   .description = std::move(description),
                   .level = level,
                   .buttons = {},
                   .parented = parented});
}

}  // namespace

std::string offer_text(const Available& available, const i18n::UiText& text) {
  std::string result = i18n::replace_markers(text.update_available, available.version);
  if (available.notes_url) {
    // The notes address is only put into the text, never passed to open_url; the manifest reader's
    // https check covers url alone.
    result += "\n\n";
    result += i18n::replace_markers(text.update_whats_new, *available.notes_url);
  }
  return result;
}

void show_update_result(const UpdateCheckResult& result, platform::Dialogs& dialogs, bool parented,
                        const i18n::UiText& text, const std::optional<std::filesystem::path>& config_folder) {
  if (const auto* available = std::get_if<Available>(&result.outcome)) {
    offer(*available, dialogs, parented, text, config_folder);
  } else if (std::holds_alternative<UpToDate>(result.outcome)) {
    answer_check(dialogs, parented, text, platform::DialogLevel::Information,
                 i18n::replace_markers(text.update_up_to_date, RUNNING_VERSION));
  } else {
    // Failed carries no reason, so the message can only be a general one.
    answer_check(dialogs, parented, text, platform::DialogLevel::Warning, std::string(text.update_failed));
  }
}

}  // namespace tessary::update
