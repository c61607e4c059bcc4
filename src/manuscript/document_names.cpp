#include "manuscript/document_names.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace tessary::manuscript {

bool is_valid_utf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int32_t>(bytes.size());
  if (bytes.size() != static_cast<std::size_t>(length)) return false;
  std::int32_t index = 0;
  while (index < length) {
    if (data[index] < 0x80) {
      ++index;
      continue;
    }
    UChar32 code_point = 0;
    // Rejects overlong forms, surrogates and values past U+10FFFF.
    U8_NEXT(data, index, length, code_point);
    if (code_point < 0) return false;
  }
  return true;
}

std::optional<std::string> file_name_text(const std::filesystem::path& path) {
  std::string name = path.filename().native();
  if (name.empty() || !is_valid_utf8(name)) return std::nullopt;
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
