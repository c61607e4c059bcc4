/*
 * Gives GL tests a fixture whose helpers cover the path from resources to pixels. SetUp fetches
 * the shared device, then a test makes a target and a pipeline, draws with draw_quads or
 * draw_fullscreen, and compares what read_bytes returns. Textures, buffers and pipelines come back
 * as unique pointers, so the test owns them and must keep them alive while they are in use. Device
 * state carries over from one test to the next, because they all draw through the same device.
 */
#pragma once
// One headless GL device for a whole test binary, started lazily by the
// first test that asks for it, and helpers to draw quads and read targets.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fx/quad/glyph_vertex.h"
#include "platform/gpu/gpu_device.h"
#include "platform/linux/gl_device.h"
#include "support/test_requirements.h"

namespace tessary::testing {

class GlTest : public ::testing::Test {
 protected:
  // Returns null when no device could be made and puts the reason in why. The attempt is made
  // once, so later tests get the same answer and the same text.
  static gpu::Device* shared_device(std::string* why);

  void SetUp() override {
    std::string why;
    device_ = shared_device(&why);
    TESSARY_REQUIRE_OR_SKIP(device_ != nullptr, "no headless OpenGL 3.3 through EGL: " + why);
  }

  // Dereferences without a check, so it is valid only after SetUp has found a device.
  gpu::Device& device() { return *device_; }

  // Asks for all four usages at once, so the same texture can be drawn into, sampled, and copied
  // from or to.
  std::unique_ptr<gpu::Texture> target(std::uint32_t width, std::uint32_t height,
                                       gpu::TextureFormat format = gpu::TextureFormat::Rgba8Unorm) {
    return device().create_texture({"test target", width, height, format,
                                    gpu::TEXTURE_RENDER_TARGET | gpu::TEXTURE_SAMPLED | gpu::TEXTURE_COPY_SRC |
                                        gpu::TEXTURE_COPY_DST});
  }

  std::unique_ptr<gpu::Buffer> uniform(std::span<const std::byte> bytes, const std::string& label = "test uniform") {
    auto buffer = device().create_buffer({label, bytes.size(), gpu::BUFFER_UNIFORM | gpu::BUFFER_COPY_DST});
    device().write_buffer(*buffer, 0, bytes);
    return buffer;
  }
  // The record goes up byte for byte, padding included, so its layout must match the shader's
  // uniform block.
  template <typename T>
  std::unique_ptr<gpu::Buffer> uniform_of(const T& record) {
    return uniform(std::as_bytes(std::span(&record, 1)));
  }

