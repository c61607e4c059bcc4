/*
 * Gives each kind of page message a struct and gathers them in one variant, which
 * parse_ipc_message fills from a posted text. Each struct carries its own wire description, so the
 * parser and the writer need no code per kind: they walk KEYS and fields() side by side with one
 * index. A new kind therefore needs its struct, a place in the variant and a new count in the
 * assertion below it. receive_ipc_message wraps the parser for a caller that only wants a message
 * or nothing.
 */
#pragma once
// The messages a panel page posts to the program: one JSON object whose
// "type" names the kind (or an array whose first element does), the other
// members being the kind's fields. Parsing is all or nothing and never
// throws; a refused text says why, for the developer's log.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

namespace tessary::chrome::webview {

namespace ipc {

// Each kind: its "type" string, its keys in field order, and `fields()`
// giving the fields in that order. The order matters for the array form.
#define TESSARY_IPC_KIND(Name, type_name)              \
  static constexpr std::string_view TYPE = type_name;  \
  bool operator==(const Name&) const = default

// The other kinds follow this pattern. fields() returns references into the object, so assigning
// through the tuple changes the message itself, and the tuple must not outlive it. KEYS[0] belongs
// to element 0 of the tuple, and so on; the two lists must keep the same length and order.
struct QueryChanged {
  TESSARY_IPC_KIND(QueryChanged, "queryChanged");
  static constexpr std::array<std::string_view, 1> KEYS{"query"};
  std::string query;
  auto fields() { return std::tie(query); }
};
// With no keys the array form is the tag alone, ["findNext"], and one more element is refused. The
// object form passes over members it does not know, so {"type":"findNext","x":1} is accepted.
struct FindNext {
  TESSARY_IPC_KIND(FindNext, "findNext");
  static constexpr std::array<std::string_view, 0> KEYS{};
  auto fields() { return std::tie(); }
};
struct FindPrevious {
  TESSARY_IPC_KIND(FindPrevious, "findPrevious");
  static constexpr std::array<std::string_view, 0> KEYS{};
  auto fields() { return std::tie(); }
};
struct FindDismiss {
  TESSARY_IPC_KIND(FindDismiss, "findDismiss");
  static constexpr std::array<std::string_view, 0> KEYS{};
  auto fields() { return std::tie(); }
};
struct ThemeChanged {
  TESSARY_IPC_KIND(ThemeChanged, "themeChanged");
  static constexpr std::array<std::string_view, 1> KEYS{"index"};
  // Checked only against the range of std::size_t: -1 and 1.0 are refused, but 9999 passes.
  // Whoever uses it must compare it with the length of its own list.
  std::size_t index = 0;
  auto fields() { return std::tie(index); }
};
struct TextSizeChanged {
  TESSARY_IPC_KIND(TextSizeChanged, "textSizeChanged");
  static constexpr std::array<std::string_view, 1> KEYS{"index"};
  std::size_t index = 0;
  auto fields() { return std::tie(index); }
};
struct SceneDividerChanged {
  TESSARY_IPC_KIND(SceneDividerChanged, "sceneDividerChanged");
  static constexpr std::array<std::string_view, 1> KEYS{"enabled"};
  // Takes JSON true or false; 0, 1 and "true" are refused.
  bool enabled = false;
  auto fields() { return std::tie(enabled); }
};
struct SceneHeadingChanged {
  TESSARY_IPC_KIND(SceneHeadingChanged, "sceneHeadingChanged");
  static constexpr std::array<std::string_view, 2> KEYS{"level", "enabled"};
  // Holds 0 to 255, so 256 is refused in parsing instead of wrapping to 0. No narrower range of
  // levels is checked here.
  std::uint8_t level = 0;
  bool enabled = false;
  auto fields() { return std::tie(level, enabled); }
};
struct DailyGoalChanged {
  TESSARY_IPC_KIND(DailyGoalChanged, "dailyGoalChanged");
  static constexpr std::array<std::string_view, 1> KEYS{"value"};
  // A whole number from 0 to 4294967295. A page that posts the text of an input box, "500", is
  // refused, since strings are not turned into numbers.
  std::uint32_t value = 0;
  auto fields() { return std::tie(value); }
};
struct WordTargetChanged {
  TESSARY_IPC_KIND(WordTargetChanged, "wordTargetChanged");
  static constexpr std::array<std::string_view, 1> KEYS{"value"};
  std::uint32_t value = 0;
  auto fields() { return std::tie(value); }
};
struct DeadlineChanged {
  TESSARY_IPC_KIND(DeadlineChanged, "deadlineChanged");
  static constexpr std::array<std::string_view, 1> KEYS{"value"};
  // Any string passes, the empty one included; parsing does not check that it is a date.
  std::string value;
  auto fields() { return std::tie(value); }
};
struct QuickOpenQuery {
  TESSARY_IPC_KIND(QuickOpenQuery, "quickOpenQuery");
  static constexpr std::array<std::string_view, 1> KEYS{"query"};
  std::string query;
  auto fields() { return std::tie(query); }
};
struct QuickOpenMove {
  TESSARY_IPC_KIND(QuickOpenMove, "quickOpenMove");
  static constexpr std::array<std::string_view, 1> KEYS{"delta"};
  // Signed, so a move can go either way: -1 is read as it stands. Parsing sets no limit tighter
  // than the 32-bit range.
  std::int32_t delta = 0;
  auto fields() { return std::tie(delta); }
};
struct QuickOpenSelect {
  TESSARY_IPC_KIND(QuickOpenSelect, "quickOpenSelect");
  static constexpr std::array<std::string_view, 1> KEYS{"index"};
  std::size_t index = 0;
  auto fields() { return std::tie(index); }
};
struct QuickOpenAccept {
  TESSARY_IPC_KIND(QuickOpenAccept, "quickOpenAccept");
  static constexpr std::array<std::string_view, 0> KEYS{};
  auto fields() { return std::tie(); }
};
struct QuickOpenDismiss {
  TESSARY_IPC_KIND(QuickOpenDismiss, "quickOpenDismiss");
  static constexpr std::array<std::string_view, 0> KEYS{};
  auto fields() { return std::tie(); }
};
// The field matches that of QuickOpenQuery, but a separate type keeps the two apart in the
// variant, so a handler can tell which panel's query it holds.
struct RecoverQuery {
  TESSARY_IPC_KIND(RecoverQuery, "recoverQuery");
  static constexpr std::array<std::string_view, 1> KEYS{"query"};
  std::string query;
  auto fields() { return std::tie(query); }
};
struct RecoverMove {
  TESSARY_IPC_KIND(RecoverMove, "recoverMove");
  static constexpr std::array<std::string_view, 1> KEYS{"delta"};
  std::int32_t delta = 0;
  auto fields() { return std::tie(delta); }
};
struct RecoverSelect {
  TESSARY_IPC_KIND(RecoverSelect, "recoverSelect");
  static constexpr std::array<std::string_view, 1> KEYS{"index"};
  std::size_t index = 0;
  auto fields() { return std::tie(index); }
};
struct RecoverAccept {
  TESSARY_IPC_KIND(RecoverAccept, "recoverAccept");
  static constexpr std::array<std::string_view, 0> KEYS{};
  auto fields() { return std::tie(); }
};
struct RecoverDismiss {
  TESSARY_IPC_KIND(RecoverDismiss, "recoverDismiss");
  static constexpr std::array<std::string_view, 0> KEYS{};
  auto fields() { return std::tie(); }
};
struct SidebarSelectPane {
  TESSARY_IPC_KIND(SidebarSelectPane, "sidebarSelectPane");
  static constexpr std::array<std::string_view, 1> KEYS{"pane"};
  // Parsing accepts any string, so an unknown pane name still arrives as a message.
  std::string pane;
  auto fields() { return std::tie(pane); }
};
// In the array form ["sidebarGoto",2,5] gives file 2 and index 5. Both are std::size_t, so
// swapping them in KEYS or in fields() alone would still compile and would exchange the values.
struct SidebarGoto {
  TESSARY_IPC_KIND(SidebarGoto, "sidebarGoto");
  static constexpr std::array<std::string_view, 2> KEYS{"file", "index"};
  std::size_t file = 0;
  std::size_t index = 0;
  auto fields() { return std::tie(file, index); }
};
struct SidebarOpenFile {
  TESSARY_IPC_KIND(SidebarOpenFile, "sidebarOpenFile");
  static constexpr std::array<std::string_view, 1> KEYS{"file"};
  std::size_t file = 0;
  auto fields() { return std::tie(file); }
};
// The keys are camel case while the members are not; only their position ties them.
// ["sidebarReorder",0,2,1,0,7] gives from_file 0, from 2, to_file 1, to 0 and epoch 7.
struct SidebarReorder {
  TESSARY_IPC_KIND(SidebarReorder, "sidebarReorder");
  static constexpr std::array<std::string_view, 5> KEYS{"fromFile", "from", "toFile", "to", "epoch"};
  std::size_t from_file = 0;
  std::size_t from = 0;
  std::size_t to_file = 0;
  std::size_t to = 0;
  // Handed on unchanged; parsing compares it with nothing. A JavaScript number is exact only up to
  // 9007199254740991, so a page cannot reliably carry a larger value through one.
  std::uint64_t epoch = 0;
  auto fields() { return std::tie(from_file, from, to_file, to, epoch); }
};
struct SidebarReorderFile {
  TESSARY_IPC_KIND(SidebarReorderFile, "sidebarReorderFile");
  static constexpr std::array<std::string_view, 3> KEYS{"from", "to", "epoch"};
  std::size_t from = 0;
  std::size_t to = 0;
  std::uint64_t epoch = 0;
  auto fields() { return std::tie(from, to, epoch); }
};
struct SidebarToggleScenes {
  TESSARY_IPC_KIND(SidebarToggleScenes, "sidebarToggleScenes");
  static constexpr std::array<std::string_view, 3> KEYS{"file", "show", "epoch"};
  std::size_t file = 0;
  bool show = false;
  std::uint64_t epoch = 0;
  auto fields() { return std::tie(file, show, epoch); }
};
// All eight keys must be present, even for details left blank: an empty string is accepted, while
// a null or a missing key refuses the whole message.
struct ExportManuscript {
  TESSARY_IPC_KIND(ExportManuscript, "exportManuscript");
  static constexpr std::array<std::string_view, 8> KEYS{"firstName", "lastName", "address", "phone",
                                                        "email",     "title",    "family",  "stdFormat"};
  std::string first_name;
  std::string last_name;
  std::string address;
  std::string phone;
  std::string email;
  std::string title;
  std::string family;
  std::string std_format;
  auto fields() { return std::tie(first_name, last_name, address, phone, email, title, family, std_format); }
};
struct Close {
  TESSARY_IPC_KIND(Close, "close");
  static constexpr std::array<std::string_view, 0> KEYS{};
  auto fields() { return std::tie(); }
};
struct AutoHeight {
  TESSARY_IPC_KIND(AutoHeight, "autoHeight");
  static constexpr std::array<std::string_view, 1> KEYS{"height"};
  // Must be written as a whole number: 412.5 is refused, so a page that measures fractions has to
  // round first.
  std::uint32_t height = 0;
  auto fields() { return std::tie(height); }
};
struct Ready {
  TESSARY_IPC_KIND(Ready, "ready");
  static constexpr std::array<std::string_view, 0> KEYS{};
  auto fields() { return std::tie(); }
};

#undef TESSARY_IPC_KIND

}  // namespace ipc

// The 31 kinds in the protocol's order.
using IpcMessage =
    std::variant<ipc::QueryChanged, ipc::FindNext, ipc::FindPrevious, ipc::FindDismiss, ipc::ThemeChanged,
                 ipc::TextSizeChanged, ipc::SceneDividerChanged, ipc::SceneHeadingChanged, ipc::DailyGoalChanged,
                 ipc::WordTargetChanged, ipc::DeadlineChanged, ipc::QuickOpenQuery, ipc::QuickOpenMove,
                 ipc::QuickOpenSelect, ipc::QuickOpenAccept, ipc::QuickOpenDismiss, ipc::RecoverQuery,
                 ipc::RecoverMove, ipc::RecoverSelect, ipc::RecoverAccept, ipc::RecoverDismiss,
                 ipc::SidebarSelectPane, ipc::SidebarGoto, ipc::SidebarOpenFile, ipc::SidebarReorder,
                 ipc::SidebarReorderFile, ipc::SidebarToggleScenes, ipc::ExportManuscript, ipc::Close,
                 ipc::AutoHeight, ipc::Ready>;

// Also sizes the parser's table of kinds, whose entries stand in the variant's order.
inline constexpr std::size_t IPC_KIND_COUNT = std::variant_size_v<IpcMessage>;
// Stops the build when a kind is added or removed, so that the count is changed on purpose.
static_assert(IPC_KIND_COUNT == 31);

// Why a text gave no message.
struct IpcRefusal {
  // Readable text for the log; it may quote a key or a tag taken from the page, so code should not
  // branch on it.
  std::string reason;
};

// The deepest nesting read; the outer object or array is level 1.
inline constexpr std::size_t IPC_MAX_DEPTH = 127;

// The message a posted text holds, or why it holds none. Pure: logs nothing.
std::expected<IpcMessage, IpcRefusal> parse_ipc_message(std::string_view text);

// The "type" string of a message's kind.
std::string_view ipc_type(const IpcMessage& message);

// What a panel's handler calls on each posted text: the message, or none
// after one debug line under the webview target naming the reason (invisible
// by default; it shows a developer where a page and the program disagree).
std::optional<IpcMessage> receive_ipc_message(std::string_view text);

}  // namespace tessary::chrome::webview
