/*
 * Finds the user's theme files, turns each into a Theme and joins them with the built-in ones. A
 * scan collects the folder's paths, sorts them, then takes each theme from the cache or reads,
 * parses and validates the file. Listing all themes and resolving the active one both go through
 * this scan, so they share the cache and its lock. Parsing relies on the typed TOML reader, with a
 * reader of its own here for the selection value.
 */
#include "theme/user_themes.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>

#include "config/config_dir.h"
#include "config/toml_file.h"
#include "core/log.h"
#include "theme/detail/theme_toml.h"

namespace tessary::theme {

namespace {

constexpr std::string_view LOG_TARGET = "tessary::theme";

// A validated theme with the modification time its file had when it was read; the entry counts
// only while the file still has that time.
struct CachedTheme {
  Theme theme;
  std::filesystem::file_time_type modified;
};

// USER_THEME_CACHE: held for a whole scan of the folder.
struct UserThemeCache {
  std::mutex lock;
  std::unordered_map<std::string, CachedTheme> themes;
};

UserThemeCache& user_theme_cache() {
  static UserThemeCache cache;
  return cache;
}

}  // namespace

// The two forms are told apart by trying them: `[1, 0, 0, 1]` reads as one colour, while `[[1, 0,
// 0, 1], [0, 0, 1, 1]]` fails there and reads as a gradient. An empty array passes as a gradient
// without stops and is left for theme_from_file to refuse. The errors of both attempts are dropped
// for one message.
toml_records::ReadOutcome SelectionColorCodec::read(const toml::node& item, SelectionColor& out) {
  Rgba solid{};
  if (toml_records::visit_f32_quad(item, solid)) {
    out = solid;
    return {};
  }
  std::vector<Rgba> gradient;
  if (toml_records::read_value(item, gradient)) {
    out = std::move(gradient);
    return {};
  }
  toml_records::TomlReadError error;
  error.message = "data did not match any variant of untagged enum SelectionColor";
  error.position = toml_records::range_of(item.source());
  return std::unexpected(std::move(error));
}

std::expected<ThemeFile, toml_records::TomlReadError> parse_theme_file(std::string_view text) {
  return toml_records::read_toml_record<ThemeFile>(text);
}

namespace {

// Theme files are only read: nothing renders one.
constexpr config::TomlFileKind<ThemeFile> THEME_FILE{
    {.log_target = LOG_TARGET, .record_name = "theme"}, &parse_theme_file, nullptr};

}  // namespace

std::vector<Theme> load_user_themes(const std::filesystem::path& config_folder) {
  std::error_code error;
  std::vector<std::filesystem::path> entries;
  for (std::filesystem::directory_iterator it(config_folder / USER_THEMES_FOLDER, error), end; !error && it != end;
       it.increment(error)) {
    entries.push_back(it->path());
  }
  // A listing that breaks off part way still yields the entries gathered so far.
  if (error && entries.empty()) return {};
  // Listing order is whatever the file system gives; sorting makes the order
  // of same-named themes the same on every scan.
  std::sort(entries.begin(), entries.end());

  auto logger = log::get(LOG_TARGET);
  UserThemeCache& cache = user_theme_cache();
  std::lock_guard lock(cache.lock);
  std::vector<Theme> themes;
  for (const std::filesystem::path& path : entries) {
    if (path.extension() != ".theme") continue;
    std::error_code time_error;
    std::filesystem::file_time_type modified = std::filesystem::last_write_time(path, time_error);
    // A file whose time cannot be read is not skipped: it takes the system clock's epoch as its
    // time.
    if (time_error) modified = std::filesystem::file_time_type::clock::from_sys(std::chrono::system_clock::time_point{});
    std::string key = path.string();
    // The times must be equal, so replacing a file with an older copy also causes a fresh read.
    if (auto cached = cache.themes.find(key); cached != cache.themes.end() && cached->second.modified == modified) {
      themes.push_back(cached->second.theme);
      continue;
    }
    std::expected<ThemeFile, config::TomlFileFailure> file = config::read_toml_file(path, THEME_FILE);
    if (!file) {
      // A file that cannot be read as UTF-8 text is skipped without a word.
      if (file.error().kind == config::TomlFileFailure::Kind::Unparsable) {
        logger->warn("failed to parse theme {}: {}", path.string(), file.error().reason);
      }
      continue;
    }
    std::optional<Theme> theme = theme_from_file(std::move(*file));
    if (!theme) {
      logger->warn("theme {} has invalid values, skipping", path.string());
      continue;
    }
    // The time was taken before the read, so a file saved in between differs at the next scan and
    // is read again. Rejected files never get here and are tried again on each scan.
    cache.themes.insert_or_assign(key, CachedTheme{*theme, modified});
    themes.push_back(std::move(*theme));
  }
  return themes;
}

std::vector<Theme> load_user_themes() {
  const std::optional<std::filesystem::path>& folder = *config::CONFIG_DIR;
  if (!folder) return {};
  return load_user_themes(*folder);
}

std::vector<Theme> list_themes(const std::optional<std::filesystem::path>& config_folder) {
  std::vector<Theme> themes = builtin_themes();
  if (config_folder) {
    std::vector<Theme> user = load_user_themes(*config_folder);
    themes.insert(themes.end(), std::make_move_iterator(user.begin()), std::make_move_iterator(user.end()));
  }
  return sort_theme_list(std::move(themes));
}

Theme resolve_active_theme(const std::optional<std::string>& active_theme,
                           const std::optional<std::filesystem::path>& config_folder) {
  if (active_theme) {
    if (std::optional<Theme> builtin = builtin_theme_named(*active_theme)) return std::move(*builtin);
    if (config_folder) {
      for (Theme& theme : load_user_themes(*config_folder)) {
        if (theme.name == *active_theme) return std::move(theme);
      }
    }
  }
  return *builtin_theme_named("Verdant");
}

}  // namespace tessary::theme
