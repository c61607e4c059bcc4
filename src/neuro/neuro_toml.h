#pragma once
// neuro.toml as text: the SessionHistory record read from and written to the
// configuration file's TOML form. Each nested record is a table named after
// its field; the writer lays the file out in the fixed multi-line layout of
// the program's configuration files, so a file written by the program reads
// back to the same record and writes back to the same bytes.

#include <expected>
#include <string>
#include <string_view>

#include "neuro/history.h"

namespace tessary::neuro {

struct NeuroTomlError {
  std::string message;
};

// Reads the whole text. Unknown keys are ignored; a syntax error, a key given
// twice, a missing required key or a value of the wrong kind fails the whole
// text.
std::expected<SessionHistory, NeuroTomlError> parse_neuro_toml(std::string_view text);

// The file text of a history.
std::string render_neuro_toml(const SessionHistory& history);

}  // namespace tessary::neuro
