#pragma once
// The `tessary` asset protocol: pages address the logo as
// "tessary://panel/logo.png". Nothing else is served.

#include <string_view>

#include "platform/shell/panel_window.h"

namespace tessary::chrome::webview {

inline constexpr std::string_view LOGO_PATH = "/logo.png";

// The path of an address without its query or fragment; "/" when it has
// none. "tessary://panel/logo.png?x=1" gives "/logo.png".
std::string_view asset_path(std::string_view address);

// 200 with the single header "Content-Type: image/png" and the logo for the
// path "/logo.png" exactly (case-sensitive, no trailing slash); 404 with no
// header and an empty body for anything else.
platform::AssetResponse serve_panel_asset(std::string_view address);

}  // namespace tessary::chrome::webview
