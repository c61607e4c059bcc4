// The inline part of the writer: style runs, links and images of one segment
// become markers, code spans and brackets that the parser reads back as the
// same runs. Emphasis is written only where the parser will recognise it:
// runs are trimmed of edge white space, kept properly nested with each
// other and with links, and a marker whose flanking would not hold is left
// out (the text then stays plain rather than gaining literal asterisks).
#include <algorithm>
#include <set>

#include "core/utf8.h"
#include "markdown/inline_escape.h"
#include "markdown/to_markdown.h"
#include "markdown/unicode_class.h"

namespace tessary::markdown {

using namespace document;

namespace {

enum class FrameKind : std::uint8_t { Link = 0, Bold = 1, Italic = 2, Strikethrough = 3 };

struct Frame {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  FrameKind kind = FrameKind::Bold;
  const Annotation* annotation = nullptr;  // links and images
  std::size_t id = 0;
};

struct FrameOrder {
  bool operator()(const Frame& a, const Frame& b) const {
    if (a.start != b.start) return a.start < b.start;
    if (a.end != b.end) return a.end > b.end;
    if (a.kind != b.kind) return a.kind < b.kind;
    // Over the same text, the annotation added later is the outer one:
    // reading adds an annotation when its element closes.
    return a.id > b.id;
  }
};

struct Run {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  InlineStyle style;
};

struct Interval {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

enum class TokenKind : std::uint8_t { Text, Code, Open, Close, Highlight, LinkOpen, LinkClose };

struct Token {
  TokenKind kind = TokenKind::Text;
  std::string output;
  std::size_t frame = 0;  // index into the frame list for Open and Close
  char marker = 0;        // '*' or '~' for emphasis markers
};

const char* marker_of(FrameKind kind) {
  switch (kind) {
    case FrameKind::Bold: return "**";
    case FrameKind::Italic: return "*";
    case FrameKind::Strikethrough: return "~~";
    default: return "";
  }
}

bool style_flag(const InlineStyle& style, int flag) {
  switch (flag) {
    case 0: return style.bold;
    case 1: return style.italic;
    case 2: return style.strikethrough;
    default: return style.highlight;
  }
}

InlineStyle normalised(InlineStyle style) {
  // Code is read back alone: other flags are not combined with it.
  if (style.code) return InlineStyle{false, false, true, false, false};
  return style;
}

class SegmentWriter {
 public:
  SegmentWriter(std::uint64_t start, std::uint64_t end, const WriterSource& source, SegmentPlace place)
      : start_(start), end_(end), source_(source), place_(place) {}

  void write(std::string& out);

 private:
  void collect_runs();
  void collect_links();
  std::vector<Interval> flag_intervals(int flag) const;
  void trim_whitespace(Interval& interval) const;
  void split_at_links(std::vector<Interval>& intervals) const;
  void nest_frames();
  std::vector<Token> build_tokens(const std::vector<bool>& dropped) const;
  std::vector<std::size_t> misplaced_frames(const std::vector<Token>& tokens) const;
  bool is_code_at(std::uint64_t position) const;
  std::uint64_t code_run_end(std::uint64_t position) const;
  std::uint64_t code_run_start(std::uint64_t position) const;

