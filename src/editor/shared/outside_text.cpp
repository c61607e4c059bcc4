#include "editor/shared/outside_text.h"

#include "core/log.h"
#include "core/utf8.h"

namespace tessary::editor {

bool accept_outside_text(std::string_view text, std::string_view log_target, std::string_view operation) {
  const auto checked = utf8::validate(text);
  if (checked) return true;
  log::get(log_target)->error("{} refused text that is not valid UTF-8 (invalid byte at offset {} of {})", operation,
                              checked.error().offset, text.size());
  return false;
}

}  // namespace tessary::editor
