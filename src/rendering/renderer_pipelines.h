#pragma once
// Everything of the renderer that needs neither a window nor a document:
// bind group layouts, the sampler, the uniform buffers, every pipeline and
// the bind groups that read only uniforms. Built first, while the window and
// the document are still being made, together with one warm-up draw per
// pipeline so that a driver compiling its shader variants lazily (llvmpipe)
// does so now and not in the first frame.

#include <memory>
#include <optional>
#include <string_view>

#include "platform/gpu/gpu_device.h"
#include "rendering/gpu_context.h"

namespace tessary::rendering {

inline constexpr std::string_view RENDERER_LOG_TARGET = "tessary::rendering::renderer";

// The post-processing passes, present only when the scene is drawn in HDR.
// Never recreated; the targets they read follow the window (HdrTargets).
struct PostProcessing {
  std::unique_ptr<gpu::Buffer> bloom_params;    // BloomParams
  std::unique_ptr<gpu::Buffer> tonemap_params;  // TonemapParams
  std::unique_ptr<gpu::BindGroupLayout> bloom_layout;
  std::unique_ptr<gpu::BindGroupLayout> bloom_upsample_layout;
  std::unique_ptr<gpu::BindGroupLayout> tonemap_layout;
  std::unique_ptr<gpu::BindGroupLayout> blit_layout;
  std::unique_ptr<gpu::Pipeline> bloom_threshold;
  std::unique_ptr<gpu::Pipeline> bloom_downsample;
  std::unique_ptr<gpu::Pipeline> bloom_upsample;
  std::unique_ptr<gpu::Pipeline> tonemap;
  std::unique_ptr<gpu::Pipeline> blit;
};

// Layouts are kept for the renderer's life: pipelines and bind groups refer
// to them.
struct RendererPipelines {
  gpu::TextureFormat scene_format = gpu::TextureFormat::Rgba16Float;

  std::unique_ptr<gpu::Buffer> projection;        // Uniforms
  std::unique_ptr<gpu::Buffer> light_params;      // LightParams
  std::unique_ptr<gpu::Buffer> selection_params;  // SelectionParams of the selection
  std::unique_ptr<gpu::Buffer> code_fill_params;  // SelectionParams of the code fill
  std::unique_ptr<gpu::Buffer> paper_params;      // PaperParams
  std::unique_ptr<gpu::Sampler> sampler;

  std::unique_ptr<gpu::BindGroupLayout> text_layout;
  std::unique_ptr<gpu::BindGroupLayout> solid_layout;
  std::unique_ptr<gpu::BindGroupLayout> selection_layout;
  std::unique_ptr<gpu::BindGroupLayout> paper_layout;

  std::unique_ptr<gpu::Pipeline> text;
  std::unique_ptr<gpu::Pipeline> solid;
  std::unique_ptr<gpu::Pipeline> bullet;
  std::unique_ptr<gpu::Pipeline> selection;
  std::unique_ptr<gpu::Pipeline> glow;
  std::unique_ptr<gpu::Pipeline> particle_additive;
  std::unique_ptr<gpu::Pipeline> particle_alpha;
  std::unique_ptr<gpu::Pipeline> solid_additive;
  std::unique_ptr<gpu::Pipeline> scrollbar;
  std::unique_ptr<gpu::Pipeline> paper;

  std::unique_ptr<gpu::BindGroup> solid_group;
  std::unique_ptr<gpu::BindGroup> selection_group;
  std::unique_ptr<gpu::BindGroup> code_fill_group;
  std::unique_ptr<gpu::BindGroup> paper_group;

  std::optional<PostProcessing> post;
};

// The shoulder of the tone curve, written once.
inline constexpr float TONEMAP_SHOULDER = 0.85f;

// Builds every object above on the context's device. The bloom and tonemap
// parameters take the current theme's bloom threshold and intensity.
RendererPipelines create_renderer_pipelines(GpuContext& context);

// One draw per pipeline into a 1 × 1 target of its format, with textures of
// the formats a frame binds; every object it makes is dropped again.
void prewarm_pipeline_variants(GpuContext& context, const RendererPipelines& pipelines);

}  // namespace tessary::rendering
