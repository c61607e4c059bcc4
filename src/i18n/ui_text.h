#pragma once
// The record of every user-interface text that differs by language. It is
// built once, on first use, from one of the compiled-in language tables chosen
// by the system's interface language, and never changes afterwards: readers
// take a field directly, with no lookup and no lock. Every text is a view of
// read-only program data and is non-empty in every table. Leading and trailing
// spaces belong to the texts. Texts that take a value carry the marker "{}".

#include <cstdint>
#include <string>
#include <string_view>

#include "i18n/plural.h"

namespace tessary::i18n {

struct UiText {
  // Menu bar: menu titles and item labels.
  std::string_view menu_file;
  std::string_view menu_edit;
  std::string_view menu_format;
  std::string_view menu_view;
  std::string_view menu_manuscript;
  std::string_view menu_new;
  std::string_view menu_open;
  std::string_view menu_save;
  std::string_view menu_save_as;
  std::string_view menu_new_manuscript;
  std::string_view menu_open_manuscript;
  std::string_view menu_import;
  std::string_view menu_exit;
  std::string_view menu_undo;
  std::string_view menu_redo;
  std::string_view menu_cut;
  std::string_view menu_copy;
  std::string_view menu_paste;
  std::string_view menu_select_all;
  std::string_view menu_preferences;
  std::string_view menu_bold;
  std::string_view menu_italic;
  std::string_view menu_heading1;
  std::string_view menu_heading2;
  std::string_view menu_heading3;
  std::string_view menu_strikethrough;
  std::string_view menu_highlight;
  std::string_view menu_bullet_list;
  std::string_view menu_numbered_list;
  std::string_view menu_blockquote;
  std::string_view menu_horizontal_rule;
  std::string_view menu_scene_break;
  std::string_view menu_full_screen;
  std::string_view menu_toggle_markdown_mode;
  std::string_view menu_open_recent;
  std::string_view menu_quick_open;
  std::string_view menu_goals;  // Ends in one "…"; the sidebar tab shows it without.
  std::string_view menu_recover;
  std::string_view menu_reflect;
  std::string_view menu_export;
  std::string_view menu_export_manuscript;
  std::string_view menu_export_word;
  std::string_view menu_export_html;
  std::string_view menu_export_pdf;
  std::string_view menu_help;
  std::string_view menu_about;
  std::string_view menu_support;
  std::string_view menu_check_updates;

  // Preferences, window title, goals pane, find bar, About, Quick Open and
  // the spelling context menu.
  std::string_view prefs_title;
  std::string_view prefs_appearance;
  std::string_view prefs_theme;
  std::string_view prefs_text_size;
  std::string_view prefs_size_comfortable;
  std::string_view prefs_size_large;
  std::string_view prefs_size_extra_large;
  std::string_view prefs_language;
  std::string_view prefs_spelling_language;
  std::string_view prefs_system_default;
  std::string_view prefs_scenes_start_with;
  std::string_view prefs_scene_break;
  std::string_view title_app_name;
  std::string_view title_untitled;
  std::string_view title_separator;  // " — "
  std::string_view title_edited;     // " — " and the word
  std::string_view goals_today;
  std::string_view goals_manuscript;
  std::string_view goals_daily_target;
  std::string_view goals_word_target;
  std::string_view goals_deadline;
  std::string_view goals_words_unit;
  std::string_view goals_document_words;
  std::string_view goals_manuscript_words;
  std::string_view goals_characters;
  std::string_view goals_session;
  std::string_view goals_streak;
  std::string_view goals_flow;
  std::string_view goals_calibrating;
  std::string_view goals_hint_unsaved;
  std::string_view goals_hint_no_manuscript;
  std::string_view duration_minutes_unit;
  std::string_view duration_hours_unit;
  PluralForms days_count_forms;
  std::string_view find_placeholder;
  std::string_view find_counter;  // "{}" current match, "{}" total
  std::string_view find_no_matches;
  std::string_view find_previous;
  std::string_view find_next;
  std::string_view find_close;
  std::string_view about_title;
  std::string_view about_version;
  std::string_view about_third_party;
  std::string_view about_font_licence;
  std::string_view quick_open_placeholder;
  std::string_view quick_open_no_results;
  std::string_view spelling_no_suggestions;
  std::string_view spelling_add_to_dictionary;

