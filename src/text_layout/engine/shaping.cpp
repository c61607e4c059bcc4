/*
 * Turns UTF-8 text and its styled runs into glyph records with HarfBuzz. shape_paragraph has
 * split_run divide each run by the face that covers its characters, passes every piece to
 * shape_range and records the glyphs it added as a segment. One pen runs through all pieces,
 * because tab stops depend on the distance from the paragraph's start. clusters_of later sums the
 * same advances in the same order to find where each cluster begins. The shaping buffer is
 * overwritten by each call, so two threads must not share one.
 */
#include "text_layout/engine/detail/shaping.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <limits>
#include <optional>

#include <unicode/uchar.h>

#include "core/check.h"
#include "core/utf8.h"
#include "text_layout/engine/detail/harfbuzz_fonts.h"

namespace tessary::text_layout::detail {

namespace {

constexpr const char* LOG_TARGET = "tessary::text_layout";

// Without a space glyph a tab stop is measured from half an em.
constexpr float FALLBACK_SPACE_UNITS = 500;
constexpr float SPACES_PER_TAB = 8;

// Pixels per font unit, from the font's own horizontal scale. At 16 px a scale of 1000 gives
// 0.016. A font with scale zero gives 0, which avoids the division and makes all its advances
// zero.
float font_to_px(hb_font_t* font, std::uint32_t pixel_size) {
  int x_scale = 0, y_scale = 0;
  hb_font_get_scale(font, &x_scale, &y_scale);
  return x_scale == 0 ? 0.0f : static_cast<float>(pixel_size) / static_cast<float>(x_scale);
}

// Rounds to the nearest 1/64 px, so 0.5 px becomes 32, and saturates at the ends of the 16-bit
// range, because converting a float that does not fit is undefined.
std::int16_t to_64ths(float px) {
  const float scaled = std::round(px * 64.0f);
  // Written as a negation so that NaN, for which every comparison is false, is caught here too and
  // never reaches the cast.
  if (!(scaled > -32768.0f)) return -32768;
  if (scaled > 32767.0f) return 32767;
  return static_cast<std::int16_t>(scaled);
}

// The code points whose white-space property is looked up once.
constexpr char32_t TABLED_WHITE_SPACE = 0x250;

bool is_white_space(char32_t code_point) {
  // Filled on the first call; the language makes other threads wait until the initialisation of a
  // local static is complete.
  static const std::bitset<TABLED_WHITE_SPACE> tabled = [] {
    std::bitset<TABLED_WHITE_SPACE> table;
    for (char32_t at = 0; at < TABLED_WHITE_SPACE; ++at) table[at] = u_isUWhiteSpace(static_cast<UChar32>(at)) != 0;
    return table;
  }();
  if (code_point < TABLED_WHITE_SPACE) return tabled[code_point];
  return u_isUWhiteSpace(static_cast<UChar32>(code_point)) != 0;
}

struct Segment {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint8_t face_key = 0;
};

// A serif run is split where a character needs the monospace face (which
// covers some symbols Literata lacks); white space goes with its neighbours.
void split_run(const ShapingFaces& faces, std::string_view text, const document::StyledRun& run,
               std::vector<Segment>& segments) {
  if (run.start >= run.end) return;
  // These keys are the fallback faces themselves, so there is nothing further to fall back to and
  // the run stays whole.
  if (run.face >= 4) {
    segments.push_back({run.start, run.end, run.face});
    return;
  }
  // Each serif key has its counterpart four places up: a run in face 1 falls back to face 5.
  const auto fallback = static_cast<std::uint8_t>(run.face + 4);
  std::optional<std::uint8_t> current;
  std::uint64_t segment_start = run.start;
  std::uint64_t position = run.start;
  while (position < run.end) {
    const utf8::Decoded decoded = utf8::next(text, position);
    // White space keeps this value and so never starts a segment of its own. At the beginning of a
    // run, where there is no current face yet, it takes the run's face.
    std::uint8_t choice = current.value_or(run.face);
    if (!is_white_space(decoded.code_point)) {
      if (faces.has_glyph(run.face, decoded.code_point)) {
        choice = run.face;
      } else if (faces.has_glyph(fallback, decoded.code_point)) {
        choice = fallback;
      } else {
        // Neither face has the character: it stays in the run's face, which avoids a split that
        // would gain nothing.
        choice = run.face;
      }
    }
    if (current && choice != *current) {
      segments.push_back({segment_start, position, *current});
      segment_start = position;
    }
    current = choice;
    // A character reaching past the run's end must not carry the position beyond it.
    position = std::min<std::uint64_t>(position + decoded.length, run.end);
  }
  // The loop closes a segment only when the face changes, so the last one is still open here. It
  // ends at the run's end, and the segments together cover the run without gaps.
  segments.push_back({segment_start, run.end, current.value_or(run.face)});
}

// Shapes text[start, end) with the whole text as context, appending glyphs
// whose offsets are paragraph offsets.
void shape_range(hb_font_t* font, hb_buffer_t* buffer, std::string_view text, std::uint64_t start,
                 std::uint64_t end, float scale, float& pen_x, std::vector<ShapedGlyph>& glyphs,
                 std::optional<std::pair<std::uint32_t, float>>& space) {
  // HarfBuzz takes lengths as int (and a negative one as "up to a NUL"): the
  // text past 2 GiB of one paragraph is not shaped.
  const std::uint64_t most = std::numeric_limits<int>::max();
  const std::uint64_t context_length = std::min<std::uint64_t>(text.size(), most);
  // Both ends are limited to the same length, so a range that lies wholly past it becomes empty
  // instead of giving a negative length below.
  start = std::min(start, context_length);
  end = std::min(end, context_length);
  hb_buffer_clear_contents(buffer);
  hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
  // The whole text is passed with an offset and a length, so that letters beside the range can
  // influence its shapes. It also makes the cluster values count from the start of the paragraph.
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(context_length), static_cast<unsigned>(start),
                     static_cast<int>(end - start));
  // Left to right always: the fonts cover only left-to-right scripts, and
  // glyphs in logical order with non-decreasing clusters are what line
  // breaking and the queries rely on.
  hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
  // Fills in the script and language, which are still unset; the direction set above is kept.
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  for (unsigned index = 0; index < count; ++index) {
    ShapedGlyph glyph;
    glyph.offset = infos[index].cluster;
    // After shaping, HarfBuzz's codepoint field holds a glyph index and no longer a character.
    glyph.glyph_id = infos[index].codepoint;
    // A font has no useful advance for a tab, so it is drawn as a space glyph and its width is
    // worked out from the pen.
    if (glyph.offset < text.size() && text[glyph.offset] == '\t') {
      if (!space) {
        hb_codepoint_t space_glyph = 0;
        if (hb_font_get_nominal_glyph(font, ' ', &space_glyph)) {
          space = std::pair{space_glyph, static_cast<float>(hb_font_get_glyph_h_advance(font, space_glyph)) * scale};
        } else {
          int x_scale = 0, y_scale = 0;
          hb_font_get_scale(font, &x_scale, &y_scale);
          // With 1000 units per em, a scale of 1000 and a size of 16 px this gives 500 * 0.016 = 8
          // px. Glyph 0 stands in for the missing space.
          space = std::pair{0u, FALLBACK_SPACE_UNITS * static_cast<float>(x_scale) /
                                    static_cast<float>(hb_face_get_upem(hb_font_get_face(font))) * scale};
        }
      }
      glyph.glyph_id = space->first;
      const float stop = SPACES_PER_TAB * space->second;
      // Advances to the next stop strictly after the pen. With a 4 px space the stops are 32 px
      // apart: a pen at 40 moves by 24 to 64, and one exactly at 32 moves the full 32. A space
      // without width would divide by zero, so the tab then gets no width either.
      glyph.advance = stop > 0 ? (std::floor(pen_x / stop) + 1) * stop - pen_x : 0;
    } else {
      glyph.advance = static_cast<float>(positions[index].x_advance) * scale;
      glyph.x_offset_64 = to_64ths(static_cast<float>(positions[index].x_offset) * scale);
      glyph.y_offset_64 = to_64ths(static_cast<float>(positions[index].y_offset) * scale);
    }
    pen_x += glyph.advance;
    glyphs.push_back(glyph);
  }
}

}  // namespace

