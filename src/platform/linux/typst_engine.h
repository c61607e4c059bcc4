#pragma once
// The typesetting engine of the PDF export: the typst program, run once per
// export in a private temporary folder, without a shell, with nothing of the
// program's environment or descriptors, its own fonts only, and a time-out
// after which its whole process group is killed.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "export/typesetting_engine.h"

namespace tessary::platform {

inline constexpr std::chrono::seconds TYPST_TIMEOUT{120};

class TypstEngine final : public exporting::TypesettingEngine {
 public:
  // `program` none: the environment variable TESSARY_TYPST, else the path
  // the build recorded.
  explicit TypstEngine(std::optional<std::filesystem::path> program = std::nullopt,
                       std::chrono::milliseconds timeout = TYPST_TIMEOUT);

  exporting::ExportBytes typeset(std::string_view markup) override;

  // The peak resident memory of the last compilation's process, in KiB (0
  // before the first).
  long last_peak_resident_kib() const { return last_peak_resident_kib_; }

 private:
  std::filesystem::path program_;
  std::chrono::milliseconds timeout_;
  long last_peak_resident_kib_ = 0;
};

// The program a default engine runs.
std::filesystem::path default_typst_program();

}  // namespace tessary::platform
