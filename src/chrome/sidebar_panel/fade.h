#pragma once
// The sidebar window's fade, as a machine stepped with the time: shown at
// opacity 0, it waits for the page's first painted frame (at most 400 ms),
// fades in over 340 ms with an ease-in-out cubic, and on closing fades out
// over 200 ms before the window is hidden.

#include <cstdint>
#include <optional>

#include "core/clock.h"

namespace tessary::chrome::sidebar_panel {

enum class RevealPhase : std::uint8_t { Idle = 0, WaitReady = 1, FadingIn = 2, FadingOut = 3 };

inline constexpr double READY_WAIT_MS = 400;
inline constexpr double FADE_IN_MS = 340;
inline constexpr double FADE_OUT_MS = 200;

// What one step asks of the window.
struct FadeStep {
  std::optional<double> opacity;
  bool keep_timer = true;
  bool hide = false;
};

class SidebarFade {
 public:
  RevealPhase phase() const { return phase_; }
  bool hidden() const { return hidden_; }

  // The window was shown at opacity 0 and waits for the page.
  void start_reveal(SteadyInstant now);
  // The page painted: the fade-in starts. False when nothing changed.
  bool ready(SteadyInstant now);
  // Shown again: true when a fade-out was cancelled (the window is then at
  // full opacity and the timer stops).
  bool cancel_fade_out();
  // Starts the fade-out unless fading out or hidden already; false then.
  bool start_fade_out(SteadyInstant now);
  // One timer tick.
  FadeStep tick(SteadyInstant now);

 private:
  double elapsed_ms(SteadyInstant now) const;

  RevealPhase phase_ = RevealPhase::Idle;
  SteadyInstant start_{};
  bool hidden_ = true;
};

// The ease-in-out cubic of the fade-in at t in 0..1.
double fade_in_ease(double t);

}  // namespace tessary::chrome::sidebar_panel