// Moves an offset inside a multi-byte character back to its first byte. In a text of one ASCII
// letter and one two-byte character, offset 2 becomes 1, while 3, the end of the text, stays.
// Offsets past the end become the end.
std::uint64_t character_start_at_or_before(std::string_view text, std::uint64_t offset) {
  offset = std::min<std::uint64_t>(offset, text.size());
  while (offset > 0 && offset < text.size() && utf8::is_continuation_byte(text[offset])) --offset;
  return offset;
}

// Joins touching runs that differ only in colour or flags, so that kerning and ligatures carry on
// across a mere change of colour. Just the range, face and size are filled in; the other fields of
// the result keep their defaults and must not be used for drawing.
std::vector<document::StyledRun> shaping_runs(std::span<const document::StyledRun> runs) {
  std::vector<document::StyledRun> merged;
  for (const document::StyledRun& run : runs) {
    // Runs with a gap between them stay apart, since joining them would shape text that belongs to
    // neither.
    if (!merged.empty() && merged.back().end == run.start && merged.back().face == run.face &&
        merged.back().size == run.size) {
      merged.back().end = run.end;
    } else {
      document::StyledRun shaping;
      shaping.start = run.start;
      shaping.end = run.end;
      shaping.face = run.face;
      shaping.size = run.size;
      merged.push_back(shaping);
    }
  }
  return merged;
}

