#pragma once
// The first resume of the loop builds everything that needs the window: the
// document, the main window with its size and place, the render thread's
// surface, the first selection and scroll position, and the first frame
// before the window is shown.

#include <cstdint>
#include <optional>
#include <string>

#include "core/editing_mode.h"
#include "editor/target.h"
#include "platform/shell/window_shell.h"
#include "settings/settings.h"

namespace tessary::chrome::shell {

struct App;
class EventLoop;

void resumed(App& app, EventLoop& loop);

// The window's size and place (logical px) on a monitor (physical px and
// its scale): about two thirds of its width, centred, at 40 % of the free
// height.
struct InitialGeometry {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const InitialGeometry&) const = default;
};
InitialGeometry initial_window_geometry(const platform::MonitorInfo& monitor);

// The attributes of the main window: the saved geometry when its size is
// sane (1 to 9999 each way), else the computed one.
platform::WindowAttributes main_window_attributes(std::string title,
                                                  const std::optional<settings::WindowGeometry>& saved,
                                                  const std::optional<platform::MonitorInfo>& monitor);

// Where an outer frame must move and how large it may be to lie inside the
// work area; none when it already does.
struct Placement {
  platform::PhysicalRect outer;
  std::uint32_t inner_width = 0;
  std::uint32_t inner_height = 0;
};
std::optional<Placement> place_in_work_area(const platform::PhysicalRect& outer, std::uint32_t client_width,
                                            std::uint32_t client_height, const platform::PhysicalRect& work_area);

}  // namespace tessary::chrome::shell
