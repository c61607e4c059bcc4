/*
 * Opens real GTK web panels on a private X desktop and checks them from both sides: through
 * PanelHosts and the messages of the page, and through the X server's view of windows, pixels,
 * clicks and keys. Scripts go to the page with run_script; its answers come back as IPC messages
 * that the fixture collects while the GTK loop is pumped. Nothing arrives unless a test pumps, so
 * each wait goes through pump_until, pump_for or wait_for_reply. The tests cover normal use, a web
 * process that ends, and silence after closing.
 */
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "chrome/webview/asset.h"
#include "chrome/webview/hosts.h"
#include "chrome/webview/ipc_message.h"
#include "chrome/webview/log_target.h"
#include "chrome/webview/page.h"
#include "platform/linux/gtk_panel_system.h"
#include "platform/linux/gtk_panel_window.h"
#include "support/log_capture.h"
#include "support/test_requirements.h"
#include "theme/palette.h"
#include "webview_x11/webview_desktop.h"

namespace tessary::chrome::webview {
namespace {

using testing::pump_for;
using testing::pump_until;

// A page that answers the program: "ping" replies, "mark" remembers, and
// "report" tells what the page sees.
constexpr std::string_view TEST_PAGE = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>{{SHARED_CSS}}</style></head>
<body><img id="logo" src="tessary://panel/logo.png" style="width:40px">
<img id="missing" src="tessary://panel/Logo.png" style="width:1px" onerror="window.missingFailed=true">
<p>{{TITLE}}</p>
<a href="https://example.invalid/help" style="position:fixed;left:0;top:200px;width:100px;height:30px;display:block">help</a>
<a href="https://example.invalid/new" target="_blank"
   style="position:fixed;left:0;top:240px;width:100px;height:30px;display:block">new</a>
<script>{{SHARED_JS}}
window.__handlers = {
  ping: function (cmd) { send({ type: 'queryChanged', query: 'pong:' + cmd.text }); },
  mark: function (cmd) { window.marked = (window.marked || []).concat([cmd.text]); },
  report: function () {
    send({ type: 'queryChanged', query: 'logo:' + document.getElementById('logo').naturalWidth +
           ' missing:' + (window.missingFailed === true) + ' marked:' + (window.marked || []).join(',') +
           ' at:' + location.href });
  },
  navigate: function () { location.href = 'https://example.invalid/'; },
};
</script></body></html>
)";

// The X session is shared by the whole process; the owner window, panel system, hosts and recorded
// events are new for each test. The callbacks capture `this`, so no panel may outlive the fixture.
class WebViewWindowTest : public ::testing::Test {
 protected:
  // gtest calls TearDown even when this is skipped, so the members must be fit for cleanup at
  // whatever point it stops.
  void SetUp() override {
    std::string why;
    session_ = testing::webview_desktop(why);
    TESSARY_REQUIRE_OR_SKIP(session_ != nullptr, "no private X desktop: " + why);
    owner_ = testing::make_owner_window(*session_);
    palette_ = theme::derive_palette();
    system_ = std::make_unique<platform::GtkPanelSystem>(
        owner_, platform::PanelSystemServices{[](std::string_view address) { return serve_panel_asset(address); },
                                              [this](const std::string& url) { opened_urls_.push_back(url); }});
    hosts_ = std::make_unique<PanelHosts>(*system_);
  }

  void TearDown() override {
    // The hosts were built on a reference to the system, and the system on the owner window, so
    // they go in the reverse order of their creation. The final pump lets the loop handle what the
    // destruction has queued.
    hosts_.reset();
    system_.reset();
    if (owner_ != nullptr) gtk_widget_destroy(GTK_WIDGET(owner_));
    pump_for(std::chrono::milliseconds(50));
  }

  // The title contains <, > and &, which the Html context has to turn into text. The dereference
  // requires that the page was composed.
  std::string page() const {
    const FillEntry entries[] = {{"TITLE", "<Test & page>", FillContext::Html}};
    return *compose_page(TEST_PAGE, entries, palette_);
  }

  HostSpec about_spec() const {
    return {"TessaryAboutPanel", "About Tessary", 360, 320, theme::css_hex_color(palette_.surface)};
  }

  // The thread is recorded for every text, even one that receive_ipc_message does not accept; such
  // a text adds nothing to messages_.
  bool open_test_modal() {
    return hosts_->show_modal_webview(
        about_spec(), page(),
        [this](std::string_view text) {
          handler_threads_.push_back(std::this_thread::get_id());
          if (auto message = receive_ipc_message(text)) messages_.push_back(std::move(*message));
        },
        [this] { ++closed_; });
  }

  // Looks through everything received so far and removes nothing. A test that opens a second panel
  // must clear messages_ first, or the old Ready answers for the new page.
  bool ready_received() const {
    for (const auto& message : messages_) {
      if (std::holds_alternative<ipc::Ready>(message)) return true;
    }
    return false;
  }

