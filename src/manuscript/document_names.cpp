#include "manuscript/document_names.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "core/utf8.h"

namespace tessary::manuscript {

std::optional<std::string> file_name_text(const std::filesystem::path& path) {
  std::string name = path.filename().native();
  if (name.empty() || !utf8::is_valid(name)) return std::nullopt;
  return name;
}

std::string lower_case(std::string_view utf8) {
  bool ascii = true;
  for (char character : utf8) ascii = ascii && static_cast<unsigned char>(character) < 0x80;
  if (ascii) {
    // The common case, and the same result as the full mapping.
    std::string lowered(utf8);
    for (char& character : lowered) {
      if (character >= 'A' && character <= 'Z') character = static_cast<char>(character - 'A' + 'a');
    }
    return lowered;
  }
  icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
  text.toLower(icu::Locale::getRoot());
  std::string lowered;
  text.toUTF8String(lowered);
  return lowered;
}

std::string document_sort_key(const std::filesystem::path& path) {
  std::optional<std::string> name = file_name_text(path);
  return name ? lower_case(*name) : std::string();
}

bool compare_document_names(const std::filesystem::path& a, const std::filesystem::path& b) {
  // std::string compares its chars as unsigned bytes, so UTF-8 keys order by
  // code point.
  return document_sort_key(a) < document_sort_key(b);
}

}  // namespace tessary::manuscript
