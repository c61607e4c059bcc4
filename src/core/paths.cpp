#include "core/paths.h"

namespace tessary {
namespace {

// Skips the components that do not change which file a path names.
bool ignorable(const std::filesystem::path& component) {
  const auto& text = component.native();
  return text.empty() || text == ".";
}

}  // namespace

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  auto ai = a.begin();
  auto bi = b.begin();
  for (;;) {
    while (ai != a.end() && ignorable(*ai)) ++ai;
    while (bi != b.end() && ignorable(*bi)) ++bi;
    if (ai == a.end() || bi == b.end()) return ai == a.end() && bi == b.end();
    if (ai->native() != bi->native()) return false;
    ++ai;
    ++bi;
  }
}

}  // namespace tessary
