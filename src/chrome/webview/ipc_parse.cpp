/*
 * Parses a posted text in two stages. EnvelopeReader streams the JSON and collects the tag and the
 * values at level 1; then the tag picks an entry in KINDS, whose function checks those values and
 * builds the struct. The build waits for the end of the text because "type" may stand anywhere in
 * an object, and because a fault near the end must still refuse the whole message. The build works
 * on pointers into the reader, which must outlive it.
 */
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "chrome/webview/ipc_message.h"
#include "chrome/webview/log_target.h"
#include "core/log.h"

namespace tessary::chrome::webview {

namespace {

// A value as the envelope collected it. Numbers keep how they were written:
// an integer in the 64-bit range arrives as one of the two integer types, any
// number with a fraction or an exponent (or beyond that range) as Written.
struct Compound {};
// Keeps no number because no field takes one: 3.0 and 1e2 are refused even where 3 or 100 would
// fit.
struct FloatingPoint {};
using Value = std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, FloatingPoint, std::string, Compound>;

// None lasts only until the outer bracket is opened.
enum class Form { None, Object, Array };

// Words a value's type for a refusal. The cases are positions in Value, so a new alternative there
// must be matched here.
std::string_view value_name(const Value& value) {
  switch (value.index()) {
    case 0: return "null";
    case 1: return "a boolean";
    case 2:
    case 3: return "an integer";
    case 4: return "a number with a fraction or exponent";
    case 5: return "a string";
    default: return "an array or object";
  }
}

// Reads the envelope through the JSON library's event interface, which (unlike
// its document reader) shows every member, duplicates included, and lets the
// reading stop at the first fault.
class EnvelopeReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return record(nullptr); }
  bool boolean(bool value) override { return record(value); }
  // The library calls this for a number written with a minus sign and number_unsigned for the
  // others: -1 is held as std::int64_t, 5 as std::uint64_t.
  bool number_integer(number_integer_t value) override { return record(std::int64_t{value}); }
  bool number_unsigned(number_unsigned_t value) override { return record(std::uint64_t{value}); }
  bool number_float(number_float_t, const string_t&) override { return record(FloatingPoint{}); }
  bool string(string_t& value) override { return record(std::move(value)); }
  // JSON text has no binary values, but the interface requires the method.
  bool binary(binary_t&) override { return refuse("binary value"); }
  bool start_object(std::size_t) override { return open(Form::Object); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Form::Array); }
  bool end_array() override { return close(); }
  bool key(string_t& value) override {
    // Deeper keys are dropped, since the compound they belong to is already recorded under its
    // level 1 key.
    if (depth_ == 1) key_ = std::move(value);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    // An earlier refusal is kept, as it names the first fault.
    if (refusal_.empty()) refusal_ = std::string("not JSON: ") + error.what();
    return false;
  }

  Form form() const { return form_; }
  const std::optional<std::string>& tag() const { return tag_; }
  const std::vector<std::pair<std::string, Value>>& members() const { return members_; }
  const std::vector<Value>& elements() const { return elements_; }
  const std::string& refusal() const { return refusal_; }

 private:
  // The false it returns travels back through the event method and makes the library stop reading.
  bool refuse(std::string reason) {
    if (refusal_.empty()) refusal_ = std::move(reason);
    return false;
  }

  // The compound is recorded before the depth rises, so it counts as a value of the level around
  // it. In {"a":[1]} the bracket is stored under "a" at level 1, and the 1 inside, at level 2, is
  // passed over.
  bool open(Form form) {
    if (depth_ == 0) {
      form_ = form;
    } else if (!record(Compound{})) {
      return false;
    }
    // Level 127 is still read; opening level 128 refuses the text.
    if (++depth_ > IPC_MAX_DEPTH) return refuse("nested deeper than 127 levels");
    return true;
  }

  bool close() {
    --depth_;
    return true;
  }

  // A value at level 1 is a member or an element; deeper ones belong to a
  // compound value already recorded.
  bool record(Value value) {
    if (depth_ != 1) return true;
    if (form_ == Form::Object) {
      if (key_ != "type") {
        members_.emplace_back(std::move(key_), std::move(value));
        return true;
      }
      // Refused even if both give the same string, so the kind never depends on which one is read.
      if (tag_) return refuse("a second \"type\"");
      if (!std::holds_alternative<std::string>(value)) {
        return refuse(std::string("\"type\" is ") + std::string(value_name(value)));
      }
      tag_ = std::move(std::get<std::string>(value));
      return true;
    }
    // The first element of the array form is the tag and is not kept among the elements, so their
    // count can be compared with KEYS directly.
    if (!tag_ && elements_.empty()) {
      if (!std::holds_alternative<std::string>(value)) {
        return refuse(std::string("the array's tag is ") + std::string(value_name(value)));
      }
      tag_ = std::move(std::get<std::string>(value));
      return true;
    }
    elements_.push_back(std::move(value));
    return true;
  }

  std::size_t depth_ = 0;
  Form form_ = Form::None;
  // Moved out when its value is recorded; JSON gives a new key before the next value at that
  // level.
  std::string key_;
  std::optional<std::string> tag_;
  // A list rather than a map, so that a repeated key stays visible to build_from.
  std::vector<std::pair<std::string, Value>> members_;
  std::vector<Value> elements_;
  std::string refusal_;
};

