// Drives the document's structural and style operations from fuzzer bytes.
// After each one the invariants must hold and the text and the blocks must
// equal those of a simple model: the text as a string and one block per
// line, changed by the rules of each operation. Every operation is handed
// valid offsets (or, where it clamps, offsets past the end) and fragments
// that fit, so a violated precondition is a fault: the process stops there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/check.h"
#include "document/document.h"
#include "document/style.h"

namespace {

using namespace tessary::document;

// Keeps every run fast and every document small enough to compare whole.
constexpr std::uint64_t kMaxLength = 2048;

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return position_ >= size_; }
  std::uint8_t byte() { return empty() ? 0 : data_[position_++]; }
  // A character boundary in [0, length], or now and then a little past the
  // end for the operations that clamp.
  std::uint64_t offset_in(const Document& doc, bool may_pass_end = false) {
    const std::uint16_t raw = static_cast<std::uint16_t>(byte() << 8 | byte());
    if (may_pass_end && raw % 16 == 0) return doc.len() + 1 + raw % 5;
    std::uint64_t at = raw % (doc.len() + 1);
    while (!doc.text().is_char_boundary(at)) --at;
    return at;
  }
  std::string text() {
    static const char* const kPieces[] = {"a", " ", "\n", "é", "€", "𝄞", "word", "\n\n"};
    std::string out;
    for (std::uint8_t n = byte() % 8; n > 0; --n) out += kPieces[byte() % 8];
    return out;
  }
  Block block() {
    switch (byte() % 5) {
      case 0: return Block{};
      case 1: return Block{BlockKind::heading(static_cast<std::uint8_t>(1 + byte() % 3))};
      case 2: return Block{BlockKind::blockquote(), 1};
      case 3: return Block{BlockKind::unordered_list_item(), static_cast<std::uint8_t>(byte() % 3)};
      default: return Block{BlockKind::code_block("c")};
    }
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// The model: the text and one block per line.
struct Model {
  std::string text;
  std::vector<Block> blocks{Block{}};

  std::uint64_t line_of(std::uint64_t offset) const {
    offset = std::min<std::uint64_t>(offset, text.size());
    return static_cast<std::uint64_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
  }
  std::uint64_t lines() const { return line_of(text.size()) + 1; }

  // The blocks a replacement of [a, b) by a fragment with these blocks
  // would leave: those before the first line, the fragment's, and those
  // from the last line on unless the range runs to the end.
  std::vector<Block> blocks_after_replace(std::uint64_t a, std::uint64_t b, const std::vector<Block>& inserted) const {
    const std::uint64_t wa = line_of(a);
    const std::uint64_t wb = b < text.size() ? line_of(b) : blocks.size();
    std::vector<Block> out(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(wa));
    out.insert(out.end(), inserted.begin(), inserted.end());
    if (wb < blocks.size()) out.insert(out.end(), blocks.begin() + static_cast<std::ptrdiff_t>(wb), blocks.end());
    if (out.empty()) out.push_back(Block{});
    return out;
  }

  void insert(std::uint64_t p, const std::string& inserted) {
    const std::uint64_t line = line_of(p);
    const auto feeds = std::count(inserted.begin(), inserted.end(), '\n');
    text.insert(static_cast<std::size_t>(p), inserted);
    blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(line + 1), static_cast<std::size_t>(feeds), Block{});
  }
  void remove(std::uint64_t a, std::uint64_t b) {
    if (a >= b) return;
    const std::uint64_t first = line_of(a);
    const std::uint64_t last = line_of(b);
    text.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(first + 1),
                 blocks.begin() + static_cast<std::ptrdiff_t>(last + 1));
  }
  void replace(std::uint64_t a, std::uint64_t b, const ParsedDocument& fragment) {
    const std::uint64_t ca = std::min<std::uint64_t>(a, text.size());
    const std::uint64_t cb = std::min<std::uint64_t>(b, text.size());
    blocks = blocks_after_replace(a, b, fragment.blocks);
    text = text.substr(0, static_cast<std::size_t>(ca)) + fragment.text + text.substr(static_cast<std::size_t>(cb));
  }
};

