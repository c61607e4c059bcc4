/*
 * Checks how a key chord becomes the accelerator shown in the menu bar. Chords are built by small
 * helpers, converted by accelerator_for and compared as text, while a log capture shows whether a
 * warning was written: none for keys that can be shown, exactly one for those that cannot.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "chrome/menu/accelerator.h"
#include "support/log_capture.h"

namespace tessary::chrome::menu {
namespace {

// Primary is on unless told otherwise, so a plain chord(ch('n')) means Ctrl+N.
KeyChord chord(keymap::BindingKey key, bool primary = true, bool shift = false, bool alt = false,
               bool secondary = false) {
  return KeyChord{primary, shift, alt, secondary, key};
}

keymap::BindingKey ch(char32_t c) { return keymap::BindingKey::character(c); }
keymap::BindingKey named(keymap::NamedKey key) { return keymap::BindingKey::named(key); }

TEST(AcceleratorFor, ShowsTheShortcutsTheTablesUse) {
  struct Case {
    KeyChord chord;
    std::string text;
  };
  const Case cases[] = {
      {chord(ch('n')), "Ctrl+N"},
      {chord(ch('s'), true, true), "Ctrl+Shift+S"},
      {chord(ch('8'), true, true), "Ctrl+Shift+8"},
      {chord(ch(',')), "Ctrl+,"},
      {chord(ch('.'), true, true), "Ctrl+Shift+."},
      {chord(ch('-'), true, true), "Ctrl+Shift+-"},
      {chord(named(keymap::NamedKey::Enter)), "Ctrl+Enter"},
      {chord(named(keymap::NamedKey::F11), false), "F11"},
      {chord(ch('q'), false, false, true, true), "Alt+Super+Q"},
  };
  // One capture spans all cases, so a warning from any of them fails the test at the end.
  testing::TargetLogCapture log(LOG_TARGET);
  for (const Case& c : cases) {
    const std::optional<platform::MenuAccelerator> accelerator = accelerator_for(c.chord);
    ASSERT_TRUE(accelerator) << c.text;
    EXPECT_EQ(platform::menu_accelerator_text(*accelerator), c.text);
    // Primary maps to Control and secondary to Super, checked on the fields as well as in the
    // text.
    EXPECT_EQ(accelerator->control, c.chord.primary);
    EXPECT_EQ(accelerator->super, c.chord.secondary);
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST(AcceleratorFor, WarnsAndShowsNothingForKeysTheBarCannotShow) {
  struct Case {
    KeyChord chord;
    std::string warning;
  };
  const Case cases[] = {
      {chord(ch('/')), "warning unmapped menu accelerator character: /"},
      {chord(ch(U'é')), "warning unmapped menu accelerator character: é"},
      {chord(named(keymap::NamedKey::Tab)), "warning named key Tab has no menu accelerator"},
      {chord(named(keymap::NamedKey::F3)), "warning named key F3 has no menu accelerator"},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps earlier warnings out of the exact comparison.
    testing::TargetLogCapture log(LOG_TARGET);
    EXPECT_EQ(accelerator_for(c.chord), std::nullopt) << c.warning;
    EXPECT_EQ(log.lines(), std::vector<std::string>{c.warning});
  }
}

}  // namespace
}  // namespace tessary::chrome::menu