// Converts without coercion: the JSON type must match the field's, and an integer must fit its
// range. None means the value is refused.
template <class Field>
std::optional<Field> convert(const Value& value) {
  if constexpr (std::is_same_v<Field, std::string>) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return std::nullopt;
  } else if constexpr (std::is_same_v<Field, bool>) {
    if (const auto* flag = std::get_if<bool>(&value)) return *flag;
    return std::nullopt;
  } else {
    static_assert(std::is_integral_v<Field>);
    constexpr auto low = std::numeric_limits<Field>::min();
    constexpr auto high = std::numeric_limits<Field>::max();
    if (const auto* number = std::get_if<std::uint64_t>(&value)) {
      // std::cmp_less_equal compares true values whatever the signedness. For a std::uint8_t field
      // 255 passes and 256 does not; below, -1 fails against a low of 0.
      if (std::cmp_less_equal(*number, high)) return static_cast<Field>(*number);
    } else if (const auto* signed_number = std::get_if<std::int64_t>(&value)) {
      if (std::cmp_greater_equal(*signed_number, low) && std::cmp_less_equal(*signed_number, high)) {
        return static_cast<Field>(*signed_number);
      }
    }
    return std::nullopt;
  }
}

using FieldValues = std::vector<const Value*>;

// Needs exactly one non-null pointer for each key, in KEYS order; build_from sees to that.
template <class Kind>
std::expected<IpcMessage, IpcRefusal> build(const FieldValues& values) {
  Kind message;
  auto fields = message.fields();
  std::string refusal;
  // Expands to one step per field, run in order. After a refusal the remaining steps return at
  // once, so the reason names the first field that failed.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (
        [&] {
          using Field = std::remove_cvref_t<std::tuple_element_t<I, decltype(fields)>>;
          if (!refusal.empty()) return;
          if (auto converted = convert<Field>(*values[I])) {
            std::get<I>(fields) = std::move(*converted);
          } else {
            // An integer may be refused for its size alone, so "level":300 reads as not taking
            // "this integer" rather than "an integer".
            const bool integer = std::holds_alternative<std::int64_t>(*values[I]) ||
                                 std::holds_alternative<std::uint64_t>(*values[I]);
            refusal = "\"" + std::string(Kind::KEYS[I]) + "\" does not take " +
                      (integer ? std::string("this integer") : std::string(value_name(*values[I])));
          }
        }(),
        ...);
  }(std::make_index_sequence<Kind::KEYS.size()>{});
  if (!refusal.empty()) return std::unexpected(IpcRefusal{std::move(refusal)});
  return IpcMessage{std::move(message)};
}