  std::uint64_t start_, end_;
  const WriterSource& source_;
  SegmentPlace place_;
  std::vector<Run> runs_;
  std::vector<Frame> links_;
  std::vector<Frame> frames_;  // links and emphasis, laminar, in opening order
  std::vector<Interval> highlight_;
};

void SegmentWriter::collect_runs() {
  std::uint64_t position = start_;
  auto push = [&](std::uint64_t a, std::uint64_t b, InlineStyle style) {
    if (!runs_.empty() && runs_.back().style == style && runs_.back().end == a) {
      runs_.back().end = b;
    } else {
      runs_.push_back({a, b, style});
    }
  };
  for (const InlineSpan& span : spans_overlapping(source_.spans, start_, end_)) {
    std::uint64_t a = std::max(span.start, position), b = std::min(span.end, end_);
    if (a >= b) continue;
    if (a > position) push(position, a, InlineStyle{});
    push(a, b, normalised(span.style));
    position = b;
  }
  if (position < end_) push(position, end_, InlineStyle{});
}

void SegmentWriter::collect_links() {
  std::vector<Frame> candidates;
  std::size_t id = 0;
  for (const Annotation& annotation : source_.annotations) {
    if (!std::holds_alternative<LinkData>(annotation.kind) && !std::holds_alternative<ImageData>(annotation.kind)) continue;
    if (annotation.start >= end_ || annotation.end <= start_) continue;
    Frame frame{std::max(annotation.start, start_), std::min(annotation.end, end_), FrameKind::Link, &annotation, id++};
    if (frame.start < frame.end) candidates.push_back(frame);
  }
  // Most segments hold links that do not touch one another: then all of them
  // fit, and the pairwise check below (quadratic in the links of a segment)
  // is not needed.
  std::vector<Interval> extents;
  extents.reserve(candidates.size());
  for (const Frame& frame : candidates) extents.push_back({frame.start, frame.end});
  std::sort(extents.begin(), extents.end(), [](const Interval& a, const Interval& b) { return a.start < b.start; });
  bool disjoint = true;
  for (std::size_t i = 1; i < extents.size() && disjoint; ++i) disjoint = extents[i - 1].end <= extents[i].start;
  if (disjoint) {
    links_ = std::move(candidates);
    return;
  }
  for (const Frame& frame : candidates) {
    bool is_link = std::holds_alternative<LinkData>(frame.annotation->kind);
    // Links and images must nest, and a link may not hold another link.
    bool fits = true;
    for (const Frame& other : links_) {
      bool overlap = frame.start < other.end && other.start < frame.end;
      if (!overlap) continue;
      bool inside = other.start <= frame.start && frame.end <= other.end;
      bool around = frame.start <= other.start && other.end <= frame.end;
      bool other_is_link = std::holds_alternative<LinkData>(other.annotation->kind);
      if ((!inside && !around) || (is_link && other_is_link)) {
        fits = false;
        break;
      }
    }
    if (fits) links_.push_back(frame);
  }
}

bool SegmentWriter::is_code_at(std::uint64_t position) const {
  auto run = std::upper_bound(runs_.begin(), runs_.end(), position,
                              [](std::uint64_t p, const Run& r) { return p < r.end; });
  return run != runs_.end() && run->start <= position && run->style.code;
}

std::vector<Interval> SegmentWriter::flag_intervals(int flag) const {
  // A code run between two runs that carry the flag is inside it: the
  // markers go around the code span.
  std::vector<Interval> intervals;
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    bool on = style_flag(runs_[i].style, flag);
    if (!on && runs_[i].style.code && i > 0 && i + 1 < runs_.size()) {
      on = style_flag(runs_[i - 1].style, flag) && style_flag(runs_[i + 1].style, flag);
    }
    if (!on) continue;
    if (!intervals.empty() && intervals.back().end == runs_[i].start) {
      intervals.back().end = runs_[i].end;
    } else {
      intervals.push_back({runs_[i].start, runs_[i].end});
    }
  }
  return intervals;
}

void SegmentWriter::trim_whitespace(Interval& interval) const {
  // Emphasis that starts or ends with white space is not recognised, and a
  // code span at an edge carries no emphasis of its own when read back: both
  // are left outside the markers.
  std::string_view text = source_.text;
  for (bool changed = true; changed && interval.start < interval.end;) {
    changed = false;
    while (interval.start < interval.end && is_code_at(interval.start)) {
      interval.start = code_run_end(interval.start);
      changed = true;
    }
    while (interval.start < interval.end && is_code_at(interval.end - 1)) {
      interval.end = code_run_start(interval.end - 1);
      changed = true;
    }
    while (interval.start < interval.end && !is_code_at(interval.start)) {
      const utf8::Decoded character = utf8::next(text, interval.start);
      if (!is_unicode_whitespace(character.code_point)) break;
      interval.start += character.length;
      changed = true;
    }
    while (interval.start < interval.end && !is_code_at(interval.end - 1)) {
      std::size_t at = utf8::previous(text, interval.end);
      if (at < interval.start) at = interval.start;
      if (!is_unicode_whitespace(utf8::next(text, at).code_point)) break;
      interval.end = at;
      changed = true;
    }
  }
  if (interval.start > interval.end) interval.start = interval.end;
}

std::uint64_t SegmentWriter::code_run_end(std::uint64_t position) const {
  auto run = std::upper_bound(runs_.begin(), runs_.end(), position,
                              [](std::uint64_t p, const Run& r) { return p < r.end; });
  return run == runs_.end() ? position + 1 : run->end;
}

std::uint64_t SegmentWriter::code_run_start(std::uint64_t position) const {
  auto run = std::upper_bound(runs_.begin(), runs_.end(), position,
                              [](std::uint64_t p, const Run& r) { return p < r.end; });
  return run == runs_.end() ? position : run->start;
}

void SegmentWriter::split_at_links(std::vector<Interval>& intervals) const {
  // Emphasis may hold a whole link or lie inside its text, never cross it: it
  // is cut where a link starts inside it and ends past it, and where a link
  // that began before it ends inside it. The intervals do not overlap, so
  // with the links sorted by start and by end each link is looked at about
  // once.
  if (links_.empty()) return;
  std::vector<Interval> by_start, by_end;
  for (const Frame& link : links_) by_start.push_back({link.start, link.end});
  by_end = by_start;
  std::sort(by_start.begin(), by_start.end(), [](const Interval& a, const Interval& b) { return a.start < b.start; });
  std::sort(by_end.begin(), by_end.end(), [](const Interval& a, const Interval& b) { return a.end < b.end; });
  std::vector<std::uint64_t> cuts;
  std::vector<Interval> result;
  for (const Interval& interval : intervals) {
    cuts.clear();
    auto first_start = std::upper_bound(by_start.begin(), by_start.end(), interval.start,
                                        [](std::uint64_t at, const Interval& link) { return at < link.start; });
    for (auto link = first_start; link != by_start.end() && link->start < interval.end; ++link) {
      if (link->end > interval.end) cuts.push_back(link->start);
    }
    auto first_end = std::upper_bound(by_end.begin(), by_end.end(), interval.start,
                                      [](std::uint64_t at, const Interval& link) { return at < link.end; });
    for (auto link = first_end; link != by_end.end() && link->end < interval.end; ++link) {
      if (link->start < interval.start) cuts.push_back(link->end);
    }
    if (cuts.empty()) {
      result.push_back(interval);
      continue;
    }
    std::sort(cuts.begin(), cuts.end());
    std::uint64_t from = interval.start;
    for (std::uint64_t cut : cuts) {
      if (cut > from) result.push_back({from, cut});
      from = std::max(from, cut);
    }
    if (from < interval.end) result.push_back({from, interval.end});
  }
  intervals = std::move(result);
}

void SegmentWriter::nest_frames() {
  std::set<Frame, FrameOrder> pending(links_.begin(), links_.end());
  std::size_t next_id = links_.size();
  const FrameKind kinds[] = {FrameKind::Bold, FrameKind::Italic, FrameKind::Strikethrough};
  for (int flag = 0; flag < 3; ++flag) {
    std::vector<Interval> intervals = flag_intervals(flag);
    if (intervals.empty()) continue;
    split_at_links(intervals);
    for (Interval& interval : intervals) {
      trim_whitespace(interval);
      if (interval.start < interval.end) pending.insert(Frame{interval.start, interval.end, kinds[flag], nullptr, next_id++});
    }
  }
  // Emphasis runs that cross are split where the outer one ends, so that
  // every marker closes the innermost open run.
  std::vector<Frame> stack;
  while (!pending.empty()) {
    Frame frame = *pending.begin();
    pending.erase(pending.begin());
    while (!stack.empty() && stack.back().end <= frame.start) stack.pop_back();
    if (!stack.empty() && stack.back().end < frame.end) {
      if (frame.kind == FrameKind::Link) continue;  // cannot happen once split at links
      // Both pieces are trimmed again: a split can leave white space at the
      // edge of either, and a marker there would not be read back. The first
      // piece goes back too, so that it takes its place among frames over
      // the same text as an unsplit run would.
      Interval rest{stack.back().end, frame.end};
      trim_whitespace(rest);
      if (rest.start < rest.end) pending.insert(Frame{rest.start, rest.end, frame.kind, nullptr, next_id++});
      Interval first{frame.start, stack.back().end};
      trim_whitespace(first);
      if (first.start < first.end) pending.insert(Frame{first.start, first.end, frame.kind, nullptr, frame.id});
      continue;
    }
    stack.push_back(frame);
    frames_.push_back(frame);
  }
  highlight_ = flag_intervals(3);
}

std::vector<Token> SegmentWriter::build_tokens(const std::vector<bool>& dropped) const {
  // Boundaries: where a frame opens or closes, where highlight changes and
  // where a code run starts or ends.
  std::vector<std::uint64_t> points{start_, end_};
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    if (dropped[i]) continue;
    points.push_back(frames_[i].start);
    points.push_back(frames_[i].end);
  }
  for (const Interval& h : highlight_) {
    points.push_back(h.start);
    points.push_back(h.end);
  }
  for (const Run& run : runs_) {
    if (run.style.code) {
      points.push_back(run.start);
      points.push_back(run.end);
    }
  }
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());

