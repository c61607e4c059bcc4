/*
 * Works out the interface language and the default paper from environment variables. The queries
 * that read variables take a lookup function, and their forms without one pass in the process
 * environment. preferred_ui_language does the choosing; detect_ui_locale adds a fallback tag to
 * its answer, and system_region cuts the region out of it. Nothing is cached, so a changed
 * variable shows at the next call.
 */
#include "i18n/locale.h"

#include <array>
#include <cstdlib>

namespace tessary::i18n {
namespace {

// The value of a variable, treating an empty value as unset, as the C
// library's locale functions do.
std::optional<std::string> non_empty(const EnvironmentLookup& environment, std::string_view name) {
  auto value = environment(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

// The first entry of a colon-separated LANGUAGE list that names a language.
std::optional<std::string> first_language_entry(std::string_view list) {
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    // Empty entries and "C" are passed over, so "C::fr" gives "fr".
    if (auto name = normalise_locale_name(entry)) return name;
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

}  // namespace

EnvironmentLookup process_environment() {
  return [](std::string_view name) -> std::optional<std::string> {
    // getenv needs a terminated string, which a string_view need not be.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

std::optional<std::string> normalise_locale_name(std::string_view value) {
  // With neither mark found, cut is npos and substr keeps the whole value. Cutting comes first so
  // that "C.UTF-8" counts as "C".
  const std::size_t cut = value.find_first_of(".@");
  std::string name(value.substr(0, cut));
  if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
  for (char& byte : name) {
    if (byte == '_') byte = '-';
  }
  return name;
}

std::optional<std::string> preferred_ui_language(const EnvironmentLookup& environment) {
  // The locale of messages is the first set one of these; LANGUAGE refines
  // it, and is ignored altogether while that locale is C or POSIX.
  std::optional<std::string> locale_value;
  // The first non-empty variable decides even when it is C: with LC_ALL=C and LANG=de_DE no
  // language results.
  for (const std::string_view name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale_value = non_empty(environment, name);
    if (locale_value) break;
  }
  if (!locale_value) return std::nullopt;
  std::optional<std::string> locale = normalise_locale_name(*locale_value);
  if (!locale) return std::nullopt;

  // A LANGUAGE list without a usable entry, such as "C", leaves the locale's own language in
  // force.
  if (auto language_list = non_empty(environment, "LANGUAGE")) {
    if (auto language = first_language_entry(*language_list)) return language;
  }
  return locale;
}

std::string detect_ui_locale() { return detect_ui_locale(process_environment()); }

std::string detect_ui_locale(const EnvironmentLookup& environment) {
  return preferred_ui_language(environment).value_or("en-US");
}

std::optional<std::string> system_region() { return system_region(process_environment()); }

std::optional<std::string> system_region(const EnvironmentLookup& environment) {
  const std::optional<std::string> language = preferred_ui_language(environment);
  if (!language) return std::nullopt;
  // "es-419" has no second separator and gives "419"; "ca-ES-valencia" gives "ES".
  const std::size_t first = language->find_first_of("-_");
  if (first == std::string::npos) return std::nullopt;
  const std::size_t second = language->find_first_of("-_", first + 1);
  return language->substr(first + 1, second == std::string::npos ? std::string::npos
                                                                  : second - first - 1);
}

std::string_view default_paper_for_region(const std::optional<std::string>& region) {
  static constexpr std::array<std::string_view, 14> letter_regions = {
      "BZ", "CA", "CL", "CO", "CR", "GT", "MX", "NI", "PA", "PH", "PR", "SV", "US", "VE"};
  if (region) {
    // The comparison is exact, so a lower-case "us" gets "a4".
    for (const std::string_view letter_region : letter_regions) {
      if (*region == letter_region) return "us-letter";
    }
  }
  return "a4";
}

}  // namespace tessary::i18n
