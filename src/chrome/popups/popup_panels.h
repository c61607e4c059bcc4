/*
 * Builds the three popups on the same panel hosts, panel system and clock, and passes on the texts
 * that quick open and the find bar need.
 */
#pragma once
// The three popups over the main window, made together once the panels
// exist.

#include "chrome/popups/find_bar.h"
#include "chrome/popups/quick_open_panel.h"
#include "chrome/popups/recover_panel.h"

namespace tessary::chrome::popups {

// Holds views rather than copies, so the strings behind them must live as long as the texts are
// read.
struct PopupTexts {
  QuickOpenTexts quick_open;
  FindBarTexts find_bar;
  std::string_view counter_position = "{} of {}";
  std::string_view no_matches = "No matches";
};

struct PopupPanels {
  PopupPanels(webview::PanelHosts& hosts, platform::PanelSystem& system, const Clock& clock, const PopupTexts& texts)
      : quick_open(hosts, system, clock, texts.quick_open),
        recover(hosts, system, clock),
        find_bar(hosts, system, clock, texts.find_bar, texts.counter_position, texts.no_matches) {}

  QuickOpenPanel quick_open;
  RecoverPanel recover;
  FindBar find_bar;
};

}  // namespace tessary::chrome::popups
