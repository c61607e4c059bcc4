// Reads fuzzer bytes as Markdown: the reader must never crash or hang, the
// document it gives must satisfy the model's invariants, and writing it and
// reading that again must do the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "document/document.h"
#include "markdown/from_markdown.h"
#include "markdown/to_markdown.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessary;
  std::string_view markdown(reinterpret_cast<const char*>(data), size);
  document::ParsedDocument parsed = markdown::from_markdown(markdown);
  if (document::Document::from_parsed(parsed).check_invariants()) std::abort();
  std::string written = markdown::to_markdown(parsed);
  document::ParsedDocument reread = markdown::from_markdown(written);
  if (document::Document::from_parsed(reread).check_invariants()) std::abort();
  return 0;
}
