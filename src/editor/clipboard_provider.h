#pragma once
// The editors reach the system clipboard only through this interface, and
// only with plain text. The shell lends one provider to each Cut, Copy and
// Paste; tests use a fake.

#include <optional>
#include <string>
#include <string_view>

namespace tessary::editor {

class ClipboardProvider {
 public:
  virtual ~ClipboardProvider() = default;
  // The clipboard's text, or nothing when there is none or it cannot be read.
  virtual std::optional<std::string> get_text() = 0;
  // Puts text on the clipboard; failures are quiet.
  virtual void set_text(std::string_view text) = 0;
};

// A clipboard in memory, for tests and for running without a display.
class MemoryClipboard final : public ClipboardProvider {
 public:
  std::optional<std::string> get_text() override { return text; }
  void set_text(std::string_view value) override { text = std::string(value); }
  std::optional<std::string> text;
};

}  // namespace tessary::editor
