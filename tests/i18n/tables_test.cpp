/*
 * Guards the translated tables against gaps and slips. Tag lookup is checked first, then a few
 * known texts and the number words of each table, and then the listed fields are held against
 * their English counterparts for markers, ellipses, spaces and line breaks. Fields are reached
 * through lists of names and member pointers, so the completeness test covers whatever those lists
 * hold. Texts that must be identical or keep a fixed shape across tables have a test of their own,
 * and the two Portuguese tables are compared with each other.
 */
#include "i18n/tables.h"
#include "i18n/ui_text_fields.h"

#include <gtest/gtest.h>


#include <string>
#include <unicode/utf8.h>

namespace tessary::i18n {
namespace {

// Counts matches that do not overlap by resuming the search just past the last one: {}{} gives
// hits at 0 and 2, and the search from 4 ends the loop. The needle must not be empty, or the
// search would never move forward.
std::size_t count_of(std::string_view text, std::string_view needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

// Steps through the text with ICU's U8_NEXT, which advances the position itself, so the loop
// header has no increment, and gives a negative character for an ill-formed sequence. An empty
// text counts as valid. Positions are signed 32-bit, so the text must be shorter than 2 GiB.
bool is_valid_utf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t at = 0; at < length;) {
    UChar32 character = 0;
    U8_NEXT(bytes, at, length, character);
    if (character < 0) return false;
  }
  return true;
}

// The empty check comes first because front() on an empty view is undefined.
bool starts_with_space(std::string_view text) { return !text.empty() && text.front() == ' '; }
bool ends_with_space(std::string_view text) { return !text.empty() && text.back() == ' '; }

TEST(LanguageForTag, ChoosesTheTableOfTheTag) {
  struct Case {
    const char* tag;
    Language language;
  };
  // The part before the first '-' or '_' is matched whole and with its case: german, FR-fr and ua
  // fall back to English, whereas de- and fr_ still match. Portuguese needs the region too, and
  // here only pt-PT and pt_PT choose the European table; pt-pt and pt-PT-x get the Brazilian one.
  // no and nb share a table, while nn falls back to English.
  const Case cases[] = {
      {"en-US", Language::English},          {"en-GB", Language::English},
      {"en-AU", Language::English},          {"en-NZ", Language::English},
      {"en_GB", Language::English},          {"pt-PT", Language::PortuguesePortugal},
      {"pt_PT", Language::PortuguesePortugal}, {"pt-BR", Language::PortugueseBrazil},
      {"pt", Language::PortugueseBrazil},    {"pt-pt", Language::PortugueseBrazil},
      {"pt-PT-x", Language::PortugueseBrazil}, {"fr", Language::French},
      {"fr-CA", Language::French},           {"fr_", Language::French},
      {"it-IT", Language::Italian},          {"es-419", Language::Spanish},
      {"de-", Language::German},             {"de_AT", Language::German},
      {"de-CH", Language::German},           {"nl-BE", Language::Dutch},
      {"tr-TR", Language::Turkish},          {"pl-PL", Language::Polish},
      {"ru-UA", Language::Russian},          {"uk-UA", Language::Ukrainian},
      {"sv-FI", Language::Swedish},          {"da-DK", Language::Danish},
      {"nb-NO", Language::NorwegianBokmal},  {"no", Language::NorwegianBokmal},
      {"no-NO", Language::NorwegianBokmal},  {"fi-FI", Language::Finnish},
      {"el-GR", Language::Greek},            {"cs-CZ", Language::Czech},
      {"nn-NO", Language::English},          {"ua", Language::English},
      {"cz", Language::English},             {"gr", Language::English},
      {"ja-JP", Language::English},          {"zh-Hans-CN", Language::English},
      {"german", Language::English},         {"e", Language::English},
      {"-de", Language::English},            {"_fr", Language::English},
      {"EN-gb", Language::English},          {"FR-fr", Language::English},
      {"PT-pt", Language::English},          {"", Language::English},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(language_for_tag(c.tag), c.language) << '"' << c.tag << '"';
  }
}

// The texts that tell the tables apart.
TEST(LanguageTables, MenuFileAndSaveOfEveryTable) {
  struct Case {
    Language language;
    const char* menu_file;
    const char* menu_save;
  };
  // Neither text is enough alone: File serves English and Italian, Arkiv serves Swedish, Danish
  // and Norwegian, and Guardar serves Spanish and European Portuguese. The pair is different in
  // each row.
  const Case cases[] = {
      {Language::English, "File", "Save"},         {Language::French, "Fichier", "Enregistrer"},
      {Language::Italian, "File", "Salva"},        {Language::Spanish, "Archivo", "Guardar"},
      {Language::PortugueseBrazil, "Arquivo", "Salvar"},
      {Language::PortuguesePortugal, "Ficheiro", "Guardar"},
      {Language::German, "Datei", "Sichern"},      {Language::Dutch, "Bestand", "Bewaar"},
      {Language::Turkish, "Dosya", "Kaydet"},      {Language::Polish, "Plik", "Zapisz"},
      {Language::Russian, "Файл", "Сохранить"},    {Language::Ukrainian, "Файл", "Зберегти"},
      {Language::Swedish, "Arkiv", "Spara"},       {Language::Danish, "Arkiv", "Gem"},
      {Language::NorwegianBokmal, "Arkiv", "Lagre"}, {Language::Finnish, "Tiedosto", "Tallenna"},
      {Language::Greek, "Αρχείο", "Αποθήκευση"},   {Language::Czech, "Soubor", "Uložit"},
  };
  ASSERT_EQ(std::size(cases), LANGUAGE_COUNT);
  for (const Case& c : cases) {
    SCOPED_TRACE(language_name(c.language));
    EXPECT_EQ(table_of(c.language).menu_file, c.menu_file);
    EXPECT_EQ(table_of(c.language).menu_save, c.menu_save);
  }
}

TEST(LanguageTables, NumberWordsOfEveryTable) {
  struct Case {
    Language language;
    NumberWords words;
  };
  // Index 0 holds the word for two and index 10 the word for twelve, so a count n belongs to entry
  // n - 2. Two swapped words would still pass the completeness checks below, so the order is
  // caught only by spelling the words out.
  const Case cases[] = {
      {Language::English, {"two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve"}},
      {Language::French, {"deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf", "dix", "onze", "douze"}},
      {Language::Italian, {"due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove", "dieci", "undici", "dodici"}},
      {Language::Spanish, {"dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve", "diez", "once", "doce"}},
      {Language::PortugueseBrazil, {"dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove", "dez", "onze", "doze"}},
      {Language::PortuguesePortugal, {"dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove", "dez", "onze", "doze"}},
      {Language::German, {"zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun", "zehn", "elf", "zwölf"}},
      {Language::Dutch, {"twee", "drie", "vier", "vijf", "zes", "zeven", "acht", "negen", "tien", "elf", "twaalf"}},
      {Language::Turkish, {"iki", "üç", "dört", "beş", "altı", "yedi", "sekiz", "dokuz", "on", "on bir", "on iki"}},
      {Language::Polish, {"dwa", "trzy", "cztery", "pięć", "sześć", "siedem", "osiem", "dziewięć", "dziesięć", "jedenaście", "dwanaście"}},
      {Language::Russian, {"два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять", "десять", "одиннадцать", "двенадцать"}},
      {Language::Ukrainian, {"два", "три", "чотири", "п'ять", "шість", "сім", "вісім", "дев'ять", "десять", "одинадцять", "дванадцять"}},
      {Language::Swedish, {"två", "tre", "fyra", "fem", "sex", "sju", "åtta", "nio", "tio", "elva", "tolv"}},
      {Language::Danish, {"to", "tre", "fire", "fem", "seks", "syv", "otte", "ni", "ti", "elleve", "tolv"}},
      {Language::NorwegianBokmal, {"to", "tre", "fire", "fem", "seks", "sju", "åtte", "ni", "ti", "elleve", "tolv"}},
      {Language::Finnish, {"kaksi", "kolme", "neljä", "viisi", "kuusi", "seitsemän", "kahdeksan", "yhdeksän", "kymmenen", "yksitoista", "kaksitoista"}},
      {Language::Greek, {"δύο", "τρεις", "τέσσερις", "πέντε", "έξι", "εφτά", "οκτώ", "εννιά", "δέκα", "έντεκα", "δώδεκα"}},
      {Language::Czech, {"dva", "tři", "čtyři", "pět", "šest", "sedm", "osm", "devět", "deset", "jedenáct", "dvanáct"}},
  };
  ASSERT_EQ(std::size(cases), LANGUAGE_COUNT);
  for (const Case& c : cases) {
    SCOPED_TRACE(language_name(c.language));
    EXPECT_EQ(table_of(c.language).number_words, c.words);
  }
}

// Every text of every table, against the English one.
TEST(LanguageTables, EveryFieldOfEveryTableIsComplete) {
  // English runs through the loop too. Against itself it passes the relative checks by definition,
  // but the absolute ones, not empty, valid UTF-8 and no ASCII look-alikes, still apply to it.
  const UiText& english = table_of(Language::English);
  for (const Language language : ALL_LANGUAGES) {
    SCOPED_TRACE(language_name(language));
    const UiText& text = table_of(language);
    const auto check = [&](std::string_view name, std::string_view value, std::string_view reference) {
      SCOPED_TRACE(std::string(name));
      EXPECT_FALSE(value.empty());
      // A translation that lost a marker would drop the value meant for it, and one with an extra
      // marker would show it twice.
      EXPECT_EQ(count_of(value, "{}"), count_of(reference, "{}")) << value;
      EXPECT_EQ(count_of(value, "…"), count_of(reference, "…")) << value;
      // Equal counts would still let the ellipsis move within the text, so its place at the end is
      // compared too.
      EXPECT_EQ(value.ends_with("…"), reference.ends_with("…")) << value;
      EXPECT_EQ(starts_with_space(value), starts_with_space(reference)) << value;
      EXPECT_EQ(ends_with_space(value), ends_with_space(reference)) << value;
      EXPECT_EQ(count_of(value, "\n"), count_of(reference, "\n")) << value;
      EXPECT_TRUE(is_valid_utf8(value)) << value;
      // The typographic characters are never replaced by ASCII look-alikes.
      if (name != "tutorial_clean_view" && name != "tutorial_welcome_3") {
        // The two exempt texts do hold these sequences: tutorial_clean_view ends in three full
        // stops in each table, and the English tutorial_welcome_3 starts with two hyphens.
        // InvariantsOfEveryTable checks both.
        EXPECT_EQ(value.find("..."), std::string_view::npos) << value;
        EXPECT_EQ(value.find("--"), std::string_view::npos) << value;
      }
    };
    for (const TextField& field : TEXT_FIELDS) {
      check(field.name, text.*field.member, english.*field.member);
    }
    for (const PluralField& field : PLURAL_FIELDS) {
      // All four forms must be filled, even those the table's own rule does not pick, such as Few
      // under the one/other rule.
      for (std::size_t form = 0; form < 4; ++form) {
        check(std::string(field.name) + "[" + std::to_string(form) + "]", (text.*field.member)[form],
              (english.*field.member)[form]);
        // Stricter than format_plural itself, which accepts forms with no marker or several: a
        // table must write the count exactly once.
        EXPECT_EQ(count_of((text.*field.member)[form], "{}"), 1u);
      }
    }
    for (std::size_t word = 0; word < text.number_words.size(); ++word) {
      check("number_words[" + std::to_string(word) + "]", text.number_words[word], english.number_words[word]);
    }
    EXPECT_FALSE(text.language.empty());
  }
}

// The texts every table shares, or shapes every table keeps.
TEST(LanguageTables, InvariantsOfEveryTable) {
  const std::string_view support_email = TESSARY_SUPPORT_EMAIL;
  for (const Language language : ALL_LANGUAGES) {
    SCOPED_TRACE(language_name(language));
    const UiText& text = table_of(language);
    // Menus: the goals label ends in exactly one ellipsis, and About names the program.
    EXPECT_TRUE(text.menu_goals.ends_with("…"));
    // The ellipsis is one character but three bytes in UTF-8, so its view's size is what gets cut
    // off. If another one is left at the end, the label carried two.
    EXPECT_FALSE(text.menu_goals.substr(0, text.menu_goals.size() - std::string_view("…").size()).ends_with("…"));
    EXPECT_NE(text.menu_about.find("Tessary"), std::string_view::npos);
    EXPECT_NE(text.about_title.find("Tessary"), std::string_view::npos);
    // The window title and the dialogs that carry the bare application name.
    EXPECT_EQ(text.title_app_name, "Tessary");
    EXPECT_EQ(text.crash_title, "Tessary");
    EXPECT_EQ(text.window_failure_title, "Tessary");
    EXPECT_EQ(text.title_separator, " — ");
    EXPECT_TRUE(text.title_edited.starts_with(" — "));
    // The prefix check alone would accept a bare dash; some text has to follow it.
    EXPECT_GT(text.title_edited.size(), std::string_view(" — ").size());
    // File pickers.
    EXPECT_EQ(text.file_default_name, "untitled.md");
    EXPECT_EQ(text.file_filter_markdown, "Markdown");
    // The folder name sits between typographic quotes of the language.
    EXPECT_EQ(count_of(text.make_manuscript_message, "{}"), 1u);
    // The support address stands on a line of its own in both failure texts.
    for (const std::string_view message : {text.crash_message, text.window_failure_message}) {
      EXPECT_EQ(count_of(message, support_email), 1u) << message;
      const std::size_t at = message.find(support_email);
      // Asserted rather than expected, because the next check uses the position as an index.
      ASSERT_NE(at, std::string_view::npos);
      EXPECT_EQ(message[at - 1], '\n');
      // With no newline after the address, its line is also the last one of the message.
      EXPECT_EQ(message.find('\n', at), std::string_view::npos);
    }
    EXPECT_TRUE(text.window_failure_message.ends_with(std::string(support_email) + "."));
    // The tutorial.
    EXPECT_TRUE(text.tutorial_clean_view.ends_with("..."));
    // Comparing two booleans checks both directions: the English text must not start with the dash
    // and the text of each other table must. The next line does the same for the two hyphens, the
    // other way round.
    EXPECT_EQ(text.tutorial_welcome_3.starts_with("—"), language != Language::English);
    EXPECT_EQ(text.tutorial_welcome_3.starts_with("--"), language == Language::English);
    EXPECT_EQ(count_of(text.tutorial_structure_hint, "{}"), 1u);
  }
}

// European Portuguese is the Brazilian table with its own wording in 69
// texts; everything else, rule and typo data included, is shared.
TEST(LanguageTables, PortugueseTablesDifferInTheirOwnWordingOnly) {
  const UiText& brazil = table_of(Language::PortugueseBrazil);
  const UiText& portugal = table_of(Language::PortuguesePortugal);
  std::size_t differing = 0;
  // Each comparison adds 0 or 1. The total is exact, so giving one more text its own wording, or
  // bringing one back to the Brazilian wording, means changing the 69 below.
  for (const TextField& field : TEXT_FIELDS) differing += brazil.*field.member != portugal.*field.member;
  for (const PluralField& field : PLURAL_FIELDS) EXPECT_EQ(brazil.*field.member, portugal.*field.member);
  EXPECT_EQ(differing, 69u);
  EXPECT_EQ(brazil.number_words, portugal.number_words);
  EXPECT_EQ(brazil.plural_rule, portugal.plural_rule);
  EXPECT_EQ(brazil.typo1_offset, portugal.typo1_offset);
  EXPECT_EQ(brazil.typo2_offset, portugal.typo2_offset);
  EXPECT_EQ(brazil.typo1_char, portugal.typo1_char);
  EXPECT_EQ(brazil.typo2_char, portugal.typo2_char);
  // The comparisons above are symmetric and would not notice the two tables being swapped; these
  // known texts would.
  EXPECT_EQ(portugal.menu_file, "Ficheiro");
  EXPECT_EQ(brazil.prefs_title, "Ajustes");
  EXPECT_EQ(portugal.prefs_title, "Definições");
}

}  // namespace
}  // namespace tessary::i18n