// Lines the values up with KEYS: by position in the array form, by name in the object form.
// Unknown members of an object are ignored, but an array must have the exact count.
template <class Kind>
std::expected<IpcMessage, IpcRefusal> build_from(const EnvelopeReader& reader) {
  FieldValues values;
  if (reader.form() == Form::Array) {
    if (reader.elements().size() != Kind::KEYS.size()) {
      return std::unexpected(IpcRefusal{std::string(Kind::TYPE) + " takes " + std::to_string(Kind::KEYS.size()) +
                                        " elements, not " + std::to_string(reader.elements().size())});
    }
    for (const Value& element : reader.elements()) values.push_back(&element);
    return build<Kind>(values);
  }
  for (const std::string_view key : Kind::KEYS) {
    const Value* found = nullptr;
    // Runs through the whole list even after a match, as only that reveals a second one.
    for (const auto& [member_key, member_value] : reader.members()) {
      if (member_key != key) continue;
      if (found != nullptr) return std::unexpected(IpcRefusal{"\"" + std::string(key) + "\" is given twice"});
      found = &member_value;
    }
    // The struct's default values do not stand in for a missing key.
    if (found == nullptr) return std::unexpected(IpcRefusal{"\"" + std::string(key) + "\" is missing"});
    values.push_back(found);
  }
  return build<Kind>(values);
}

struct KindEntry {
  std::string_view type;
  std::expected<IpcMessage, IpcRefusal> (*build)(const EnvelopeReader&);
};

constexpr auto KINDS = []<std::size_t... I>(std::index_sequence<I...>) {
  return std::array<KindEntry, IPC_KIND_COUNT>{
      KindEntry{std::variant_alternative_t<I, IpcMessage>::TYPE, &build_from<std::variant_alternative_t<I, IpcMessage>>}...};
}(std::make_index_sequence<IPC_KIND_COUNT>{});

// The four characters JSON allows between tokens; std::isspace would accept more.
bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::expected<IpcMessage, IpcRefusal> parse_ipc_message(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && is_white_space(text[start])) ++start;
  if (start == text.size()) return std::unexpected(IpcRefusal{"empty text"});
  // The JSON library would step over a byte-order mark; it is no white space.
  if (text[start] != '{' && text[start] != '[') return std::unexpected(IpcRefusal{"not an object or an array"});

  EnvelopeReader reader;
  try {
    // The flags are strict reading, which refuses anything but white space after the closing
    // bracket, and no skipping of comments.
    if (!nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json, true, false)) {
      return std::unexpected(IpcRefusal{reader.refusal().empty() ? "not JSON" : reader.refusal()});
    }
  } catch (const std::exception& error) {
    return std::unexpected(IpcRefusal{std::string("not JSON: ") + error.what()});
  }
  // Reached only by well-formed JSON. An array without a tag must be empty, because a first
  // element either became the tag or was refused.
  if (!reader.tag()) {
    return std::unexpected(IpcRefusal{reader.form() == Form::Array ? "an empty array" : "no \"type\""});
  }
  for (const KindEntry& kind : KINDS) {
    if (kind.type == *reader.tag()) return kind.build(reader);
  }
  return std::unexpected(IpcRefusal{"no kind \"" + *reader.tag() + "\""});
}

std::string_view ipc_type(const IpcMessage& message) { return KINDS[message.index()].type; }

std::optional<IpcMessage> receive_ipc_message(std::string_view text) {
  auto parsed = parse_ipc_message(text);
  if (!parsed) {
    // The precision cuts the quoted text to its first 200 characters, so a long post does not
    // flood the log.
    log::get(LOG_TARGET)->debug("page message refused ({}): {:.200}", parsed.error().reason, text);
    return std::nullopt;
  }
  return std::move(*parsed);
}

}  // namespace tessary::chrome::webview
