// The reader of the deletions index. It goes through nlohmann's streaming
// (SAX) interface rather than its document model: the document model keeps
// the last of two equal keys without a word, and a field given twice must
// make the file unusable, as must a missing field or a value of the wrong
// kind.
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "chronicle/deletions_index.h"

namespace tessary::chronicle {
namespace {

// What the next value read fills.
// `Refuse` is what no value may fill: a value past an array form's fields,
// or one after the root.
enum class Slot { Index, Head, Lost, Hunk, Text, Rev, Path, AtSecs, Skip, Refuse };

constexpr std::size_t INDEX_FIELDS = 2;
constexpr std::size_t HUNK_FIELDS = 4;
constexpr std::array<Slot, INDEX_FIELDS> INDEX_FIELD_SLOTS = {Slot::Head, Slot::Lost};
constexpr std::array<Slot, HUNK_FIELDS> HUNK_FIELD_SLOTS = {Slot::Text, Slot::Rev, Slot::Path, Slot::AtSecs};
constexpr std::array<std::string_view, INDEX_FIELDS> INDEX_FIELD_NAMES = {"head", "lost"};
constexpr std::array<std::string_view, HUNK_FIELDS> HUNK_FIELD_NAMES = {"text", "rev", "path", "at_secs"};

struct Frame {
  enum class Kind { IndexObject, IndexArray, LostArray, HunkObject, HunkArray, Skip };
  Kind kind;
  // Values read so far, for the array forms.
  std::size_t position = 0;
  // Which fields an object form has named.
  std::array<bool, HUNK_FIELDS> seen{};
  // What the value after the last key fills, for the object forms.
  Slot after_key = Slot::Skip;
};

class IndexReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  PersistedIndex take() { return std::move(index_); }
  bool complete() const { return root_done_; }

  bool null() override { return scalar(Slot::Skip); }
  bool boolean(bool) override { return scalar(Slot::Skip); }
  bool number_integer(number_integer_t) override { return scalar(Slot::Skip); }
  bool number_float(number_float_t, const string_t&) override { return scalar(Slot::Skip); }
  bool binary(binary_t&) override { return scalar(Slot::Skip); }

  bool number_unsigned(number_unsigned_t value) override {
    const Slot slot = take_slot();
    if (slot == Slot::AtSecs) {
      index_.lost.back().at_secs = value;
      return true;
    }
    return slot == Slot::Skip;
  }

  // The value is the lexer's own buffer: copied, not moved, so that the
  // buffer keeps its capacity and the next string is not grown afresh.
  bool string(string_t& value) override {
    switch (take_slot()) {
      case Slot::Head: index_.head = value; return true;
      case Slot::Text: index_.lost.back().text = value; return true;
      case Slot::Rev: index_.lost.back().rev = value; return true;
      case Slot::Path: index_.lost.back().path = value; return true;
      case Slot::Skip: return true;
      default: return false;
    }
  }

  bool start_object(std::size_t) override {
    switch (take_slot()) {
      case Slot::Index: frames_.push_back({Frame::Kind::IndexObject}); return true;
      case Slot::Hunk:
        index_.lost.emplace_back();
        frames_.push_back({Frame::Kind::HunkObject});
        return true;
      case Slot::Skip: frames_.push_back({Frame::Kind::Skip}); return true;
      default: return false;
    }
  }

  bool start_array(std::size_t) override {
    switch (take_slot()) {
      case Slot::Index: frames_.push_back({Frame::Kind::IndexArray}); return true;
      case Slot::Lost: frames_.push_back({Frame::Kind::LostArray}); return true;
      case Slot::Hunk:
        index_.lost.emplace_back();
        frames_.push_back({Frame::Kind::HunkArray});
        return true;
      case Slot::Skip: frames_.push_back({Frame::Kind::Skip}); return true;
      default: return false;
    }
  }

  bool key(string_t& name) override {
    Frame& frame = frames_.back();
    if (frame.kind == Frame::Kind::IndexObject) return name_field(frame, name, INDEX_FIELD_NAMES, INDEX_FIELD_SLOTS);
    if (frame.kind == Frame::Kind::HunkObject) {
      return name_field(frame, name, HUNK_FIELD_NAMES, HUNK_FIELD_SLOTS);
    }
    return true;
  }

  bool end_object() override { return end_container(); }
  bool end_array() override { return end_container(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  template <std::size_t N>
  static bool name_field(Frame& frame, const std::string& name, const std::array<std::string_view, N>& names,
                         const std::array<Slot, N>& slots) {
    frame.after_key = Slot::Skip;
    for (std::size_t i = 0; i < N; ++i) {
      if (name != names[i]) continue;
      if (frame.seen[i]) return false;
      frame.seen[i] = true;
      frame.after_key = slots[i];
    }
    return true;
  }

  // The slot of the value that arrives now, advancing the array forms.
  Slot take_slot() {
    if (frames_.empty()) return root_done_ ? Slot::Refuse : Slot::Index;
    Frame& frame = frames_.back();
    switch (frame.kind) {
      case Frame::Kind::IndexObject:
      case Frame::Kind::HunkObject: return frame.after_key;
      case Frame::Kind::IndexArray: {
        const std::size_t position = frame.position++;
        return position < INDEX_FIELDS ? INDEX_FIELD_SLOTS[position] : Slot::Refuse;
      }
      case Frame::Kind::HunkArray: {
        const std::size_t position = frame.position++;
        return position < HUNK_FIELDS ? HUNK_FIELD_SLOTS[position] : Slot::Refuse;
      }
      case Frame::Kind::LostArray: return Slot::Hunk;
      case Frame::Kind::Skip: return Slot::Skip;
    }
    return Slot::Refuse;
  }

  bool scalar(Slot accepted) { return take_slot() == accepted; }

  bool end_container() {
    const Frame frame = frames_.back();
    frames_.pop_back();
    bool whole = true;
    switch (frame.kind) {
      case Frame::Kind::IndexObject: whole = frame.seen[0] && frame.seen[1]; break;
      case Frame::Kind::HunkObject: whole = frame.seen[0] && frame.seen[1] && frame.seen[2] && frame.seen[3]; break;
      case Frame::Kind::IndexArray: whole = frame.position == INDEX_FIELDS; break;
      case Frame::Kind::HunkArray: whole = frame.position == HUNK_FIELDS; break;
      case Frame::Kind::LostArray:
      case Frame::Kind::Skip: break;
    }
    if (frames_.empty()) root_done_ = true;
    return whole;
  }

  PersistedIndex index_;
  std::vector<Frame> frames_;
  bool root_done_ = false;
};

}  // namespace

std::optional<PersistedIndex> parse_deletions_index(std::string_view text) {
  IndexReader reader;
  try {
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &reader, nlohmann::json::input_format_t::json, true)) {
      return std::nullopt;
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!reader.complete()) return std::nullopt;
  return reader.take();
}

}  // namespace tessary::chronicle