// Moves run ends that fall inside a character back to its start and keeps the runs ordered and
// free of overlap. If the runs 0 to 1 and 1 to 2 cut a two-byte character in half, the first
// becomes empty and the second becomes 0 to 2, so the character is shaped once and whole.
std::vector<document::StyledRun> runs_on_boundaries(std::string_view text,
                                                    std::span<const document::StyledRun> runs) {
  std::vector<document::StyledRun> snapped(runs.begin(), runs.end());
  std::uint64_t previous_end = 0;
  for (document::StyledRun& run : snapped) {
    // The previous run's end is the lower limit, so a run that starts too early loses the part
    // already taken.
    const std::uint64_t start = std::max(character_start_at_or_before(text, run.start), previous_end);
    const std::uint64_t end = std::max(character_start_at_or_before(text, run.end), start);
    if (start != run.start || end != run.end) {
      (void)TESSARY_PRECONDITION(run.start == start && run.end == end, LOG_TARGET);
      run.start = start;
      run.end = end;
    }
    previous_end = run.end;
  }
  return snapped;
}

ShapedParagraph shape_paragraph(const ShapingFaces& faces, ShapingBuffer& buffer, std::string_view text,
                                std::span<const document::StyledRun> runs) {
  ShapedParagraph shaped;
  // Glyphs are collected in the buffer's own list, which keeps its capacity from one paragraph to
  // the next; the result receives a copy at the end.
  std::vector<ShapedGlyph>& glyphs = buffer.glyphs();
  glyphs.clear();
  float pen_x = 0;
  std::vector<Segment> segments;
  for (const document::StyledRun& run : runs) {
    segments.clear();
    split_run(faces, text, run, segments);
    for (const Segment& segment : segments) {
      hb_font_t* font = faces.font(segment.face_key, run.size);
      const float scale = font_to_px(font, run.size);
      // The space a tab is measured with is shaped once per segment.
      std::optional<std::pair<std::uint32_t, float>> space;
      ShapedSegment shaped_segment;
      // The range is taken from the list's length before and after shaping, so segments follow
      // each other without gaps, and one that yields no glyphs has equal ends.
      shaped_segment.first_glyph = static_cast<std::uint32_t>(glyphs.size());
      shape_range(font, buffer.get(), text, segment.start, segment.end, scale, pen_x, glyphs, space);
      shaped_segment.end_glyph = static_cast<std::uint32_t>(glyphs.size());
      shaped_segment.pixel_size = run.size;
      shaped_segment.face_key = segment.face_key;
      shaped.segments.push_back(shaped_segment);
    }
  }
  shaped.glyphs.assign(glyphs.begin(), glyphs.end());
  return shaped;
}

// Shapes the text in one piece with face 0, without looking for a fallback face, and starts its
// pen at zero.
std::vector<ShapedGlyph> shape_marker(const ShapingFaces& faces, ShapingBuffer& buffer, std::string_view text,
                                      std::uint32_t pixel_size) {
  // Markers sit at whole glyphs' positions; their pen is summed by the caller.
  std::vector<ShapedGlyph> glyphs;
  hb_font_t* font = faces.font(0, pixel_size);
  float pen_x = 0;
  std::optional<std::pair<std::uint32_t, float>> space;
  shape_range(font, buffer.get(), text, 0, text.size(), font_to_px(font, pixel_size), pen_x, glyphs, space);
  return glyphs;
}

// Groups glyphs that share a text offset, per segment. Glyphs with offsets 0, 0, 2 and advances 5,
// 0, 6 give a cluster at x 0 with advance 5 and one at x 5 with advance 6. Both result lists are
// parallel to the segments.
void clusters_of(const ShapedParagraph& shaped, SegmentClusters& result) {
  result.clusters.resize(shaped.segments.size());
  result.first_glyph.resize(shaped.segments.size());
  // Cleared one by one instead of being replaced, so the inner lists keep their memory when the
  // result is reused.
  for (auto& clusters : result.clusters) clusters.clear();
  for (auto& firsts : result.first_glyph) firsts.clear();
  // The x of each cluster from the paragraph's start, as the shaper's pen
  // ran over the whole paragraph.
  float pen_x = 0;
  for (std::size_t index = 0; index < shaped.segments.size(); ++index) {
    const ShapedSegment& segment = shaped.segments[index];
    auto& clusters = result.clusters[index];
    auto& firsts = result.first_glyph[index];
    for (std::uint32_t glyph = segment.first_glyph; glyph < segment.end_glyph; ++glyph) {
      const ShapedGlyph& shaped_glyph = shaped.glyphs[glyph];
      // Comparing with the last cluster is enough, because glyphs of one cluster are adjacent. A
      // new segment begins a new cluster even at the same offset.
      if (clusters.empty() || clusters.back().offset != shaped_glyph.offset) {
        clusters.push_back({shaped_glyph.offset, pen_x, 0});
        firsts.push_back(glyph);
      }
      clusters.back().advance += shaped_glyph.advance;
      pen_x += shaped_glyph.advance;
    }
  }
}

}  // namespace tessary::text_layout::detail
