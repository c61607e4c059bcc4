#pragma once
// Time sources. Code with timing rules (undo grouping, rhythm, autosave)
// takes a Clock so that tests can move time by hand instead of sleeping.

#include <chrono>

namespace tessary {

using SteadyInstant = std::chrono::steady_clock::time_point;
using WallInstant = std::chrono::system_clock::time_point;

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time, for intervals.
  virtual SteadyInstant steady_now() const = 0;
  // Calendar time, for dates and timestamps.
  virtual WallInstant wall_now() const = 0;
};

// The real clocks of the machine.
class SystemClock final : public Clock {
 public:
  SteadyInstant steady_now() const override { return std::chrono::steady_clock::now(); }
  WallInstant wall_now() const override { return std::chrono::system_clock::now(); }
  // One shared instance for code that has no clock handed to it.
  static const SystemClock& instance() {
    static const SystemClock clock;
    return clock;
  }
};

// A clock that only moves when told to.
class FakeClock final : public Clock {
 public:
  FakeClock() = default;
  explicit FakeClock(WallInstant wall) : wall_(wall) {}

  SteadyInstant steady_now() const override { return steady_; }
  WallInstant wall_now() const override { return wall_; }

  template <class Rep, class Period>
  void advance(std::chrono::duration<Rep, Period> by) {
    steady_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(by);
    wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(by);
  }
  void set_wall(WallInstant wall) { wall_ = wall; }

 private:
  SteadyInstant steady_{std::chrono::hours(1)};
  WallInstant wall_{};
};

}  // namespace tessary
