#pragma once
// The answers of an update check as message dialogs: the offer of a new
// version (Update, Later, Skip This Version) and, for a check the writer
// asked for, "up to date" or "couldn't check". Runs on the UI thread and
// returns when the dialog is closed.

#include <filesystem>
#include <optional>

#include "i18n/ui_text.h"
#include "platform/shell/dialogs.h"
#include "update/check.h"

namespace tessary::update {

// The offer's text: the version line and, when the manifest names release
// notes (even an empty address), an empty line and the "What's new" line.
std::string offer_text(const Available& offer, const i18n::UiText& text);

// Update opens the url; Skip This Version writes the version into the
// settings of the configuration folder, read afresh so that other settings
// are kept; Later, Escape and the close box do nothing.
void show_update_result(const UpdateCheckResult& result, platform::Dialogs& dialogs, bool parented,
                        const i18n::UiText& text, const std::optional<std::filesystem::path>& config_folder);

}  // namespace tessary::update
