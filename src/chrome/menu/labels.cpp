/*
 * Makes menu labels from file names, stepping through the text by code point so that a cut falls
 * between characters.
 */
#include "chrome/menu/labels.h"

#include "core/utf8.h"

namespace tessary::chrome::menu {

std::string truncate_label(std::string_view text, std::size_t count) {
  std::size_t position = 0;
  for (std::size_t taken = 0; taken < count && position < text.size(); ++taken) {
    position += utf8::next(text, position).length;
  }
  // Compares the bytes reached, not the characters taken, so a name of exactly 40 characters comes
  // back whole.
  if (position >= text.size()) return std::string(text);
  std::string label(text.substr(0, position));
  label += "…";
  return label;
}

std::string file_item_label(const std::filesystem::path& path) {
  const std::string name = path.filename().native();
  if (name.empty() || !utf8::is_valid(name)) return std::string(UNNAMED_FILE_LABEL);
  return truncate_label(name, FILE_LABEL_CHARACTERS);
}

}  // namespace tessary::chrome::menu
