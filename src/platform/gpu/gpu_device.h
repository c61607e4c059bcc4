#pragma once
// The GPU as the renderer sees it: a small interface of our own, shaped after
// what the renderer asks of a GPU (buffers, 2D textures, one sampler kind,
// bind groups, pipelines, queue writes, render passes, copies and a surface
// to present). The Linux implementation speaks OpenGL 3.3 core through EGL
// (platform/linux); the tests use a recording fake (tests/support).
//
// Objects are move-only handles (std::unique_ptr); dropping or replacing one
// releases the GPU object. A bind group refers to the buffers, textures and
// sampler it was made from without owning them: rebuild it before replacing
// any of them. Every object keeps its label, which also names it to the GPU's
// debug tools where the implementation has them.
//
// Coordinates are the renderer's: origins at the top-left of a target, y
// downward. The implementation adapts where its API thinks otherwise.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gpu/gpu_types.h"

namespace tessary::gpu {

class GpuObject {
 public:
  explicit GpuObject(std::string label) : label_(std::move(label)) {}
  virtual ~GpuObject() = default;
  GpuObject(const GpuObject&) = delete;
  GpuObject& operator=(const GpuObject&) = delete;
  const std::string& label() const { return label_; }

 private:
  std::string label_;
};

class Buffer : public GpuObject {
 public:
  explicit Buffer(const BufferDesc& desc) : GpuObject(desc.label), size_(desc.size), usage_(desc.usage) {}
  std::uint64_t size() const { return size_; }
  std::uint32_t usage() const { return usage_; }

 private:
  std::uint64_t size_;
  std::uint32_t usage_;
};

// A 2D texture with one mip level; it is its own (only) view.
class Texture : public GpuObject {
 public:
  explicit Texture(const TextureDesc& desc)
      : GpuObject(desc.label), width_(desc.width), height_(desc.height), format_(desc.format), usage_(desc.usage) {}
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  TextureFormat format() const { return format_; }
  std::uint32_t usage() const { return usage_; }

 private:
  std::uint32_t width_, height_;
  TextureFormat format_;
  std::uint32_t usage_;
};

class Sampler : public GpuObject {
 public:
  using GpuObject::GpuObject;
};

class BindGroupLayout : public GpuObject {
 public:
  explicit BindGroupLayout(BindGroupLayoutDesc desc) : GpuObject(desc.label), entries_(std::move(desc.entries)) {}
  const std::vector<BindGroupLayoutEntry>& entries() const { return entries_; }

 private:
  std::vector<BindGroupLayoutEntry> entries_;
};

// One binding of a bind group: exactly one of the three is set, matching the
// layout's kind for that binding.
struct BindGroupEntry {
  std::uint32_t binding = 0;
  const Buffer* buffer = nullptr;
  const Texture* texture = nullptr;
  const Sampler* sampler = nullptr;
};

struct BindGroupDesc {
  std::string label;
  const BindGroupLayout* layout = nullptr;
  std::vector<BindGroupEntry> entries;
};

class BindGroup : public GpuObject {
 public:
  explicit BindGroup(BindGroupDesc desc)
      : GpuObject(desc.label), layout_(desc.layout), entries_(std::move(desc.entries)) {}
  const BindGroupLayout* layout() const { return layout_; }
  const std::vector<BindGroupEntry>& entries() const { return entries_; }

 private:
  const BindGroupLayout* layout_;
  std::vector<BindGroupEntry> entries_;
};

class Pipeline : public GpuObject {
 public:
  explicit Pipeline(const PipelineDesc& desc) : GpuObject(desc.label), desc_(desc) {}
  const PipelineDesc& desc() const { return desc_; }

 private:
  PipelineDesc desc_;
};

struct RenderPassDesc {
  std::string label;
  const Texture* target = nullptr;
  std::optional<Color> clear;  // none: keep what the target holds
  std::optional<Rect> scissor; // top-left origin; none: the whole target
};

// The vertex and index buffers of one quad layer and which of its indices
// to draw: `index_count` of them from `first_index` on.
struct IndexedDraw {
  const Buffer* vertices = nullptr;
  const Buffer* indices = nullptr;
  std::uint32_t index_count = 0;
  std::uint32_t first_index = 0;
};

// What acquiring the surface's next image gave: its status and, for Ok and
// Suboptimal, the image to draw into (valid until present).
struct SurfaceFrame {
  SurfaceStatus status = SurfaceStatus::Lost;
  const Texture* image = nullptr;
};

class Device {
 public:
  virtual ~Device() = default;

  virtual Capabilities capabilities() const = 0;

  virtual std::unique_ptr<Buffer> create_buffer(const BufferDesc& desc) = 0;
  virtual std::unique_ptr<Texture> create_texture(const TextureDesc& desc) = 0;
  virtual std::unique_ptr<Sampler> create_sampler(const SamplerDesc& desc) = 0;
  virtual std::unique_ptr<BindGroupLayout> create_bind_group_layout(BindGroupLayoutDesc desc) = 0;
  virtual std::unique_ptr<BindGroup> create_bind_group(BindGroupDesc desc) = 0;
  virtual std::unique_ptr<Pipeline> create_pipeline(const PipelineDesc& desc) = 0;

  // Queue writes. A texture region's rows are `bytes_per_row` apart in
  // `data`; a new texture or buffer holds zeros until written.
  virtual void write_buffer(const Buffer& buffer, std::uint64_t offset, std::span<const std::byte> data) = 0;
  virtual void write_texture(const Texture& texture, Rect region, std::span<const std::byte> data,
                             std::uint32_t bytes_per_row) = 0;

  // One render pass: begin, any number of draws, end. Draws outside a pass
  // are a fault of the caller.
  virtual void begin_pass(const RenderPassDesc& desc) = 0;
  virtual void draw_indexed(const Pipeline& pipeline, const BindGroup& group, const IndexedDraw& draw) = 0;
  // Three vertices from their index alone (the full-screen triangle).
  virtual void draw_triangle(const Pipeline& pipeline, const BindGroup& group) = 0;
  virtual void end_pass() = 0;

  // Copies `region` of `source` to (`to_x`, `to_y`) of `destination`, whatever
  // scissor the last pass used.
  virtual void copy_texture(const Texture& source, Rect region, const Texture& destination, std::uint32_t to_x,
                            std::uint32_t to_y) = 0;

  // The surface: acquire an image, draw into it, present it. `configure`
  // sets the size the images have (physical px); a surface whose window has
  // another size answers Outdated until configured again, and a lost one
  // answers Lost until configuring makes it again. `present` answers whether
  // the frame reached the window: false when the surface was lost on the
  // way. A device that cannot go on (its context lost) throws.
  virtual void configure_surface(std::uint32_t width, std::uint32_t height) = 0;
  virtual SurfaceFrame acquire() = 0;
  virtual bool present() = 0;

  // Reads a whole texture back, rows from the top, tightly packed (for tests).
  virtual std::expected<std::vector<std::byte>, GpuError> read_texture(const Texture& texture) = 0;
};

}  // namespace tessary::gpu
