#pragma once
// What the window system reports about the main window, as plain records.
// The platform layer turns its own events into these and queues them; the
// application handles them on the UI thread between two waits of the loop,
// never from inside a platform callback.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace tessary::platform {

struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
  // The logo key (Super).
  bool super = false;
  bool operator==(const Modifiers&) const = default;
};

// The keys the program names; every other key is known only by its text.
enum class NamedKey : std::uint8_t {
  Backspace, Delete, Enter, Tab, Escape, ArrowLeft, ArrowRight, ArrowUp, ArrowDown, Home, End, PageUp,
  PageDown, F3, F11,
};

struct KeyInput {
  // The named key, when the key is one of them.
  std::optional<NamedKey> named = std::nullopt;
  // The text the key produces (after dead keys and compose), possibly empty.
  std::string text = {};
  // Only for a press with Control, Alt or Super held: the same key's
  // character without Shift, then, when the produced character is not
  // ASCII, the same key's character in the first ASCII layout. A binding
  // of the produced character is always looked up first.
  std::array<std::optional<char32_t>, 2> fallbacks{};
  bool pressed = true;
  bool repeat = false;
};

enum class MouseButton : std::uint8_t { Left, Right, Middle, Other };
enum class TouchPhase : std::uint8_t { Started, Moved, Ended, Cancelled };

struct Resized {
  std::uint32_t width = 0;   // physical px of the drawing area
  std::uint32_t height = 0;
};
struct Moved {};
struct CloseRequested {};
struct DroppedFile {
  std::filesystem::path path;
};
struct Focused {
  bool focused = false;
};
struct KeyboardInput {
  KeyInput key;
};
struct ModifiersChanged {
  Modifiers modifiers;
};
struct CursorMoved {
  float x = 0;  // physical px
  float y = 0;
};
struct CursorLeft {};
struct MouseWheel {
  // Lines (positive: towards the top of the document) or pixels.
  float delta_y = 0;
  bool in_lines = true;
  TouchPhase phase = TouchPhase::Moved;
};
struct MouseInput {
  MouseButton button = MouseButton::Left;
  bool pressed = false;
};
struct ScaleFactorChanged {
  double scale = 1;
};
struct Occluded {
  bool occluded = false;
};
// The window system asks for the window's content again (it was exposed).
struct RedrawRequested {};

using WindowEvent = std::variant<Resized, Moved, CloseRequested, DroppedFile, Focused, KeyboardInput,
                                 ModifiersChanged, CursorMoved, CursorLeft, MouseWheel, MouseInput,
                                 ScaleFactorChanged, Occluded, RedrawRequested>;

}  // namespace tessary::platform
