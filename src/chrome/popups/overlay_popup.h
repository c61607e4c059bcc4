#pragma once
// One overlay list popup (quick open, recover): an undecorated window with a
// web view, fading in while it slides into place, fading out when the writer
// is done with it (accept, dismiss, or a click elsewhere), then destroyed.

#include <functional>
#include <optional>
#include <string>

#include "chrome/popups/fade.h"
#include "chrome/popups/geometry.h"
#include "chrome/webview/hosts.h"
#include "core/clock.h"

namespace tessary::chrome::popups {

class OverlayPopup {
 public:
  OverlayPopup(webview::PanelHosts& hosts, platform::PanelSystem& system, const Clock& clock);
  ~OverlayPopup();
  OverlayPopup(const OverlayPopup&) = delete;
  OverlayPopup& operator=(const OverlayPopup&) = delete;

  // Makes the window `slide` px above its place, transparent, and starts
  // the fade-in; `gone` runs once the window has been destroyed (or its page
  // failed). False when no window could be made.
  bool open(std::string class_name, const OverlayPlacement& placement, std::string html,
            webview::MessageHandler handler, std::function<void()> gone);
  bool exists() const;
  // Asked to open while open: a fade-out is cancelled at full opacity where
  // the window is, and the field takes the focus again.
  void bring_back();
  // Starts the fade-out (nothing when it runs already).
  void dismiss();
  void run_script(std::string script);
  FadePhase phase() const { return phase_; }

 private:
  platform::PanelWindow* window() const;
  bool tick();
  void apply(const FadeFrame& frame);
  void focus();
  void start_fade(FadePhase phase);

  webview::PanelHosts& hosts_;
  platform::PanelSystem& system_;
  const Clock& clock_;
  std::optional<webview::PanelId> id_;
  OverlayPlacement placement_;
  FadePhase phase_ = FadePhase::Idle;
  SteadyInstant anim_start_{};
  // The popup is the active window: closing it gives the focus back.
  bool active_ = false;
  std::function<void()> gone_;
};

}  // namespace tessary::chrome::popups
