/*
 * Pins down how a count becomes text: a rule maps the count to a category, the category picks one
 * of four forms, and the count replaces each marker in that form. The rules are checked on bare
 * numbers, then each language table is checked for carrying the right rule, and then forms and
 * rule are run together against finished phrases. The days-running headline adds two steps to that
 * path, a number word in place of small counts and a raised first letter. Expected texts are
 * compared exactly, so rewording one of these texts in a table means changing it here as well.
 */
#include "i18n/plural.h"
#include "i18n/tables.h"

#include <gtest/gtest.h>


#include <limits>

namespace tessary::i18n {
namespace {

constexpr PluralCategory One = PluralCategory::One;
constexpr PluralCategory Few = PluralCategory::Few;
constexpr PluralCategory Many = PluralCategory::Many;
constexpr PluralCategory Other = PluralCategory::Other;

TEST(PluralRules, CategoriesOfTheFourRules) {
  // After the count, the columns hold the category each rule must give, in the order the loop
  // checks them.
  struct Case {
    std::uint32_t count;
    PluralCategory one_other, czech, polish, east_slavic;
  };
  // The counts sit where the rules part. 21 is One only for East Slavic, while Polish keeps One
  // for 1 itself. 22 is Few for both of them but Other in Czech, whose Few covers 2 to 4. In
  // Polish and East Slavic 11, 12 and 14 stay Many despite their last digit, and 111 and 112 show
  // that the last two digits decide this for larger counts too. The largest count ends in 95 and
  // so is Many.
  const Case cases[] = {
      {0, Other, Other, Many, Many},      {1, One, One, One, One},
      {2, Other, Few, Few, Few},          {3, Other, Few, Few, Few},
      {4, Other, Few, Few, Few},          {5, Other, Other, Many, Many},
      {11, Other, Other, Many, Many},     {12, Other, Other, Many, Many},
      {14, Other, Other, Many, Many},     {21, Other, Other, Many, One},
      {22, Other, Other, Few, Few},       {25, Other, Other, Many, Many},
      {101, Other, Other, Many, One},     {111, Other, Other, Many, Many},
      {112, Other, Other, Many, Many},    {122, Other, Other, Few, Few},
      {std::numeric_limits<std::uint32_t>::max(), Other, Other, Many, Many},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(plural_one_other(c.count), c.one_other);
    EXPECT_EQ(plural_czech(c.count), c.czech);
    EXPECT_EQ(plural_polish(c.count), c.polish);
    EXPECT_EQ(plural_east_slavic(c.count), c.east_slavic);
  }
}

TEST(PluralRules, EachTableCarriesItsLanguagesRule) {
  for (const Language language : ALL_LANGUAGES) {
    SCOPED_TRACE(language_name(language));
    // The one/other rule is the default, so a new language with a different rule needs a line
    // here. Rules are compared as function pointers: another function with the same results would
    // still fail.
    PluralRule expected = plural_one_other;
    if (language == Language::Czech) expected = plural_czech;
    if (language == Language::Polish) expected = plural_polish;
    if (language == Language::Russian || language == Language::Ukrainian) expected = plural_east_slavic;
    EXPECT_EQ(table_of(language).plural_rule, expected);
  }
}

TEST(FormatPlural, WritesTheCountIntoEveryMarker) {
  // The forms stand in the order One, Few, Many, Other, as the picks below show: 3 under the Czech
  // rule takes the second, 5 under the Polish rule the third.
  const PluralForms forms = {"{} one", "{} few {}", "many", "{}{} other"};
  EXPECT_EQ(format_plural(1, forms, plural_one_other), "1 one");
  EXPECT_EQ(format_plural(3, forms, plural_czech), "3 few 3");
  EXPECT_EQ(format_plural(5, forms, plural_polish), "many");  // No marker: unchanged.
  // Adjacent markers are filled separately, so the ten digits appear twice with nothing between
  // them. The largest 32-bit count must not be cut short or turn negative.
  EXPECT_EQ(format_plural(4294967295u, forms, plural_one_other), "42949672954294967295 other");
  EXPECT_EQ(format_plural(0, forms, plural_one_other), "00 other");
  // The inserted count is never scanned for markers again.
  EXPECT_EQ(replace_markers("{{}}", "{}"), "{{}}");
  EXPECT_EQ(replace_markers("a{}b", "{}"), "a{}b");
}

// The counted texts of every table, through the table's own rule.
TEST(FormatPlural, CountedTextsOfEveryTable) {
  // The number in each field name is the count to format. Days, words and flow minutes are three
  // separate sets of forms in the table.
  struct Case {
    Language language;
    const char* days_0;
    const char* days_1;
    const char* days_5;
    const char* words_21;
    const char* words_22;
    const char* flow_1;
    const char* flow_3;
  };
  // 21 and 22 tell the rules apart in real wording: Polish has 21 słów but 22 słowa, Russian 21
  // слово and 22 слова, and Czech slov for both. Turkish repeats one form throughout, since its
  // noun does not change after a number.
  const Case cases[] = {
      {Language::English, "0 days", "1 day", "5 days", "21 words", "22 words", "1 minute in flow", "3 minutes in flow"},
      {Language::French, "0 jours", "1 jour", "5 jours", "21 mots", "22 mots", "1 minute de concentration", "3 minutes de concentration"},
      {Language::Italian, "0 giorni", "1 giorno", "5 giorni", "21 parole", "22 parole", "1 minuto di concentrazione", "3 minuti di concentrazione"},
      {Language::Spanish, "0 días", "1 día", "5 días", "21 palabras", "22 palabras", "1 minuto de flujo", "3 minutos de flujo"},
      {Language::PortugueseBrazil, "0 dias", "1 dia", "5 dias", "21 palavras", "22 palavras", "1 minuto de fluxo", "3 minutos de fluxo"},
      {Language::PortuguesePortugal, "0 dias", "1 dia", "5 dias", "21 palavras", "22 palavras", "1 minuto de fluxo", "3 minutos de fluxo"},
      {Language::German, "0 Tage", "1 Tag", "5 Tage", "21 Wörter", "22 Wörter", "1 Minute im Flow", "3 Minuten im Flow"},
      {Language::Dutch, "0 dagen", "1 dag", "5 dagen", "21 woorden", "22 woorden", "1 minuut in flow", "3 minuten in flow"},
      {Language::Turkish, "0 gün", "1 gün", "5 gün", "21 kelime", "22 kelime", "1 dakika akışta", "3 dakika akışta"},
      {Language::Polish, "0 dni", "1 dzień", "5 dni", "21 słów", "22 słowa", "1 minuta w przepływie", "3 minuty w przepływie"},
      {Language::Russian, "0 дней", "1 день", "5 дней", "21 слово", "22 слова", "1 минута в потоке", "3 минуты в потоке"},
      {Language::Ukrainian, "0 днів", "1 день", "5 днів", "21 слово", "22 слова", "1 хвилина в потоці", "3 хвилини в потоці"},
      {Language::Swedish, "0 dagar", "1 dag", "5 dagar", "21 ord", "22 ord", "1 minut i flow", "3 minuter i flow"},
      {Language::Danish, "0 dage", "1 dag", "5 dage", "21 ord", "22 ord", "1 minut i flow", "3 minutter i flow"},
      {Language::NorwegianBokmal, "0 dager", "1 dag", "5 dager", "21 ord", "22 ord", "1 minutt i flyt", "3 minutter i flyt"},
      {Language::Finnish, "0 päivää", "1 päivä", "5 päivää", "21 sanaa", "22 sanaa", "1 minuutti flow-tilassa", "3 minuuttia flow-tilassa"},
      {Language::Greek, "0 ημέρες", "1 ημέρα", "5 ημέρες", "21 λέξεις", "22 λέξεις", "1 λεπτό σε ροή", "3 λεπτά σε ροή"},
      {Language::Czech, "0 dní", "1 den", "5 dní", "21 slov", "22 slov", "1 minuta v proudu", "3 minuty v proudu"},
  };
  // A language added without a row fails here. Only the number of rows is compared, so a
  // duplicated row could hide a missing language.
  ASSERT_EQ(std::size(cases), LANGUAGE_COUNT);
  for (const Case& c : cases) {
    SCOPED_TRACE(language_name(c.language));
    const UiText& text = table_of(c.language);
    EXPECT_EQ(format_plural(0, text.days_count_forms, text.plural_rule), c.days_0);
    EXPECT_EQ(format_plural(1, text.days_count_forms, text.plural_rule), c.days_1);
    EXPECT_EQ(format_plural(5, text.days_count_forms, text.plural_rule), c.days_5);
    EXPECT_EQ(format_plural(21, text.words_count_forms, text.plural_rule), c.words_21);
    EXPECT_EQ(format_plural(22, text.words_count_forms, text.plural_rule), c.words_22);
    EXPECT_EQ(format_plural(1, text.flow_minutes_forms, text.plural_rule), c.flow_1);
    EXPECT_EQ(format_plural(3, text.flow_minutes_forms, text.plural_rule), c.flow_3);
  }
}

// The days-running headline: number words from two to twelve, digits
// otherwise, and the first letter raised with the table's own case rules.
TEST(FormatDaysRunning, HeadlinesOfEveryTable) {
  // The counts take both ends of the number words, 2 and 12, and digits on either side, 1 and 21.
  struct Case {
    Language language;
    const char* days_1;
    const char* days_2;
    const char* days_6;
    const char* days_11;
    const char* days_12;
    const char* days_21;
  };
  // The category still follows the count when a word replaces the digits: Russian has дня after
  // two, дней after six and eleven, and день again at 21. Turkish needs the dotted capital İ, and
  // Greek έξι keeps its accent as Έξι.
  const Case cases[] = {
      {Language::English, "1 day running.", "Two days running.", "Six days running.", "Eleven days running.", "Twelve days running.", "21 days running."},
      {Language::French, "1 jour d’affilée.", "Deux jours d'affilée.", "Six jours d'affilée.", "Onze jours d'affilée.", "Douze jours d'affilée.", "21 jours d'affilée."},
      {Language::Italian, "1 giorno di fila.", "Due giorni di fila.", "Sei giorni di fila.", "Undici giorni di fila.", "Dodici giorni di fila.", "21 giorni di fila."},
      {Language::Spanish, "1 día seguido.", "Dos días seguidos.", "Seis días seguidos.", "Once días seguidos.", "Doce días seguidos.", "21 días seguidos."},
      {Language::PortugueseBrazil, "1 dia seguido.", "Dois dias seguidos.", "Seis dias seguidos.", "Onze dias seguidos.", "Doze dias seguidos.", "21 dias seguidos."},
      {Language::PortuguesePortugal, "1 dia seguido.", "Dois dias seguidos.", "Seis dias seguidos.", "Onze dias seguidos.", "Doze dias seguidos.", "21 dias seguidos."},
      {Language::German, "1 Tag in Folge.", "Zwei Tage in Folge.", "Sechs Tage in Folge.", "Elf Tage in Folge.", "Zwölf Tage in Folge.", "21 Tage in Folge."},
      {Language::Dutch, "1 dag op rij.", "Twee dagen op rij.", "Zes dagen op rij.", "Elf dagen op rij.", "Twaalf dagen op rij.", "21 dagen op rij."},
      {Language::Turkish, "1 gün üst üste.", "İki gün üst üste.", "Altı gün üst üste.", "On bir gün üst üste.", "On iki gün üst üste.", "21 gün üst üste."},
      {Language::Polish, "1 dzień z rzędu.", "Dwa dni z rzędu.", "Sześć dni z rzędu.", "Jedenaście dni z rzędu.", "Dwanaście dni z rzędu.", "21 dni z rzędu."},
      {Language::Russian, "1 день подряд.", "Два дня подряд.", "Шесть дней подряд.", "Одиннадцать дней подряд.", "Двенадцать дней подряд.", "21 день подряд."},
      {Language::Ukrainian, "1 день поспіль.", "Два дні поспіль.", "Шість днів поспіль.", "Одинадцять днів поспіль.", "Дванадцять днів поспіль.", "21 день поспіль."},
      {Language::Swedish, "1 dag i rad.", "Två dagar i rad.", "Sex dagar i rad.", "Elva dagar i rad.", "Tolv dagar i rad.", "21 dagar i rad."},
      {Language::Danish, "1 dag i træk.", "To dage i træk.", "Seks dage i træk.", "Elleve dage i træk.", "Tolv dage i træk.", "21 dage i træk."},
      {Language::NorwegianBokmal, "1 dag på rad.", "To dager på rad.", "Seks dager på rad.", "Elleve dager på rad.", "Tolv dager på rad.", "21 dager på rad."},
      {Language::Finnish, "1 päivä putkeen.", "Kaksi päivää putkeen.", "Kuusi päivää putkeen.", "Yksitoista päivää putkeen.", "Kaksitoista päivää putkeen.", "21 päivää putkeen."},
      {Language::Greek, "1 ημέρα στη σειρά.", "Δύο ημέρες στη σειρά.", "Έξι ημέρες στη σειρά.", "Έντεκα ημέρες στη σειρά.", "Δώδεκα ημέρες στη σειρά.", "21 ημέρες στη σειρά."},
      {Language::Czech, "1 den v řadě.", "Dva dny v řadě.", "Šest dní v řadě.", "Jedenáct dní v řadě.", "Dvanáct dní v řadě.", "21 dní v řadě."},
  };
  ASSERT_EQ(std::size(cases), LANGUAGE_COUNT);
  for (const Case& c : cases) {
    SCOPED_TRACE(language_name(c.language));
    const UiText& text = table_of(c.language);
    // Everything but the count comes from the same table. The language tag is passed along because
    // raising the first letter depends on it.
    const auto headline = [&](std::uint32_t days) {
      return format_days_running(days, text.days_running_forms, text.number_words, text.plural_rule, text.language);
    };
    EXPECT_EQ(headline(1), c.days_1);
    EXPECT_EQ(headline(2), c.days_2);
    EXPECT_EQ(headline(6), c.days_6);
    EXPECT_EQ(headline(11), c.days_11);
    EXPECT_EQ(headline(12), c.days_12);
    EXPECT_EQ(headline(21), c.days_21);
  }
  const UiText& english = table_of(Language::English);
  // The eleven number words start at two, so 12 takes the last one and 13 is the first count past
  // them, written in digits. 0 lies below the range and is written the same way.
  EXPECT_EQ(format_days_running(13, english.days_running_forms, english.number_words, english.plural_rule, "en"),
            "13 days running.");
  EXPECT_EQ(format_days_running(0, english.days_running_forms, english.number_words, english.plural_rule, "en"),
            "0 days running.");
}

TEST(FormatDaysRunning, RaisesOnlyTheFirstCharacterWithFullMapping) {
  // The first word is a single character, the ligature ﬀ, whose raised form is the two letters Ff.
  // The Other form has two markers, so the result also shows that the second copy of the word
  // stays as it was.
  const NumberWords words = {"ﬀ", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
  const PluralForms forms = {"{} x", "{} x", "{} x", "{} y {}"};
  // A first character whose mapping is longer than one character.
  EXPECT_EQ(format_days_running(2, forms, words, plural_one_other, "en"), "Ff y ﬀ");
  // Without a language the dotted capital is not produced.
  const NumberWords turkish = {"iki", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
  EXPECT_EQ(format_days_running(2, forms, turkish, plural_one_other, "en"), "Iki y iki");
  EXPECT_EQ(format_days_running(2, forms, turkish, plural_one_other, "tr"), "İki y iki");
  // An empty form has no first character to raise and must come back empty.
  const PluralForms empty = {"", "", "", ""};
  EXPECT_EQ(format_days_running(2, empty, words, plural_one_other, "en"), "");
}

}  // namespace
}  // namespace tessary::i18n
