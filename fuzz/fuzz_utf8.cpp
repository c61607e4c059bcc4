// Checks the UTF-8 codec on arbitrary bytes: stepping forward and back visit
// the same boundaries, ICU's decoder agrees on every unit, the whole-text
// check stops at the first invalid unit, and the lossy conversion gives
// valid text that a second conversion leaves alone.
#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/utf8.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessary;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::size_t> boundaries{0};
  std::size_t first_invalid = text.size();
  std::string repaired;
  for (std::size_t position = 0; position < text.size();) {
    const utf8::Decoded decoded = utf8::next(text, position);
    require(decoded.length >= 1 && position + decoded.length <= text.size());
    std::int32_t icu_position = static_cast<std::int32_t>(position);
    UChar32 icu_character = 0;
    U8_NEXT(data, icu_position, static_cast<std::int32_t>(size), icu_character);
    require(static_cast<std::size_t>(icu_position) == position + decoded.length);
    require(decoded.valid == (icu_character >= 0));
    require(!decoded.valid || static_cast<UChar32>(decoded.code_point) == icu_character);
    if (decoded.valid) {
      require(utf8::encode(decoded.code_point) == text.substr(position, decoded.length));
      repaired.append(text.substr(position, decoded.length));
    } else {
      if (first_invalid == text.size()) first_invalid = position;
      repaired.append(utf8::REPLACEMENT_BYTES);
    }
    position += decoded.length;
    boundaries.push_back(position);
  }
  for (std::size_t i = boundaries.size() - 1; i > 0; --i) require(utf8::previous(text, boundaries[i]) == boundaries[i - 1]);

  const auto checked = utf8::validate(text);
  require(checked.has_value() == (first_invalid == text.size()));
  require(checked || checked.error().offset == first_invalid);
  const std::string lossy = utf8::lossy(text);
  require(lossy == repaired);
  require(utf8::is_valid(lossy));
  require(utf8::lossy(lossy) == lossy);
  return 0;
}
