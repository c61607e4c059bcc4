#pragma once
// The small translucent pill that floats near the bottom of the main window
// while the tutorial plays ("any key skips it") and afterwards invites the
// writer to start a new document. Its geometry and its animations are worked
// out here, the same for every window system; the window itself belongs to
// the platform.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/clock.h"

namespace tessary::platform {

struct PhysicalRect;

// Shared by the shell and the pill's window. The window raises `clicked`
// (only while `clickable`); the shell's per-turn work takes it.
struct PillFlags {
  std::atomic<bool> clickable{false};
  std::atomic<bool> clicked{false};
};

// A press on the pill: counts only after the tutorial ended.
void pill_pressed(PillFlags& flags);
// Reads and clears the click in one step.
bool take_pill_click(PillFlags& flags);

struct PillTexts {
  std::string during;  // while the tutorial plays
  std::string after;   // once it ended: the invitation
};

// s(v) = v × dpi / 96, truncated toward zero and saturated; 96 dpi when the
// window system reports none.
std::int32_t pill_scaled(std::int32_t value, double dpi);

struct PillGeometry {
  // Resting place and size, physical px.
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  // The extra drop at the start of the entry.
  std::int32_t slide = 0;
  // Width and height of the rounded corners' ellipse.
  std::int32_t corner = 0;
  bool operator==(const PillGeometry&) const = default;
};

// Centred on the owner's outer rectangle (also when wider than it), its
// bottom a margin above the owner's bottom edge.
PillGeometry pill_geometry(const PhysicalRect& owner_outer, std::int32_t text_width, std::int32_t text_height,
                           double dpi);

inline constexpr std::uint8_t PILL_ALPHA = 89;
inline constexpr double PILL_ENTER_MS = 200.0;
inline constexpr double PILL_LEAVE_MS = 150.0;
inline constexpr int PILL_TIMER_MS = 16;

enum class PillPhase : std::uint8_t { Resting = 0, Entering = 1, Leaving = 2 };

// One frame of the running animation.
struct PillFrame {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint8_t alpha = 0;
  // The animation is over: the timer stops (and a leaving pill goes).
  bool finished = false;
  bool operator==(const PillFrame&) const = default;
};

// The entry slides up and fades in over 200 ms; the leave fades out over
// 150 ms. `elapsed_ms` counts from the animation's start.
PillFrame pill_frame(PillPhase phase, double elapsed_ms, const PillGeometry& geometry);

// The pill's animation state, kept by its window.
class PillAnimation {
 public:
  PillAnimation(const PillGeometry& geometry, SteadyInstant now)
      : geometry_(geometry), phase_(PillPhase::Entering), started_(now) {}
  // The frame at `now`; a finished entry comes to rest.
  PillFrame step(SteadyInstant now);
  // True when the fade began; a pill already leaving keeps its fade.
  bool begin_leaving(SteadyInstant now);
  void set_geometry(const PillGeometry& geometry) { geometry_ = geometry; }
  const PillGeometry& geometry() const { return geometry_; }
  PillPhase phase() const { return phase_; }

 private:
  PillGeometry geometry_;
  PillPhase phase_;
  SteadyInstant started_;
};

// The pill's native window. It never takes the focus and keeps its place
// when the main window moves; only `show_finished` places it again.
class TutorialPill {
 public:
  virtual ~TutorialPill() = default;
  // The window still exists (a finished fade destroys it).
  virtual bool exists() const = 0;
  // The tutorial ended: the invitation, placed for its size, the hand
  // cursor; the alpha stays.
  virtual void show_finished() = 0;
  // The 150 ms fade and then the end of the window; a pill already leaving
  // is left alone.
  virtual void leave() = 0;
};

}  // namespace tessary::platform
