#pragma once
// The editors reach the system clipboard only through this interface, and
// only with plain text. The shell lends one provider to each Cut, Copy and
// Paste; tests use a fake.
//
// Text crosses this interface as valid UTF-8 only: `get_text` gives valid
// UTF-8 or nothing (clipboard text that is not valid UTF-8 is no text), so
// an implementation checks what it reads from outside with the program's
// codec (core/utf8.h). The editors still refuse, with one logged error,
// text from a provider that breaks this promise.

#include <optional>
#include <string>
#include <string_view>

#include "core/utf8.h"

namespace tessary::editor {

class ClipboardProvider {
 public:
  virtual ~ClipboardProvider() = default;
  // The clipboard's text as valid UTF-8, or nothing when there is none, it
  // cannot be read or it is not valid UTF-8.
  virtual std::optional<std::string> get_text() = 0;
  // Puts text on the clipboard; failures are quiet.
  virtual void set_text(std::string_view text) = 0;
};

// A clipboard in memory, for tests and for running without a display.
class MemoryClipboard final : public ClipboardProvider {
 public:
  std::optional<std::string> get_text() override {
    if (text && !utf8::is_valid(*text)) return std::nullopt;
    return text;
  }
  void set_text(std::string_view value) override { text = std::string(value); }
  std::optional<std::string> text;
};

}  // namespace tessary::editor
