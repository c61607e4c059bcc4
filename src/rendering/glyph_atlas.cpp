/*
 * Turns glyph keys into uv rectangles in one square coverage texture, rasterising a glyph the
 * first time it is asked for. A request goes through the entry map, then the set of keys that
 * found no room, then the rasteriser, the packer and the upload. When the packer has no room the
 * atlas doubles: texture, edge, packer and stored uvs must change together, since uvs are
 * fractions of the current edge. Callers holding copied uvs learn of the change through the growth
 * list.
 */
#include "rendering/glyph_atlas.h"

#include <algorithm>
#include <cstring>

#include "core/log.h"

namespace tessary::rendering {

namespace {
constexpr std::string_view LOG_TARGET = "tessary::text::glyph_atlas";
}  // namespace

std::expected<std::optional<RasterisedGlyph>, std::string> rasterise_with_freetype(text_layout::FontFaces& fonts,
                                                                                   const text_layout::GlyphKey& key) {
  text_layout::FaceVariant* variant = fonts.variant(key.face_key);
  if (variant == nullptr) return std::optional<RasterisedGlyph>{};
  FT_Face face = text_layout::face_for_size(*variant, key.pixel_size).face;
  // Skipping embedded bitmap strikes makes a scalable face deliver an outline, which the render
  // step below turns into 8-bit coverage. A slot that already holds a bitmap skips that step.
  if (FT_Load_Glyph(face, key.glyph_id, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
    return std::unexpected(std::string("failed to get design glyph metrics"));
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
    return std::unexpected(std::string("failed to create alpha texture"));
  RasterisedGlyph glyph;
  // The advance HarfBuzz gives at the same axes: unhinted, 16.16 px.
  glyph.advance = static_cast<float>(slot->linearHoriAdvance) / 65536.0f;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = slot->bitmap.width;
  glyph.rows = slot->bitmap.rows;
  glyph.pitch = slot->bitmap.pitch;
  // Borrowed from the face's glyph slot, not copied: glyph_entry must finish reading it before it
  // rasterises again.
  glyph.buffer = slot->bitmap.buffer;
  return glyph;
}

std::unique_ptr<gpu::Texture> create_atlas_texture(gpu::Device& device, std::uint32_t edge) {
  return device.create_texture({"glyph atlas", edge, edge, gpu::TextureFormat::R8Unorm,
                                gpu::TEXTURE_COPY_SRC | gpu::TEXTURE_COPY_DST | gpu::TEXTURE_SAMPLED});
}

GlyphAtlas::GlyphAtlas(gpu::Device& device, GlyphRasteriser rasteriser, std::uint32_t initial_edge)
    : device_(device),
      rasteriser_(std::move(rasteriser)),
      initial_edge_(initial_edge),
      edge_(initial_edge),
      max_edge_(std::max(device.capabilities().max_texture_edge, initial_edge)),
      texture_(create_atlas_texture(device, initial_edge)),
      packer_(initial_edge) {}

// A pure lookup: it neither rasterises nor changes the atlas, so a key not yet requested through
// glyph or glyph_entry gives null.
const text_layout::AtlasEntry* GlyphAtlas::entry_for(const text_layout::GlyphKey& key) const {
  auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : &found->second;
}

std::vector<AtlasGrowth> GlyphAtlas::take_growths() { return std::exchange(growths_, {}); }

// Clearing the keys that did not fit gives them another chance in the emptied atlas, and the
// warning may be logged once more. The largest edge stays as the constructor set it.
void GlyphAtlas::reset() {
  texture_ = create_atlas_texture(device_, initial_edge_);
  edge_ = initial_edge_;
  packer_ = SkylinePacker(initial_edge_);
  entries_.clear();
  not_fitting_.clear();
  warned_full_ = false;
  growths_.clear();
}

bool GlyphAtlas::grow() {
  // Widened to 64 bits so that doubling a large edge cannot wrap round and pass the check.
  if (std::uint64_t{edge_} * 2 > max_edge_) return false;
  const std::uint32_t old_edge = edge_;
  const std::uint32_t new_edge = edge_ * 2;
  log::get(LOG_TARGET)->info("growing glyph atlas from {}x{} to {}x{}", old_edge, old_edge, new_edge, new_edge);
  // The new texture reads as zeros outside the copied square: padding
  // texels of the glyphs placed there later stay clear.
  auto texture = create_atlas_texture(device_, new_edge);
  device_.copy_texture(*texture_, {0, 0, old_edge, old_edge}, *texture, 0, 0);
  // Texels keep their position while the edge doubles, so uvs halve: texel 256 is at 0.25 of 1024
  // and at 0.125 of 2048.
  const float scale = static_cast<float>(old_edge) / static_cast<float>(new_edge);
  for (auto& [key, entry] : entries_)
    for (float& coordinate : entry.uv) coordinate *= scale;
  texture_ = std::move(texture);
  edge_ = new_edge;
  packer_ = SkylinePacker(new_edge);
  // The whole old square is reserved as one block, so gaps left inside it are not offered again.
  // From 1024 to 2048, three quarters of the new texture is free.
  packer_.allocate(old_edge, old_edge);  // the copied glyphs stay where they are
  growths_.push_back({old_edge, new_edge});
  return true;
}

// Returns a copy, whose uvs go stale at the next growth unless the caller rescales them with
// take_growths.
std::optional<text_layout::AtlasEntry> GlyphAtlas::glyph(const text_layout::GlyphKey& key,
                                                         text_layout::FontFaces& fonts) {
  const text_layout::AtlasEntry* entry = glyph_entry(key, fonts);
  if (entry == nullptr) return std::nullopt;
  return *entry;
}

const text_layout::AtlasEntry* GlyphAtlas::glyph_entry(const text_layout::GlyphKey& key,
                                                       text_layout::FontFaces& fonts) {
  if (auto found = entries_.find(key); found != entries_.end()) return &found->second;
  if (not_fitting_.contains(key)) return nullptr;

  auto rasterised = rasteriser_(fonts, key);
  if (!rasterised) {
    // A failed glyph is drawn as nothing and not tried again: a rasteriser
    // error must not end the render thread, and the writer's text with it.
    log::get(LOG_TARGET)->error("{} (glyph {} of face {} at {} px)", rasterised.error(), key.glyph_id, key.face_key,
                                key.pixel_size);
    return &entries_.emplace(key, text_layout::AtlasEntry{}).first->second;
  }
  // A missing face leaves no entry behind, so the same key reaches the rasteriser again on its
  // next request.
  if (!rasterised->has_value()) return nullptr;
  const RasterisedGlyph& bitmap = **rasterised;

  text_layout::AtlasEntry entry;
  entry.advance = bitmap.advance;
  // A glyph without pixels, such as a space, keeps its advance but takes no room in the texture.
  if (bitmap.width == 0 || bitmap.rows == 0) return &entries_.emplace(key, entry).first->second;

  const std::uint32_t w = bitmap.width, h = bitmap.rows;
  // One texel of spacing right and below keeps neighbours from bleeding
  // into each other under linear filtering.
  auto place = packer_.allocate(w + 1, h + 1);
  if (!place) {
    // One doubling is tried per request. If the glyph still finds no room after it, the key is not
    // recorded as unfit, and the next request may grow the atlas again.
    bool grown = grow();
    if (grown) place = packer_.allocate(w + 1, h + 1);
    if (!place) {
      if (!grown) {
        // At the largest texture: this glyph will never fit.
        not_fitting_.insert(key);
        if (!warned_full_) {
          warned_full_ = true;
          log::get(LOG_TARGET)->warn("the glyph atlas is full at {}x{}; glyphs that do not fit are not drawn",
                                     edge_, edge_);
        }
      }
      return nullptr;
    }
  }

  // Rows are packed tightly because the upload is told a stride of w. With width 5 and pitch 8,
  // row 2 is read from byte 16 and written at byte 10.
  scratch_.resize(std::size_t{w} * h);
  for (std::uint32_t row = 0; row < h; ++row)
    std::memcpy(scratch_.data() + std::size_t{row} * w, bitmap.buffer + std::ptrdiff_t{bitmap.pitch} * row, w);
  device_.write_texture(*texture_, {place->x, place->y, w, h}, scratch_, w);

  // Read only now, because a growth above changes the edge. The uvs span w by h and leave out the
  // spacing texel.
  const auto e = static_cast<float>(edge_);
  entry.uv = {static_cast<float>(place->x) / e, static_cast<float>(place->y) / e,
              static_cast<float>(place->x + w) / e, static_cast<float>(place->y + h) / e};
  entry.left_bearing = static_cast<float>(bitmap.left);
  entry.top_bearing = static_cast<float>(bitmap.top);
  entry.width = w;
  entry.height = h;
  return &entries_.emplace(key, entry).first->second;
}

}  // namespace tessary::rendering