  std::vector<std::size_t> opens_at, closes_at;
  std::vector<std::size_t> open_stack;
  std::size_t next_frame = 0;
  std::size_t highlight_index = 0;
  bool highlighted = false;
  std::vector<Token> tokens;
  for (std::size_t p = 0; p < points.size(); ++p) {
    std::uint64_t at = points[p];
    // Close frames ending here, innermost first.
    while (!open_stack.empty() && frames_[open_stack.back()].end <= at) {
      std::size_t index = open_stack.back();
      open_stack.pop_back();
      const Frame& frame = frames_[index];
      if (frame.kind == FrameKind::Link) {
        Token token{TokenKind::LinkClose, "](", index, 0};
        const std::string* url = nullptr;
        const std::string* title = nullptr;
        if (auto* link = std::get_if<LinkData>(&frame.annotation->kind)) url = &link->url, title = &link->title;
        if (auto* image = std::get_if<ImageData>(&frame.annotation->kind)) url = &image->url, title = &image->title;
        // An empty destination before a title is written "<>": otherwise the
        // title would be read as the destination.
        if (url->empty() && !title->empty()) {
          token.output.append("<>");
        } else {
          append_link_destination(token.output, *url);
        }
        if (!title->empty()) append_link_title(token.output, *title);
        token.output.push_back(')');
        tokens.push_back(std::move(token));
      } else {
        tokens.push_back({TokenKind::Close, marker_of(frame.kind), index, frame.kind == FrameKind::Strikethrough ? '~' : '*'});
      }
    }
    // Highlight toggles between the closing and the opening markers.
    while (highlight_index < highlight_.size() && highlight_[highlight_index].end <= at && highlighted) {
      tokens.push_back({TokenKind::Highlight, "==", 0, 0});
      highlighted = false;
      ++highlight_index;
    }
    if (!highlighted && highlight_index < highlight_.size() && highlight_[highlight_index].start == at && at < end_) {
      tokens.push_back({TokenKind::Highlight, "==", 0, 0});
      highlighted = true;
    }
    if (at >= end_) break;
    // Open frames starting here, outermost first.
    while (next_frame < frames_.size() && frames_[next_frame].start <= at) {
      std::size_t index = next_frame++;
      if (dropped[index]) continue;
      const Frame& frame = frames_[index];
      open_stack.push_back(index);
      if (frame.kind == FrameKind::Link) {
        bool image = std::holds_alternative<ImageData>(frame.annotation->kind);
        tokens.push_back({TokenKind::LinkOpen, image ? "![" : "[", index, 0});
      } else {
        tokens.push_back({TokenKind::Open, marker_of(frame.kind), index, frame.kind == FrameKind::Strikethrough ? '~' : '*'});
      }
    }
    std::uint64_t until = points[p + 1];
    std::string_view piece = source_.text.substr(at, until - at);
    if (is_code_at(at)) {
      Token token{TokenKind::Code, "", 0, 0};
      append_code_span(token.output, piece, place_.table_cell);
      tokens.push_back(std::move(token));
    } else {
      TextEscapeContext context;
      context.segment_start = at == start_;
      context.segment_end = until == end_;
      context.line_start = place_.line_start;
      context.table_cell = place_.table_cell;
      context.heading = place_.heading;
      Token token{TokenKind::Text, "", 0, 0};
      append_escaped_text(token.output, piece, context);
      tokens.push_back(std::move(token));
    }
  }
  return tokens;
}

