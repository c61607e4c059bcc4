#pragma once
// The user's own bindings from keybindings.toml in the configuration folder:
// read once at start-up, never written. A file that cannot be read or is not
// a valid binding list gives no binding at all (one warning); one invalid
// entry is skipped alone (one warning each).
//
//   [[bind]]
//   key = "primary+shift+k"
//   action = "ToggleBold"
//   context = "Editor && !FindBar"   # optional

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "keymap/binding.h"

namespace tessary::keymap {

inline constexpr std::string_view KEYBINDINGS_FILE_NAME = "keybindings.toml";

// The modifiers and the key of a key string: modifier words ("primary",
// "shift", "alt", "secondary", any ASCII case, repeats allowed) and a key
// name, joined by "+" with no blanks. None for any other string.
struct ParsedKeyString {
  Modifiers modifiers;
  BindingKey key;
};
std::optional<ParsedKeyString> parse_key_string(std::string_view text);

// The bindings of keybindings.toml in `config_folder`, in file order; none
// when the file is missing (silently), unreadable or not a binding list.
std::optional<std::vector<KeyBinding>> load_user_bindings(const std::filesystem::path& config_folder);
// The same in the user's configuration folder; none without one.
std::optional<std::vector<KeyBinding>> load_user_bindings();

}  // namespace tessary::keymap
