#pragma once
// The sidebar's page: the tab row, the goals pane with its values and the
// structure pane with the initial outline as the script's last statement,
// so that the outline is in the first painted frame.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "chrome/sidebar_panel/goals.h"
#include "chrome/sidebar_panel/outline.h"
#include "chrome/webview/page.h"

namespace tessary::chrome::sidebar_panel {

// The compiled-in template, stylesheet and script.
std::string_view sidebar_template();
std::string_view sidebar_css();
std::string_view sidebar_js();

// "Goals…" without its trailing ellipsis and white space: the tab's text.
std::string goals_tab_text(std::string_view menu_label);

// The page; takes an epoch for its initial outline.
std::expected<std::string, webview::TemplateError> sidebar_page(SidebarPane pane, const GoalsPaneState& goals,
                                                               const std::vector<OutlineFile>& outline);

}  // namespace tessary::chrome::sidebar_panel
