#pragma once
// The fades of the popups as pure state machines: given the phase and the
// milliseconds since it began, what the window shows (opacity, how far above
// its place it sits) and what comes next. The windows only apply the frame.
//
// The overlays (quick open, recover) fade in over 200 ms while sliding down
// into place (ease-out cubic) and fade out over 150 ms, after which they are
// destroyed. The find bar is hidden instead, and first waits for its page to
// have painted (or 400 ms) before it fades in.

#include <cstdint>

namespace tessary::chrome::popups {

inline constexpr double FADE_IN_MS = 200.0;
inline constexpr double FADE_OUT_MS = 150.0;
inline constexpr double READY_WAIT_MS = 400.0;

enum class FadePhase : std::uint8_t { Idle = 0, FadingIn = 1, FadingOut = 2 };
enum class RevealPhase : std::uint8_t { Idle = 0, WaitReady = 1, FadingIn = 2, FadingOut = 3 };

// One frame of a fade.
struct FadeFrame {
  // 0 to 255.
  std::uint8_t alpha = 255;
  // Pixels above the resting place.
  std::int32_t offset = 0;
  // The fade ended with this frame: the timer stops.
  bool finished = false;
  // The window goes away (overlay: destroyed; find bar: hidden).
  bool remove = false;
  bool operator==(const FadeFrame&) const = default;
};

// The fade-in frame at `elapsed_ms`; finished from 200 ms on, at the resting
// place and opaque.
FadeFrame fade_in_frame(double elapsed_ms, std::int32_t slide);
// The fade-out frame; finished (and removed) from 150 ms on.
FadeFrame fade_out_frame(double elapsed_ms);

// What one timer tick does to an overlay.
struct OverlayTick {
  FadePhase next = FadePhase::Idle;
  // None: the timer only stops (nothing to apply).
  bool apply = false;
  FadeFrame frame;
};
OverlayTick overlay_tick(FadePhase phase, double elapsed_ms, std::int32_t slide);

// What one timer tick does to the find bar. `restart` asks for the phase's
// start to be set to now (the wait for the page ended).
struct RevealTick {
  RevealPhase next = RevealPhase::Idle;
  bool apply = false;
  bool restart = false;
  bool stop_timer = false;
  FadeFrame frame;
};
RevealTick reveal_tick(RevealPhase phase, double elapsed_ms, std::int32_t slide);

// The scaled value of a double, truncated toward zero and saturated to the
// 32-bit range; not-a-number gives 0.
std::int32_t saturating_int(double value);

}  // namespace tessary::chrome::popups
