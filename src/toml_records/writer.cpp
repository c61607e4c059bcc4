#include "toml_records/writer.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "core/try.h"

namespace tessary::toml_records {

void TomlTable::put(std::string key, TomlValue value) {
  for (auto& entry : entries) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  }
  entries.emplace_back(std::move(key), std::move(value));
}

namespace {

// The longest number, in characters, that the TOML reader accepts.
constexpr std::size_t LONGEST_READABLE_NUMBER = 126;

bool is_table(const TomlValue& value) { return std::holds_alternative<TomlTable>(value.value); }

// A non-empty array whose elements are all tables is written as an array of
// tables.
bool is_array_of_tables(const TomlValue& value) {
  const TomlArray* array = std::get_if<TomlArray>(&value.value);
  if (array == nullptr || array->empty()) return false;
  for (const TomlValue& element : *array) {
    if (!is_table(element)) return false;
  }
  return true;
}

bool is_section(const TomlValue& value) { return is_table(value) || is_array_of_tables(value); }

bool needs_escape(unsigned char byte) { return byte < 0x20 || byte == 0x7F || byte == '"' || byte == '\\'; }

void append_escaped(std::string& out, std::string_view text, bool multi_line) {
  std::size_t plain_start = 0;
  for (std::size_t index = 0; index < text.size(); ++index) {
    char character = text[index];
    unsigned char byte = static_cast<unsigned char>(character);
    if (!needs_escape(byte) || (multi_line && character == '\n')) continue;
    // Runs of characters written as they are go in one piece.
    out.append(text.substr(plain_start, index - plain_start));
    plain_start = index + 1;
    switch (character) {
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += fmt::format("\\u{:04X}", byte);
    }
  }
  out.append(text.substr(plain_start));
}

// Literal strings need no escapes, so they are preferred for text with
// backslashes (paths), provided nothing in it needs an escape and it cannot
// close the literal early.
bool suits_literal_form(std::string_view text) {
  if (text.find('\\') == std::string_view::npos) return false;
  if (text.find("'''") != std::string_view::npos) return false;
  if (!text.empty() && text.back() == '\'') return false;
  for (char character : text) {
    unsigned char byte = static_cast<unsigned char>(character);
    if ((byte < 0x20 && character != '\t' && character != '\n') || byte == 0x7F) return false;
  }
  return true;
}

void append_toml_string(std::string& out, std::string_view text);

// Appends one value as it stands on a key/value line or in an array.
WriteOutcome append_inline_value(std::string& out, const TomlValue& value);

WriteOutcome append_inline_array(std::string& out, const TomlArray& array) {
  if (array.size() <= 1) {
    out += '[';
    if (!array.empty()) {
      if (WriteOutcome outcome = append_inline_value(out, array.front()); !outcome) return outcome;
    }
    out += ']';
    return {};
  }
  out += '[';
  for (const TomlValue& element : array) {
    out += "\n    ";
    if (WriteOutcome outcome = append_inline_value(out, element); !outcome) return outcome;
    out += ',';
  }
  out += "\n]";
  return {};
}

WriteOutcome append_inline_value(std::string& out, const TomlValue& value) {
  if (const auto* text = std::get_if<std::string>(&value.value)) {
    append_toml_string(out, *text);
  } else if (const auto* integer = std::get_if<std::int64_t>(&value.value)) {
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *integer);
    out.append(buffer, end);
  } else if (const auto* number = std::get_if<double>(&value.value)) {
    out += format_toml_float(*number);
  } else if (const auto* flag = std::get_if<bool>(&value.value)) {
    out += *flag ? "true" : "false";
  } else if (const auto* array = std::get_if<TomlArray>(&value.value)) {
    return append_inline_array(out, *array);
  } else {
    // The layout never writes inline tables; no record asks for one.
    return std::unexpected(TomlWriteError{TomlWriteError::Kind::Unsupported, "a table cannot stand inside an array"});
  }
  return {};
}

void append_toml_key(std::string& out, std::string_view key) {
  bool bare = !key.empty();
  for (char character : key) {
    bool allowed = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
                   (character >= '0' && character <= '9') || character == '-' || character == '_';
    bare = bare && allowed;
  }
  if (bare) {
    out += key;
    return;
  }
  out += '"';
  append_escaped(out, key, false);
  out += '"';
}

