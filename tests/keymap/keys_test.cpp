/*
 * Tests how key names, typed text and whole key strings become BindingKey values. parse_key_name
 * reads the name written in a binding, key_for_text reads the text a key produced, and
 * parse_key_string splits off the modifier words before the key name. All three give nothing for
 * input they reject.
 */
#include <gtest/gtest.h>

#include "keymap/key.h"
#include "keymap/user_bindings.h"

namespace tessary::keymap {
namespace {

// These wrappers return optionals so that the tables can hold a key or std::nullopt in one column,
// matching what the parsers return.
std::optional<BindingKey> character(char32_t c) { return BindingKey::character(c); }
std::optional<BindingKey> named(NamedKey key) { return BindingKey::named(key); }

TEST(KeyName, ParsesOneAsciiByteSpaceAndTheFifteenNames) {
  // The limit for an unnamed key is one ASCII byte, not one character, and a capital gives the
  // same key as its small letter.
  const struct {
    std::string_view name;
    std::optional<BindingKey> key;
  } cases[] = {
      {"k", character(U'k')},
      {"K", character(U'k')},
      {"8", character(U'8')},
      {"*", character(U'*')},
      {"\\", character(U'\\')},
      {"Space", character(U' ')},
      {"Backspace", named(NamedKey::Backspace)},
      {"ArrowDown", named(NamedKey::ArrowDown)},
      {"PageDown", named(NamedKey::PageDown)},
      {"F3", named(NamedKey::F3)},
      {"F11", named(NamedKey::F11)},
      // Names are case-sensitive, other named keys cannot be bound.
      {"space", std::nullopt},
      {"SPACE", std::nullopt},
      {"enter", std::nullopt},
      {"F1", std::nullopt},
      {"Insert", std::nullopt},
      {"", std::nullopt},
      {"kk", std::nullopt},
      {"\xC3\xA9", std::nullopt},  // é: one character, two bytes
      {"\xE9", std::nullopt},      // a lone byte that is no character
  };
  for (const auto& c : cases) EXPECT_EQ(parse_key_name(c.name), c.key) << c.name;
}

TEST(KeyName, EveryNamedKeyRoundTripsInOrder) {
  // Casting the index relies on the enum values running from 0 without gaps.
  for (std::size_t index = 0; index < NAMED_KEY_COUNT; ++index) {
    const auto key = static_cast<NamedKey>(index);
    EXPECT_EQ(parse_key_name(named_key_name(key)), named(key));
  }
  // Pins the last of the fifteen names to 14, so adding or removing one before it fails here.
  EXPECT_EQ(static_cast<int>(NamedKey::F11), 14);
}

TEST(KeyName, CharacterAndNamedKeysNeverCompareEqual) {
  // The named keys' codes are small numbers; a control character with the
  // same number is still another key.
  EXPECT_NE(BindingKey::character(2), BindingKey::named(NamedKey::Enter));
  EXPECT_NE(BindingKey::character(0), BindingKey::named(NamedKey::Backspace));
}

TEST(KeyText, OneCharacterWithCapitalsFolded) {
  // Unlike a key name, produced text may be a character of another script, up to four bytes long.
  // Only ASCII capitals are folded.
  const struct {
    std::string_view text;
    std::optional<BindingKey> key;
  } cases[] = {
      {"S", character(U's')},
      {"*", character(U'*')},
      {"\xD1\x8B", character(U'\u044B')},      // ы stays itself
      {"\xD0\x9B", character(U'\u041B')},      // Л is not folded to л
      {"\xF0\x9F\x98\x80", character(0x1F600)},
      {"", std::nullopt},
      {"ab", std::nullopt},
      {"e\xCC\x81", std::nullopt},  // e and a combining accent: two characters
      {"\xD1", std::nullopt},       // cut short
  };
  for (const auto& c : cases) EXPECT_EQ(key_for_text(c.text), c.key) << c.text;
}

TEST(KeyString, ModifierWordsThenOneKeyName) {
  const Modifiers none{};
  const Modifiers ctrl{.primary = true};
  const Modifiers ctrl_shift{.primary = true, .shift = true};
  // Modifier words ignore case and may repeat in any order, but names such as Space keep theirs. A
  // plus sign cannot be the key itself, and spaces around the separator are not trimmed.
  const struct {
    std::string_view text;
    std::optional<Modifiers> modifiers;  // none: rejected
    BindingKey key;
  } cases[] = {
      {"k", none, BindingKey::character(U'k')},
      {"primary+k", ctrl, BindingKey::character(U'k')},
      {"primary+K", ctrl, BindingKey::character(U'k')},
      {"PRIMARY+SHIFT+K", ctrl_shift, BindingKey::character(U'k')},
      {"Shift+primary+shift+k", ctrl_shift, BindingKey::character(U'k')},
      {"alt+secondary+F3", Modifiers{.alt = true, .secondary = true}, BindingKey::named(NamedKey::F3)},
      {"primary+Space", ctrl, BindingKey::character(U' ')},
      {"primary+space", std::nullopt, BindingKey::character(0)},
      {"ctrl+k", std::nullopt, BindingKey::character(0)},
      {"primary + k", std::nullopt, BindingKey::character(0)},
      {"primary+", std::nullopt, BindingKey::character(0)},
      {"primary++", std::nullopt, BindingKey::character(0)},
      {"+k", std::nullopt, BindingKey::character(0)},
      {"", std::nullopt, BindingKey::character(0)},
  };
  for (const auto& c : cases) {
    std::optional<ParsedKeyString> parsed = parse_key_string(c.text);
    ASSERT_EQ(parsed.has_value(), c.modifiers.has_value()) << c.text;
    // The key in a rejected row only fills the column and is not compared.
    if (!parsed) continue;
    EXPECT_EQ(parsed->modifiers, *c.modifiers) << c.text;
    EXPECT_EQ(parsed->key, c.key) << c.text;
  }
}

}  // namespace
}  // namespace tessary::keymap
