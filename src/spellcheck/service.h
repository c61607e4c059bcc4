#pragma once
// The UI thread's half of spell checking: the misspelled ranges the renderer
// underlines, kept in step with every edit; the text still to be checked;
// and once per turn the worker's answers applied and, when due, the next
// check sent. At most one check is in flight, checks are at least 30 ms
// apart, and the word under the caret waits 500 ms after the last edit, so
// a word is never flagged while it is being typed.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "core/clock.h"
#include "document/storage.h"
#include "editor/undo/edit_hint.h"
#include "rope/rope.h"
#include "spellcheck/ranges.h"
#include "spellcheck/requests.h"
#include "spellcheck/worker.h"

namespace tessary::spellcheck {

// One edit made since the last check was sent.
struct SpellEdit {
  std::uint64_t pos = 0;
  std::uint64_t removed = 0;
  std::uint64_t inserted = 0;
};

inline constexpr std::chrono::milliseconds REQUEST_SPACING{30};
inline constexpr std::chrono::milliseconds CARET_WORD_PAUSE{500};
inline constexpr std::int64_t AWAITING_POLL_MS = 10;

class SpellcheckState {
 public:
  // Over channel ends that are already made; a worker thread, when given,
  // is stopped and joined when the state goes.
  SpellcheckState(RequestSender requests, ReplyReceiver replies, std::optional<std::thread> worker,
                  const Clock& clock);
  ~SpellcheckState();
  SpellcheckState(const SpellcheckState&) = delete;
  SpellcheckState& operator=(const SpellcheckState&) = delete;

  // Applies the replies that arrived and sends the next check when its
  // pacing allows. `rich_blocks` are the rich editor's line blocks (code
  // lines are never checked there); null in the raw editor. True when the
  // misspelled list changed.
  bool poll_spellcheck(std::uint64_t window_start, std::uint64_t window_end, const Rope& text,
                       const document::BlockList* rich_blocks);
  // The misspelled ranges, clamped to `text` and on its character
  // boundaries.
  std::vector<ByteRange> misspelled_ranges(const Rope& text) const;
  const std::vector<ByteRange>& misspelled() const { return misspelled_; }
  // Milliseconds until the next step is due; -1 for none.
  std::int64_t spellcheck_wait_ms() const;

  void mark_spell_dirty(const editor::EditHint& hint, const Rope& text, std::uint64_t caret);
  void note_caret_moved(const Rope& text, std::uint64_t caret);
  void reset_spellcheck();

  void request_suggestions(std::string word, std::uint64_t start, std::uint64_t end);
  // The latest suggestions, leaving none.
  std::optional<Suggestions> take_last_suggestions() { return std::exchange(last_suggestions_, std::nullopt); }
  bool has_last_suggestions() const { return last_suggestions_.has_value(); }
  void forget_misspelling(ByteRange range);
  void add_to_dictionary(std::string_view word, const Rope& text);
  // The manuscript's ignored words (an empty list without a manuscript).
  void set_ignored_words(std::span<const std::string> words);

  // Read by the shell and by tests.
  bool awaiting_reply() const { return awaiting_reply_; }
  const DirtyRanges& dirty() const { return dirty_; }
  std::uint64_t generation() const { return generation_; }
  const std::optional<ByteRange>& caret_word() const { return caret_word_; }
  bool caret_word_marked() const { return caret_word_marked_; }
  const std::unordered_set<std::string>& ignored() const { return ignored_; }

 private:
  void apply_edit(const SpellEdit& edit, const Rope& text, std::uint64_t caret);
  void update_caret_word(const Rope& text, std::uint64_t caret, bool had_misspellings);
  void apply_checked(Checked reply);
  bool any_misspelled_overlaps(ByteRange range) const;
  void send_check(std::uint64_t window_start, std::uint64_t window_end, const Rope& text,
                  const document::BlockList* rich_blocks);

  const Clock* clock_;
  RequestSender requests_;
  ReplyReceiver replies_;
  std::optional<std::thread> worker_;

  std::optional<ByteRange> caret_word_;
  std::vector<ByteRange> misspelled_;
  DirtyRanges dirty_{{}, true};
  std::vector<SpellEdit> edits_since_request_;
  std::optional<Suggestions> last_suggestions_;
  std::optional<SteadyInstant> last_edit_;
  std::optional<SteadyInstant> last_request_;
  std::unordered_set<std::string> ignored_;
  std::uint64_t generation_ = 0;
  bool awaiting_reply_ = false;
  bool caret_word_marked_ = false;
  bool changed_ = true;
};

// Creates both channels and starts the "spellcheck" thread with `factory`.
std::unique_ptr<SpellcheckState> start_spellcheck(CheckerFactory factory, const Clock& clock);

}  // namespace tessary::spellcheck