class Layout {
 public:
  WriteOutcome root(const TomlTable& table) { return body(table, ""); }
  std::string take() { return std::move(out_); }

 private:
  void header(std::string_view open, std::string_view path, std::string_view close) {
    if (!out_.empty()) out_ += '\n';
    out_ += open;
    out_ += path;
    out_ += close;
    out_ += '\n';
  }

  WriteOutcome lines(const TomlTable& table) {
    for (const auto& [key, value] : table.entries) {
      if (is_section(value)) continue;
      append_toml_key(out_, key);
      out_ += " = ";
      if (WriteOutcome outcome = append_inline_value(out_, value); !outcome) return outcome;
      out_ += '\n';
    }
    return {};
  }

  // The table's own lines, then its sub-tables depth first.
  WriteOutcome body(const TomlTable& table, const std::string& path) {
    if (WriteOutcome outcome = lines(table); !outcome) return outcome;
    for (const auto& [key, value] : table.entries) {
      if (!is_section(value)) continue;
      std::string child_path = path;
      if (!child_path.empty()) child_path += '.';
      append_toml_key(child_path, key);
      if (const TomlTable* child = std::get_if<TomlTable>(&value.value)) {
        bool has_own_lines = false;
        for (const auto& entry : child->entries) has_own_lines = has_own_lines || !is_section(entry.second);
        // A table made only of sub-tables is named by their headers.
        if (has_own_lines || child->empty()) header("[", child_path, "]");
        if (WriteOutcome outcome = body(*child, child_path); !outcome) return outcome;
        continue;
      }
      for (const TomlValue& element : std::get<TomlArray>(value.value)) {
        header("[[", child_path, "]]");
        if (WriteOutcome outcome = body(std::get<TomlTable>(element.value), child_path); !outcome) return outcome;
      }
    }
    return {};
  }

  std::string out_;
};

}  // namespace

std::expected<TomlValue, TomlWriteError> u64_value(std::uint64_t value, std::string_view key) {
  if (value > TOML_INTEGER_MAX) {
    return std::unexpected(TomlWriteError{TomlWriteError::Kind::OutOfRange,
                                          fmt::format("u64 value {} of `{}` is out of range", value, key)});
  }
  return TomlValue{static_cast<std::int64_t>(value)};
}

std::expected<std::string, TomlWriteError> render_toml_document(const TomlTable& root) {
  Layout layout;
  TESSARY_TRY(layout.root(root));
  return layout.take();
}

std::string format_toml_float(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  // Fixed notation without a precision gives the shortest digits that read
  // back to the same value, never with an exponent.
  char buffer[400];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string text(buffer, error == std::errc{} ? end : buffer);
  if (text.empty() || text.size() > LONGEST_READABLE_NUMBER) {
    // Only magnitudes far beyond any real figure get here; their plain form
    // could not be read back, and a file the program cannot read again would
    // cost the whole record. The shortest exponent form reads back exactly.
    auto [short_end, short_error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return std::string(buffer, short_error == std::errc{} ? short_end : buffer);
  }
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

std::string format_toml_string(std::string_view text) {
  std::string out;
  append_toml_string(out, text);
  return out;
}

std::string format_toml_key(std::string_view key) {
  std::string out;
  append_toml_key(out, key);
  return out;
}

namespace {

void append_toml_string(std::string& out, std::string_view text) {
  bool multi_line = text.find('\n') != std::string_view::npos;
  if (suits_literal_form(text)) {
    if (multi_line) {
      out += "'''\n";
      out += text;
      out += "'''";
    } else if (text.find('\'') != std::string_view::npos) {
      out += "'''";
      out += text;
      out += "'''";
    } else {
      out += '\'';
      out += text;
      out += '\'';
    }
    return;
  }
  out += multi_line ? "\"\"\"\n" : "\"";
  append_escaped(out, text, multi_line);
  out += multi_line ? "\"\"\"" : "\"";
}

}  // namespace

}  // namespace tessary::toml_records
