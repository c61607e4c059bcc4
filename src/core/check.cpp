#include "core/check.h"

#include "core/log.h"

namespace tessary {

void report_precondition_failure(std::string_view target, std::string_view what,
                                 std::string_view function) {
  log::get(target)->error("refused {}: precondition failed: {}", function, what);
}

}  // namespace tessary
