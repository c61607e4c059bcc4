// Feeds arbitrary text to the page message parser: it never crashes or
// hangs, and whatever it accepts, written out again in either form, parses
// to the same message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "chrome/webview/ipc_message.h"
#include "chrome/webview/ipc_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessary::chrome::webview;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = parse_ipc_message(text);
  if (!parsed) {
    if (parsed.error().reason.empty()) std::abort();
    return 0;
  }
  for (const IpcForm form : {IpcForm::Object, IpcForm::Array}) {
    const auto again = parse_ipc_message(write_ipc_message(*parsed, form));
    if (!again || !(*again == *parsed)) std::abort();
  }
  return 0;
}
