/*
 * Fixes which texts from a page become an IpcMessage and which are refused. A table runs
 * parse_ipc_message over both envelope forms, field types, number ranges, malformed JSON and
 * nesting depth. A second test sends one message of every kind through write_ipc_message and back,
 * which ties the writer, the parser and the order of the kinds together. The last one checks that
 * receive_ipc_message logs a refusal once and stays silent on success.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "chrome/webview/ipc_message.h"
#include "chrome/webview/ipc_writer.h"
#include "chrome/webview/log_target.h"
#include "support/log_capture.h"

namespace tessary::chrome::webview {
namespace {

using namespace ipc;

// Builds a ready message whose ignored member x holds this many arrays inside one another. The
// outer object adds one level, so nested(126) is 127 deep and accepted, while nested(127) is 128
// deep and refused, even though the parser has no use for x.
std::string nested(std::size_t levels_inside) {
  return R"({"type":"ready","x":)" + std::string(levels_inside, '[') + std::string(levels_inside, ']') + "}";
}

struct ParseCase {
  std::string text;
  std::optional<IpcMessage> expected;  // none: refused
};

TEST(ParseIpcMessage, FollowsTheProtocolTable) {
  // The object form ignores members it does not know, even repeated ones. The array form is strict
  // about its length: the tag comes first, followed by exactly the fields of that kind, so
  // ["recoverMove",1,2] and ["ready",null] are refused.
  const ParseCase cases[] = {
      // The tag anywhere, extra members of any kind ignored.
      {R"({"type":"findNext","a":[1,{"b":null}],"c":null})", FindNext{}},
      {R"({"query":"abc","type":"quickOpenQuery"})", QuickOpenQuery{"abc"}},
      {R"({"type":"quickOpenQuery","query":""})", QuickOpenQuery{""}},
      {" \t\r\n{\"type\":\"close\"} \n", Close{}},
      // An escaped tag that spells a kind, and escaped text.
      {R"({"type":"\u0063lose"})", Close{}},
      {R"({"type":"deadlineChanged","value":"a\"\u00e9\ud83d\ude00"})", DeadlineChanged{"a\"é😀"}},
      // The array form.
      {R"(["recoverMove",-1])", RecoverMove{-1}},
      {R"(["ready"])", Ready{}},
      {R"(["recoverMove"])", std::nullopt},
      {R"(["recoverMove",1,2])", std::nullopt},
      {R"(["ready",null])", std::nullopt},
      {R"([])", std::nullopt},
      {R"([1,"ready"])", std::nullopt},
      // Missing, null, duplicated fields; duplicates of other keys are fine.
      {R"({"type":"quickOpenQuery"})", std::nullopt},
      {R"({"type":"quickOpenQuery","query":null})", std::nullopt},
      {R"({"type":"quickOpenQuery","query":"a","query":"b"})", std::nullopt},
      {R"({"type":"quickOpenQuery","query":"a","x":1,"x":2})", QuickOpenQuery{"a"}},
      // Tags.
      {R"({"type":"FindNext"})", std::nullopt},
      {R"({"type":3})", std::nullopt},
      {R"({"type":"noSuchKind"})", std::nullopt},
      {R"({})", std::nullopt},
      {R"({"query":"x"})", std::nullopt},
      {R"({"type":"close","type":"close"})", std::nullopt},
      {R"({"type":"close","ty\u0070e":"ready"})", std::nullopt},
      // Integer ranges.
      {R"({"type":"dailyGoalChanged","value":4294967295})", DailyGoalChanged{4294967295u}},
      {R"({"type":"dailyGoalChanged","value":4294967296})", std::nullopt},
      {R"({"type":"dailyGoalChanged","value":-1})", std::nullopt},
      {R"({"type":"dailyGoalChanged","value":1.5})", std::nullopt},
      {R"({"type":"dailyGoalChanged","value":1.0})", std::nullopt},
      {R"({"type":"dailyGoalChanged","value":1e2})", std::nullopt},
      {R"({"type":"dailyGoalChanged","value":"12"})", std::nullopt},
      {R"({"type":"sceneHeadingChanged","level":255,"enabled":true})", SceneHeadingChanged{255, true}},
      {R"({"type":"sceneHeadingChanged","level":256,"enabled":true})", std::nullopt},
      {R"({"type":"sceneHeadingChanged","level":-1,"enabled":true})", std::nullopt},
      {R"({"type":"sceneHeadingChanged","level":1,"enabled":1})", std::nullopt},
      {R"({"type":"sceneHeadingChanged","level":1})", std::nullopt},
      {R"({"type":"sceneHeadingChanged","enabled":false})", std::nullopt},
      {R"({"type":"quickOpenMove","delta":-2147483648})", QuickOpenMove{-2147483647 - 1}},
      {R"({"type":"quickOpenMove","delta":2147483648})", std::nullopt},
      {R"({"type":"sidebarGoto","file":18446744073709551615,"index":0})", SidebarGoto{18446744073709551615u, 0}},
      {R"({"type":"sidebarGoto","file":18446744073709551616,"index":0})", std::nullopt},
      {R"({"type":"sidebarGoto","file":-1,"index":0})", std::nullopt},
      {R"({"type":"sidebarOpenFile","file":true})", std::nullopt},
      // All eight export members, empty and with an extra one; one missing.
      {R"({"type":"exportManuscript","firstName":"","lastName":"","address":"","phone":"","email":"",)"
       R"("title":"","family":"","stdFormat":"","extra":1})",
       ExportManuscript{}},
      {R"({"type":"exportManuscript","firstName":"","lastName":"","address":"","phone":"","email":"",)"
       R"("title":"","family":""})",
       std::nullopt},
      // Envelopes that are not one object or array.
      {"", std::nullopt},
      {" \n", std::nullopt},
      {R"("close")", std::nullopt},
      {"3", std::nullopt},
      {"null", std::nullopt},
      {R"({"type":"close"}x)", std::nullopt},
      {R"({"type":"close"}{"type":"close"})", std::nullopt},
      // What a lenient JSON reader would let through.
      {"\xEF\xBB\xBF{\"type\":\"close\"}", std::nullopt},
      {"\f{\"type\":\"close\"}", std::nullopt},
      {"{\"type\":\"deadlineChanged\",\"value\":\"\xC3\x28\"}", std::nullopt},
      {R"({"type":"deadlineChanged","value":"\ud800"})", std::nullopt},
      {R"({"type":"deadlineChanged","value":"\udc00x"})", std::nullopt},
      {"{\"type\":\"deadlineChanged\",\"value\":\"a\tb\"}", std::nullopt},
      {R"({"type":"close",})", std::nullopt},
      {R"({"type":"close"/*c*/})", std::nullopt},
      {R"({"type":"close"} // c)", std::nullopt},
      {R"({"type":"autoHeight","height":NaN})", std::nullopt},
      {R"({"type":"autoHeight","height":012})", std::nullopt},
      {R"({"type":"autoHeight","height":+1})", std::nullopt},
      {R"({'type':'close'})", std::nullopt},
      {R"({"type":"close")", std::nullopt},
      // Depth: the outer object is level 1.
      {nested(126), Ready{}},
      {nested(127), std::nullopt},
  };
  // An accepted text must match in kind and in every field. A refused one needs only some reason,
  // whose wording is left open here.
  for (const auto& c : cases) {
    const auto parsed = parse_ipc_message(c.text);
    if (c.expected) {
      // The part after << runs only when the assertion fails, so error() is never read from a
      // message that parsed.
      ASSERT_TRUE(parsed) << c.text << ": " << parsed.error().reason;
      EXPECT_EQ(*parsed, *c.expected) << c.text;
    } else {
      EXPECT_FALSE(parsed) << c.text;
      // EXPECT_FALSE reports and carries on, so this check keeps error() from being read when a
      // text was wrongly accepted.
      if (!parsed) {
        EXPECT_FALSE(parsed.error().reason.empty()) << c.text;
      }
    }
  }
}