  // The next reply of the test page that starts with `prefix`.
  std::optional<std::string> wait_for_reply(std::string_view prefix) {
    // The scan does not stop at a match, so the latest matching reply wins. Empty when the
    // deadline passes.
    std::optional<std::string> found;
    pump_until([&] {
      for (const auto& message : messages_) {
        if (const auto* reply = std::get_if<ipc::QueryChanged>(&message); reply && reply->query.starts_with(prefix)) {
          found = reply->query;
        }
      }
      return found.has_value();
    });
    // Drops all replies, matching or not, so that a later wait with the same prefix cannot be met
    // by an old one. Ready messages stay.
    std::erase_if(messages_, [](const IpcMessage& message) { return std::holds_alternative<ipc::QueryChanged>(message); });
    return found;
  }

  // Borrowed from webview_desktop, which keeps it until the process exits.
  testing::XSession* session_ = nullptr;
  GtkWindow* owner_ = nullptr;
  theme::ThemePalette palette_;
  std::unique_ptr<platform::GtkPanelSystem> system_;
  std::unique_ptr<PanelHosts> hosts_;
  std::vector<IpcMessage> messages_;
  std::vector<std::thread::id> handler_threads_;
  std::vector<std::string> opened_urls_;
  int closed_ = 0;
};

TEST_F(WebViewWindowTest, ATestModalShowsItsPageAndTalksBothWays) {
  ASSERT_TRUE(open_test_modal());
  const PanelId id = *hosts_->active_modal();
  // Sent before the page has loaded: it waits and runs.
  hosts_->run_script(id, "__tessary_dispatch({type:'mark',text:'early'})");
  ASSERT_TRUE(pump_until([&] { return ready_received(); })) << "no ready from the page";
  // The handler writes to plain vectors without a lock, so it has to run on the thread that pumps
  // the loop.
  for (const auto& thread : handler_threads_) EXPECT_EQ(thread, std::this_thread::get_id());

  // Mapped, centred on the owner, with a 360 × 320 client area.
  platform::PanelWindow& window = *hosts_->window(id);
  const testing::WindowId xid = window.native_id();
  ASSERT_NE(xid, 0u);
  const auto geometry = session_->x().geometry(xid);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->width, 360);
  EXPECT_EQ(geometry->height, 320);
  const auto owner_frame = system_->owner_rect();
  ASSERT_TRUE(owner_frame);
  // For an owner frame at x = 200 and 800 wide the centre is 600, so a 360 wide panel may start at
  // 418 to 422. The tolerance absorbs the halves lost in integer division.
  const int owner_centre_x = owner_frame->x + owner_frame->width / 2;
  const int panel_centre_x = geometry->x + geometry->width / 2;
  EXPECT_LE(std::abs(owner_centre_x - panel_centre_x), 2) << testing::describe(*geometry);
  // A modal panel holds the GTK grab, which keeps input from the owner; it must be gone again
  // after closing.
  EXPECT_NE(gtk_grab_get_current(), nullptr) << "the owner still takes input";

  // A command makes the page reply; the logo came through the scheme and a
  // wrong path did not.
  hosts_->run_script(id, "__tessary_dispatch({type:'ping',text:'x'})");
  EXPECT_EQ(wait_for_reply("pong:"), "pong:x");
  hosts_->run_script(id, "__tessary_dispatch({type:'report'})");
  // naturalWidth is the image's own width, 1360, whatever the 40px style says. The missing image
  // differs only in its capital L, so asset paths are case-sensitive. A single "early" shows that
  // the script sent before loading ran exactly once.
  EXPECT_EQ(wait_for_reply("logo:"), "logo:1360 missing:true marked:early at:tessary://panel/");

  // The body shows the theme's surface.
  const std::uint32_t surface = [&] {
    const auto& c = palette_.surface;
    // Clamps to 0..1 and rounds to a byte: 0.5 gives 127.5 and so 128. The three bytes are packed
    // as 0xRRGGBB.
    const auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
  }();
  // The point (300, 300) lies inside the 360 × 320 area, right of the 100px wide links and clear
  // of the text. It waits because a mapped window may not be painted yet.
  const auto image = session_->x().wait_for_capture(
      xid,
      [&](const testing::ScreenImage& shot) {
        const std::uint32_t pixel = shot.at(300, 300);
        for (int shift : {16, 8, 0}) {
          // Each channel may be off by 2: 0x20 against 0x22 passes, against 0x23 it does not.
          if (std::abs(int((pixel >> shift) & 0xff) - int((surface >> shift) & 0xff)) > 2) return false;
        }
        return true;
      },
      testing::WAIT_DEADLINE);
  EXPECT_TRUE(image) << image.error();

