// The goals pane's figures: the open document's counts, the manuscript's
// word total (counted once per manuscript refresh, then kept current from
// the open document's live count) and the session's rhythm.

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

#include "chrome/shell/app.h"
#include "chrome/shell/sidebar.h"
#include "chrome/shell/sidebar_window.h"
#include "words/word_count.h"

namespace tessary::chrome::shell {

namespace sp = sidebar_panel;

namespace {

constexpr std::uint64_t U32_MAX = std::numeric_limits<std::uint32_t>::max();

// The sum is formed in 64 bits and then capped, so it cannot wrap around: 4294967290 plus 10 gives
// 4294967295, not 4.
std::uint32_t saturating_add(std::uint32_t a, std::uint64_t b) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{a} + b, U32_MAX));
}

// The manuscript's words from the totals of the last full count: the open
// document's words now plus the others' at the count.
std::uint32_t words_from_totals(std::uint32_t document_words, const WordTotals& totals) {
  // With totals of 50000 and 3000 the other documents hold 47000 words; if the open one has grown
  // to 3200, the result is 50200. When the first total is not the larger one, the others count as
  // 0, which keeps the unsigned subtraction from wrapping.
  const std::uint32_t others = totals[0] > totals[1] ? totals[0] - totals[1] : 0;
  return saturating_add(document_words, others);
}

std::uint32_t file_words(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be read adds nothing to the total and does not stop the count.
  if (!in) return 0;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return 0;
  // CR LF is one line break, as the editor reads it.
  std::string normalised;
  normalised.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before an LF is dropped; a lone CR stays in the text.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    normalised.push_back(text[i]);
  }
  return words::count_words(normalised);
}

std::uint32_t counted_manuscript_words(const std::filesystem::path& folder, const std::filesystem::path& open,
                                       std::uint32_t document_words) {
  std::uint32_t total = 0;
  for (const std::filesystem::path& path : manuscript::list_documents(folder)) {
    // The open document is taken from the live count, as its file may lag behind the editor. It is
    // recognised by its file name; the others are read from disk, which makes this the costly
    // path.
    total = saturating_add(total, path.filename() == open.filename() ? document_words : file_words(path));
  }
  return total;
}

std::uint32_t today_words(const neuro::NeuroState& neuro) {
  // Net words can be negative after more was deleted than written: -120 becomes 0 before the cast,
  // which would otherwise turn it into a huge number.
  return static_cast<std::uint32_t>(std::max<std::int32_t>(0, neuro::net_words(neuro)));
}

float today_fraction(const neuro::NeuroState& neuro) {
  // A goal of 0 would mean a division by zero, so it gives an empty fraction. Otherwise 300 of 500
  // words gives 0.6, and 800 of 500 is capped at 1.
  if (neuro.daily_goal == 0) return 0.0f;
  return std::min(1.0f, static_cast<float>(today_words(neuro)) / static_cast<float>(neuro.daily_goal));
}

}  // namespace

std::uint64_t document_characters(const editor::Editor& editor) {
  const Rope text = editor.text();
  std::uint64_t characters = 0;
  text.for_each_chunk(0, text.len_bytes(), [&](std::string_view chunk, std::uint64_t) {
    for (const char byte : chunk) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped. The é, stored as C3
      // A9, counts once, at C3. Each byte is judged alone, so a character split between two chunks
      // is still counted once.
      if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++characters;
    }
    return true;
  });
  return characters;
}

sp::GoalsPaneState sidebar_stats(const neuro::NeuroState& neuro, const editor::Editor& editor,
                                 const std::optional<std::filesystem::path>& document,
                                 const std::optional<WordTotals>& totals) {
  sp::GoalsPaneState state;
  state.document_words = editor.word_count();
  // Stands for an unsaved document or one outside a manuscript, where the total is the document
  // itself; it is replaced below once a manuscript is found.
  state.manuscript_words = state.document_words;
  state.has_path = document.has_value();
  if (document) {
    const std::filesystem::path folder = document->parent_path();
    if (std::optional<manuscript::Manuscript> found = manuscript::load_manuscript(folder)) {
      const manuscript::ManuscriptConfig& config = found->config;
      // Values missing from the config get defaults: an empty deadline, 500 words a day and a
      // target of 0.
      state.manuscript = sp::GoalsManuscript{found->name, found->config_path, config.deadline.value_or(""),
                                             config.daily_goal_words.value_or(500),
                                             config.manuscript_word_target.value_or(0)};
      // Given totals spare reading the other files. Without them each document in the folder is
      // counted.
      state.manuscript_words = totals ? words_from_totals(state.document_words, *totals)
                                      : counted_manuscript_words(folder, *document, state.document_words);
    }
  }
  state.session_seconds = neuro::session_seconds(neuro);
  state.characters = document_characters(editor);
  state.today_words = today_words(neuro);
  state.today_fraction = today_fraction(neuro);
  state.streak_days = neuro.history.streak.current_streak;
  state.flow = neuro::flow_ratio(neuro);
  state.calibrated = neuro::is_calibrated(neuro);
  return state;
}

sp::SidebarStats session_stats(const neuro::NeuroState& neuro, const editor::Editor& editor,
                               std::uint32_t word_target, const WordTotals& totals) {
  sp::SidebarStats stats;
  stats.session_seconds = neuro::session_seconds(neuro);
  stats.characters = document_characters(editor);
  stats.today_words = today_words(neuro);
  stats.today_fraction = today_fraction(neuro);
  // Taken from the session's own count, while sidebar_stats asks the editor. The manuscript total
  // is derived from the same number, so the two figures agree with each other.
  stats.document_words = neuro.current_words;
  stats.manuscript_words = words_from_totals(stats.document_words, totals);
  stats.daily_goal = neuro.daily_goal;
  stats.word_target = word_target;
  stats.flow = neuro::flow_ratio(neuro);
  stats.calibrated = neuro::is_calibrated(neuro);
  return stats;
}

// Uses app.word_totals as goals_state last left them and reads no files, so it is cheap enough to
// run after each word refresh.
void push_goals(App& app) {
  if (!app.editor || !app.sidebar_window || !app.sidebar_window->exists()) return;
  app.sidebar_window->run_script(sp::stats_update_script(
      session_stats(app.neuro, *app.editor, app.manuscript_word_target, app.word_totals)));
}

}  // namespace tessary::chrome::shell
