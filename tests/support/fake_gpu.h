#pragma once
// A GPU that draws nothing and records everything: every object made (label,
// kind, size, format, usage), every queue write, pass, draw, copy, acquire
// and present, in order. Capabilities and the answers of acquire are set by
// the test. Buffers and textures keep the bytes written to them, so a test
// can read back what an upload left.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu/gpu_device.h"

namespace tessary::testing {

enum class FakeObjectKind : std::uint8_t { Buffer, Texture, Sampler, BindGroupLayout, BindGroup, Pipeline };

struct FakeObjectRecord {
  FakeObjectKind kind;
  std::string label;
  std::uint64_t size = 0;  // buffers: bytes; textures: width × height
  std::uint32_t width = 0, height = 0;
  gpu::TextureFormat format = gpu::TextureFormat::Rgba8Unorm;
  std::uint32_t usage = 0;
  bool released = false;
};

struct FakeWrite {
  std::string target;  // label of the buffer or texture
  std::uint64_t offset = 0;  // buffers
  std::optional<gpu::Rect> region;  // textures
  std::vector<std::byte> bytes;
};

struct FakePass {
  std::string label;
  std::string target;
  std::optional<gpu::Color> clear;
  std::optional<gpu::Rect> scissor;
};

struct FakeDraw {
  std::size_t pass = 0;  // index into passes
  std::string pipeline;
  std::string bind_group;
  std::string vertices;  // empty for a 3-vertex draw
  std::string indices;
  std::uint32_t count = 0;  // indices, or 3
  std::uint32_t first = 0;  // the first index drawn
};

struct FakeCopy {
  std::string source;
  gpu::Rect region;
  std::string destination;
  std::uint32_t to_x = 0, to_y = 0;
};

class FakeGpu final : public gpu::Device {
 public:
  FakeGpu();

  // What the test sets.
  gpu::Capabilities caps;
  std::deque<gpu::SurfaceStatus> acquire_results;  // taken one per acquire; Ok when empty
  bool presents_reach_window = true;                // false: the surface is lost at the swap
  // Called with the operation's name ("create_pipeline", "write_buffer",
  // "write_texture", "begin_pass", "acquire", "present") before it happens:
  // a test throws from it to make the GPU fail there.
  std::function<void(std::string_view operation)> fault;

  // What was recorded.
  std::vector<FakeObjectRecord> objects;
  std::vector<FakeWrite> writes;
  std::vector<FakePass> passes;
  std::vector<FakeDraw> draws;
  std::vector<FakeCopy> copies;
  std::vector<gpu::SurfaceStatus> acquires;
  std::size_t presents = 0;

  // The live (not released) objects of a kind with this label.
  std::vector<const FakeObjectRecord*> live(FakeObjectKind kind, const std::string& label) const;
  void clear_records();

  gpu::Capabilities capabilities() const override { return caps; }
  std::unique_ptr<gpu::Buffer> create_buffer(const gpu::BufferDesc& desc) override;
  std::unique_ptr<gpu::Texture> create_texture(const gpu::TextureDesc& desc) override;
  std::unique_ptr<gpu::Sampler> create_sampler(const gpu::SamplerDesc& desc) override;
  std::unique_ptr<gpu::BindGroupLayout> create_bind_group_layout(gpu::BindGroupLayoutDesc desc) override;
  std::unique_ptr<gpu::BindGroup> create_bind_group(gpu::BindGroupDesc desc) override;
  std::unique_ptr<gpu::Pipeline> create_pipeline(const gpu::PipelineDesc& desc) override;
  void write_buffer(const gpu::Buffer& buffer, std::uint64_t offset, std::span<const std::byte> data) override;
  void write_texture(const gpu::Texture& texture, gpu::Rect region, std::span<const std::byte> data,
                     std::uint32_t bytes_per_row) override;
  void begin_pass(const gpu::RenderPassDesc& desc) override;
  void draw_indexed(const gpu::Pipeline& pipeline, const gpu::BindGroup& group, const gpu::IndexedDraw& draw) override;
  void draw_triangle(const gpu::Pipeline& pipeline, const gpu::BindGroup& group) override;
  void end_pass() override;
  void copy_texture(const gpu::Texture& source, gpu::Rect region, const gpu::Texture& destination,
                    std::uint32_t to_x, std::uint32_t to_y) override;
  void configure_surface(std::uint32_t width, std::uint32_t height) override;
  gpu::SurfaceFrame acquire() override;
  bool present() override;
  std::expected<std::vector<std::byte>, gpu::GpuError> read_texture(const gpu::Texture& texture) override;

  // The bytes a buffer holds now.
  static const std::vector<std::byte>& contents(const gpu::Buffer& buffer);

 private:
  std::size_t record(FakeObjectRecord object);
  void check_fault(std::string_view operation) {
    if (fault) fault(operation);
  }
  std::unique_ptr<gpu::Texture> surface_;
  bool in_pass_ = false;
};

}  // namespace tessary::testing
