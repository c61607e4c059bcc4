#pragma once
// The overlay scrollbar's fade: it shows shortly after scrolling starts,
// stays while the view moves or the pointer is over it, and fades out a
// while after the last movement. Its hover amount widens the bar.

#include <cstdint>

namespace tessary::rendering {

enum class FadeState : std::uint8_t { Hidden = 0, ShowDelay = 1, FadingIn = 2, Visible = 3, FadingOut = 4 };

inline constexpr float SCROLLBAR_SHOW_DELAY_SECS = 0.05f;
inline constexpr float SCROLLBAR_FADE_IN_SECS = 0.1f;
inline constexpr float SCROLLBAR_LINGER_SECS = 0.9f;
inline constexpr float SCROLLBAR_FADE_OUT_SECS = 0.45f;

struct ScrollbarFade {
  FadeState state = FadeState::Hidden;
  float timer = 0;  // s: the delay left, or how long it has been visible
  // The fade under way (easing sin(t·π/2)).
  float from = 0, to = 0, duration = 0, elapsed = 0;
  float opacity = 0;
  float hover = 0;  // 0..1
  float last_offset = 0;

  // Whether it still changes by itself: a delay or a fade runs, or the
  // hover amount has not reached `hover_target`.
  bool animating(float hover_target) const;
};

// Something asks for the scrollbar (the view moved, the pointer is on it).
void wake_scrollbar_fade(ScrollbarFade& fade);

// One tick with the scroll offset, whether the pointer hovers and the
// tick's capped time step: wakes on movement or hover, eases the hover and
// advances the state. Answers whether it is still animating.
bool step_scrollbar_fade(ScrollbarFade& fade, float offset, bool hovered, float dt);

}  // namespace tessary::rendering
