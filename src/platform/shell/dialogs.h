#pragma once
// Native dialogs: file pickers and message dialogs with custom buttons. They
// block the UI thread in a nested loop of the window system until answered;
// that loop never calls back into the application.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessary::platform {

struct FileFilter {
  std::string label;
  std::vector<std::string> extensions;  // without the dot
};

struct FileDialogSpec {
  std::string title;
  std::vector<FileFilter> filters;
  std::optional<std::string> proposed_name;
  std::optional<std::filesystem::path> folder;
  // The save form asks before replacing an existing file.
  bool confirm_overwrite = true;
};

enum class DialogLevel : unsigned char { Information, Warning, Error };
enum class DialogButtonsKind : unsigned char { Ok, OkCancelCustom, YesNoCancelCustom };

struct DialogButtons {
  DialogButtonsKind kind = DialogButtonsKind::Ok;
  // The custom labels, in the kind's order (confirm, cancel / yes, no, cancel).
  std::vector<std::string> labels;
};

struct MessageDialogSpec {
  std::string title;
  std::string description;
  DialogLevel level = DialogLevel::Information;
  DialogButtons buttons;
  // The custom button that Enter answers and that has the focus, by its
  // place among the labels; a question that can come up while the writer
  // types defaults to the answer that changes nothing.
  std::size_t default_button = 0;
  // Transient and modal for the main window when it exists.
  bool parented = false;
};

enum class DialogResultKind : unsigned char { Yes, No, Ok, Cancel, Custom };
struct DialogResult {
  DialogResultKind kind = DialogResultKind::Cancel;
  std::string label;  // Custom: the pressed button's label
  // Custom: the pressed button's position among the labels. Telling the
  // answer by position holds even when two translated labels are equal.
  std::size_t index = 0;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual std::optional<std::filesystem::path> open_file(const FileDialogSpec& spec) = 0;
  virtual std::optional<std::filesystem::path> save_file(const FileDialogSpec& spec) = 0;
  virtual std::optional<std::filesystem::path> pick_folder(const FileDialogSpec& spec) = 0;
  // Escape or the close box answers Cancel.
  virtual DialogResult message(const MessageDialogSpec& spec) = 0;
  // Hands a URL or a file to the desktop's default handler, without a shell.
  virtual void open_url(const std::string& target) = 0;
};

}  // namespace tessary::platform
