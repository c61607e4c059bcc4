#include "core/log.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <spdlog/sinks/stdout_color_sinks.h>

namespace tessary::log {
namespace {

// Looked up by a std::string_view without building a std::string.
struct TargetHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view target) const { return std::hash<std::string_view>{}(target); }
};

using LoggerTable = std::unordered_map<std::string, std::shared_ptr<spdlog::logger>, TargetHash, std::equal_to<>>;

// Loggers are looked up on every log call, from any thread, so a lookup takes
// no lock and allocates nothing: it reads the table last published, which is
// never changed once published. A new target (rare: a few dozen in the whole
// program) copies the table under the mutex and publishes the copy; the
// tables it replaces are kept until exit, since a lookup on another thread
// may still be reading one.
struct Registry {
  std::mutex mutex;
  std::string filter;
  bool filter_read = false;
  spdlog::sink_ptr sink;
  std::atomic<const LoggerTable*> table{nullptr};
  std::vector<std::unique_ptr<const LoggerTable>> tables;  // every table published, the last one current
};

Registry& registry() {
  static Registry instance;
  return instance;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool parse_level(std::string_view name, spdlog::level::level_enum& level) {
  struct Entry {
    std::string_view name;
    spdlog::level::level_enum level;
  };
  static constexpr Entry entries[] = {
      {"trace", spdlog::level::trace}, {"debug", spdlog::level::debug},
      {"info", spdlog::level::info},   {"warn", spdlog::level::warn},
      {"error", spdlog::level::err},   {"off", spdlog::level::off},
  };
  for (const Entry& entry : entries) {
    if (entry.name == name) {
      level = entry.level;
      return true;
    }
  }
  return false;
}

bool target_matches(std::string_view directive_target, std::string_view target) {
  if (target.substr(0, directive_target.size()) != directive_target) return false;
  return target.size() == directive_target.size() ||
         target.substr(directive_target.size(), 2) == "::";
}

void read_filter_locked(Registry& reg) {
  const char* value = std::getenv("TESSARY_LOG");
  reg.filter = value != nullptr ? value : "";
  reg.filter_read = true;
  if (!reg.sink) reg.sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
}

}  // namespace

spdlog::level::level_enum level_for(std::string_view filter, std::string_view target) {
  spdlog::level::level_enum result = spdlog::level::warn;
  std::size_t best_length = 0;
  bool have_target_directive = false;
  while (!filter.empty()) {
    std::size_t comma = filter.find(',');
    std::string_view directive = trim(filter.substr(0, comma));
    filter = comma == std::string_view::npos ? std::string_view{} : filter.substr(comma + 1);
    if (directive.empty()) continue;
    std::size_t equals = directive.find('=');
    spdlog::level::level_enum level;
    if (equals == std::string_view::npos) {
      // A bare level is the default for every target; a bare target turns it on fully.
      if (parse_level(directive, level)) {
        if (!have_target_directive) result = level;
      } else if (target_matches(directive, target) && directive.size() >= best_length) {
        result = spdlog::level::trace;
        best_length = directive.size();
        have_target_directive = true;
      }
      continue;
    }
    std::string_view directive_target = trim(directive.substr(0, equals));
    if (!parse_level(trim(directive.substr(equals + 1)), level)) continue;
    if (target_matches(directive_target, target) && directive_target.size() >= best_length) {
      result = level;
      best_length = directive_target.size();
      have_target_directive = true;
    }
  }
  return result;
}

void init() {
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  read_filter_locked(reg);
  // The loggers are shared with every caller that kept one, so a new level
  // reaches them too (spdlog stores the level atomically).
  if (reg.tables.empty()) return;
  for (const auto& [target, logger] : *reg.tables.back()) logger->set_level(level_for(reg.filter, target));
}

std::shared_ptr<spdlog::logger> get(std::string_view target) {
  Registry& reg = registry();
  if (const LoggerTable* table = reg.table.load(std::memory_order_acquire)) {
    auto found = table->find(target);
    if (found != table->end()) return found->second;
  }
  std::lock_guard lock(reg.mutex);
  if (!reg.filter_read) read_filter_locked(reg);
  // Another thread may have added the target while this one waited.
  LoggerTable next;
  if (!reg.tables.empty()) {
    const LoggerTable& current = *reg.tables.back();
    auto found = current.find(target);
    if (found != current.end()) return found->second;
    next = current;
  }
  auto logger = std::make_shared<spdlog::logger>(std::string(target), reg.sink);
  logger->set_level(level_for(reg.filter, target));
  logger->set_pattern("[%Y-%m-%dT%H:%M:%S.%eZ %^%l%$ %n] %v", spdlog::pattern_time_type::utc);
  next.emplace(std::string(target), logger);
  reg.tables.push_back(std::make_unique<const LoggerTable>(std::move(next)));
  reg.table.store(reg.tables.back().get(), std::memory_order_release);
  return logger;
}

}  // namespace tessary::log