// A delimiter run is recognised as the parser will: left-flanking when the
// next character is not white space and, if it is punctuation, the previous
// one is white space or punctuation; right-flanking the other way round.
std::vector<std::size_t> SegmentWriter::misplaced_frames(const std::vector<Token>& tokens) const {
  auto classify = [](std::string_view s, bool last, bool& space, bool& punct) {
    if (s.empty()) {
      space = true;
      punct = false;
      return;
    }
    std::size_t at = last ? utf8::previous(s, s.size()) : 0;
    char32_t c = utf8::next(s, at).code_point;
    space = is_unicode_whitespace(c);
    punct = is_unicode_punctuation(c);
  };
  std::vector<std::size_t> misplaced;
  int open_stars = 0;  // asterisk runs open around the current token
  for (std::size_t i = 0; i < tokens.size();) {
    const Token& token = tokens[i];
    if ((token.kind != TokenKind::Open && token.kind != TokenKind::Close)) {
      ++i;
      continue;
    }
    int stars_outside = open_stars;
    std::size_t j = i;
    bool opens = false, closes = false;
    while (j < tokens.size() && (tokens[j].kind == TokenKind::Open || tokens[j].kind == TokenKind::Close) &&
           tokens[j].marker == token.marker) {
      (tokens[j].kind == TokenKind::Open ? opens : closes) = true;
      if (tokens[j].marker == '*') open_stars += tokens[j].kind == TokenKind::Open ? 1 : -1;
      ++j;
    }
    // The parser looks past "~" (the strikethrough character) for the
    // characters around a run, so the tildes of neighbouring markers and
    // text are skipped here too; the edge of the segment counts as space.
    bool before_space = true, before_punct = false, after_space = true, after_punct = false;
    for (std::size_t k = i; k-- > 0;) {
      std::string_view output = tokens[k].output;
      std::size_t last = output.find_last_not_of('~');
      if (last == std::string_view::npos) continue;
      classify(output.substr(0, last + 1), true, before_space, before_punct);
      break;
    }
    for (std::size_t k = j; k < tokens.size(); ++k) {
      std::string_view output = tokens[k].output;
      std::size_t first = output.find_first_not_of('~');
      if (first == std::string_view::npos) continue;
      classify(output.substr(first), false, after_space, after_punct);
      break;
    }
    bool left = !after_space && (!after_punct || before_space || before_punct);
    bool right = !before_space && (!before_punct || after_space || after_punct);
    // Closers and openers of one character at the same place would merge
    // into one delimiter run: such a run is not written. A closing run that
    // could also open meets its own opener first, since runs nest. An opening
    // run that could also close would first try to close an asterisk run
    // still open around it (whose length the parser's rule of three may
    // accept), so it is written only when none is open.
    bool ambiguous_opener = opens && left && right && token.marker == '*' && stars_outside > 0;
    bool fine = opens != closes && (opens ? left : right) && !ambiguous_opener;
    if (!fine) {
      for (std::size_t k = i; k < j; ++k) misplaced.push_back(tokens[k].frame);
    }
    i = j;
  }
  return misplaced;
}

