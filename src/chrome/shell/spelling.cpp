/*
 * Connects the editor's text to the spell-check service and turns its answers into underlines and
 * a context menu. Edits and caret moves are passed on together with the current text, and polling
 * sends new ranges to the renderer. A right-click on a misspelled word opens no menu at once: it
 * asks for suggestions and parks the word in app.pending_spelling_menu, which a later turn opens,
 * drops or leaves waiting. Without a service the reports do nothing, while the menu still offers
 * cut, copy and paste.
 */
#include "chrome/shell/spelling.h"

#include "chrome/shell/app.h"
#include "chrome/shell/app_render.h"
#include "chrome/shell/dispatch.h"
#include "i18n/ui_text.h"
#include "manuscript/manuscript.h"
#include "spellcheck/service.h"
#include "text_layout/query.h"

namespace tessary::chrome::shell {

namespace {

// Dereferences the editor unchecked, so callers test app.editor first.
std::uint64_t caret_of(const App& app) { return app.editor->selection().head; }

// Null outside the rich editing mode. The pointer leads into the editor's own document and is
// meant for use within the same call, before another edit.
const document::BlockList* rich_blocks(const App& app) {
  if (const editor::WysiwygEditor* rich = app.editor->rich()) return &rich->document().blocks();
  return nullptr;
}

// What a chosen item of the menu does.
struct Choice {
  enum class Kind { Replace, AddToDictionary, Cut, Copy, Paste };
  Kind kind = Kind::Cut;
  // Filled for Replace alone; the other kinds leave it empty.
  std::string suggestion;
};

// A suggestion replaces the word only where the word still stands: the
// writer may have typed between the click and the menu.
void replace_word(App& app, const Misspelling& misspelling, const std::string& suggestion) {
  if (!app.editor) return;
  const Rope text = app.editor->text();
  const auto [start, end] = misspelling.range;
  // The bounds and character boundaries are tested before the slice is taken, since the stored
  // offsets may no longer fit the text. With "teh" stored at 10 to 13 and one letter typed before
  // it, bytes 10 to 13 no longer spell "teh" and nothing is replaced.
  if (start > end || end > text.len_bytes() || !text.is_char_boundary(start) || !text.is_char_boundary(end) ||
      text.slice(start, end) != misspelling.word) {
    return;
  }
  // Forgotten before the replacement, while the offsets still describe the misspelled word; a
  // suggestion of another length moves everything behind it.
  if (app.spellcheck) app.spellcheck->forget_misspelling(misspelling.range);
  app.editor->replace_range(start, end, suggestion);
  // The replacement counts as a key press, so the pauses measured from the last key start again.
  app.last_key_time = app.now();
  relayout_pending_edit(app);
  update_window_title(app);
}

// The two destinations are independent: the running checker learns the word, and the manuscript's
// list gets it when the document has a file path. For a document without a path only the checker
// is told.
void add_word(App& app, const std::string& word) {
  if (app.editor && app.spellcheck) app.spellcheck->add_to_dictionary(word, app.editor->text());
  if (const std::optional<std::filesystem::path> path = app.document_path.file_path()) {
    manuscript::add_ignored_word(*path, word);
  }
}

}  // namespace

void start_spelling(App& app) {
  // A second call keeps the running service, and without a factory app.spellcheck stays null.
  if (!app.services.spell_checker_factory || app.spellcheck) return;
  app.spellcheck = spellcheck::start_spellcheck(app.services.spell_checker_factory, *app.services.clock);
  // The open manuscript's spelling exceptions, now and after every refresh.
  app.spellcheck->set_ignored_words(app.manuscript_ignored_words);
  // The hook captures nothing and looks the service up when called, so it holds no pointer that
  // could go stale.
  app.hooks.ignored_words_changed = [](App& changed) {
    if (changed.spellcheck) changed.spellcheck->set_ignored_words(changed.manuscript_ignored_words);
  };
}

// Call this after the edit has been applied: the text and caret are read from the editor here,
// while the hint tells what changed.
void note_spelling_edit(App& app, const editor::EditHint& hint) {
  if (!app.spellcheck || !app.editor) return;
  app.spellcheck->mark_spell_dirty(hint, app.editor->text(), caret_of(app));
}

void note_spelling_caret(App& app) {
  if (!app.spellcheck || !app.editor) return;
  app.spellcheck->note_caret_moved(app.editor->text(), caret_of(app));
}

void reset_spelling(App& app) {
  // The waiting menu's range belongs to the old text, so it is dropped even when no service runs.
  app.pending_spelling_menu.reset();
  if (app.spellcheck) app.spellcheck->reset_spellcheck();
}

void poll_spelling(App& app) {
  if (!app.spellcheck || !app.editor) return;
  const Rope text = app.editor->text();
  // The range offered is the whole text, not just the visible part. Ranges go to the renderer only
  // when the poll reports true, and they are computed against the same text the poll saw.
  if (app.spellcheck->poll_spellcheck(0, text.len_bytes(), text, rich_blocks(app))) {
    send_render_command(app, render_thread::SetSpellingRanges{app.spellcheck->misspelled_ranges(text)});
  }
}

void open_pending_spelling_menu(App& app) {
  if (!app.pending_spelling_menu) return;
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(app.now() - app.pending_spelling_menu->requested_at);
  // Tested before looking for a reply, so one that is found too late opens no menu. The comparison
  // is strict: at 500 ms the click still waits, at 501 ms it is dropped.
  if (waited > SUGGESTION_WAIT) {
    app.pending_spelling_menu.reset();
    return;
  }
  if (!app.spellcheck || !app.spellcheck->has_last_suggestions()) return;
  std::optional<spellcheck::Suggestions> reply = app.spellcheck->take_last_suggestions();
  // The answer to an earlier click is dropped; this one keeps waiting.
  if (spellcheck::ByteRange{reply->start, reply->end} != app.pending_spelling_menu->range) return;
  // Moved out and cleared before the menu opens, so nothing is left pending while the menu is up.
  PendingSpellingMenu pending = std::move(*app.pending_spelling_menu);
  app.pending_spelling_menu.reset();
  spelling_context_menu(app, Misspelling{std::move(pending.word), pending.range, std::move(reply->suggestions)});
}

std::optional<std::chrono::steady_clock::duration> spelling_wakeup(const App& app, SteadyInstant now) {
  if (!app.spellcheck) return std::nullopt;
  const std::int64_t wait = app.spellcheck->spellcheck_wait_ms();
  // A negative wait means no wake-up, as zero does below; a wait of 40 becomes a wake-up in 40 ms.
  if (wait < 0) return std::nullopt;
  // Only a reply awaited or a pacing rule still running wants a wake-up; a
  // check that is due but cannot go (nothing to send) wants none.
  if (wait == 0) return std::nullopt;
  (void)now;
  return std::chrono::milliseconds(std::max<std::int64_t>(wait, 1));
}

void spelling_right_press(App& app) {
  if (!app.editor || !app.pointer.last_position) return;
  const text_layout::LayoutView view = relayout_for_viewport(app);
  const std::optional<std::uint64_t> byte =
      text_layout::hit_test(view.layout.get(), app.pointer.last_position->x, app.pointer.last_position->y,
                            view.scroll_offset);
  // A press that hits no text opens no menu and leaves an earlier pending one as it was.
  if (!byte) return;
  if (!app.spellcheck) {
    spelling_context_menu(app, std::nullopt);
    return;
  }
  const Rope text = app.editor->text();
  for (const spellcheck::ByteRange& range : app.spellcheck->misspelled()) {
    // Ranges are half-open: 10 to 13 covers bytes 10, 11 and 12, and a hit on byte 13 lies outside
    // the word.
    if (!(range.first <= *byte && *byte < range.second)) continue;
    // The list may lag behind the text by an edit: the rope only ever sees
    // a range inside it and on its character boundaries.
    const spellcheck::ByteRange snapped = spellcheck::snap_to_text(text, range);
    // Nothing is left of the word after snapping, so the search ends and the plain menu opens
    // below.
    if (snapped.first >= snapped.second) break;
    std::string word = text.slice(snapped.first, snapped.second);
    app.spellcheck->request_suggestions(word, snapped.first, snapped.second);
    // This overwrites an earlier click's entry. The snapped range is stored because the reply is
    // matched against the range that was requested.
    app.pending_spelling_menu = PendingSpellingMenu{std::move(word), app.now(), snapped};
    return;
  }
  // An earlier click's menu must not open after this one.
  app.pending_spelling_menu.reset();
  spelling_context_menu(app, std::nullopt);
}

void spelling_context_menu(App& app, std::optional<Misspelling> misspelling) {
  const bool has_selection = app.editor && app.editor->selection().anchor != app.editor->selection().head;
  // Paired with resume_rendering at the end. Keep early returns out of the code between them, or
  // rendering stays paused; a missing popup only skips the menu.
  pause_rendering(app);
  platform::PopupMenu* popup = app.window ? app.window->popup_menu() : nullptr;
  if (popup) {
    const i18n::UiText& texts = i18n::ui_text();
    std::vector<platform::PopupMenuItem> items;
    // Grows in step with items, so the index the popup returns fits both lists; separators and the
    // "no suggestions" row hold an empty choice. With two suggestions, rows 0 and 1 replace, 2 is
    // a separator, 3 adds to the dictionary, 4 is a separator, and 5 to 7 are cut, copy and paste.
    std::vector<std::optional<Choice>> choices;
    const auto add = [&](std::string text, bool enabled, std::optional<Choice> choice) {
      items.push_back(platform::PopupMenuItem{std::move(text), enabled, false});
      choices.push_back(std::move(choice));
    };
    const auto separator = [&] {
      items.push_back(platform::PopupMenuItem{{}, false, true});
      choices.emplace_back();
    };
    if (misspelling) {
      // Eight suggestions show the first five; none gives a single disabled row instead.
      const std::size_t shown = std::min(misspelling->suggestions.size(), MAX_MENU_SUGGESTIONS);
      for (std::size_t i = 0; i < shown; ++i) {
        add(misspelling->suggestions[i], true, Choice{Choice::Kind::Replace, misspelling->suggestions[i]});
      }
      if (shown == 0) add(std::string(texts.spelling_no_suggestions), false, std::nullopt);
      separator();
      add(std::string(texts.spelling_add_to_dictionary), true, Choice{Choice::Kind::AddToDictionary, {}});
      separator();
    }
    add(std::string(texts.menu_cut), has_selection, Choice{Choice::Kind::Cut, {}});
    add(std::string(texts.menu_copy), has_selection, Choice{Choice::Kind::Copy, {}});
    add(std::string(texts.menu_paste), true, Choice{Choice::Kind::Paste, {}});

    const std::optional<std::size_t> chosen = popup->show(items);
    // A dismissed menu, a separator or a disabled row changes nothing.
    if (chosen && *chosen < choices.size() && choices[*chosen] && items[*chosen].enabled) {
      const Choice& choice = *choices[*chosen];
      switch (choice.kind) {
        case Choice::Kind::Replace:
          // Replace and AddToDictionary rows are added only when misspelling is set, which is why
          // it is dereferenced here without a test.
          replace_word(app, *misspelling, choice.suggestion);
          break;
        case Choice::Kind::AddToDictionary:
          add_word(app, misspelling->word);
          break;
        case Choice::Kind::Cut:
          dispatch_action_no_loop(app, actions::ActionKind::Cut);
          break;
        case Choice::Kind::Copy:
          dispatch_action_no_loop(app, actions::ActionKind::Copy);
          break;
        case Choice::Kind::Paste:
          dispatch_action_no_loop(app, actions::ActionKind::Paste);
          break;
      }
    }
  }
  resume_rendering(app);
}

}  // namespace tessary::chrome::shell
