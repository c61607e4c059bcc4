/*
 * Runs each field's own writer over one type-erased record, in order; the first error discards the
 * partly built table.
 */
#include "toml_records/record.h"

namespace tessary::toml_records {

std::expected<TomlTable, TomlWriteError> write_fields(std::span<const Field> fields, const void* record) {
  TomlTable table;
  table.entries.reserve(fields.size());
  for (const Field& field : fields) {
    TESSARY_TRY(field.write(table, field.key, record));
  }
  return table;
}

}  // namespace tessary::toml_records
