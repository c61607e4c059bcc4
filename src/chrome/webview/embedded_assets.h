#pragma once
// The panel assets compiled into the program: the shared stylesheet, the
// shared page script and the logo.

#include <span>
#include <string_view>

namespace tessary::chrome::webview {

std::string_view shared_css();
std::string_view shared_js();
std::span<const unsigned char> logo_png();

}  // namespace tessary::chrome::webview
