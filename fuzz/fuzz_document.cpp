// Drives the document's structural and style operations from fuzzer bytes and
// checks the invariants after each one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "document/document.h"
#include "document/style.h"

namespace {

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return position_ >= size_; }
  std::uint8_t byte() { return empty() ? 0 : data_[position_++]; }
  std::uint64_t offset_in(const tessary::document::Document& doc) {
    std::uint64_t at = doc.len() == 0 ? 0 : (static_cast<std::uint64_t>(byte()) << 8 | byte()) % (doc.len() + 1);
    while (!doc.text.is_char_boundary(at)) --at;
    return at;
  }
  std::string text() {
    static const char* const kPieces[] = {"a", " ", "\n", "é", "€", "𝄞", "word", "\n\n"};
    std::string out;
    for (std::uint8_t n = byte() % 8; n > 0; --n) out += kPieces[byte() % 8];
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessary::document;
  ByteReader reader(data, size);
  Document doc;
  for (int step = 0; step < 200 && !reader.empty(); ++step) {
    std::uint64_t a = reader.offset_in(doc);
    std::uint64_t b = reader.offset_in(doc);
    if (a > b) std::swap(a, b);
    switch (reader.byte() % 7) {
      case 0: doc.insert_text(a, reader.text()); break;
      case 1: doc.remove_range(a, b); break;
      case 2: doc.replace_range(a, b, doc.slice(b, doc.len())); break;
      case 3: set_attr_in_range(doc, a, b, static_cast<InlineAttr>(reader.byte() % 5), reader.byte() & 1); break;
      case 4: toggle_attr_in_range(doc, a, b, static_cast<InlineAttr>(reader.byte() % 5)); break;
      case 5: insert_annotations(doc, {{LinkData{"u", ""}, a, b}}); break;
      default: set_block(doc, doc.text.line_of_offset(a), Block{BlockKind::heading(reader.byte() % 4)}); break;
    }
    if (doc.check_invariants()) std::abort();
  }
  return 0;
}