void SegmentWriter::write(std::string& out) {
  collect_runs();
  collect_links();
  nest_frames();
  std::vector<bool> dropped(frames_.size(), false);
  std::vector<Token> tokens = build_tokens(dropped);
  // Each round drops at least one emphasis frame, so this ends.
  for (;;) {
    std::vector<std::size_t> misplaced = misplaced_frames(tokens);
    if (misplaced.empty()) break;
    for (std::size_t index : misplaced) dropped[index] = true;
    tokens = build_tokens(dropped);
  }
  for (const Token& token : tokens) out.append(token.output);
}

}  // namespace

void push_inline_runs(std::string& out, std::uint64_t start, std::uint64_t end, const WriterSource& source,
                      SegmentPlace place) {
  if (start >= end) return;
  SegmentWriter(start, end, source, place).write(out);
}

void push_line_segment(std::string& out, std::uint64_t start, std::uint64_t end, const WriterSource& source,
                       SegmentPlace place) {
  // A leading tab or space is written as a character reference (inside any
  // link or style that covers it), which also keeps the line from starting
  // a block; the inline writer does both.
  place.line_start = true;
  push_inline_runs(out, start, end, source, place);
}

void push_open_markers(std::string& out, const InlineStyle& current, const InlineStyle& next) {
  if (next.highlight && !current.highlight) out.append("==");
  if (next.bold && !current.bold) out.append("**");
  if (next.italic && !current.italic) out.append("*");
  if (next.strikethrough && !current.strikethrough) out.append("~~");
  if (next.code && !current.code) out.append("`");
}

void push_close_markers(std::string& out, const InlineStyle& current, const InlineStyle& next) {
  if (current.code && !next.code) out.append("`");
  if (current.strikethrough && !next.strikethrough) out.append("~~");
  if (current.italic && !next.italic) out.append("*");
  if (current.bold && !next.bold) out.append("**");
  if (current.highlight && !next.highlight) out.append("==");
}

}  // namespace tessary::markdown
