/*
 * Checks that serve_panel_asset answers 200 for the logo's address alone, with or without a query
 * or fragment, and 404 without headers or body for the other addresses in its table. The second
 * test looks at the embedded bytes themselves, which the first one only compares by address and
 * length.
 */
#include <gtest/gtest.h>

#include "chrome/webview/asset.h"
#include "chrome/webview/embedded_assets.h"

namespace tessary::chrome::webview {
namespace {

TEST(ServePanelAsset, ServesOnlyTheLogo) {
  struct Case {
    const char* address;
    int status;
  };
  const Case cases[] = {
      {"tessary://panel/logo.png", 200}, {"tessary://panel/logo.png?x=1", 200}, {"tessary://panel/logo.png#top", 200},
      {"tessary://panel/Logo.png", 404}, {"tessary://panel/logo.png/", 404},     {"tessary://panel/", 404},
      {"tessary://panel", 404},          {"tessary://panel/../logo.png", 404},   {"", 404},
  };
  for (const auto& c : cases) {
    const platform::AssetResponse response = serve_panel_asset(c.address);
    EXPECT_EQ(response.status, c.status) << c.address;
    if (c.status == 200) {
      ASSERT_EQ(response.headers.size(), 1u);
      EXPECT_EQ(response.headers[0], (std::pair<std::string, std::string>{"Content-Type", "image/png"}));
      // Comparing pointers rather than bytes requires the body to be a view of the embedded logo,
      // not a copy.
      EXPECT_EQ(response.body.data(), logo_png().data());
      EXPECT_EQ(response.body.size(), logo_png().size());
    } else {
      EXPECT_TRUE(response.headers.empty()) << c.address;
      EXPECT_TRUE(response.body.empty()) << c.address;
    }
  }
}

TEST(EmbeddedAssets, TheLogoIsAPng) {
  const auto logo = logo_png();
  // Stops here on a short array, since the next line reads eight bytes without a check.
  ASSERT_GT(logo.size(), 24u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(logo.data()), 8), "\x89PNG\r\n\x1a\n");
}

}  // namespace
}  // namespace tessary::chrome::webview
