/*
 * Turns the user's keybindings file into a list of key bindings, in two stages with different
 * costs for a mistake. First the text is read as TOML into plain strings; a failure there gives up
 * the whole file with one warning. Then binding_of parses the key, action and context of one entry
 * at a time, and a failure there costs that entry alone. The record descriptions between the two
 * anonymous namespaces tie the TOML names to the struct fields.
 */
#include "keymap/user_bindings.h"

#include <string>
#include <system_error>

#include "config/config_dir.h"
#include "config/toml_file.h"
#include "core/log.h"
#include "toml_records/record.h"

namespace tessary::keymap {

namespace {

constexpr std::string_view LOG_TARGET = "tessary::keymap::config";

// One entry as written. The fields stay plain strings so that a misspelt key or action gets past
// the TOML stage and is judged later, entry by entry.
struct BindingEntry {
  std::string key;
  std::string action;
  std::optional<std::string> context;
};

struct KeymapConfig {
  std::vector<BindingEntry> bind;
};

}  // namespace

}  // namespace tessary::keymap

namespace tessary::toml_records {

// A specialisation has to stand in a namespace enclosing its template, so the anonymous namespace
// is closed above and reopened below. It must also come before load_user_bindings, which
// instantiates the reader for these records.
template <>
struct RecordDescription<keymap::BindingEntry> {
  using R = keymap::BindingEntry;
  static constexpr std::string_view name = "BindingEntry";
  static constexpr std::array<Field, 3> fields = {{
      field<&R::key>("key", Absence::Required),
      field<&R::action>("action", Absence::Required),
      field<&R::context>("context", Absence::Optional),
  }};
};

template <>
struct RecordDescription<keymap::KeymapConfig> {
  using R = keymap::KeymapConfig;
  static constexpr std::string_view name = "KeymapConfig";
  static constexpr std::array<Field, 1> fields = {{
      field<&R::bind>("bind", Absence::Required),
  }};
};

}  // namespace tessary::toml_records

namespace tessary::keymap {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Returns false for an unknown word, the empty one included, and then leaves the modifiers as they
// were. A repeated word sets the same flag again, which is why repeats are harmless.
bool set_modifier(std::string_view word, Modifiers& modifiers) {
  std::string lower(word);
  for (char& c : lower) c = ascii_lower(c);
  if (lower == "primary") {
    modifiers.primary = true;
  } else if (lower == "shift") {
    modifiers.shift = true;
  } else if (lower == "alt") {
    modifiers.alt = true;
  } else if (lower == "secondary") {
    modifiers.secondary = true;
  } else {
    return false;
  }
  return true;
}

std::optional<KeyBinding> binding_of(const BindingEntry& entry) {
  std::optional<ParsedKeyString> keys = parse_key_string(entry.key);
  if (!keys) return std::nullopt;
  std::optional<actions::Action> action = actions::parse_action_name(entry.action);
  if (!action) return std::nullopt;
  std::optional<ContextExpr> context;
  // A context that does not parse voids the entry; dropping just the context would leave a binding
  // without the condition its writer asked for.
  if (entry.context) {
    context = parse_context_expr(*entry.context);
    if (!context) return std::nullopt;
  }
  const Modifiers& held = keys->modifiers;
  return KeyBinding{std::move(*action), std::move(context), held.primary, held.shift, held.alt, held.secondary,
                    keys->key};
}

}  // namespace

std::optional<ParsedKeyString> parse_key_string(std::string_view text) {
  Modifiers modifiers;
  // Each turn takes one word off the front, so what follows the last "+" is the key.
  // "primary+shift+k" sets primary, then shift, and leaves "k". "primary++" fails: its second word
  // is empty, so "+" itself cannot be bound this way.
  for (std::size_t plus = text.find('+'); plus != std::string_view::npos; plus = text.find('+')) {
    if (!set_modifier(text.substr(0, plus), modifiers)) return std::nullopt;
    text.remove_prefix(plus + 1);
  }
  std::optional<BindingKey> key = parse_key_name(text);
  if (!key) return std::nullopt;
  return ParsedKeyString{modifiers, *key};
}

std::optional<std::vector<KeyBinding>> load_user_bindings(const std::filesystem::path& config_folder) {
  const std::filesystem::path path = config_folder / KEYBINDINGS_FILE_NAME;
  // No metadata (as a rule: no file) means no user bindings, silently.
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error || status.type() == std::filesystem::file_type::not_found) return std::nullopt;

  const auto logger = log::get(LOG_TARGET);
  logger->info("Loading user keybindings from {}", path.string());
  // Filled by the callback when the text parses; the loop further down dereferences it unchecked,
  // relying on a successful read to mean just that.
  std::optional<KeymapConfig> config;
  std::expected<void, config::TomlFileFailure> read =
      config::read_toml_text(path, [&](std::string_view text) -> std::optional<std::string> {
        auto parsed = toml_records::read_toml_record<KeymapConfig>(text);
        if (!parsed) return parsed.error().to_string();
        config = std::move(*parsed);
        return std::nullopt;
      });
  if (!read) {
    const config::TomlFileFailure& failure = read.error();
    if (failure.kind == config::TomlFileFailure::Kind::Unparsable) {
      logger->warn("Failed to parse {}: {}", path.string(), failure.reason);
    } else {
      // Missing here means the file went away since its metadata was read.
      const std::string reason = failure.kind == config::TomlFileFailure::Kind::Missing
                                     ? std::make_error_code(std::errc::no_such_file_or_directory).message()
                                     : failure.reason;
      logger->warn("Failed to read {}: {}", path.string(), reason);
    }
    return std::nullopt;
  }

  // From here on the result is a list, even an empty one when every entry was skipped; none is
  // kept for a file that gave no list at all.
  std::vector<KeyBinding> bindings;
  bindings.reserve(config->bind.size());
  for (const BindingEntry& entry : config->bind) {
    if (std::optional<KeyBinding> binding = binding_of(entry)) {
      bindings.push_back(std::move(*binding));
    } else {
      logger->warn("Skipping invalid binding: key={} action={}", entry.key, entry.action);
    }
  }
  return bindings;
}

std::optional<std::vector<KeyBinding>> load_user_bindings() {
  const std::optional<std::filesystem::path>& folder = *config::CONFIG_DIR;
  if (!folder) return std::nullopt;
  return load_user_bindings(*folder);
}

}  // namespace tessary::keymap
