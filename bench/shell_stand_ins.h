#pragma once
// What the shell benchmarks give the application state in place of the
// desktop: no history on disk, dialogs that are cancelled at once, an empty
// clipboard; and the percentile of a set of samples.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/shared/clipboard_provider.h"
#include "neuro/history_store.h"
#include "platform/shell/dialogs.h"

namespace tessary::bench {

class NoHistory final : public neuro::HistoryStore {
 public:
  neuro::SessionHistory load() override { return {}; }
  void save(const neuro::SessionHistory&) override {}
};

// Every dialog is cancelled at once.
class NoDialogs final : public platform::Dialogs {
 public:
  std::optional<std::filesystem::path> open_file(const platform::FileDialogSpec&) override { return std::nullopt; }
  std::optional<std::filesystem::path> save_file(const platform::FileDialogSpec&) override { return std::nullopt; }
  std::optional<std::filesystem::path> pick_folder(const platform::FileDialogSpec&) override { return std::nullopt; }
  platform::DialogResult message(const platform::MessageDialogSpec&) override {
    return {platform::DialogResultKind::Cancel, {}};
  }
  void open_url(const std::string&) override {}
};

class NoClipboard final : public editor::ClipboardProvider {
 public:
  std::optional<std::string> get_text() override { return std::nullopt; }
  void set_text(std::string_view) override {}
};

inline double percentile(std::vector<double> samples, double fraction) {
  if (samples.empty()) return 0;
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1));
  std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end());
  return samples[at];
}

}  // namespace tessary::bench
