/*
 * Hands the session history to the shared record reader and writer and returns their results or
 * errors unchanged, adding no checks.
 */
#include "neuro/detail/neuro_toml.h"

#include "neuro/history_file.h"

namespace tessary::neuro {

std::expected<SessionHistory, toml_records::TomlReadError> parse_neuro_toml(std::string_view text) {
  return toml_records::read_toml_record<SessionHistory>(text);
}

std::expected<std::string, toml_records::TomlWriteError> render_neuro_toml(const SessionHistory& history) {
  return toml_records::render_toml_record(history);
}

}  // namespace tessary::neuro
