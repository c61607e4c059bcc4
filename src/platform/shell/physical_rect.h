#pragma once

#include <cstdint>

namespace tessary::platform {

// A rectangle on the desktop: position and size.
struct PhysicalRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const PhysicalRect&) const = default;
};

}  // namespace tessary::platform
