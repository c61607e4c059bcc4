/*
 * Reads the manifest from JSON text, writes it back, and judges whether an address may be opened.
 * deserialize_manifest lets the JSON parser drive ManifestReader, whose callbacks track the
 * nesting depth and the field the next value belongs to. The first failure is kept and stops the
 * parse. finish must come last: it turns the collected state into a Manifest or an error text.
 */
#include "update/manifest.h"

#include <array>
#include <cstdint>
#include <memory>

#include <curl/curl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace tessary::update {
namespace {

constexpr std::string_view EXPECTED = "struct Manifest";

// The order matters: the first four values index FIELD_NAMES and seen_ and are also the positions
// in the array form. Unknown has no name and must stay last.
enum class Field : std::uint8_t { Version, Url, NotesUrl, MinOs, Unknown };
constexpr std::array<std::string_view, 4> FIELD_NAMES = {"version", "url", "notes_url", "min_os"};

Field field_named(std::string_view name) {
  for (std::size_t i = 0; i < FIELD_NAMES.size(); ++i) {
    if (FIELD_NAMES[i] == name) return static_cast<Field>(i);
  }
  return Field::Unknown;
}

bool is_required(Field field) { return field == Field::Version || field == Field::Url; }

// Reads the manifest as the parser walks it, so that a key given twice can
// be told (a DOM would keep only one of them) and the array form checked by
// position.
class ManifestReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  using json = nlohmann::json;

  std::optional<std::string> error;

  // Call it once, after the parse, since it moves the manifest out.
  std::expected<Manifest, std::string> finish() {
    // An earlier failure goes first: a stopped parse leaves fields unseen, and reporting those as
    // missing would mislead.
    if (error) return std::unexpected(*error);
    for (std::size_t i = 0; i < FIELD_NAMES.size(); ++i) {
      // Presence is tested, not content: an empty version passes, while an empty url fails the
      // address test below.
      if (is_required(static_cast<Field>(i)) && !seen_[i]) {
        return std::unexpected(fmt::format("missing field `{}` in {}", FIELD_NAMES[i], EXPECTED));
      }
    }
    if (!is_openable_update_url(manifest_.url)) {
      return std::unexpected(fmt::format("invalid value: \"url\" is not an https address, expected {}", EXPECTED));
    }
    return std::move(manifest_);
  }

  bool null() override { return scalar("null", nullptr); }
  bool boolean(bool) override { return scalar("boolean", nullptr); }
  bool number_integer(number_integer_t) override { return scalar("integer", nullptr); }
  bool number_unsigned(number_unsigned_t) override { return scalar("integer", nullptr); }
  bool number_float(number_float_t, const string_t&) override { return scalar("floating point", nullptr); }
  bool string(string_t& value) override { return scalar("string", &value); }
  bool binary(binary_t&) override { return scalar("bytes", nullptr); }

  bool start_object(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(true); }
  bool end_array() override {
    // Only the closing of the top-level array is counted. Three values leave next_index_ at 3 and
    // fail, so absent optional values must be written as null in this form.
    if (depth_ == 1 && top_is_array_ && next_index_ != FIELD_NAMES.size()) {
      return fail(fmt::format("invalid length {}, expected {} with 4 elements", next_index_, EXPECTED));
    }
    return close();
  }

  bool key(string_t& name) override {
    if (depth_ != 1) return true;  // inside an ignored value
    current_ = field_named(name);
    if (current_ == Field::Unknown) return true;
    const auto index = static_cast<std::size_t>(current_);
    // Marked when the key is read, so a repeat fails whatever its value is. Unknown keys have
    // already returned and may repeat.
    if (seen_[index]) return fail(fmt::format("duplicate field `{}` in {}", FIELD_NAMES[index], EXPECTED));
    seen_[index] = true;
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
    if (!error) error = fmt::format("{} at byte {}, expected {}", ex.what(), position, EXPECTED);
    return false;
  }

 private:
  bool fail(std::string message) {
    if (!error) error = std::move(message);
    return false;
  }

  // The field the next value at depth 1 belongs to.
  std::optional<Field> field_for_value() {
    if (top_is_array_) {
      if (next_index_ >= FIELD_NAMES.size()) return std::nullopt;
      const auto field = static_cast<Field>(next_index_);
      // Each call uses up a position, so it must be made exactly once per value; a second call
      // would shift the fields that follow.
      seen_[next_index_++] = true;
      return field;
    }
    return current_;
  }

