#pragma once
// Shared helpers of the rhythm tests: a history kept in memory and a capture
// of the log lines of one target.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/log.h"
#include "support/log_capture.h"
#include "neuro/history_store.h"

namespace tessary::neuro::testing {

class MemoryStore final : public HistoryStore {
 public:
  SessionHistory stored;
  int saves = 0;

  SessionHistory load() override { return stored; }
  void save(const SessionHistory& history) override {
    stored = history;
    ++saves;
  }
};

// Collects the messages a target logs while it lives, at info level and up,
// without their level.
class LogCapture : public tessary::testing::TargetLogCapture {
 public:
  explicit LogCapture(std::string_view target) : TargetLogCapture(target, "%v") {}
};

// A wall-clock instant at midnight UTC of a day number plus some seconds.
inline WallInstant utc_day(std::int64_t day_number, std::int64_t extra_seconds = 0) {
  return WallInstant{} + std::chrono::seconds(day_number * 86400 + extra_seconds);
}

inline std::chrono::nanoseconds secs(double seconds) {
  return std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9 + (seconds >= 0 ? 0.5 : -0.5)));
}

}  // namespace tessary::neuro::testing
