/*
 * Gives eight languages a whole copy of the English table, plural rule included, in place of texts
 * of their own.
 */
#include "i18n/tables.h"
namespace tessary::i18n {
const UiText russian_table = english_table;
const UiText ukrainian_table = english_table;
const UiText swedish_table = english_table;
const UiText danish_table = english_table;
const UiText norwegian_bokmal_table = english_table;
const UiText finnish_table = english_table;
const UiText greek_table = english_table;
const UiText czech_table = english_table;
}