  // The page cannot navigate, a right click opens no menu, Ctrl+R reloads
  // nothing.
  hosts_->run_script(id, "__tessary_dispatch({type:'navigate'})");
  // Compared with the count before the click, so a popup that is already there does not matter.
  const std::size_t popups_before = session_->x().viewable_popups();
  session_->x().click(xid, 300, 300, 3);
  // That nothing happens cannot be awaited as a condition, so a fixed time is given for a menu to
  // appear.
  pump_for(std::chrono::milliseconds(300));
  EXPECT_EQ(session_->x().viewable_popups(), popups_before);
  ASSERT_TRUE(session_->x().key("ctrl+r"));
  pump_for(std::chrono::milliseconds(300));
  hosts_->run_script(id, "__tessary_dispatch({type:'report'})");
  // The mark lives in the page's window object, so a reload or a navigation would have lost it.
  // The empty URL list shows that the script's navigation was not passed to the browser either.
  EXPECT_EQ(wait_for_reply("logo:"), "logo:1360 missing:true marked:early at:tessary://panel/");
  EXPECT_TRUE(opened_urls_.empty());

  // A clicked web link opens in the browser, also one that asks for a new
  // window; the page stays.
  session_->x().click(xid, 50, 215, 1);
  // The first link covers y 200 to 230 and the second 240 to 270, both x 0 to 100, so the clicks
  // at 215 and 255 hit their middles.
  ASSERT_TRUE(pump_until([&] { return opened_urls_.size() == 1; })) << "the link was not opened";
  session_->x().click(xid, 50, 255, 1);
  ASSERT_TRUE(pump_until([&] { return opened_urls_.size() == 2; })) << "the new-window link was not opened";
  EXPECT_EQ(opened_urls_, (std::vector<std::string>{"https://example.invalid/help", "https://example.invalid/new"}));
  hosts_->run_script(id, "__tessary_dispatch({type:'report'})");
  EXPECT_EQ(wait_for_reply("logo:"), "logo:1360 missing:true marked:early at:tessary://panel/");

  // The window manager's close key destroys it; the close action runs once
  // and the owner takes input again.
  ASSERT_TRUE(session_->x().key("alt+F4"));
  // From here on the `window` reference is no longer valid; only the id and the xid are used.
  ASSERT_TRUE(pump_until([&] { return hosts_->window(id) == nullptr; })) << "the panel did not close";
  EXPECT_EQ(closed_, 1);
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
  // The X server removes the window in its own time, after the host has let go of it, so this
  // polls.
  EXPECT_TRUE(pump_until([&] { return !session_->x().geometry(xid); })) << "the X window is still there";
}

TEST_F(WebViewWindowTest, AnEndedWebProcessClosesThePanelAndTheNextOpenWorks) {
  system_->prewarm();
  ASSERT_TRUE(open_test_modal());
  const PanelId id = *hosts_->active_modal();
  ASSERT_TRUE(pump_until([&] { return ready_received(); }));
  {
    // Captures only around the ending of the process, so the lines of the second opening are not
    // counted.
    tessary::testing::TargetLogCapture capture(LOG_TARGET);
    dynamic_cast<platform::GtkPanelWindow&>(*hosts_->window(id)).terminate_web_process();
    ASSERT_TRUE(pump_until([&] { return hosts_->window(id) == nullptr; }));
    // Time for a second log line or a second close call to show up before both are counted.
    pump_for(std::chrono::milliseconds(100));
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("error modal webview build failed: ")) << lines[0];
  }
  EXPECT_EQ(closed_, 1);
  EXPECT_EQ(gtk_grab_get_current(), nullptr);

  // The program goes on: warmed again, the test modal opens and is ready.
  messages_.clear();
  // The result is ignored on purpose: after 2 s the test goes on whether or not the system still
  // counts as warm.
  pump_until([&] { return !system_->warm(); }, std::chrono::seconds(2));
  system_->prewarm();
  ASSERT_TRUE(open_test_modal());
  EXPECT_TRUE(pump_until([&] { return ready_received(); })) << "no ready after the web process ended";
}

// Leaves a running timer and a sent script behind when the panel closes; neither may reach the
// test afterwards.
TEST_F(WebViewWindowTest, NothingRunsAfterTheWindowIsDestroyed) {
  ASSERT_TRUE(open_test_modal());
  const PanelId id = *hosts_->active_modal();
  int ticks = 0;
  hosts_->window(id)->start_timer([&] {
    ++ticks;
    return true;
  });
  hosts_->run_script(id, "send({type:'queryChanged',query:'late'})");
  pump_for(std::chrono::milliseconds(40));
  hosts_->close_panel(id);
  // Ticks before the close are allowed, in whatever number; only the count from here on must stand
  // still.
  const int ticks_at_close = ticks;
  pump_for(std::chrono::milliseconds(500));
  EXPECT_EQ(ticks, ticks_at_close);
  // Nothing at all may have reached the handler, a Ready included.
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(closed_, 1);
}

}  // namespace
}  // namespace tessary::chrome::webview
