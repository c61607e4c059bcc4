/*
 * Answers a page's request for an asset: asset_path cuts the address down to its path, and
 * serve_panel_asset returns the embedded logo when that path matches.
 */
#include "chrome/webview/asset.h"

#include "chrome/webview/embedded_assets.h"

namespace tessary::chrome::webview {

std::string_view asset_path(std::string_view address) {
  std::string_view rest = address;
  if (const std::size_t scheme_end = rest.find("://"); scheme_end != std::string_view::npos) {
    rest.remove_prefix(scheme_end + 3);
    // The host ends at the path, the query or the fragment.
    const std::size_t host_end = rest.find_first_of("/?#");
    rest.remove_prefix(host_end == std::string_view::npos ? rest.size() : host_end);
  }
  rest = rest.substr(0, rest.find_first_of("?#"));
  return rest.empty() ? std::string_view("/") : rest;
}

platform::AssetResponse serve_panel_asset(std::string_view address) {
  // For any other path this default-constructed response is returned as it is, so its defaults are
  // the "not found" answer.
  platform::AssetResponse response;
  if (asset_path(address) == LOGO_PATH) {
    response.status = 200;
    response.headers.emplace_back("Content-Type", "image/png");
    response.body = logo_png();
  }
  return response;
}

}  // namespace tessary::chrome::webview
