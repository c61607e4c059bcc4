#pragma once
// The system clipboard: the X CLIPBOARD selection through GTK, plain text
// only. Styles never pass through it; the rich editor keeps them itself.
//
// GTK is not thread-safe: create and use a SystemClipboard only on the thread
// that initialised GTK (the UI thread), after gtk_init.
//
// Reading the clipboard means asking its owner, another program, for the
// text and waiting for the answer in a nested main loop. Two things keep
// that wait short: the program's own copies are answered from the text it
// last offered while it still owns the selection, and an owner that does not
// answer within the answer timeout counts as no text.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editor/shared/clipboard_provider.h"

namespace tessary::platform {

class SystemClipboard final : public editor::ClipboardProvider {
 public:
  static constexpr std::chrono::milliseconds DEFAULT_ANSWER_TIMEOUT{300};

  // Without a display every read gives no text and every write does nothing.
  explicit SystemClipboard(std::chrono::milliseconds answer_timeout = DEFAULT_ANSWER_TIMEOUT);
  ~SystemClipboard() override;
  SystemClipboard(const SystemClipboard&) = delete;
  SystemClipboard& operator=(const SystemClipboard&) = delete;

  // The clipboard's text; nothing when it holds no text, its owner does not
  // answer in time, or the text is not valid UTF-8. Text ends at a NUL.
  std::optional<std::string> get_text() override;
  // Offers the text (LF line ends as they are) and becomes the owner of the
  // selection. Text that is not valid UTF-8, or holds a NUL, is not offered.
  // Failures are quiet.
  void set_text(std::string_view text) override;
  // Hands the text the program still offers to a clipboard manager, if one
  // runs, so that it outlives the program. The shell calls it at exit.
  void store_at_exit();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace tessary::platform