  // Native dialogs, the Export Manuscript page, the crash and window-failure
  // dialogs and the update dialogs.
  std::string_view unsaved_title;
  std::string_view unsaved_message;
  std::string_view unsaved_save;
  std::string_view unsaved_dont_save;
  std::string_view unsaved_cancel;
  // "{}" = the file name, then "{}" = the system's reason.
  std::string_view save_failed_message;
  // "{}" = the file name, then "{}" = the system's reason or
  // open_failed_not_text.
  std::string_view open_failed_message;
  std::string_view open_failed_not_text;
  // "{}" = the file name, then "{}" = the reason the export failed.
  std::string_view export_failed_message;
  // "{}" = the file name of the first file a scene move's undo or redo
  // found changed since the move.
  std::string_view move_undo_refused_message;
  std::string_view make_manuscript_title;
  std::string_view make_manuscript_message;  // "{}" = the folder name
  std::string_view make_manuscript_create;
  std::string_view make_manuscript_not_now;
  std::string_view already_manuscript_title;
  std::string_view already_manuscript_message;
  std::string_view not_manuscript_title;
  std::string_view not_manuscript_message;
  std::string_view manuscript_here_title;
  std::string_view manuscript_here_message;
  std::string_view manuscript_here_create;
  std::string_view manuscript_here_cancel;
  std::string_view export_title;
  std::string_view export_author;
  std::string_view export_first_name;
  std::string_view export_last_name;
  std::string_view export_manuscript_header;
  std::string_view export_title_label;
  std::string_view export_contact;
  std::string_view export_address;
  std::string_view export_phone;
  std::string_view export_email;
  std::string_view export_format;
  std::string_view export_format_shunn;
  std::string_view export_format_standard;
  std::string_view export_format_word;
  std::string_view export_format_html;
  std::string_view export_format_pdf;
  std::string_view export_cancel;
  std::string_view export_button;
  std::string_view crash_title;
  std::string_view crash_message;  // Holds the support address on a line of its own.
  std::string_view window_failure_title;
  std::string_view window_failure_message;  // Likewise.
  std::string_view update_title;
  std::string_view update_available;  // "{}" = the new version
  std::string_view update_whats_new;  // "{}" = the release notes
  std::string_view update_update;
  std::string_view update_later;
  std::string_view update_skip;
  std::string_view update_check_title;
  std::string_view update_up_to_date;  // "{}" = the running version
  std::string_view update_failed;

  // Reflection panel, file pickers and sidebar.
  std::string_view reflect_mark_hit;
  std::string_view reflect_strong_day;
  std::string_view reflect_words_moving;
  std::string_view reflect_welcome_back;
  std::string_view reflect_nothing_yet;
  PluralForms words_count_forms;
  PluralForms flow_minutes_forms;
  PluralForms days_running_forms;
  NumberWords number_words;
  std::string_view reflect_recovered;
  std::string_view reflect_set_aside;
  std::string_view reflect_close;
  std::string_view file_filter_markdown;
  std::string_view file_filter_text_markdown;
  std::string_view file_default_name;
  std::string_view sidebar_structure;
  std::string_view sidebar_no_scenes;
  std::string_view sidebar_toggle;

  // The rule that picks the form of every counted text above.
  PluralRule plural_rule;

  // The guided tutorial, typed piece by piece; the spaces at the ends of the
  // pieces separate them once typed.
  std::string_view tutorial_skip_hint;
  std::string_view tutorial_title_welcome;
  std::string_view tutorial_welcome_1;
  std::string_view tutorial_welcome_2;
  std::string_view tutorial_welcome_3;
  std::string_view tutorial_welcome_typo;  // Holds typo1_word.
  std::string_view tutorial_welcome_5;
  std::string_view tutorial_welcome_6;
  std::string_view tutorial_title_page;
  std::string_view tutorial_page_1;
  std::string_view tutorial_page_2;
  std::string_view tutorial_page_3;
  std::string_view tutorial_page_4;
  std::string_view tutorial_page_5;
  std::string_view tutorial_page_typo;  // Holds typo2_word.
  std::string_view tutorial_page_7;
  std::string_view tutorial_page_8;
  std::string_view tutorial_title_staying;
  std::string_view tutorial_staying_intro;
  std::string_view tutorial_list_1;
  std::string_view tutorial_list_2;
  std::string_view tutorial_list_3;
  std::string_view tutorial_list_4;
  std::string_view tutorial_staying_close;
  std::string_view tutorial_title_longer;
  std::string_view tutorial_longer_1;
  std::string_view tutorial_structure_hint;  // "{}" = the shortcut
  std::string_view tutorial_structure_drag;
  std::string_view tutorial_structure_esc;
  std::string_view tutorial_begin;
  std::string_view tutorial_markdown_hint;
  std::string_view tutorial_clean_view;
  std::string_view tutorial_pill_text;
  std::string_view typo1_word;
  std::string_view typo2_word;

  // How the tutorial corrects its two typos. Offsets count characters from
  // the end of the typo word (negative: towards its start): typo 1 replaces
  // the character after that position by typo1_char, typo 2 inserts typo2_char
  // there.
  std::int32_t typo1_offset;
  std::int32_t typo2_offset;
  char32_t typo1_char;
  char32_t typo2_char;

  // The table's language tag, for language-sensitive case mapping.
  std::string_view language;
};

// The process-wide record, built on first use from the table of the system's
// interface language. Safe against concurrent first use; every later call
// returns the same record without locking.
const UiText& ui_text();

// A complete record for the interface language (see `ui_locale`).
UiText build_ui_text();

// The language tag the record is built for, detected once on first use.
const std::string& ui_locale();

}  // namespace tessary::i18n