  // Column-major: document px (y down) of a width × height view to clip space.
  static std::array<float, 16> projection(float width, float height) {
    // The last four numbers are the translation. x becomes 2x / width - 1 and y becomes 1 - 2y /
    // height, so in a 16 × 12 view (0, 0) maps to (-1, 1) and (16, 12) to (1, -1).
    return {2.0f / width, 0, 0, 0, 0, -2.0f / height, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
  }

  struct Quad {
    std::array<float, 4> rect;  // x0, y0, x1, y1
    std::array<float, 4> uv;    // left, top, right, bottom
    std::array<float, 4> color;
  };

  // Draws the quads with `pipeline` into `target`; `extra` are more bindings
  // after the projection at 0.
  void draw_quads(const gpu::Texture& into, const gpu::Pipeline& pipeline, const std::vector<Quad>& quads,
                  std::vector<gpu::BindGroupEntry> extra = {}, std::optional<gpu::Color> clear = gpu::Color{},
                  std::optional<gpu::Rect> scissor = std::nullopt) {
    std::vector<fx::GlyphVertex> vertices;
    std::vector<std::uint32_t> indices;
    for (const Quad& q : quads) {
      // Read before the four vertices are added, so it is the index of the quad's first corner: 0
      // for the first quad, 4 for the second.
      auto base = static_cast<std::uint32_t>(vertices.size());
      vertices.push_back({{q.rect[0], q.rect[1]}, {q.uv[0], q.uv[1]}, q.color});
      vertices.push_back({{q.rect[2], q.rect[1]}, {q.uv[2], q.uv[1]}, q.color});
      vertices.push_back({{q.rect[2], q.rect[3]}, {q.uv[2], q.uv[3]}, q.color});
      vertices.push_back({{q.rect[0], q.rect[3]}, {q.uv[0], q.uv[3]}, q.color});
      for (std::uint32_t corner : fx::QUAD_CORNER_ORDER) indices.push_back(base + corner);
    }
    // A vertex is eight floats, 32 bytes. The minimum leaves room for one vertex, and below for
    // one index, so an empty quad list does not ask for a buffer of size zero.
    auto vb = device().create_buffer({"test vertices", std::max<std::size_t>(32, vertices.size() * 32),
                                      gpu::BUFFER_VERTEX | gpu::BUFFER_COPY_DST});
    auto ib = device().create_buffer({"test indices", std::max<std::size_t>(4, indices.size() * 4),
                                      gpu::BUFFER_INDEX | gpu::BUFFER_COPY_DST});
    device().write_buffer(*vb, 0, std::as_bytes(std::span(vertices)));
    device().write_buffer(*ib, 0, std::as_bytes(std::span(indices)));
    auto proj = projection(float(into.width()), float(into.height()));
    auto projection_buffer = uniform_of(proj);
    // Binding 0 is taken by the projection, so entries passed in extra must number from 1.
    std::vector<gpu::BindGroupEntry> entries{{0, projection_buffer.get(), nullptr, nullptr}};
    entries.insert(entries.end(), extra.begin(), extra.end());
    auto group = device().create_bind_group({"test group", nullptr, entries});
    // Without a clear colour the pass draws over what the target already holds, which tests use to
    // layer several passes.
    device().begin_pass({"test pass", &into, clear, scissor});
    device().draw_indexed(pipeline, *group, {vb.get(), ib.get(), static_cast<std::uint32_t>(indices.size())});
    device().end_pass();
  }

  // Binds the entries exactly as given, with no projection added, so binding 0 is free for the
  // caller.
  void draw_fullscreen(const gpu::Texture& into, const gpu::Pipeline& pipeline, std::vector<gpu::BindGroupEntry> entries,
                       std::optional<gpu::Color> clear = gpu::Color{}) {
    auto group = device().create_bind_group({"test group", nullptr, std::move(entries)});
    device().begin_pass({"test pass", &into, clear, std::nullopt});
    device().draw_triangle(pipeline, *group);
    device().end_pass();
  }

  std::unique_ptr<gpu::Pipeline> pipeline(gpu::Program program, std::optional<gpu::BlendState> blend = std::nullopt,
                                          gpu::TextureFormat format = gpu::TextureFormat::Rgba8Unorm) {
    // The programs named here build their triangle from the vertex index and take no vertex
    // buffer. Any other program gets quad vertices, so a new full-screen program has to join this
    // list.
    bool quad = program != gpu::Program::Paper && program != gpu::Program::Blit && program != gpu::Program::Tonemap &&
                program != gpu::Program::BloomThreshold && program != gpu::Program::BloomBlur &&
                program != gpu::Program::BloomUpsample;
    return device().create_pipeline({"test pipeline", program, nullptr,
                                     quad ? gpu::VertexInput::GlyphVertex : gpu::VertexInput::FromIndex, blend,
                                     format});
  }

  std::vector<std::uint8_t> read_bytes(const gpu::Texture& texture) {
    auto bytes = device().read_texture(texture);
    // A failed read is recorded without stopping the test, and the result is then an empty vector.
    EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().message);
    std::vector<std::uint8_t> out;
    if (bytes) {
      out.resize(bytes->size());
      std::memcpy(out.data(), bytes->data(), out.size());
    }
    return out;
  }

 private:
  // Not owned: the device outlives each test and is kept by shared_device.
  gpu::Device* device_ = nullptr;
};

}  // namespace tessary::testing
