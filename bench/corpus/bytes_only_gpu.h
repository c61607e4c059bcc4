/*
 * Answers the gpu::Device calls on the CPU without any driver. The create calls wrap their
 * description in an object, write_buffer copies into memory owned by this class's own Buffer, and
 * passes, draws and copies return at once. Buffers passed to write_buffer must come from
 * create_buffer here, because the cast to that type is not checked.
 */
#pragma once
// A GPU for the renderer's CPU-side benchmarks: buffers keep what is written
// to them, as the recording GPU of the tests does; nothing is drawn and the
// rest is handed back empty, so the figures are the renderer's own work.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <expected>
#include <memory>
#include <span>
#include <vector>

#include "platform/gpu/gpu_device.h"

namespace tessary::bench {

class BytesOnlyGpu final : public gpu::Device {
 public:
  struct Buffer final : gpu::Buffer {
    explicit Buffer(const gpu::BufferDesc& desc) : gpu::Buffer(desc), bytes(desc.size) {}
    // Zero-filled at the described size; writes never make it grow.
    std::vector<std::byte> bytes;
  };

  // Code that asks is told that HDR and copying to the surface are available, and that Rgba8Unorm
  // is the one surface format.
  gpu::Capabilities capabilities() const override {
    gpu::Capabilities caps;
    caps.hdr = true;
    caps.copy_to_surface = true;
    caps.surface_formats = {gpu::TextureFormat::Rgba8Unorm};
    caps.max_texture_edge = 8192;
    return caps;
  }
  std::unique_ptr<gpu::Buffer> create_buffer(const gpu::BufferDesc& desc) override {
    return std::make_unique<Buffer>(desc);
  }
  std::unique_ptr<gpu::Texture> create_texture(const gpu::TextureDesc& desc) override {
    return std::make_unique<gpu::Texture>(desc);
  }
  std::unique_ptr<gpu::Sampler> create_sampler(const gpu::SamplerDesc& desc) override {
    return std::make_unique<gpu::Sampler>(desc.label);
  }
  std::unique_ptr<gpu::BindGroupLayout> create_bind_group_layout(gpu::BindGroupLayoutDesc desc) override {
    return std::make_unique<gpu::BindGroupLayout>(std::move(desc));
  }
  std::unique_ptr<gpu::BindGroup> create_bind_group(gpu::BindGroupDesc desc) override {
    return std::make_unique<gpu::BindGroup>(std::move(desc));
  }
  std::unique_ptr<gpu::Pipeline> create_pipeline(const gpu::PipelineDesc& desc) override {
    return std::make_unique<gpu::Pipeline>(desc);
  }
  void write_buffer(const gpu::Buffer& buffer, std::uint64_t offset, std::span<const std::byte> data) override {
    // The interface passes buffers as const, but create_buffer made the object non-const, so
    // casting that away to write is allowed.
    auto& bytes = const_cast<Buffer&>(static_cast<const Buffer&>(buffer)).bytes;
    // A write that does not fit is dropped whole. In a buffer of 256 bytes, 64 bytes at offset 192
    // fit; 65 bytes there leave it unchanged.
    if (offset + data.size() <= bytes.size()) std::memcpy(bytes.data() + offset, data.data(), data.size());
  }
  void write_texture(const gpu::Texture&, gpu::Rect, std::span<const std::byte>, std::uint32_t) override {}
  void begin_pass(const gpu::RenderPassDesc&) override {}
  void draw_indexed(const gpu::Pipeline&, const gpu::BindGroup&, const gpu::IndexedDraw&) override {}
  void draw_triangle(const gpu::Pipeline&, const gpu::BindGroup&) override {}
  void end_pass() override {}
  void copy_texture(const gpu::Texture&, gpu::Rect, const gpu::Texture&, std::uint32_t, std::uint32_t) override {}
  void configure_surface(std::uint32_t, std::uint32_t) override {}
  // No frame comes with the Lost status: the texture is null, so callers must look at the status
  // first.
  gpu::SurfaceFrame acquire() override { return {gpu::SurfaceStatus::Lost, nullptr}; }
  bool present() override { return true; }
  std::expected<std::vector<std::byte>, gpu::GpuError> read_texture(const gpu::Texture&) override {
    // Success with zero bytes, whatever the size of the texture.
    return std::vector<std::byte>{};
  }
};

}  // namespace tessary::bench