[[noreturn]] void fail(const char* what, int step) {
  std::fprintf(stderr, "fuzz_document: %s after step %d\n", what, step);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A refusal would hide a fault behind a log line: stop at once instead.
  tessary::set_precondition_policy(tessary::PreconditionPolicy::Stop);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader reader(data, size);
  Document doc;
  Model model;
  for (int step = 0; step < 200 && !reader.empty(); ++step) {
    std::uint64_t a = reader.offset_in(doc);
    std::uint64_t b = reader.offset_in(doc);
    if (a > b) std::swap(a, b);
    const bool room = doc.len() < kMaxLength;
    switch (reader.byte() % 9) {
      case 0: {
        if (!room) break;
        const std::string inserted = reader.text();
        doc.insert_text(a, inserted);
        model.insert(a, inserted);
        break;
      }
      case 1:
        doc.remove_range(a, b);
        model.remove(a, b);
        break;
      case 2:
      case 3: {
        // A piece of the document itself, put in place of [a, b); the end
        // of either range may lie past the end of the text.
        std::uint64_t c = reader.offset_in(doc);
        std::uint64_t d = reader.offset_in(doc, true);
        if (c > d) std::swap(c, d);
        if (reader.byte() % 2) b = reader.offset_in(doc, true);
        if (a > b) std::swap(a, b);
        ParsedDocument fragment = doc.slice(c, d);
        const std::uint64_t from = model.line_of(c);
        const std::uint64_t to = d < model.text.size() ? model.line_of(d) : model.blocks.size();
        const std::string expected_text =
            model.text.substr(std::min<std::size_t>(c, model.text.size()),
                              std::min<std::size_t>(d, model.text.size()) - std::min<std::size_t>(c, model.text.size()));
        if (fragment.text != expected_text) fail("slice text differs from the model", step);
        if (fragment.blocks != std::vector<Block>(model.blocks.begin() + static_cast<std::ptrdiff_t>(from),
                                                  model.blocks.begin() + static_cast<std::ptrdiff_t>(to))) {
          fail("slice blocks differ from the model", step);
        }
        // Make the fragment fit where it lands: a fragment with its last
        // line's block goes in place of a range that runs to the end, one
        // without it in place of a range that ends before the end.
        if (reader.byte() % 4 != 0) {
          if (d >= doc.len() && b < doc.len() && !fragment.blocks.empty()) fragment.blocks.pop_back();
          if (d < doc.len() && b >= doc.len()) fragment.blocks.push_back(reader.block());
        }
        const std::uint64_t lines_after = model.lines() - (model.line_of(b) - model.line_of(a)) +
                                          static_cast<std::uint64_t>(std::count(fragment.text.begin(), fragment.text.end(), '\n'));
        const bool fits = model.blocks_after_replace(a, b, fragment.blocks).size() == lines_after;
        if (doc.fragment_fits(a, b, fragment) != fits) fail("fragment_fits differs from the model", step);
        const std::uint64_t replaced = std::min<std::uint64_t>(b, doc.len()) - a;
        if (!fits || (!room && fragment.text.size() > replaced)) break;
        doc.replace_range(a, b, fragment);
        model.replace(a, b, fragment);
        break;
      }
      case 4: set_attr_in_range(doc, a, b, static_cast<InlineAttr>(reader.byte() % 5), reader.byte() & 1); break;
      case 5: toggle_attr_in_range(doc, a, b, static_cast<InlineAttr>(reader.byte() % 5)); break;
      case 6: insert_annotations(doc, {{LinkData{"u", ""}, a, b}}); break;
      case 7: clear_styles_in_range(doc, a, reader.offset_in(doc, true)); break;
      default: {
        const std::uint64_t line = doc.text().line_of_offset(a);
        const Block block = reader.block();
        set_block(doc, line, block);
        model.blocks[static_cast<std::size_t>(line)] = block;
        break;
      }
    }
    if (doc.check_invariants()) fail("invariants broken", step);
    if (doc.text().to_string() != model.text) fail("text differs from the model", step);
    if (doc.blocks() != model.blocks) fail("blocks differ from the model", step);
    if (model.blocks.size() != model.lines()) fail("the model lost its one block per line", step);
  }
  return 0;
}
