/*
 * Makes glyph snapshots from layout glyphs or ready instances and searches them by identity. Each
 * way of making one ends in build_key_map, which assigns the ordinals and leaves the key map
 * sorted. The binary searches in find_instance and first_at_or_after depend on that order, so a
 * snapshot whose instances or keys change afterwards needs its map built again.
 */
#include "fx/animation/glyph_instance.h"

#include <algorithm>

namespace tessary::fx::animation {

namespace {

// Ignores the index, so a search can pass 0 for it.
bool identity_less(const KeyedIndex& a, const KeyedIndex& b) { return a.identity < b.identity; }

// Ranks the glyphs of each offset and sorts the identities. Layouts list their
// glyphs by non-decreasing offset, which makes this one pass; any other order
// still gets ranks in layout order among equal offsets.
void build_key_map(GlyphSnapshot& snapshot) {
  auto& instances = snapshot.instances;
  auto& key_map = snapshot.key_map;
  key_map.resize(instances.size());
  for (std::uint32_t i = 0; i < instances.size(); ++i) key_map[i] = {{instances[i].key, 0}, i};
  // Compares offsets alone, since the ordinals are still 0 here.
  const bool in_order = std::is_sorted(key_map.begin(), key_map.end(),
                                       [](const KeyedIndex& a, const KeyedIndex& b) {
                                         return a.identity.offset < b.identity.offset;
                                       });
  if (!in_order) {
    // Has to be stable: the ranks below follow the order in which glyphs of one offset stand after
    // this sort.
    std::stable_sort(key_map.begin(), key_map.end(), [](const KeyedIndex& a, const KeyedIndex& b) {
      return a.identity.offset < b.identity.offset;
    });
  }
  // Offsets 5, 5, 5, 9 get ordinals 0, 1, 2, 0. Afterwards no two entries share an identity.
  for (std::size_t i = 1; i < key_map.size(); ++i) {
    if (key_map[i].identity.offset == key_map[i - 1].identity.offset) {
      key_map[i].identity.ordinal = key_map[i - 1].identity.ordinal + 1;
    }
  }
  // Goes through entry.index, because after a sort the position in the map need not be the
  // instance's own.
  for (const KeyedIndex& entry : key_map) instances[entry.index].ordinal = entry.identity.ordinal;
}

GlyphInstance instance_of(const text_layout::LayoutGlyph& glyph, const text_layout::AtlasEntry& entry) {
  GlyphInstance instance;
  instance.color = glyph.color;
  instance.key = glyph.offset;
  instance.uv = entry.uv;
  // The top bearing is subtracted because y grows downwards: draw_y 100 with a top bearing of 12
  // puts the upper edge at 88.
  instance.rect = {glyph.draw_x + entry.left_bearing, glyph.draw_y - entry.top_bearing,
                   static_cast<float>(entry.width), static_cast<float>(entry.height)};
  instance.advance = glyph.advance;
  instance.atlas_key = text_layout::glyph_key_of(glyph);
  instance.strikethrough = glyph.strikethrough;
  instance.highlight = glyph.highlight;
  instance.code = glyph.code;
  return instance;
}

}  // namespace

GlyphSnapshot capture_glyph_instances(std::span<const text_layout::LayoutGlyph> glyphs,
                                      std::span<const text_layout::AtlasEntry* const> entries,
                                      float content_height) {
  GlyphSnapshot snapshot;
  snapshot.content_height = content_height;
  snapshot.instances.reserve(glyphs.size());
  // With spans of unequal length, the surplus of the longer one is ignored.
  const std::size_t count = std::min(glyphs.size(), entries.size());
  for (std::size_t i = 0; i < count; ++i) {
    const text_layout::AtlasEntry* entry = entries[i];
    // Skipped glyphs take up neither an index nor an ordinal, so instance indices can differ from
    // glyph indices and ranks count captured glyphs only.
    if (entry == nullptr || !entry->has_ink()) continue;
    snapshot.instances.push_back(instance_of(glyphs[i], *entry));
  }
  build_key_map(snapshot);
  return snapshot;
}

GlyphSnapshot capture_glyph_instances(std::span<const text_layout::LayoutGlyph> glyphs,
                                      const text_layout::GlyphAtlasLookup& atlas, float content_height) {
  std::vector<const text_layout::AtlasEntry*> entries;
  entries.reserve(glyphs.size());
  // Pushes one result per glyph, whatever it is, to keep entries[i] in step with glyphs[i]; the
  // other overload does the filtering.
  for (const text_layout::LayoutGlyph& glyph : glyphs) entries.push_back(atlas.entry_for(text_layout::glyph_key_of(glyph)));
  return capture_glyph_instances(glyphs, entries, content_height);
}

GlyphSnapshot make_glyph_snapshot(std::vector<GlyphInstance> instances, float content_height) {
  GlyphSnapshot snapshot;
  snapshot.instances = std::move(instances);
  snapshot.content_height = content_height;
  build_key_map(snapshot);
  return snapshot;
}

std::optional<std::uint32_t> find_instance(const GlyphSnapshot& snapshot, GlyphIdentity identity) {
  auto found = std::lower_bound(snapshot.key_map.begin(), snapshot.key_map.end(), KeyedIndex{identity, 0},
                                identity_less);
  // lower_bound stops at the next larger identity when the wanted one is absent, hence the second
  // test.
  if (found == snapshot.key_map.end() || found->identity != identity) return std::nullopt;
  return found->index;
}

std::size_t first_at_or_after(const std::vector<KeyedIndex>& key_map, std::uint64_t offset) {
  // Ordinal 0 sorts first within an offset, so this lands on the first glyph of a cluster. For
  // offsets 3, 5, 5, 9, asking for 5 gives 1, 6 gives 3 and 10 gives 4, the map's size.
  return static_cast<std::size_t>(
      std::lower_bound(key_map.begin(), key_map.end(), KeyedIndex{{offset, 0}, 0}, identity_less) -
      key_map.begin());
}

text_layout::GlyphQuad quad_from_instance(const GlyphInstance& instance) {
  // The values are matched by position, so their order has to follow GlyphQuad's members.
  return {instance.color, instance.uv,         instance.key,         instance.rect.x,
          instance.rect.y, instance.rect.width, instance.rect.height};
}

}  // namespace tessary::fx::animation
