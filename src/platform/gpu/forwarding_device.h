/*
 * Passes each Device call straight to one owned inner device and returns its answer unchanged. A
 * wrapper derives from the class here, overrides the calls it cares about and reaches the wrapped
 * device through inner() or the base method. Objects made by the create calls are the inner
 * device's own, not wrapped, so later draws, writes and copies can hand them back to it as they
 * are.
 */
#pragma once
// A device that hands every call to another one: the base of wrappers that
// watch or time what a renderer asks of its GPU and override only that.

#include <memory>
#include <utility>

#include "platform/gpu/gpu_device.h"

namespace tessary::gpu {

class ForwardingDevice : public Device {
 public:
  // Takes sole ownership. `inner` must not be null: no method checks the pointer before using it.
  explicit ForwardingDevice(std::unique_ptr<Device> inner) : inner_(std::move(inner)) {}

  // Calls made through this reference skip the overrides of a derived wrapper, which therefore
  // does not see them. The reference lasts as long as this object.
  Device& inner() { return *inner_; }
  const Device& inner() const { return *inner_; }

  Capabilities capabilities() const override { return inner_->capabilities(); }
  std::unique_ptr<Buffer> create_buffer(const BufferDesc& desc) override { return inner_->create_buffer(desc); }
  std::unique_ptr<Texture> create_texture(const TextureDesc& desc) override { return inner_->create_texture(desc); }
  std::unique_ptr<Sampler> create_sampler(const SamplerDesc& desc) override { return inner_->create_sampler(desc); }
  // The descriptor arrives by value and is moved on, so its entries are not copied again here.
  std::unique_ptr<BindGroupLayout> create_bind_group_layout(BindGroupLayoutDesc desc) override {
    return inner_->create_bind_group_layout(std::move(desc));
  }
  std::unique_ptr<BindGroup> create_bind_group(BindGroupDesc desc) override {
    return inner_->create_bind_group(std::move(desc));
  }
  std::unique_ptr<Pipeline> create_pipeline(const PipelineDesc& desc) override { return inner_->create_pipeline(desc); }
  void write_buffer(const Buffer& buffer, std::uint64_t offset, std::span<const std::byte> data) override {
    inner_->write_buffer(buffer, offset, data);
  }
  void write_texture(const Texture& texture, Rect region, std::span<const std::byte> data,
                     std::uint32_t bytes_per_row) override {
    inner_->write_texture(texture, region, data, bytes_per_row);
  }
  void begin_pass(const RenderPassDesc& desc) override { inner_->begin_pass(desc); }
  void draw_indexed(const Pipeline& pipeline, const BindGroup& group, const IndexedDraw& draw) override {
    inner_->draw_indexed(pipeline, group, draw);
  }
  void draw_triangle(const Pipeline& pipeline, const BindGroup& group) override {
    inner_->draw_triangle(pipeline, group);
  }
  void end_pass() override { inner_->end_pass(); }
  void copy_texture(const Texture& source, Rect region, const Texture& destination, std::uint32_t to_x,
                    std::uint32_t to_y) override {
    inner_->copy_texture(source, region, destination, to_x, to_y);
  }
  void configure_surface(std::uint32_t width, std::uint32_t height) override {
    inner_->configure_surface(width, height);
  }
  // The image in the frame is a bare pointer from the inner device; nothing here extends its life.
  SurfaceFrame acquire() override { return inner_->acquire(); }
  bool present() override { return inner_->present(); }
  std::expected<std::vector<std::byte>, GpuError> read_texture(const Texture& texture) override {
    return inner_->read_texture(texture);
  }

 private:
  std::unique_ptr<Device> inner_;
};

}  // namespace tessary::gpu
