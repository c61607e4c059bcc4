#pragma once
// The system's interface language, read from the environment in the order
// gettext uses: the first entry of LANGUAGE (only while the locale is not C or
// POSIX), else the first set one of LC_ALL, LC_MESSAGES and LANG. A value is
// normalised before use ("pt_PT.UTF-8" → "pt-PT", "de_DE@euro" → "de-DE"); the
// C and POSIX locales mean that no language is chosen.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessary::i18n {

// Reads one environment variable; none when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The lookup of the process environment.
EnvironmentLookup process_environment();

// Strips ".codeset" and "@modifier" and turns "_" into "-"; none for an empty
// value and for the C and POSIX locales.
std::optional<std::string> normalise_locale_name(std::string_view value);

// The user's preferred interface language, normalised; none when the
// environment names none.
std::optional<std::string> preferred_ui_language(const EnvironmentLookup& environment);

// The language tag of the interface: the preferred language, else "en-US".
std::string detect_ui_locale();
std::string detect_ui_locale(const EnvironmentLookup& environment);

// The region subtag of the preferred language ("US" for "en-US", "419" for
// "es-419"), read afresh at each call; none when there is no language or no
// second subtag.
std::optional<std::string> system_region();
std::optional<std::string> system_region(const EnvironmentLookup& environment);

// The default paper of a page set-up for a region: "us-letter" for the
// regions that use it, "a4" everywhere else and when the region is unknown.
std::string_view default_paper_for_region(const std::optional<std::string>& region);

}  // namespace tessary::i18n
