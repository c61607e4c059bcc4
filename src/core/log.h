#pragma once
// Logging: one spdlog logger per target ("tessary::document::style", ...),
// all writing to one stderr sink. The level of each target comes from the
// environment variable TESSARY_LOG, read once:
//   TESSARY_LOG=debug                         every target at debug
//   TESSARY_LOG=warn,tessary::theme=trace     warn, but the theme at trace
// A directive "target=level" applies to that target and to every target below
// it ("tessary::chronicle" covers "tessary::chronicle::thread"); the longest
// matching directive wins. Without the variable the level is warn.

#include <memory>
#include <string_view>

#include <spdlog/spdlog.h>

namespace tessary::log {

// Reads TESSARY_LOG and prepares the shared sink. Calling it again re-reads
// the filter; loggers already handed out keep working.
void init();

// The logger of a target, created on first use. Safe from any thread; once
// the target has a logger, the lookup takes no lock and allocates nothing.
std::shared_ptr<spdlog::logger> get(std::string_view target);

// The level the filter gives a target.
spdlog::level::level_enum level_for(std::string_view filter, std::string_view target);

}  // namespace tessary::log
