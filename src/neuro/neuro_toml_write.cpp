// Writing neuro.toml in the fixed layout of the program's configuration
// files: the root has no key/value lines of its own, so the file is a
// sequence of tables, each with a header, separated by one empty line, keys
// in field order, absent optional values left out.

#include <charconv>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "neuro/neuro_toml.h"

namespace tessary::neuro {
namespace {

// The longest number the TOML reader accepts, in characters.
constexpr std::size_t LONGEST_READABLE_NUMBER = 126;

// A 64-bit float as the shortest decimal that reads back to the same value,
// in plain notation with a fractional part. Only a magnitude so far from any
// real figure that its plain form could not be read back is written with an
// exponent: a file the program cannot read again would cost the whole history.
std::string format_float(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0.0) return std::signbit(value) ? "-0.0" : "0.0";
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string text(buffer, error == std::errc{} ? end : buffer);
  if (text.empty() || text.size() > LONGEST_READABLE_NUMBER) {
    const auto [short_end, short_error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    text.assign(buffer, short_error == std::errc{} ? short_end : buffer);
    return text;
  }
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

std::string format_f32(float value) { return format_float(static_cast<double>(value)); }

void append_escaped(std::string& out, std::string_view text, bool multi_line) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += multi_line ? "\n" : "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += fmt::format("\\u{:04X}", byte);
        } else {
          out += c;
        }
    }
  }
}

// A string value: literal (single-quoted) when it holds a backslash and
// nothing that a literal string cannot carry, basic (double-quoted, escaped)
// otherwise; the multi-line forms when it holds a line feed.
std::string format_string(std::string_view text) {
  const bool multi_line = text.find('\n') != std::string_view::npos;
  bool literal = text.find('\\') != std::string_view::npos &&
                 text.find("'''") == std::string_view::npos &&
                 (text.empty() || text.back() != '\'');
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t' && c != '\n') || byte == 0x7F) literal = false;
  }
  std::string out;
  if (literal) {
    const bool has_quote = text.find('\'') != std::string_view::npos;
    const std::string_view fence = multi_line || has_quote ? "'''" : "'";
    out += fence;
    if (multi_line) out += '\n';
    out += text;
    out += fence;
    return out;
  }
  out += multi_line ? "\"\"\"\n" : "\"";
  append_escaped(out, text, multi_line);
  out += multi_line ? "\"\"\"" : "\"";
  return out;
}

class TableWriter {
 public:
  explicit TableWriter(std::string& out) : out_(out) {}

  void header(std::string_view name) {
    if (!out_.empty()) out_ += '\n';
    out_ += fmt::format("[{}]\n", name);
  }
  void line(std::string_view key, std::string_view value) {
    out_ += key;
    out_ += " = ";
    out_ += value;
    out_ += '\n';
  }
  void line(std::string_view key, std::int64_t value) { line(key, fmt::format("{}", value)); }

 private:
  std::string& out_;
};

}  // namespace

std::string render_neuro_toml(const SessionHistory& history) {
  std::string out;
  TableWriter writer(out);
  if (const auto& session = history.last_session) {
    writer.header("last_session");
    writer.line("date", format_string(session->date));
    writer.line("words_written", std::int64_t{session->words_written});
    writer.line("net_words", std::int64_t{session->net_words});
    writer.line("session_duration_secs", format_float(session->session_duration_secs));
    writer.line("heat_at_close", format_f32(session->heat_at_close));
    writer.line("flow_score", format_f32(session->flow_score));
  }
  writer.header("streak");
  writer.line("current_streak", std::int64_t{history.streak.current_streak});
  if (history.streak.last_streak_date) {
    writer.line("last_streak_date", format_string(*history.streak.last_streak_date));
  }
  writer.line("best_streak", std::int64_t{history.streak.best_streak});
  if (const auto& baseline = history.baseline) {
    writer.header("baseline");
    writer.line("mean_burst_length", format_f32(baseline->mean_burst_length));
    writer.line("burst_length_sd", format_f32(baseline->burst_length_sd));
    writer.line("iki_mean", format_f32(baseline->iki_mean));
    writer.line("iki_variance", format_f32(baseline->iki_variance));
    writer.line("mean_cpm", format_f32(baseline->mean_cpm));
    writer.line("calibration_words", std::int64_t{baseline->calibration_words});
  }
  return out;
}

}  // namespace tessary::neuro
