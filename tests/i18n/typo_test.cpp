/*
 * Checks the spelling mistakes that the tutorial types and then corrects, for the languages listed
 * in typo_cases. The first test compares those rows field by field with the UiText tables, and the
 * second replays both corrections on the assembled tutorial text. The replay goes through correct,
 * which finds the word, walks the caret with move_by_characters and edits the UTF-8 bytes.
 * Positions are byte offsets, while the tables' offsets count characters. The second correction
 * runs on the result of the first, so their order matters.
 */
#include "i18n/tables.h"

#include <gtest/gtest.h>


#include <string>
#include <unicode/utf8.h>

namespace tessary::i18n {
namespace {

// Moves a byte position by a signed number of characters.
std::size_t move_by_characters(const std::string& text, std::size_t position, std::int32_t characters) {
  // ICU's UTF-8 macros work on unsigned bytes and a signed 32-bit index, hence the two
  // conversions.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  auto at = static_cast<std::int32_t>(position);
  // U8_BACK_1 steps over a whole UTF-8 sequence but expects a position above 0, so a negative
  // count must not reach past the start of the text. From the end of "придложение", -9 goes from
  // the word's byte 22 to byte 4, just after "пр".
  for (; characters < 0; ++characters) U8_BACK_1(bytes, 0, at);
  // A forward step needs a position below the text's size, so a character must follow the caret.
  for (; characters > 0; --characters) U8_FWD_1(bytes, at, static_cast<std::int32_t>(text.size()));
  return static_cast<std::size_t>(at);
}

// Encodes one character as one to four bytes. U8_APPEND sets error for a value it cannot encode,
// such as a surrogate, and the result is then empty.
std::string utf8_of(char32_t character) {
  std::uint8_t buffer[4];
  std::int32_t length = 0;
  UBool error = false;
  U8_APPEND(buffer, length, 4, static_cast<UChar32>(character), error);
  return error ? std::string() : std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

// Counts the bytes that are not continuation bytes (10xxxxxx), which is one per character in
// well-formed UTF-8: "cümle" has 6 bytes and counts as 5.
std::int32_t character_count(std::string_view text) {
  std::int32_t count = 0;
  for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

// What the tutorial does: find the first occurrence of the word, go to its
// end, move by the offset, then replace (typo 1) or insert (typo 2) a letter.
// Returns the corrected text, or nothing when the word is missing.
std::optional<std::string> correct(std::string text, std::string_view word, std::int32_t offset,
                                   char32_t character, bool replace) {
  const std::size_t at = text.find(word);
  if (at == std::string::npos) return std::nullopt;
  // The offset counts from the word's end: "sentance" with -4 puts the caret between t and a.
  const std::size_t caret = move_by_characters(text, at + word.size(), offset);
  if (replace) {
    // The old and new letters can differ in byte length, so the old one is measured: in "cumle"
    // one byte goes out and the two bytes of ü come in.
    const std::size_t next = move_by_characters(text, caret, 1);
    text.erase(caret, next - caret);
  }
  text.insert(caret, utf8_of(character));
  return text;
}

// One row per language. The offsets are in characters from the end of the word, zero or negative.
// The corrected words are not compared with the table; they are the results that the second test
// expects.
struct TypoCase {
  Language language;
  const char* welcome_typo;
  const char* typo1_word;
  std::int32_t typo1_offset;
  char32_t typo1_char;
  const char* corrected_1;
  const char* page_typo;
  const char* typo2_word;
  std::int32_t typo2_offset;
  char32_t typo2_char;
  const char* corrected_2;
};

// In the German row, "Sotz" with -3 is S|otz, and replacing o by a gives "Satz"; "natlos" with -4
// is na|tlos, and inserting h gives "nahtlos".
const TypoCase typo_cases[] = {
    {Language::English, "Write one sentance. ", "sentance", -4, U'e', "sentence", "The formatting setles into place.", "setles", -3, U't', "settles"},
    {Language::French, "Écrivez une première phraze. ", "phraze", -2, U's', "phrase", "La mise en forme se met en plce doucement.", "plce", -2, U'a', "place"},
    {Language::Italian, "Scrivi una prima fraze. ", "fraze", -2, U's', "frase", "La formatazione si assesta dolcemente.", "formatazione", -7, U't', "formattazione"},
    {Language::Spanish, "Escribe una primera frace. ", "frace", -2, U's', "frase", "El formato se asenta suavemente.", "asenta", -4, U'i', "asienta"},
    {Language::PortugueseBrazil, "Escreva uma primeira fraze. ", "fraze", -2, U's', "frase", "A formatação se encaixa suavmente.", "suavmente", -5, U'e', "suavemente"},
    {Language::PortuguesePortugal, "Escreva uma primeira frace. ", "frace", -2, U's', "frase", "A formatação encaixa-se suavmente no lugar.", "suavmente", -5, U'e', "suavemente"},
    {Language::German, "Schreibe einen ersten Sotz. ", "Sotz", -3, U'a', "Satz", "Die Formatierung fügt sich natlos ein.", "natlos", -4, U'h', "nahtlos"},
    {Language::Dutch, "Schrijf een earste zin. ", "earste", -5, U'e', "eerste", "De opmak valt vanzelf op zijn plek.", "opmak", -2, U'a', "opmaak"},
    {Language::Turkish, "Bir cumle yazın. ", "cumle", -4, U'ü', "cümle", "Biçmleme sessizce yerine oturur.", "Biçmleme", -5, U'i', "Biçimleme"},
    {Language::Polish, "Napisz jadno zdanie. ", "jadno", -4, U'e', "jedno", "Formatwanie układa się miękko.", "Formatwanie", -5, U'o', "Formatowanie"},
    {Language::Russian, "Напишите одно придложение. ", "придложение", -9, U'е', "предложение", "Оформление мяко встаёт на место.", "мяко", -2, U'г', "мягко"},
    {Language::Ukrainian, "Напишіть перше ричення. ", "ричення", -6, U'е', "речення", "Оформлення плано стає на місце.", "плано", -2, U'в', "плавно"},
    {Language::Swedish, "Skriv en forsta mening. ", "forsta", -5, U'ö', "första", "Formateringen faler på plats av sig själv.", "faler", -2, U'l', "faller"},
    {Language::Danish, "Skriv en forste sætning. ", "forste", -5, U'ø', "første", "Formateringen faler på plads af sig selv.", "faler", -2, U'd', "falder"},
    {Language::NorwegianBokmal, "Skriv en forste setning. ", "forste", -5, U'ø', "første", "Formateringen faler på plass av seg selv.", "faler", -2, U'l', "faller"},
    {Language::Finnish, "Kirjoita yksi lausa. ", "lausa", -1, U'e', "lause", "Muotoilu asettuu hilaa paikoilleen.", "hilaa", -2, U'j', "hiljaa"},
    {Language::Greek, "Γράψτε μια πρότη πρόταση. ", "πρότη", -3, U'ώ', "πρώτη", "Η μορφοποίηση μπαίνι στη θέση της.", "μπαίνι", -1, U'ε', "μπαίνει"},
    {Language::Czech, "Napište první vetu. ", "vetu", -3, U'ě', "větu", "Formátování se pokojě usadí na místo.", "pokojě", -1, U'n', "pokojně"},
};

TEST(TutorialTypos, DataOfEveryTable) {
  // A language added to the tables needs a row here too, or this check stops the test before any
  // row is compared.
  ASSERT_EQ(std::size(typo_cases), LANGUAGE_COUNT);
  for (const TypoCase& c : typo_cases) {
    SCOPED_TRACE(language_name(c.language));
    const UiText& text = table_of(c.language);
    EXPECT_EQ(text.tutorial_welcome_typo, c.welcome_typo);
    EXPECT_EQ(text.typo1_word, c.typo1_word);
    EXPECT_EQ(text.typo1_offset, c.typo1_offset);
    EXPECT_EQ(text.typo1_char, c.typo1_char);
    EXPECT_EQ(text.tutorial_page_typo, c.page_typo);
    EXPECT_EQ(text.typo2_word, c.typo2_word);
    EXPECT_EQ(text.typo2_offset, c.typo2_offset);
    EXPECT_EQ(text.typo2_char, c.typo2_char);
  }
}

// Each correction, applied to the text the tutorial has typed up to that
// point, turns the first occurrence of the typo word into the intended word.
TEST(TutorialTypos, CorrectionsGiveTheIntendedWords) {
  for (const TypoCase& c : typo_cases) {
    SCOPED_TRACE(language_name(c.language));
    const UiText& text = table_of(c.language);
    // Typo 1 replaces a character, so the caret must stand before one of the word's own: -1 is the
    // last. Typo 2 only inserts, so 0, directly after the word, is allowed as well.
    EXPECT_LE(-character_count(text.typo1_word), text.typo1_offset);
    EXPECT_LE(text.typo1_offset, -1);
    EXPECT_LE(-character_count(text.typo2_word), text.typo2_offset);
    EXPECT_LE(text.typo2_offset, 0);

    std::string typed = std::string(text.tutorial_title_welcome) + "\n";
    // Byte position at which the sentence with the typo will start, taken before the pieces are
    // appended.
    const std::size_t sentence_1 = typed.size() + text.tutorial_welcome_1.size() +
                                   text.tutorial_welcome_2.size() + text.tutorial_welcome_3.size();
    for (const std::string_view piece : {text.tutorial_welcome_1, text.tutorial_welcome_2, text.tutorial_welcome_3,
                                         text.tutorial_welcome_typo, text.tutorial_welcome_5, text.tutorial_welcome_6}) {
      typed += piece;
    }
    typed += "\n";
    const std::size_t first_1 = typed.find(text.typo1_word);
    ASSERT_NE(first_1, std::string::npos);
    // The search takes the first occurrence, so the same letters in the title or an earlier
    // sentence would be corrected instead. Both bounds together keep the match inside the typo
    // sentence.
    EXPECT_GE(first_1, sentence_1);
    EXPECT_LE(first_1 + text.typo1_word.size(), sentence_1 + text.tutorial_welcome_typo.size());

    const auto corrected_1 = correct(typed, text.typo1_word, text.typo1_offset, text.typo1_char, true);
    ASSERT_TRUE(corrected_1);
    std::string expected_sentence(text.tutorial_welcome_typo);
    // Builds the expected sentence from the whole corrected word, independently of offset and
    // letter, so a wrong offset in the table shows up as a mismatch.
    expected_sentence.replace(expected_sentence.find(text.typo1_word), text.typo1_word.size(), c.corrected_1);
    EXPECT_NE(corrected_1->find(expected_sentence), std::string::npos) << *corrected_1;

    // The second page follows the corrected first one in the same text, so the second word must
    // not occur anywhere on the first page either.
    typed = *corrected_1 + std::string(text.tutorial_title_page) + "\n";
    const std::size_t sentence_2 = typed.size() + text.tutorial_page_1.size() + text.tutorial_page_2.size() +
                                   text.tutorial_page_3.size() + text.tutorial_page_4.size() +
                                   text.tutorial_page_5.size();
    for (const std::string_view piece : {text.tutorial_page_1, text.tutorial_page_2, text.tutorial_page_3,
                                         text.tutorial_page_4, text.tutorial_page_5, text.tutorial_page_typo,
                                         text.tutorial_page_7, text.tutorial_page_8}) {
      typed += piece;
    }
    const std::size_t first_2 = typed.find(text.typo2_word);
    ASSERT_NE(first_2, std::string::npos);
    EXPECT_GE(first_2, sentence_2);
    EXPECT_LE(first_2 + text.typo2_word.size(), sentence_2 + text.tutorial_page_typo.size());

    // The last argument is false here: the letter is inserted and nothing is erased.
    const auto corrected_2 = correct(typed, text.typo2_word, text.typo2_offset, text.typo2_char, false);
    ASSERT_TRUE(corrected_2);
    expected_sentence = std::string(text.tutorial_page_typo);
    expected_sentence.replace(expected_sentence.find(text.typo2_word), text.typo2_word.size(), c.corrected_2);
    EXPECT_NE(corrected_2->find(expected_sentence), std::string::npos) << *corrected_2;
  }
}

}  // namespace
}  // namespace tessary::i18n
