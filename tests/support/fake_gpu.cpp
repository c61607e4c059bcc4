/*
 * Stands in for a GPU by keeping buffers and textures in ordinary memory and noting what was asked
 * of it. Creating an object adds a record, and dropping the object marks that record released, so
 * tests can look for leaks by label. Objects write to the record list when they die and therefore
 * have to go before the FakeGpu does. Writes, passes, draws, copies, acquires and presents go into
 * lists of their own, and misuse such as a draw outside a pass fails the running test through
 * gtest expectations.
 */
#include "support/fake_gpu.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

namespace tessary::testing {

namespace {

// Fake objects mark their record released when dropped.
template <typename Base>
class Recorded : public Base {
 public:
  template <typename Desc>
  Recorded(Desc&& desc, std::vector<FakeObjectRecord>& records, std::size_t index)
      : Base(std::forward<Desc>(desc)), records_(records), index_(index) {}
  ~Recorded() override { records_[index_].released = true; }

 private:
  // The list and an index are kept rather than a pointer to the record, so the list may grow while
  // objects are alive.
  std::vector<FakeObjectRecord>& records_;
  std::size_t index_;
};

class FakeBuffer final : public Recorded<gpu::Buffer> {
 public:
  FakeBuffer(const gpu::BufferDesc& desc, std::vector<FakeObjectRecord>& records, std::size_t index)
      : Recorded(desc, records, index), bytes(desc.size) {}
  std::vector<std::byte> bytes;
};

class FakeTexture final : public Recorded<gpu::Texture> {
 public:
  FakeTexture(const gpu::TextureDesc& desc, std::vector<FakeObjectRecord>& records, std::size_t index)
      : Recorded(desc, records, index),
        texels(std::size_t{desc.width} * desc.height * gpu::bytes_per_texel(desc.format)) {}
  std::vector<std::byte> texels;  // top-down rows, tightly packed
};

}  // namespace

FakeGpu::FakeGpu() {
  caps.hdr = true;
  caps.bloom_format = gpu::TextureFormat::Rg11B10Float;
  caps.copy_to_surface = true;
  caps.surface_formats = {gpu::TextureFormat::Rgba8Unorm};
  caps.max_texture_edge = 8192;
  // live() hands out pointers into this vector. The room reserved here keeps them valid until more
  // than 4096 objects have been recorded.
  objects.reserve(4096);
}

std::size_t FakeGpu::record(FakeObjectRecord object) {
  objects.push_back(std::move(object));
  return objects.size() - 1;
}

// Labels must match exactly. The pointers show later changes too: when the object is dropped, its
// record turns to released.
std::vector<const FakeObjectRecord*> FakeGpu::live(FakeObjectKind kind, const std::string& label) const {
  std::vector<const FakeObjectRecord*> found;
  for (const FakeObjectRecord& object : objects)
    if (object.kind == kind && object.label == label && !object.released) found.push_back(&object);
  return found;
}

// objects is left alone because living fakes hold indices into it, and emptying it would send
// their release marks out of bounds.
void FakeGpu::clear_records() {
  writes.clear();
  passes.clear();
  draws.clear();
  copies.clear();
  acquires.clear();
  presents = 0;
}

std::unique_ptr<gpu::Buffer> FakeGpu::create_buffer(const gpu::BufferDesc& desc) {
  std::size_t index = record({FakeObjectKind::Buffer, desc.label, desc.size, 0, 0, {}, desc.usage, false});
  return std::make_unique<FakeBuffer>(desc, objects, index);
}

std::unique_ptr<gpu::Texture> FakeGpu::create_texture(const gpu::TextureDesc& desc) {
  // For a texture the recorded size is the number of texels, not bytes: 640 by 400 gives 256000 in
  // any format.
  std::size_t index = record({FakeObjectKind::Texture, desc.label, std::uint64_t{desc.width} * desc.height,
                              desc.width, desc.height, desc.format, desc.usage, false});
  return std::make_unique<FakeTexture>(desc, objects, index);
}

std::unique_ptr<gpu::Sampler> FakeGpu::create_sampler(const gpu::SamplerDesc& desc) {
  std::size_t index = record({FakeObjectKind::Sampler, desc.label});
  return std::make_unique<Recorded<gpu::Sampler>>(desc.label, objects, index);
}

std::unique_ptr<gpu::BindGroupLayout> FakeGpu::create_bind_group_layout(gpu::BindGroupLayoutDesc desc) {
  std::size_t index = record({FakeObjectKind::BindGroupLayout, desc.label});
  return std::make_unique<Recorded<gpu::BindGroupLayout>>(std::move(desc), objects, index);
}

std::unique_ptr<gpu::BindGroup> FakeGpu::create_bind_group(gpu::BindGroupDesc desc) {
  std::size_t index = record({FakeObjectKind::BindGroup, desc.label});
  return std::make_unique<Recorded<gpu::BindGroup>>(std::move(desc), objects, index);
}

std::unique_ptr<gpu::Pipeline> FakeGpu::create_pipeline(const gpu::PipelineDesc& desc) {
  // Comes before the record is made, so a fault that throws here leaves no trace of a pipeline.
  check_fault("create_pipeline");
  std::size_t index = record({FakeObjectKind::Pipeline, desc.label});
  return std::make_unique<Recorded<gpu::Pipeline>>(desc, objects, index);
}

void FakeGpu::write_buffer(const gpu::Buffer& buffer, std::uint64_t offset, std::span<const std::byte> data) {
  check_fault("write_buffer");
  // The interface passes buffers as const, but create_buffer makes them non-const, so writing
  // through the cast is allowed. The buffer must come from a FakeGpu, as the downcast is not
  // checked.
  auto& fake = const_cast<FakeBuffer&>(static_cast<const FakeBuffer&>(buffer));
  EXPECT_LE(offset + data.size(), fake.bytes.size()) << "write past the end of " << buffer.label();
  // A write past the end fails the test but is not copied, so it does not damage other memory. It
  // is still recorded below.
  if (offset + data.size() <= fake.bytes.size())
    std::copy(data.begin(), data.end(), fake.bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  writes.push_back({buffer.label(), offset, std::nullopt, {data.begin(), data.end()}});
}

void FakeGpu::write_texture(const gpu::Texture& texture, gpu::Rect region, std::span<const std::byte> data,
                            std::uint32_t bytes_per_row) {
  check_fault("write_texture");
  auto& fake = const_cast<FakeTexture&>(static_cast<const FakeTexture&>(texture));
  std::uint32_t texel = gpu::bytes_per_texel(texture.format());
  EXPECT_LE(region.x + region.width, texture.width()) << texture.label();
  EXPECT_LE(region.y + region.height, texture.height()) << texture.label();
  std::vector<std::byte> packed;
  for (std::uint32_t y = 0; y < region.height; ++y) {
    // Rows in data lie bytes_per_row apart and may have padding after them. A region 2 texels wide
    // and 2 high, with 4-byte texels and a stride of 256, reads 8 bytes at 0 and 8 at 256, and the
    // record holds those 16 bytes packed.
    const std::byte* row = data.data() + std::size_t{y} * bytes_per_row;
    packed.insert(packed.end(), row, row + std::size_t{region.width} * texel);
    // Tested row by row: rows that fit are stored even if lower ones fall outside the texture,
    // while packed keeps them all.
    if (region.y + y < texture.height() && region.x + region.width <= texture.width())
      std::memcpy(fake.texels.data() + (std::size_t{region.y + y} * texture.width() + region.x) * texel, row,
                  std::size_t{region.width} * texel);
  }
  writes.push_back({texture.label(), 0, region, std::move(packed)});
}

void FakeGpu::begin_pass(const gpu::RenderPassDesc& desc) {
  check_fault("begin_pass");
  EXPECT_FALSE(in_pass_) << "a pass began inside another";
  in_pass_ = true;
  // A pass without a target is recorded with an empty target label.
  passes.push_back({desc.label, desc.target != nullptr ? desc.target->label() : "", desc.clear, desc.scissor});
}

void FakeGpu::draw_indexed(const gpu::Pipeline& pipeline, const gpu::BindGroup& group, const gpu::IndexedDraw& draw) {
  EXPECT_TRUE(in_pass_) << "a draw outside a pass";
  // Ties the draw to the latest pass by its index, counted since the last clear_records. With no
  // pass recorded it is 0, as subtracting from an empty size would wrap round.
  draws.push_back({passes.empty() ? 0 : passes.size() - 1, pipeline.label(), group.label(),
                   draw.vertices != nullptr ? draw.vertices->label() : "",
                   draw.indices != nullptr ? draw.indices->label() : "", draw.index_count, draw.first_index});
}

void FakeGpu::draw_triangle(const gpu::Pipeline& pipeline, const gpu::BindGroup& group) {
  EXPECT_TRUE(in_pass_) << "a draw outside a pass";
  // Recorded as 3 indices from 0 with empty buffer labels, which tells it apart from an indexed
  // draw with labelled buffers.
  draws.push_back({passes.empty() ? 0 : passes.size() - 1, pipeline.label(), group.label(), "", "", 3, 0});
}

void FakeGpu::end_pass() {
  EXPECT_TRUE(in_pass_) << "a pass ended that had not begun";
  in_pass_ = false;
}

// Both rectangles must lie inside their textures and both formats must have texels of the same
// size, because rows are copied by the source's texel size without a check.
void FakeGpu::copy_texture(const gpu::Texture& source, gpu::Rect region, const gpu::Texture& destination,
                           std::uint32_t to_x, std::uint32_t to_y) {
  const auto& from = static_cast<const FakeTexture&>(source);
  auto& to = const_cast<FakeTexture&>(static_cast<const FakeTexture&>(destination));
  std::uint32_t texel = gpu::bytes_per_texel(source.format());
  for (std::uint32_t y = 0; y < region.height; ++y)
    std::memcpy(to.texels.data() + (std::size_t{to_y + y} * destination.width() + to_x) * texel,
                from.texels.data() + (std::size_t{region.y + y} * source.width() + region.x) * texel,
                std::size_t{region.width} * texel);
  copies.push_back({source.label(), region, destination.label(), to_x, to_y});
}

void FakeGpu::configure_surface(std::uint32_t width, std::uint32_t height) {
  // The new surface is created before the old one is dropped, and both have records labelled
  // "surface". After a resize just the new one is live.
  surface_ = create_texture({"surface", width, height, gpu::TextureFormat::Rgba8Unorm,
                             gpu::TEXTURE_RENDER_TARGET | gpu::TEXTURE_COPY_DST});
}

gpu::SurfaceFrame FakeGpu::acquire() {
  check_fault("acquire");
  gpu::SurfaceStatus status = gpu::SurfaceStatus::Ok;
  // Scripted results are used up from the front, one for each call; once they run out, the status
  // is Ok.
  if (!acquire_results.empty()) {
    status = acquire_results.front();
    acquire_results.pop_front();
  }
  acquires.push_back(status);
  bool image = status == gpu::SurfaceStatus::Ok || status == gpu::SurfaceStatus::Suboptimal;
  // A suboptimal surface still gives its image. Before configure_surface has run the image is null
  // even when the status is Ok.
  return {status, image ? surface_.get() : nullptr};
}

bool FakeGpu::present() {
  check_fault("present");
  // Counted even when presents_reach_window makes the result false.
  ++presents;
  return presents_reach_window;
}

std::expected<std::vector<std::byte>, gpu::GpuError> FakeGpu::read_texture(const gpu::Texture& texture) {
  // Returns a copy, so later writes to the texture do not change it.
  return static_cast<const FakeTexture&>(texture).texels;
}

// Refers to the buffer's own bytes: later writes show through, and the reference ends with the
// buffer.
const std::vector<std::byte>& FakeGpu::contents(const gpu::Buffer& buffer) {
  return static_cast<const FakeBuffer&>(buffer).bytes;
}

}  // namespace tessary::testing
