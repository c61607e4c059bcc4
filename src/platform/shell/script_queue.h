#pragma once
// Scripts the program runs in a page. A web view loses a script run before
// its page has loaded, so such scripts wait here and run in order once the
// load has finished. A new load drops what waited for the old page, and a
// view that is gone drops everything.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessary::platform {

class ScriptQueue {
 public:
  // The program starts loading a new page.
  void load_started() {
    loaded_ = false;
    waiting_.clear();
  }
  // The page has loaded: what waited, in order, to run now.
  std::vector<std::string> load_finished() {
    loaded_ = true;
    return std::exchange(waiting_, {});
  }
  // The script to run now, or none when it waits for the load.
  std::optional<std::string> submit(std::string script) {
    if (gone_) return std::nullopt;
    if (loaded_) return script;
    waiting_.push_back(std::move(script));
    return std::nullopt;
  }
  // The view is gone: nothing runs any more.
  void drop() {
    gone_ = true;
    loaded_ = false;
    waiting_.clear();
  }
  std::size_t waiting() const { return waiting_.size(); }

 private:
  bool loaded_ = false;
  bool gone_ = false;
  std::vector<std::string> waiting_;
};

}  // namespace tessary::platform
