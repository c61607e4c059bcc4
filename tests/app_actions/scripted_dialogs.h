#pragma once
// Dialogs that answer from a script and record what they were asked to show.
// A picker with no scripted answer left fails the test and answers cancel; a
// message dialog with none answers as its close box does (Cancel).

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell/dialogs.h"

namespace tessary::testing {

class ScriptedDialogs final : public platform::Dialogs {
 public:
  using Answer = std::optional<std::filesystem::path>;

  std::optional<std::filesystem::path> open_file(const platform::FileDialogSpec& spec) override {
    open_specs.push_back(spec);
    return next(open_answers, "open");
  }
  std::optional<std::filesystem::path> save_file(const platform::FileDialogSpec& spec) override {
    save_specs.push_back(spec);
    return next(save_answers, "save");
  }
  std::optional<std::filesystem::path> pick_folder(const platform::FileDialogSpec& spec) override {
    folder_specs.push_back(spec);
    return next(folder_answers, "folder");
  }
  platform::DialogResult message(const platform::MessageDialogSpec& spec) override {
    messages.push_back(spec);
    if (message_answers.empty()) return {};
    platform::DialogResult answer = message_answers.front();
    message_answers.pop_front();
    return answer;
  }
  void open_url(const std::string& target) override { urls.push_back(target); }

  std::deque<Answer> open_answers;
  std::deque<Answer> save_answers;
  std::deque<Answer> folder_answers;
  std::deque<platform::DialogResult> message_answers;

  std::vector<platform::FileDialogSpec> open_specs;
  std::vector<platform::FileDialogSpec> save_specs;
  std::vector<platform::FileDialogSpec> folder_specs;
  std::vector<platform::MessageDialogSpec> messages;
  std::vector<std::string> urls;

 private:
  static Answer next(std::deque<Answer>& answers, const char* kind) {
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected " << kind << " dialog";
      return std::nullopt;
    }
    Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace tessary::testing
