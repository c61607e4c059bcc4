#pragma once
// Shared helpers of the rhythm tests: a history kept in memory and a capture
// of the log lines of one target.

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <spdlog/sinks/ostream_sink.h>

#include "core/clock.h"
#include "core/log.h"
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

// Collects the messages a target logs while it lives, at info level and up.
class LogCapture {
 public:
  explicit LogCapture(std::string_view target)
      : logger_(log::get(target)), sink_(std::make_shared<spdlog::sinks::ostream_sink_st>(stream_)) {
    sink_->set_pattern("%v");
    previous_level_ = logger_->level();
    logger_->set_level(spdlog::level::info);
    logger_->sinks().push_back(sink_);
  }
  ~LogCapture() {
    auto& sinks = logger_->sinks();
    std::erase(sinks, sink_);
    logger_->set_level(previous_level_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    std::string text = stream_.str();
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      result.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return result;
  }

 private:
  std::shared_ptr<spdlog::logger> logger_;
  std::ostringstream stream_;
  std::shared_ptr<spdlog::sinks::ostream_sink_st> sink_;
  spdlog::level::level_enum previous_level_;
};

// A wall-clock instant at midnight UTC of a day number plus some seconds.
inline WallInstant utc_day(std::int64_t day_number, std::int64_t extra_seconds = 0) {
  return WallInstant{} + std::chrono::seconds(day_number * 86400 + extra_seconds);
}

inline std::chrono::nanoseconds secs(double seconds) {
  return std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9 + (seconds >= 0 ? 0.5 : -0.5)));
}

}  // namespace tessary::neuro::testing
