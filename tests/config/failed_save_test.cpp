// A configuration save that fails is not the caller's concern, but it is
// never silent: one error line on the module's log target says why.

#include <gtest/gtest.h>

#include <spdlog/sinks/ringbuffer_sink.h>

#include <functional>
#include <limits>

#include "config/atomic_write.h"
#include "core/log.h"
#include "manuscript/manuscript_config.h"
#include "neuro/history_file.h"
#include "session/session.h"
#include "settings/settings.h"
#include "support/temporary_folder.h"

namespace tessary::config {
namespace {

using testing::read_text_file;
using testing::TemporaryFolder;
using testing::write_text_file;

// The lines one target logs while the object lives, with their level.
class LoggedLines {
 public:
  explicit LoggedLines(std::string_view target)
      : logger_(log::get(target)), sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16)) {
    sink_->set_pattern("%l: %v");
    logger_->sinks().push_back(sink_);
  }
  ~LoggedLines() { std::erase(logger_->sinks(), sink_); }
  LoggedLines(const LoggedLines&) = delete;
  LoggedLines& operator=(const LoggedLines&) = delete;

  std::vector<std::string> lines() const { return sink_->last_formatted(); }

 private:
  std::shared_ptr<spdlog::logger> logger_;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

// A folder holding a file where the target should be: no rename can
// replace it, whoever runs the test.
void block_with_a_folder(const std::filesystem::path& target) {
  std::filesystem::create_directories(target);
  write_text_file(target / "inside", "kept");
}

TEST(FailedSave, LogsOneErrorLineWithTheReason) {
  struct Row {
    const char* name;
    const char* log_target;
    std::filesystem::path file;  // inside the test's folder
    bool blocked;                // else the record cannot be written
    std::function<void(const std::filesystem::path& folder)> save;
    const char* reason;
  };
  session::SessionState unwritable_session;
  unwritable_session.files["/a.md"].cursor_offset = std::numeric_limits<std::uint64_t>::max();
  const Row rows[] = {
      {"settings", "tessary::settings", "settings.toml", true,
       [](const std::filesystem::path& folder) { settings::save_settings(folder, settings::Settings{}); },
       "cannot rename over"},
      {"session", "tessary::session", "session.toml", true,
       [](const std::filesystem::path& folder) { session::save_session(folder, session::SessionState{}); },
       "cannot rename over"},
      {"session that cannot be written as TOML", "tessary::session", "session.toml", false,
       [&](const std::filesystem::path& folder) { session::save_session(folder, unwritable_session); },
       "cannot render"},
      {"manuscript", "tessary::manuscript", "book/tessary/manuscript.toml", true,
       [](const std::filesystem::path& folder) {
         manuscript::save_manuscript_config(manuscript::ManuscriptConfig{}, folder / "book/tessary/manuscript.toml");
       },
       "cannot rename over"},
      {"writing history", "tessary::neuro", "neuro.toml", true,
       [](const std::filesystem::path& folder) { neuro::save_neuro_history(folder, neuro::SessionHistory{}); },
       "cannot rename over"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TemporaryFolder folder;
    const std::filesystem::path target = folder / row.file.string();
    if (row.blocked) block_with_a_folder(target);
    LoggedLines log(row.log_target);
    row.save(folder.path());

    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("error: ")) << lines[0];
    EXPECT_NE(lines[0].find(row.reason), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(target.filename().string()), std::string::npos) << lines[0];
    if (row.blocked) {
      EXPECT_EQ(read_text_file(target / "inside"), "kept");
    } else {
      EXPECT_FALSE(std::filesystem::exists(target));
    }
    // Nothing half-written is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path())) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
  }
}

}  // namespace
}  // namespace tessary::config
