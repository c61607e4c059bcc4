/*
 * Builds the About page by filling a template and shows it as a modal panel. The opening function
 * asks for the page first and goes on to describe the window only if there is one. The version and
 * credits texts are made by separate functions that take the text record, so they depend on no
 * window. Nothing is kept between calls.
 */
#include "chrome/dialog_panels/about.h"

#include "chrome/dialog_panels/log_target.h"
#include "chrome/dialog_panels/templates.h"
#include "chrome/webview/asset.h"
#include "chrome/webview/page.h"
#include "core/log.h"
#include "theme/palette.h"
#include "update/version.h"

namespace tessary::chrome::dialog_panels {

namespace {

using webview::FillContext;
using webview::FillEntry;

// The maker's web site, a build setting; only https addresses are opened.
constexpr std::string_view WEBSITE = TESSARY_WEBSITE;

std::string website_label() {
  std::string_view label = WEBSITE;
  // Eight is the length of the scheme prefix, so the label begins at the host name; an address
  // with another beginning is shown whole.
  if (label.starts_with("https://")) label.remove_prefix(8);
  return std::string(label);
}

}  // namespace

std::string about_version_text(const i18n::UiText& text) {
  return std::string(text.about_version) + " " + std::string(update::RUNNING_VERSION);
}

std::string about_credits_text(const i18n::UiText& text) {
  std::string credits;
  // Each empty view adds a lone line feed, which is the blank line between blocks. The nine
  // entries therefore give nine line feeds: heading, blank, three lines for the first font, blank,
  // three for the second.
  for (std::string_view line : {text.about_third_party, std::string_view(), std::string_view("Literata"),
                                LITERATA_NOTICE, text.about_font_licence, std::string_view(),
                                std::string_view("Source Code Pro"), SOURCE_CODE_NOTICE, text.about_font_licence}) {
    credits += line;
    credits += '\n';
  }
  return credits;
}

std::optional<std::string> build_about_page(const i18n::UiText& text) {
  // The names must agree with the template's placeholders: a mismatch makes compose_page fail, and
  // then About does not open.
  const FillEntry entries[] = {
      {"ABOUT_CSS", std::string(about_css()), FillContext::ProgramMarkup},
      {"LOGO_DATA_URI", "tessary://panel" + std::string(webview::LOGO_PATH), FillContext::Html},
      {"VERSION_TEXT", about_version_text(text), FillContext::ProgramMarkup},
      {"CREDITS_TEXT", about_credits_text(text), FillContext::Html},
      {"WEBSITE_URL", std::string(WEBSITE), FillContext::Html},
      {"WEBSITE_LABEL", website_label(), FillContext::Html},
  };
  auto page = webview::compose_page(about_template(), entries);
  if (!page) {
    log::get(LOG_TARGET)->error("about page: {}", page.error().message);
    return std::nullopt;
  }
  return std::move(*page);
}

bool open_about(webview::PanelHosts& hosts) {
  std::optional<std::string> page = build_about_page(i18n::ui_text());
  // Without a page no window is requested, so the caller gets the same false as for a window that
  // could not be made.
  if (!page) return false;
  webview::HostSpec spec;
  spec.class_name = "TessaryAboutPanel";
  spec.title = std::string(i18n::ui_text().about_title);
  spec.width = ABOUT_WIDTH;
  spec.height = ABOUT_HEIGHT;
  spec.background = theme::css_hex_color(theme::derive_palette().surface);
  return hosts.show_modal_webview(spec, std::move(*page), [](std::string_view) {}, {});
}

}  // namespace tessary::chrome::dialog_panels
