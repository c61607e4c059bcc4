#pragma once
// Collects what one log target writes while the capture lives, at info level
// and up (or from the level given), one message a line ("level message"
// unless another spdlog pattern is given).

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/sinks/ostream_sink.h>

#include "core/log.h"

namespace tessary::testing {

class TargetLogCapture {
 public:
  explicit TargetLogCapture(std::string_view target, const std::string& pattern = "%l %v",
                            spdlog::level::level_enum level = spdlog::level::info)
      : logger_(log::get(target)), sink_(std::make_shared<spdlog::sinks::ostream_sink_st>(stream_)) {
    sink_->set_pattern(pattern);
    previous_level_ = logger_->level();
    logger_->set_level(level);
    logger_->sinks().push_back(sink_);
  }
  ~TargetLogCapture() {
    std::erase(logger_->sinks(), sink_);
    logger_->set_level(previous_level_);
  }
  TargetLogCapture(const TargetLogCapture&) = delete;
  TargetLogCapture& operator=(const TargetLogCapture&) = delete;

  // One line per message, in the pattern's form.
  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    std::istringstream in(stream_.str());
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }

 private:
  std::shared_ptr<spdlog::logger> logger_;
  std::ostringstream stream_;
  std::shared_ptr<spdlog::sinks::ostream_sink_st> sink_;
  spdlog::level::level_enum previous_level_;
};

}  // namespace tessary::testing
