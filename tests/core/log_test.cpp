// The TESSARY_LOG filter and the loggers handed out per target.
#include "core/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tessary::log {
namespace {

using spdlog::level::level_enum;

TEST(LogFilter, LevelForEachTarget) {
  struct Case {
    const char* filter;
    const char* target;
    level_enum expected;
  };
  const Case cases[] = {
      // Without a filter, or with nothing usable in it, everything is at warn.
      {"", "tessary::theme", spdlog::level::warn},
      {" , ,", "tessary::theme", spdlog::level::warn},
      // A bare level applies to every target.
      {"trace", "tessary::theme", spdlog::level::trace},
      {"debug", "tessary::document::style", spdlog::level::debug},
      {"info", "tessary", spdlog::level::info},
      {"error", "tessary::theme", spdlog::level::err},
      {"off", "tessary::theme", spdlog::level::off},
      // A directive covers its target and the targets below it.
      {"warn,tessary::theme=trace", "tessary::theme", spdlog::level::trace},
      {"warn,tessary::theme=trace", "tessary::theme::user", spdlog::level::trace},
      {"warn,tessary::theme=trace", "tessary::document", spdlog::level::warn},
      // ... but only at a "::" boundary.
      {"tessary::theme=trace", "tessary::themes", spdlog::level::warn},
      {"tessary::the=trace", "tessary::theme", spdlog::level::warn},
      {"tessary::theme::=trace", "tessary::theme", spdlog::level::warn},
      // The longest matching directive wins, wherever it stands.
      {"tessary=info,tessary::document=debug,tessary::document::style=error", "tessary::document::style",
       spdlog::level::err},
      {"tessary::document::style=error,tessary::document=debug,tessary=info", "tessary::document::reorder",
       spdlog::level::debug},
      {"tessary::document=debug,tessary=info", "tessary::theme", spdlog::level::info},
      // Of two directives for the same target, the later one wins.
      {"tessary::theme=debug,tessary::theme=error", "tessary::theme", spdlog::level::err},
      // A target directive beats a bare level, before or after it.
      {"tessary::theme=debug,error", "tessary::theme", spdlog::level::debug},
      {"error,tessary::theme=debug", "tessary::theme", spdlog::level::debug},
      {"tessary::theme=debug,error", "tessary::document", spdlog::level::err},
      // A bare target turns it on fully.
      {"tessary::theme", "tessary::theme::user", spdlog::level::trace},
      {"tessary::theme", "tessary::document", spdlog::level::warn},
      // Bad directives are ignored; the good ones around them still count.
      {"tessary::theme=loud", "tessary::theme", spdlog::level::warn},
      {"verbose", "tessary::theme", spdlog::level::warn},
      {"tessary::theme=loud,info", "tessary::theme", spdlog::level::info},
      {"DEBUG", "tessary::theme", spdlog::level::warn},
      {"tessary::theme=debug=error", "tessary::theme", spdlog::level::warn},
      // Spaces and tabs around directives, targets and levels do not matter.
      {"  debug ", "tessary::theme", spdlog::level::debug},
      {" info ,\ttessary::theme = trace\t", "tessary::theme", spdlog::level::trace},
      {" info ,\ttessary::theme = trace\t", "tessary::document", spdlog::level::info},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(level_for(c.filter, c.target), c.expected) << "filter \"" << c.filter << "\", target " << c.target;
  }
}

// Sets TESSARY_LOG for one test and re-reads the filter; both are undone at
// the end.
class FilterScope {
 public:
  explicit FilterScope(const char* filter) {
    if (const char* old = std::getenv("TESSARY_LOG")) previous_ = old;
    ::setenv("TESSARY_LOG", filter, 1);
    init();
  }
  ~FilterScope() {
    if (previous_) {
      ::setenv("TESSARY_LOG", previous_->c_str(), 1);
    } else {
      ::unsetenv("TESSARY_LOG");
    }
    init();
  }

 private:
  std::optional<std::string> previous_;
};

TEST(LogTargets, OneLoggerPerTargetWhoseLevelFollowsTheFilter) {
  auto cached = get("tessary::log_test::cached");
  EXPECT_EQ(get("tessary::log_test::cached"), cached);
  EXPECT_NE(get("tessary::log_test::other"), cached);
  EXPECT_EQ(cached->name(), "tessary::log_test::cached");
  {
    // Re-reading the filter reaches loggers that callers already keep.
    FilterScope scope("warn,tessary::log_test=trace,tessary::log_test::other=error");
    EXPECT_EQ(cached->level(), spdlog::level::trace);
    EXPECT_EQ(get("tessary::log_test::other")->level(), spdlog::level::err);
    // A target first asked for after the filter changed starts at its level.
    EXPECT_EQ(get("tessary::log_test::later")->level(), spdlog::level::trace);
  }
  EXPECT_EQ(cached->level(), level_for(std::getenv("TESSARY_LOG") ? std::getenv("TESSARY_LOG") : "",
                                       "tessary::log_test::cached"));
}

}  // namespace
}  // namespace tessary::log
