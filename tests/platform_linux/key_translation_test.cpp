// Key values and modifier bits as the program sees them: which keys are
// named, which modifiers count, and the ASCII layout a shortcut falls back to.

#include <gtest/gtest.h>

#include <gdk/gdk.h>

#include <vector>

#include "platform/linux/gtk_key_translation.h"

namespace tessary::platform {
namespace {

TEST(KeyTranslation, NamesTheBindingKeysAndTheirKeypadTwins) {
  struct Case {
    unsigned keyval;
    std::optional<NamedKey> named;
  };
  const std::vector<Case> cases{
      {GDK_KEY_BackSpace, NamedKey::Backspace}, {GDK_KEY_Return, NamedKey::Enter},
      {GDK_KEY_KP_Enter, NamedKey::Enter},      {GDK_KEY_Tab, NamedKey::Tab},
      {GDK_KEY_ISO_Left_Tab, NamedKey::Tab},    {GDK_KEY_Escape, NamedKey::Escape},
      {GDK_KEY_KP_Left, NamedKey::ArrowLeft},   {GDK_KEY_KP_Down, NamedKey::ArrowDown},
      {GDK_KEY_KP_Home, NamedKey::Home},        {GDK_KEY_KP_Page_Down, NamedKey::PageDown},
      {GDK_KEY_KP_Delete, NamedKey::Delete},    {GDK_KEY_F3, NamedKey::F3},
      {GDK_KEY_F11, NamedKey::F11},             {GDK_KEY_space, std::nullopt},
      {GDK_KEY_a, std::nullopt},                {GDK_KEY_F4, std::nullopt},
      {GDK_KEY_KP_5, std::nullopt},             {GDK_KEY_Insert, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(named_key_for_keyval(c.keyval), c.named) << gdk_keyval_name(c.keyval);
  }
}

TEST(KeyTranslation, TypesPrintableCharactersOnly) {
  EXPECT_EQ(keyval_character(GDK_KEY_space), U' ');
  EXPECT_EQ(keyval_character(GDK_KEY_A), U'A');
  EXPECT_EQ(keyval_character(GDK_KEY_aogonek), U'ą');
  EXPECT_EQ(keyval_character(GDK_KEY_Cyrillic_yeru), U'ы');
  EXPECT_EQ(keyval_character(GDK_KEY_KP_Enter), std::nullopt);
  EXPECT_EQ(keyval_character(GDK_KEY_Tab), std::nullopt);
  EXPECT_EQ(keyval_character(GDK_KEY_Delete), std::nullopt);
  EXPECT_EQ(keyval_character(GDK_KEY_Shift_L), std::nullopt);
  EXPECT_EQ(character_text(U'ą'), "ą");
}

TEST(KeyTranslation, ModifiersLeaveOutLocksAndAltGr) {
  struct Case {
    unsigned state;
    Modifiers modifiers;
  };
  const std::vector<Case> cases{
      {0, {}},
      {GDK_SHIFT_MASK, {.shift = true}},
      {GDK_CONTROL_MASK, {.control = true}},
      {GDK_MOD1_MASK, {.alt = true}},
      {GDK_MOD4_MASK, {.super = true}},
      {GDK_SUPER_MASK | GDK_MOD4_MASK, {.super = true}},
      // Caps Lock, Num Lock (Mod2) and AltGr (Mod5) are no shortcut.
      {GDK_LOCK_MASK | GDK_MOD2_MASK | GDK_MOD5_MASK, {}},
      {GDK_MOD5_MASK | GDK_SHIFT_MASK, {.shift = true}},
      {GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_BUTTON1_MASK, {.shift = true, .control = true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(modifiers_from_state(c.state), c.modifiers) << std::hex << c.state;
  }
  EXPECT_FALSE(is_shortcut(modifiers_from_state(GDK_MOD5_MASK | GDK_SHIFT_MASK)));
  EXPECT_TRUE(is_shortcut(modifiers_from_state(GDK_MOD4_MASK)));
}

TEST(KeyTranslation, AModifierKeyChangesTheStateReportedBeforeIt) {
  EXPECT_EQ(apply_own_modifier({}, GDK_KEY_Shift_R, true), (Modifiers{.shift = true}));
  EXPECT_EQ(apply_own_modifier({.shift = true, .control = true}, GDK_KEY_Control_L, false), (Modifiers{.shift = true}));
  EXPECT_EQ(apply_own_modifier({}, GDK_KEY_Alt_L, true), (Modifiers{.alt = true}));
  EXPECT_EQ(apply_own_modifier({.super = true}, GDK_KEY_Super_L, false), Modifiers{});
  // AltGr holds nothing the program counts; other keys change nothing.
  EXPECT_EQ(apply_own_modifier({}, GDK_KEY_ISO_Level3_Shift, true), Modifiers{});
  EXPECT_EQ(apply_own_modifier({.control = true}, GDK_KEY_s, true), (Modifiers{.control = true}));
  EXPECT_TRUE(is_modifier_keyval(GDK_KEY_ISO_Level3_Shift));
  EXPECT_TRUE(is_modifier_keyval(GDK_KEY_Caps_Lock));
  EXPECT_FALSE(is_modifier_keyval(GDK_KEY_space));
}

TEST(KeyTranslation, ShortcutFallsBackToTheFirstLayoutWithAnAsciiBaseLevel) {
  // The S key with a Russian layout first and a US one second.
  const std::vector<KeymapEntry> russian_then_us{
      {0, 0, GDK_KEY_Cyrillic_yeru}, {0, 1, GDK_KEY_Cyrillic_YERU}, {1, 0, GDK_KEY_s}, {1, 1, GDK_KEY_S}};
  EXPECT_EQ(first_ascii_base_character(russian_then_us), U's');
  // Listed out of order: the lowest group wins, not the first entry.
  const std::vector<KeymapEntry> three_groups{
      {2, 0, GDK_KEY_q}, {0, 0, GDK_KEY_Greek_sigma}, {1, 0, GDK_KEY_w}};
  EXPECT_EQ(first_ascii_base_character(three_groups), U'w');
  // An ASCII character on a shifted level only is no base level.
  const std::vector<KeymapEntry> shifted_only{{0, 0, GDK_KEY_Cyrillic_ze}, {0, 1, GDK_KEY_P}};
  EXPECT_EQ(first_ascii_base_character(shifted_only), std::nullopt);
  EXPECT_EQ(first_ascii_base_character({}), std::nullopt);
}

}  // namespace
}  // namespace tessary::platform