  bool open(bool array) {
    if (depth_ == 0) {
      // The outermost bracket decides between the object and the array form.
      top_is_array_ = array;
      depth_ = 1;
      return true;
    }
    if (depth_ == 1) {
      const std::optional<Field> field = field_for_value();
      if (!field) return fail(fmt::format("trailing elements, expected {} with 4 elements", EXPECTED));
      // No known field takes a container. One under an unknown key raises the depth to 2 instead,
      // where keys and scalars are ignored until close brings it back to 1.
      if (*field != Field::Unknown) return wrong_type(*field, array ? "sequence" : "map");
    }
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    return true;
  }

  // The field must not be Unknown, which would index past the end of FIELD_NAMES.
  bool wrong_type(Field field, std::string_view found) {
    return fail(fmt::format("invalid type: {} for `{}`, expected {}", found, FIELD_NAMES[static_cast<std::size_t>(field)],
                            EXPECTED));
  }

  // text is set for strings only; for other scalars kind alone decides and names the type in the
  // error.
  bool scalar(std::string_view kind, string_t* text) {
    if (depth_ == 0) return fail(fmt::format("invalid type: {}, expected {}", kind, EXPECTED));
    if (depth_ > 1) return true;
    const std::optional<Field> field = field_for_value();
    if (!field) return fail(fmt::format("trailing elements, expected {} with 4 elements", EXPECTED));
    const bool nullable = *field == Field::NotesUrl || *field == Field::MinOs;
    switch (*field) {
      case Field::Unknown:
        return true;
      case Field::Version:
      case Field::Url:
      case Field::NotesUrl:
      case Field::MinOs:
        break;
    }
    if (text == nullptr) {
      // Null leaves the optional empty, whereas an empty string is stored as a present value.
      if (kind == "null" && nullable) return true;
      return wrong_type(*field, kind);
    }
    // The parser allows its string to be moved from.
    std::string value = std::move(*text);
    switch (*field) {
      case Field::Version: manifest_.version = std::move(value); break;
      case Field::Url: manifest_.url = std::move(value); break;
      case Field::NotesUrl: manifest_.notes_url = std::move(value); break;
      case Field::MinOs: manifest_.min_os = std::move(value); break;
      case Field::Unknown: break;
    }
    return true;
  }

  Manifest manifest_;
  std::array<bool, 4> seen_{};
  std::size_t depth_ = 0;
  bool top_is_array_ = false;
  // Set by key and used for the value after it; the array form goes by next_index_ instead.
  Field current_ = Field::Unknown;
  std::size_t next_index_ = 0;
};

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};

std::unique_ptr<char, CurlTextDeleter> url_part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return nullptr;
  return std::unique_ptr<char, CurlTextDeleter>(text);
}

}  // namespace

std::expected<Manifest, std::string> deserialize_manifest(std::string_view json) {
  ManifestReader reader;
  // The last argument is strict mode: anything but white space after the document is an error.
  const bool parsed = nlohmann::json::sax_parse(json, &reader, nlohmann::json::input_format_t::json, true);
  // Makes sure a failed parse always has an error, or finish could accept what was read before it
  // stopped.
  if (!parsed && !reader.error) reader.error = fmt::format("unreadable JSON, expected {}", EXPECTED);
  return reader.finish();
}

std::string serialize_manifest(const Manifest& manifest) {
  // This object type sorts its keys, so min_os is written first; the reader goes by name, so the
  // order is harmless.
  nlohmann::json object = nlohmann::json::object();
  object["version"] = manifest.version;
  object["url"] = manifest.url;
  object["notes_url"] = manifest.notes_url ? nlohmann::json(*manifest.notes_url) : nlohmann::json(nullptr);
  object["min_os"] = manifest.min_os ? nlohmann::json(*manifest.min_os) : nlohmann::json(nullptr);
  // Invalid UTF-8 cannot come out of the reader; replace rather than throw all the same.
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool is_openable_update_url(std::string_view url) {
  for (const char c : url) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and count as a control
    // character without this conversion.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return false;
  }
  if (url.empty()) return false;
  const std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
  if (!handle) return false;
  const std::string text(url);
  // Without flags libcurl does not guess a scheme, so an address lacking one is refused. The loop
  // above has ruled out NUL bytes, so c_str() shows the whole address.
  if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
  const auto scheme = url_part(handle.get(), CURLUPART_SCHEME);
  const auto host = url_part(handle.get(), CURLUPART_HOST);
  return scheme && std::string_view(scheme.get()) == "https" && host && *host.get() != '\0';
}

}  // namespace tessary::update
