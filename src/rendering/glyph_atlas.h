#pragma once
// Every glyph the renderer has drawn, as an 8-bit coverage bitmap in one
// square R8 texture ("glyph atlas"), rasterised by FreeType at its exact
// pixel size on first need, packed by a skyline packer and remembered by its
// glyph key. A full texture doubles its edge, up to the device's largest
// texture; each growth is reported so that whoever holds uvs copied out of
// the atlas can rescale them (old edge / new edge).

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/gpu/gpu_device.h"
#include "rendering/skyline_packer.h"
#include "text_layout/engine/font_faces.h"
#include "text_layout/glyph/glyph_records.h"

namespace tessary::rendering {

inline constexpr std::uint32_t INITIAL_ATLAS_EDGE = 1024;

struct AtlasGrowth {
  std::uint32_t old_edge = 0;
  std::uint32_t new_edge = 0;
  bool operator==(const AtlasGrowth&) const = default;
};

// One glyph as the rasteriser gives it: its unhinted advance, where its
// bitmap sits relative to the pen on the baseline (left, and top upwards),
// and the bitmap's rows `pitch` bytes apart (which may exceed the width).
struct RasterisedGlyph {
  float advance = 0;
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::uint32_t width = 0;
  std::uint32_t rows = 0;
  std::int32_t pitch = 0;
  const unsigned char* buffer = nullptr;  // valid until the next rasterisation
};

// Rasterises one glyph key; nothing when the key's face does not exist, an
// error message when FreeType fails.
using GlyphRasteriser = std::function<std::expected<std::optional<RasterisedGlyph>, std::string>(
    text_layout::FontFaces&, const text_layout::GlyphKey&)>;

// FreeType, unhinted, outlines only, grey anti-aliasing.
std::expected<std::optional<RasterisedGlyph>, std::string> rasterise_with_freetype(text_layout::FontFaces& fonts,
                                                                                   const text_layout::GlyphKey& key);

// The texture of an atlas of that edge: R8, sampled, copy source and destination.
std::unique_ptr<gpu::Texture> create_atlas_texture(gpu::Device& device, std::uint32_t edge);

class GlyphAtlas final : public text_layout::GlyphAtlasLookup {
 public:
  // `initial_edge` other than the usual 1024 is for tests that need a
  // growth soon.
  explicit GlyphAtlas(gpu::Device& device, GlyphRasteriser rasteriser = rasterise_with_freetype,
                      std::uint32_t initial_edge = INITIAL_ATLAS_EDGE);

  // The key's entry, rasterising it on first need; nothing when its face
  // does not exist or it does not fit.
  std::optional<text_layout::AtlasEntry> glyph(const text_layout::GlyphKey& key, text_layout::FontFaces& fonts);
  // The same, as the atlas's own entry: it stays valid, and follows the
  // atlas's growths, as long as the atlas lives.
  const text_layout::AtlasEntry* glyph_entry(const text_layout::GlyphKey& key, text_layout::FontFaces& fonts);

  const text_layout::AtlasEntry* entry_for(const text_layout::GlyphKey& key) const override;
  std::uint32_t edge() const override { return edge_; }
  const gpu::Texture& texture() const { return *texture_; }
  std::size_t entry_count() const { return entries_.size(); }

  // The growths since the last call, oldest first.
  std::vector<AtlasGrowth> take_growths();

  // Doubles the edge, keeping every placed glyph where it was; false at the
  // device's largest texture. The atlas calls it itself when full.
  bool grow();

  // Empty again, in a new texture of the initial edge (a scale change makes
  // every rasterised glyph the wrong size). Pending growths are dropped: no
  // uv of the old texture is worth rescaling.
  void reset();

 private:
  gpu::Device& device_;
  GlyphRasteriser rasteriser_;
  std::uint32_t initial_edge_ = INITIAL_ATLAS_EDGE;
  std::uint32_t edge_ = INITIAL_ATLAS_EDGE;
  std::uint32_t max_edge_;
  std::unique_ptr<gpu::Texture> texture_;
  SkylinePacker packer_{INITIAL_ATLAS_EDGE};
  std::unordered_map<text_layout::GlyphKey, text_layout::AtlasEntry, text_layout::GlyphKeyHash> entries_;
  // Keys that found no room with the atlas at its largest: never tried again.
  std::unordered_set<text_layout::GlyphKey, text_layout::GlyphKeyHash> not_fitting_;
  bool warned_full_ = false;
  std::vector<AtlasGrowth> growths_;
  std::vector<std::byte> scratch_;
};

}  // namespace tessary::rendering
