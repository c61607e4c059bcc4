#pragma once
// The program that lays out the PDF writer's markup and renders it: markup
// in, the PDF's bytes or a Format error out. The platform supplies it; tests
// use a fake.

#include <string_view>

#include "export/export_writer.h"

namespace tessary::exporting {

class TypesettingEngine {
 public:
  virtual ~TypesettingEngine() = default;
  virtual ExportBytes typeset(std::string_view markup) = 0;
};

}  // namespace tessary::exporting
