#pragma once
// Animated values: a constant, an eased transition between two values, or a
// keyframed curve of up to eight keys sampled as a uniform Catmull-Rom
// spline. `Tween` animates a scalar, `Tween3` a three-component value such as
// an RGB colour; the variant index is the kind (0 constant, 1 eased,
// 2 keyframes). Both are plain values, kept inside effect records.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "fx/tween/easing.h"

namespace tessary::fx {

using Vec3 = std::array<float, 3>;

inline constexpr std::size_t MAX_KEYFRAMES = 8;

template <class Value>
struct Constant {
  Value value{};
};

template <class Value>
struct Eased {
  Value from{};
  Value to{};
  Easing easing = ease_out_cubic;
};

template <class Value>
struct Keyframe {
  float time = 0.0f;
  Value value{};
};

// Between one and eight keys at increasing times. The count can only come
// from the factories, which refuse an empty or too long list, so sampling
// never meets a count it cannot index.
template <class Value>
class Keyframes {
 public:
  template <std::size_t N>
  static Keyframes from(const std::array<Keyframe<Value>, N>& keys) {
    static_assert(N >= 1 && N <= MAX_KEYFRAMES, "a keyframed curve holds 1 to 8 keys");
    return Keyframes(std::span<const Keyframe<Value>>(keys));
  }
  // For a list whose length is only known at run time: nothing when it is
  // empty or longer than eight keys.
  static std::optional<Keyframes> from_keys(std::span<const Keyframe<Value>> keys) {
    if (keys.empty() || keys.size() > MAX_KEYFRAMES) return std::nullopt;
    return Keyframes(keys);
  }

  std::uint8_t count() const { return count_; }
  const std::array<float, MAX_KEYFRAMES>& times() const { return times_; }
  const std::array<Value, MAX_KEYFRAMES>& values() const { return values_; }

 private:
  explicit Keyframes(std::span<const Keyframe<Value>> keys) : count_(static_cast<std::uint8_t>(keys.size())) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      times_[i] = keys[i].time;
      values_[i] = keys[i].value;
    }
  }

  std::array<float, MAX_KEYFRAMES> times_{};
  std::array<Value, MAX_KEYFRAMES> values_{};
  std::uint8_t count_ = 1;
};

using Tween = std::variant<Constant<float>, Eased<float>, Keyframes<float>>;
using Tween3 = std::variant<Constant<Vec3>, Eased<Vec3>, Keyframes<Vec3>>;

// An eased tween passes t to its easing unclamped: the caller clamps.
float sample_tween(const Tween& tween, float t);
Vec3 sample_tween3(const Tween3& tween, float t);

}  // namespace tessary::fx
