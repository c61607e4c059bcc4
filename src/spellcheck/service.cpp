/*
 * Keeps the requesting side of spell checking: the misspelled ranges, the dirty text still to
 * check, and the word at the caret. An edit moves both lists and is remembered; polling takes in
 * replies and then, when pacing allows, sends copies of dirty text inside the given window to the
 * worker. A reply is matched by its generation and carried over the edits made since its request,
 * so its older positions fit the current text. Both lists must stay sorted without overlaps, since
 * edits and lookups use binary search on them. Edits are to be reported with the text as it stands
 * after them.
 */
#include "spellcheck/service.h"

#include <algorithm>

#include "find/search.h"

namespace tessary::spellcheck {

namespace {

std::int64_t whole_ms(SteadyInstant::duration d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// The range of `sorted` (by start, not overlapping) that may hold `range`.
bool inside_any(const std::vector<ByteRange>& sorted, ByteRange range) {
  auto after = std::upper_bound(sorted.begin(), sorted.end(), range.first,
                                [](std::uint64_t at, const ByteRange& r) { return at < r.first; });
  // Ranges that touch may share a start; look back over every candidate.
  while (after != sorted.begin()) {
    --after;
    // The range has to fit into one entry: [3, 7) does not count as inside [0, 5) and [5, 10).
    if (after->first <= range.first && range.second <= after->second) return true;
    if (after->second <= range.first) return false;
  }
  return false;
}

// The code lines of the rich editor inside `requested`, merged into ranges
// from the start of the first line to the start of the line after the last.
std::vector<ByteRange> code_ranges_within(const std::vector<ByteRange>& requested, const Rope& text,
                                          const document::BlockList& blocks) {
  std::vector<ByteRange> code;
  if (blocks.empty()) return code;
  const std::uint64_t last_block = blocks.size() - 1;
  const std::uint64_t last_line = text.len_lines() - 1;
  for (const auto& [start, end] : requested) {
    if (start >= end) continue;
    const std::uint64_t first = text.line_of_offset(start);
    // The last byte, not the end, picks the last line, so a range that ends where a line starts
    // does not reach into that line.
    const std::uint64_t last = text.line_of_offset(end - 1);
    for (std::uint64_t line = first; line <= last; ++line) {
      // Lines and blocks pair up by index; lines beyond the last block take the last block's kind.
      if (!blocks[std::min(line, last_block)].kind.is(document::BlockTag::CodeBlock)) continue;
      const std::uint64_t line_start = text.line_start(line);
      const std::uint64_t line_end = line == last_line ? text.len_bytes() : text.line_start(line + 1);
      // Touching lines join, and a line hit by two requested ranges is still held once. Both rely
      // on the requested ranges being in order.
      if (!code.empty() && code.back().second >= line_start) {
        code.back().second = std::max(code.back().second, line_end);
      } else {
        code.emplace_back(line_start, line_end);
      }
    }
  }
  return code;
}

// `ranges` with every part that lies in one of `cuts` (sorted) taken out.
std::vector<ByteRange> subtract(const std::vector<ByteRange>& ranges, const std::vector<ByteRange>& cuts) {
  std::vector<ByteRange> left = ranges;
  for (const ByteRange& cut : cuts) {
    std::vector<ByteRange> next;
    // One cut can split at most one of the non-overlapping ranges, so the list grows by one at
    // most.
    next.reserve(left.size() + 1);
    for (const ByteRange& range : left) append_outside(next, range, cut);
    left = std::move(next);
  }
  return left;
}

bool overlaps_any_sorted(const std::vector<ByteRange>& sorted, ByteRange range) {
  // Entries from here on start at or past the range's end and cannot overlap it, so the walk goes
  // backwards.
  auto after = std::lower_bound(sorted.begin(), sorted.end(), range.second,
                                [](const ByteRange& r, std::uint64_t at) { return r.first < at; });
  while (after != sorted.begin()) {
    --after;
    if (overlaps(*after, range)) return true;
    if (after->second <= range.first) return false;
  }
  return false;
}

}  // namespace

// Setting last_request_ to the present makes the first check wait out REQUEST_SPACING like later
// ones.
SpellcheckState::SpellcheckState(RequestSender requests, ReplyReceiver replies, std::optional<std::thread> worker,
                                 const Clock& clock)
    : clock_(&clock),
      requests_(std::move(requests)),
      replies_(std::move(replies)),
      worker_(std::move(worker)),
      last_edit_(clock.steady_now()),
      last_request_(clock.steady_now()) {}

// The body runs before the members are destroyed, so the sender and the thread handle still exist
// for the shutdown.
SpellcheckState::~SpellcheckState() { shutdown_spellcheck(requests_, worker_); }

std::unique_ptr<SpellcheckState> start_spellcheck(CheckerFactory factory, const Clock& clock) {
  // The worker gets the receiving end for requests and the sending end for replies; the state
  // keeps the other two.
  auto [request_sender, request_receiver] = make_channel<SpellRequest>();
  auto [reply_sender, reply_receiver] = make_channel<SpellReply>();
  std::optional<std::thread> worker =
      spawn_spellcheck_thread(std::move(factory), std::move(request_receiver), std::move(reply_sender));
  return std::make_unique<SpellcheckState>(std::move(request_sender), std::move(reply_receiver), std::move(worker),
                                           clock);
}

std::vector<ByteRange> SpellcheckState::misspelled_ranges(const Rope& text) const {
  // Works on a copy, leaving the stored list as it is. Snapping widens ranges to whole characters,
  // which can make neighbours overlap, so joining has to come after it.
  std::vector<ByteRange> ranges = misspelled_;
  snap_all_to_text(text, ranges);
  normalise_sorted(ranges);
  return ranges;
}

bool SpellcheckState::any_misspelled_overlaps(ByteRange range) const {
  const auto [first, last] = overlapping_span(misspelled_, range);
  return first < last;
}

// The result is a wait in milliseconds, or -1 when no reply is due and nothing is dirty.
std::int64_t SpellcheckState::spellcheck_wait_ms() const {
  if (awaiting_reply_) return AWAITING_POLL_MS;
  if (dirty_.empty()) return -1;
  const SteadyInstant now = clock_->steady_now();
  const std::int64_t spacing = REQUEST_SPACING.count();
  // With no request yet, the spacing has passed long ago.
  const std::int64_t since_request = last_request_ ? whole_ms(now - *last_request_) : spacing + 1;
  // With a spacing of 400 ms, for example, a request made 150 ms ago leaves 250 ms to wait.
  const std::int64_t pacing = since_request <= spacing ? spacing - since_request : 0;
  if (!caret_word_ || caret_word_marked_ || !last_edit_) return pacing;
  const std::int64_t since_edit = whole_ms(now - *last_edit_);
  // Once the spacing is over, an unmarked word at the caret adds what is left of its own pause.
  // Before that the spacing alone is returned, and the pause is looked at on a later call.
  if (since_request >= spacing && since_edit < CARET_WORD_PAUSE.count()) {
    return CARET_WORD_PAUSE.count() - since_edit;
  }
  return pacing;
}

void SpellcheckState::update_caret_word(const Rope& text, std::uint64_t caret, bool had_misspellings) {
  // Callers that alter the list take had_misspellings beforehand, so an edit that removes the last
  // underline still counts as a change.
  if (had_misspellings) changed_ = true;
  const ByteRange w = dirty_word_bounds(text, caret);
  const bool empty = w.first >= w.second;
  const std::optional<ByteRange> before = caret_word_;
  caret_word_ = empty ? std::nullopt : std::optional(w);
  if (before) {
    if (!empty && w == *before) return;
    if (empty) {
      caret_word_marked_ = false;
      return;
    }
    // Typing a letter after the word [4, 7) gives [4, 8), which overlaps it, so the mark stays.
    // Typing a space gives [7, 8), which only touches the old word, so the mark is worked out
    // anew.
    if (overlaps(w, *before)) return;
  } else if (empty) {
    return;
  }
  caret_word_marked_ = any_misspelled_overlaps(w);
}

void SpellcheckState::apply_edit(const SpellEdit& edit, const Rope& text, std::uint64_t caret) {
  const bool had_misspellings = !misspelled_.empty();
  // Both lists are sorted without overlaps: an edit visits only what lies
  // at and after it.
  if (edit.removed > 0) {
    // Removal goes before insertion, both at pos. apply_checked replays edits in the same order,
    // so a reply's ranges and the lists here land on the same positions.
    apply_removal_sorted(misspelled_, edit.pos, edit.removed);
    if (!dirty_.all) apply_removal_sorted(dirty_.ranges, edit.pos, edit.removed);
  }
  if (edit.inserted > 0) {
    apply_insertion_sorted(misspelled_, edit.pos, edit.inserted);
    if (!dirty_.all) apply_insertion_sorted(dirty_.ranges, edit.pos, edit.inserted);
  }
  // A plain deletion adds nothing here; the segment at the caret, added below, is what gets
  // checked again then.
  add_dirty_range(dirty_, edit.pos, edit.pos + edit.inserted);
  // Recorded for a check in flight, whose reply still uses positions from before this edit.
  edits_since_request_.push_back(edit);
  const ByteRange w = dirty_word_bounds(text, caret);
  if (w.first < w.second) {
    add_dirty_range(dirty_, w.first, w.second);
    // A word already marked keeps its underline while it is edited; what
    // only partly overlaps it goes at once.
    const auto [first, last] = overlapping_span(misspelled_, w);
    const auto begin = misspelled_.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = misspelled_.begin() + static_cast<std::ptrdiff_t>(last);
    misspelled_.erase(std::remove_if(begin, end,
                                     [&](const ByteRange& r) {
                                       return !(caret_word_marked_ && w.first <= r.first && r.second <= w.second);
                                     }),
                      end);
  }
  update_caret_word(text, caret, had_misspellings);
}

void SpellcheckState::mark_spell_dirty(const editor::EditHint& hint, const Rope& text, std::uint64_t caret) {
  last_edit_ = clock_->steady_now();
  const auto& words = hint.words;
  switch (hint.kind) {
    case editor::EditHintKind::Restyled:
      // Restyling moves no text, so no range shifts and nothing becomes dirty.
      update_caret_word(text, caret, !misspelled_.empty());
      return;
    case editor::EditHintKind::Deleted: {
      namespace w = editor::deleted_word;
      const std::uint64_t start = words[w::start];
      // An end below the start becomes a deletion of zero bytes, where the unsigned subtraction
      // would otherwise wrap.
      const std::uint64_t end = std::max(words[w::end], start);
      apply_edit({start, end - start, 0}, text, caret);
      return;
    }
    case editor::EditHintKind::Inserted: {
      namespace w = editor::inserted_word;
      apply_edit({words[w::start], words[w::removed], words[w::inserted]}, text, caret);
      return;
    }
    case editor::EditHintKind::Replaced: {
      namespace w = editor::replaced_word;
      apply_edit({words[w::start], words[w::old_len], words[w::new_len]}, text, caret);
      return;
    }
    case editor::EditHintKind::None:
      break;
  }
  // Nothing known of the edit: the whole text may have changed. A reply in
  // flight is stale now, and every range is only as good as the text lets
  // it be until the whole document is checked again.
  const bool had_misspellings = !misspelled_.empty();
  // The new number makes a reply in flight fail the comparison in poll_spellcheck. The recorded
  // edits served that reply alone and go with it.
  ++generation_;
  awaiting_reply_ = false;
  edits_since_request_.clear();
  dirty_.ranges.clear();
  dirty_.all = true;
  snap_all_to_text(text, misspelled_);
  normalise_sorted(misspelled_);
  update_caret_word(text, caret, had_misspellings);
}

void SpellcheckState::note_caret_moved(const Rope& text, std::uint64_t caret) {
  const ByteRange w = dirty_word_bounds(text, caret);
  const bool empty = w.first >= w.second;
  if (caret_word_ && !empty && w == *caret_word_) return;
  if (!caret_word_ && empty) return;
  caret_word_ = empty ? std::nullopt : std::optional(w);
  // The mark is read afresh, without the overlap rule that edits follow. The word just left is no
  // longer the caret word, so send_check stops holding it back if it is still dirty.
  caret_word_marked_ = !empty && any_misspelled_overlaps(w);
  changed_ = true;
}

// Drops marks, recorded edits and the caret word but keeps ignored_. The new generation turns away
// replies to earlier requests, and the reset times make the next check wait out the spacing.
void SpellcheckState::reset_spellcheck() {
  misspelled_.clear();
  dirty_.ranges.clear();
  dirty_.all = true;
  ++generation_;
  last_edit_ = last_request_ = clock_->steady_now();
  awaiting_reply_ = false;
  edits_since_request_.clear();
  caret_word_.reset();
  caret_word_marked_ = false;
  changed_ = true;
}

void SpellcheckState::apply_checked(Checked reply) {
  // Reply positions belong to the text that was sent. With 2 bytes inserted at 1 since then, the
  // checked range [0, 20) becomes [0, 22) and a misspelling at [4, 7) becomes [6, 9). The variants
  // for unsorted lists are used because sorting happens further down.
  for (const SpellEdit& edit : edits_since_request_) {
    if (edit.removed > 0) {
      apply_removal(reply.ranges, edit.pos, edit.removed);
      apply_removal(reply.misspelled, edit.pos, edit.removed);
    }
    if (edit.inserted > 0) {
      apply_insertion(reply.ranges, edit.pos, edit.inserted);
      apply_insertion(reply.misspelled, edit.pos, edit.inserted);
    }
  }
  std::ranges::sort(reply.ranges);
  // Old marks wholly inside the checked ranges give way to the reply's verdicts; the others stay.
  std::erase_if(misspelled_, [&](const ByteRange& r) { return inside_any(reply.ranges, r); });
  // Both lists are sorted as a rule (edits keep the order, and every reply
  // is merged in order): a merge keeps the per-reply cost linear.
  if (!std::ranges::is_sorted(reply.misspelled)) std::ranges::sort(reply.misspelled);
  if (!std::ranges::is_sorted(misspelled_)) std::ranges::sort(misspelled_);
  // Kept as an offset, since the insert may move the storage and invalidate iterators.
  const auto middle = static_cast<std::ptrdiff_t>(misspelled_.size());
  misspelled_.insert(misspelled_.end(), reply.misspelled.begin(), reply.misspelled.end());
  std::inplace_merge(misspelled_.begin(), misspelled_.begin() + middle, misspelled_.end());
  // An old range that straddled a checked piece's edge may overlap a new one.
  normalise_sorted(misspelled_);
  awaiting_reply_ = false;
  changed_ = true;
  // A caret word now found misspelled counts as marked, so the typing pause no longer holds it
  // back.
  if (caret_word_) caret_word_marked_ = any_misspelled_overlaps(*caret_word_);
}

bool SpellcheckState::poll_spellcheck(std::uint64_t window_start, std::uint64_t window_end, const Rope& text,
                                      const document::BlockList* rich_blocks) {
  const bool was_changed = std::exchange(changed_, false);
  for (;;) {
    std::expected<SpellReply, RecvError> reply = replies_.try_recv();
    if (!reply) break;
    if (auto* suggestions = std::get_if<Suggestions>(&*reply)) {
      // Replies are taken until none is waiting, so of several suggestion replies the last one
      // stays. They carry no generation and are not tested for age.
      last_suggestions_ = std::move(*suggestions);
      continue;
    }
    Checked& checked = std::get<Checked>(*reply);
    if (checked.generation != generation_) {
      // The text changed in a way nobody could follow since this was sent.
      // A check in flight now is of the current generation: leave its wait.
      dirty_.ranges.clear();
      dirty_.all = true;
      continue;
    }
    apply_checked(std::move(checked));
  }
  // Decided after the replies are taken in, so one that has just arrived can free the next check
  // within the same poll.
  const bool pacing_allows = !awaiting_reply_ && !dirty_.empty() &&
                             (!last_request_ || clock_->steady_now() - *last_request_ >= REQUEST_SPACING);
  if (pacing_allows) send_check(window_start, window_end, text, rich_blocks);
  return was_changed || std::exchange(changed_, false);
}

void SpellcheckState::send_check(std::uint64_t window_start, std::uint64_t window_end, const Rope& text,
                                 const document::BlockList* rich_blocks) {
  std::vector<ByteRange> requested;
  if (window_start < window_end) {
    if (dirty_.all) {
      requested.emplace_back(window_start, window_end);
    } else {
      for (const auto& [start, end] : dirty_.ranges) {
        // A dirty [0, 50) under the window [30, 100) asks for [30, 50), and [0, 30) stays in the
        // dirty list.
        const ByteRange clipped{std::max(start, window_start), std::min(end, window_end)};
        if (clipped.first < clipped.second) requested.push_back(clipped);
      }
    }
  }
  if (requested.empty()) return;
  const SteadyInstant now = clock_->steady_now();
  // An unmarked word edited a moment ago is left out, so a half-typed word gets no underline.
  const bool caret_excluded = caret_word_ && !caret_word_marked_ && last_edit_ && now - *last_edit_ < CARET_WORD_PAUSE;
  if (caret_excluded) {
    requested = subtract(requested, {*caret_word_});
    if (requested.empty()) {
      // Nothing but the caret word was due. It stays dirty, and last_request_ is untouched, so
      // this attempt does not delay the next one.
      add_dirty_range(dirty_, caret_word_->first, caret_word_->second);
      return;
    }
  }
  std::vector<ByteRange> check_ranges = requested;
  if (rich_blocks) {
    const std::vector<ByteRange> code = code_ranges_within(requested, text, *rich_blocks);
    if (!code.empty()) {
      const std::size_t before = misspelled_.size();
      // Marks on code lines go at once, without waiting for a reply.
      std::erase_if(misspelled_, [&](const ByteRange& r) { return overlaps_any_sorted(code, r); });
      if (misspelled_.size() != before) changed_ = true;
      // requested keeps the code lines while check_ranges loses them, so they leave the dirty list
      // below although none of their text is sent.
      check_ranges = subtract(check_ranges, code);
    }
  }
  std::vector<CheckPiece> pieces;
  for (const ByteRange& range : check_ranges) {
    const ByteRange snapped = snap_to_text(text, range);
    if (snapped.first >= snapped.second) continue;
    // The piece carries its start in the document, because positions within the copied text begin
    // at 0.
    pieces.push_back(CheckPiece{text.slice(snapped.first, snapped.second), snapped.first});
  }
  if (dirty_.all) {
    dirty_.all = false;
    dirty_.ranges.clear();
  } else {
    for (const auto& [start, end] : requested) cut_dirty_range(dirty_, start, end);
  }
  if (!pieces.empty()) {
    // Without pieces nothing is sent, and awaiting_reply_ must not be set, or polling would wait
    // for a reply that never comes. Edits recorded so far are already part of the copied text, so
    // the record starts empty for this request.
    ++generation_;
    (void)requests_.send(Check{std::move(requested), std::move(pieces), generation_});
    awaiting_reply_ = true;
    last_request_ = now;
    edits_since_request_.clear();
  }
  // Has to follow the changes above: add_dirty_range ignores ranges while all is set, and the cut
  // could take the word out again. Staying dirty gets it checked after the pause.
  if (caret_excluded) add_dirty_range(dirty_, caret_word_->first, caret_word_->second);
}

void SpellcheckState::request_suggestions(std::string word, std::uint64_t start, std::uint64_t end) {
  (void)requests_.send(Suggest{std::move(word), start, end});
}

void SpellcheckState::forget_misspelling(ByteRange range) {
  // Removes only an exactly equal range and leaves ignored_ alone, so a later check can mark the
  // same word again.
  std::erase(misspelled_, range);
  changed_ = true;
}

void SpellcheckState::add_to_dictionary(std::string_view word, const Rope& text) {
  std::string folded = find::fold_case(word);
  // A word already in the set needs neither a message to the worker nor a change report.
  if (!ignored_.insert(folded).second) return;
  (void)requests_.send(SetIgnored{ignored_});
  // Matching marks go at once, without a new check. Both sides are case-folded, so adding "Word"
  // also clears a marked "WORD".
  std::erase_if(misspelled_, [&](const ByteRange& r) {
    const ByteRange snapped = snap_to_text(text, r);
    return snapped.first < snapped.second && find::fold_case(text.slice(snapped.first, snapped.second)) == folded;
  });
  changed_ = true;
}

void SpellcheckState::set_ignored_words(std::span<const std::string> words) {
  std::unordered_set<std::string> set;
  for (const std::string& word : words) set.insert(find::fold_case(word));
  // An equal set returns here, which spares a new check of the text.
  if (set == ignored_) return;
  ignored_ = std::move(set);
  (void)requests_.send(SetIgnored{ignored_});
  dirty_.ranges.clear();
  // A word dropped from the set may need its mark back, which only a new check can find, so
  // everything becomes dirty.
  dirty_.all = true;
  changed_ = true;
}

}  // namespace tessary::spellcheck