// One message of every kind with values at the edges of their types.
std::vector<IpcMessage> one_of_each() {
  // The entries must stand in the order of the variant's alternatives, because the test below
  // compares each index with its position. A new kind needs its entry at the matching place, or
  // the count check fails. Fields of one message mostly get different values, such as 1, 2, 3, 4
  // in SidebarReorder, so that swapped fields show.
  return {QueryChanged{"q \"<é>\n"},
          FindNext{},
          FindPrevious{},
          FindDismiss{},
          ThemeChanged{18446744073709551615u},
          TextSizeChanged{2},
          SceneDividerChanged{true},
          SceneHeadingChanged{3, false},
          DailyGoalChanged{4294967295u},
          WordTargetChanged{0},
          DeadlineChanged{"2026-12-18"},
          QuickOpenQuery{"\\u0000"},
          QuickOpenMove{-2147483647 - 1},
          QuickOpenSelect{7},
          QuickOpenAccept{},
          QuickOpenDismiss{},
          RecoverQuery{"日本"},
          RecoverMove{2147483647},
          RecoverSelect{0},
          RecoverAccept{},
          RecoverDismiss{},
          SidebarSelectPane{"goals"},
          SidebarGoto{1, 2},
          SidebarOpenFile{3},
          SidebarReorder{1, 2, 3, 4, 18446744073709551615u},
          SidebarReorderFile{5, 6, 7},
          SidebarToggleScenes{8, true, 9},
          ExportManuscript{"A", "B", "1 Road\nTown", "+1", "a@b", "T", "shunn", "pdf"},
          Close{},
          AutoHeight{4294967295u},
          Ready{}};
}

TEST(ParseIpcMessage, EveryKindSurvivesWriterAndParserInBothForms) {
  const auto messages = one_of_each();
  ASSERT_EQ(messages.size(), IPC_KIND_COUNT);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    EXPECT_EQ(messages[i].index(), i);
    // The array form carries no field names, so this pass fails if the writer and the parser
    // disagree on the order of the fields.
    for (const IpcForm form : {IpcForm::Object, IpcForm::Array}) {
      const std::string text = write_ipc_message(messages[i], form);
      const auto parsed = parse_ipc_message(text);
      ASSERT_TRUE(parsed) << text << ": " << parsed.error().reason;
      EXPECT_EQ(*parsed, messages[i]) << text;
      EXPECT_EQ(ipc_type(*parsed), ipc_type(messages[i]));
    }
  }
}

TEST(ReceiveIpcMessage, ARefusedTextGivesOneDebugLine) {
  // Captures at debug level, where refusals are logged. Of the two texts only the refused one may
  // leave a line, hence the size of 1.
  testing::TargetLogCapture capture(LOG_TARGET, "%l %v", spdlog::level::debug);
  EXPECT_FALSE(receive_ipc_message(R"({"type":"dailyGoalChanged","value":-1})"));
  EXPECT_TRUE(receive_ipc_message(R"({"type":"ready"})"));
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("debug page message refused")) << lines[0];
  // The line has to name the offending field, so that a refusal can be traced to a member of the
  // message.
  EXPECT_NE(lines[0].find("\"value\""), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace tessary::chrome::webview
