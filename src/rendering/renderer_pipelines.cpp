/*
 * Makes the GPU objects the renderer draws with, then draws once with each finished pipeline. The
 * order of construction follows the references: uniform buffers and layouts come first, because
 * bind groups and pipelines take their addresses. The scene format is chosen before the pipelines
 * that draw into the scene, and HDR support also decides whether the bloom, tonemap and blit
 * objects exist. The bloom and tonemap parameters are filled here, while the other uniform buffers
 * of the set are created without being written. The warm-up needs the completed set, since it
 * reads layout, vertex input and target format back from the pipelines.
 */
#include "rendering/renderer_pipelines.h"

#include <array>
#include <span>
#include <vector>

#include "core/log.h"
#include "fx/quad/glyph_vertex.h"
#include "rendering/render_targets.h"
#include "rendering/uniforms.h"
#include "theme/theme.h"

namespace tessary::rendering {

namespace {

using gpu::BindingKind;

// The copy-destination usage is what lets write_buffer fill the buffer after its creation.
std::unique_ptr<gpu::Buffer> uniform_buffer(gpu::Device& device, const char* label, std::uint64_t size) {
  return device.create_buffer({label, size, gpu::BUFFER_UNIFORM | gpu::BUFFER_COPY_DST});
}

// Numbers the bindings from 0 in the order of the kinds, so {Texture, Sampler, UniformBuffer}
// gives texture 0, sampler 1 and uniform 2. Reordering a list renumbers its bindings, and the
// shader and the bind groups have to follow.
std::unique_ptr<gpu::BindGroupLayout> layout(gpu::Device& device, const char* label,
                                             std::initializer_list<BindingKind> kinds) {
  gpu::BindGroupLayoutDesc desc{label, {}};
  std::uint32_t binding = 0;
  for (BindingKind kind : kinds) desc.entries.push_back({binding++, kind});
  return device.create_bind_group_layout(std::move(desc));
}

// An entry has room for a buffer, a texture and a sampler; the two left null mark this one as a
// buffer. It takes the buffer's address, not its contents, so later writes to the buffer need no
// new group.
gpu::BindGroupEntry buffer_at(std::uint32_t binding, const gpu::Buffer& buffer) {
  return {binding, &buffer, nullptr, nullptr};
}

// A pipeline of the table: its own module and layout labels.
std::unique_ptr<gpu::Pipeline> pipeline(gpu::Device& device, const char* label, const char* module,
                                        const char* layout_label, const gpu::BindGroupLayout& group_layout,
                                        gpu::Program program, gpu::VertexInput input,
                                        std::optional<gpu::BlendState> blend, gpu::TextureFormat format) {
  gpu::PipelineDesc desc;
  desc.label = label;
  desc.program = program;
  desc.module_label = module;
  desc.layout_label = layout_label;
  // Stored as a pointer and read again through pipeline.desc() in the warm-up, so the layout has
  // to outlive the pipeline.
  desc.layout = &group_layout;
  desc.vertex_input = input;
  desc.blend = blend;
  desc.target_format = format;
  return device.create_pipeline(desc);
}

// Copies the record's bytes as they lie in memory to the start of the buffer. T therefore has to
// be plain data laid out as the shader reads it, and the buffer at least sizeof(T) long.
template <typename T>
void write_record(gpu::Device& device, const gpu::Buffer& buffer, const T& record) {
  device.write_buffer(buffer, 0, std::as_bytes(std::span(&record, 1)));
}

PostProcessing create_post_processing(GpuContext& context) {
  gpu::Device& device = *context.device;
  // Fetched once, so that the bloom threshold and the bloom intensity come from the same theme.
  auto theme = theme::current_theme();
  PostProcessing post;
  post.bloom_params = uniform_buffer(device, "bloom params uniform", sizeof(BloomParams));
  BloomParams bloom;
  bloom.threshold = theme->bloom_threshold;
  write_record(device, *post.bloom_params, bloom);
  post.bloom_layout = layout(device, "bloom bind group layout",
                             {BindingKind::Texture, BindingKind::Sampler, BindingKind::UniformBuffer});
  // The second texture is appended at binding 3, which leaves texture 0, sampler 1 and uniform 2
  // numbered as in the plain bloom layout.
  post.bloom_upsample_layout =
      layout(device, "bloom upsample bind group layout",
             {BindingKind::Texture, BindingKind::Sampler, BindingKind::UniformBuffer, BindingKind::Texture});
  // The three bloom passes have no blend state, so what they write replaces what the target held.
  // The upsample gets its second image as a texture, not by blending over the target.
  post.bloom_threshold = create_bloom_pipeline(device, *post.bloom_layout, "bloom threshold", BloomPass::Threshold,
                                               context.bloom_format, std::nullopt);
  post.bloom_downsample = create_bloom_pipeline(device, *post.bloom_layout, "bloom downsample",
                                                BloomPass::Downsample, context.bloom_format, std::nullopt);
  post.bloom_upsample = create_bloom_pipeline(device, *post.bloom_upsample_layout, "bloom upsample",
                                              BloomPass::Upsample, context.bloom_format, std::nullopt);
  post.tonemap_params = uniform_buffer(device, "tonemap params uniform", sizeof(TonemapParams));
  TonemapParams tonemap;
  tonemap.shoulder = TONEMAP_SHOULDER;
  tonemap.bloom_intensity = theme->bloom_intensity;
  write_record(device, *post.tonemap_params, tonemap);
  // The two textures sit at bindings 0 and 2, with the sampler between them. The warm-up lists its
  // formats in that order: scene first, bloom second.
  post.tonemap_layout =
      layout(device, "tonemap bind group layout",
             {BindingKind::Texture, BindingKind::Sampler, BindingKind::Texture, BindingKind::UniformBuffer});
  // Tonemap and blit write the configured surface format, not the scene's. FromIndex means that
  // they take no vertex buffer and are drawn with draw_triangle.
  post.tonemap = pipeline(device, "tonemap pipeline", "tonemap shader", "tonemap pipeline layout",
                          *post.tonemap_layout, gpu::Program::Tonemap, gpu::VertexInput::FromIndex, std::nullopt,
                          context.config.format);
  post.blit_layout = layout(device, "blit bind group layout", {BindingKind::Texture, BindingKind::Sampler});
  post.blit = pipeline(device, "blit pipeline", "blit shader", "blit pipeline layout", *post.blit_layout,
                       gpu::Program::Blit, gpu::VertexInput::FromIndex, std::nullopt, context.config.format);
  return post;
}

}  // namespace

RendererPipelines create_renderer_pipelines(GpuContext& context) {
  gpu::Device& device = *context.device;
  RendererPipelines p;
  // The pipelines given this format can draw only into a target of the same format, so the scene's
  // target has to be created from scene_format as well.
  p.scene_format = context.hdr_supported ? gpu::TextureFormat::Rgba16Float : context.config.format;
  const gpu::TextureFormat scene = p.scene_format;
  constexpr auto quad = gpu::VertexInput::GlyphVertex;

  p.projection = uniform_buffer(device, "projection uniform", sizeof(Uniforms));
  p.light_params = uniform_buffer(device, "light params uniform", sizeof(LightParams));
  p.sampler = device.create_sampler({"atlas sampler"});
  // Text gets a layout but no bind group here, because binding 1 needs a texture and this function
  // makes none.
  p.text_layout =
      layout(device, "text bind group layout",
             {BindingKind::UniformBuffer, BindingKind::Texture, BindingKind::Sampler, BindingKind::UniformBuffer});
  p.text = pipeline(device, "text pipeline", "text shader", "text pipeline layout", *p.text_layout,
                    gpu::Program::Text, quad, gpu::BLEND_ALPHA, scene);

  // One uniform at binding 0, shared by the solid, bullet, glow, particle, additive solid and
  // scrollbar pipelines. solid_group, which holds the projection, therefore fits all of them.
  p.solid_layout = layout(device, "solid bind group layout", {BindingKind::UniformBuffer});
  p.solid_group = device.create_bind_group({"solid bind group", p.solid_layout.get(), {buffer_at(0, *p.projection)}});
  p.selection_layout =
      layout(device, "selection bind group layout", {BindingKind::UniformBuffer, BindingKind::UniformBuffer});
  // Two buffers of one label: the selection's and the code fill's, each
  // with its own bind group, so a write to one never shows in the other.
  p.selection_params = uniform_buffer(device, "selection params uniform", sizeof(SelectionParams));
  p.selection_group = device.create_bind_group(
      {"selection bind group", p.selection_layout.get(), {buffer_at(0, *p.projection), buffer_at(1, *p.selection_params)}});
  p.code_fill_params = uniform_buffer(device, "selection params uniform", sizeof(SelectionParams));
  p.code_fill_group = device.create_bind_group(
      {"selection bind group", p.selection_layout.get(), {buffer_at(0, *p.projection), buffer_at(1, *p.code_fill_params)}});

  const gpu::BindGroupLayout& solid = *p.solid_layout;
  p.solid = pipeline(device, "solid pipeline", "solid shader", "solid pipeline layout", solid, gpu::Program::Solid,
                     quad, gpu::BLEND_ALPHA, scene);
  p.bullet = create_pipeline_from_module(device, solid, scene, "bullet", gpu::Program::Bullet, gpu::BLEND_PREMULTIPLIED);
  p.selection = pipeline(device, "selection pipeline", "selection shader", "selection pipeline layout",
                         *p.selection_layout, gpu::Program::Selection, quad, gpu::BLEND_ALPHA, scene);
  p.glow = pipeline(device, "glow pipeline", "glow shader", "glow pipeline layout", solid, gpu::Program::Glow, quad,
                    gpu::BLEND_ADDITIVE, scene);
  // Blending is fixed when a pipeline is made, so the one particle program needs two pipelines,
  // one for each blend state. The solid program is built twice for the same reason.
  p.particle_additive = create_pipeline_from_module(device, solid, scene, "particle additive", gpu::Program::Particle,
                                                    gpu::BLEND_ADDITIVE_MAX);
  p.particle_alpha = create_pipeline_from_module(device, solid, scene, "particle alpha", gpu::Program::Particle,
                                                 gpu::BLEND_PREMULTIPLIED);
  p.solid_additive = pipeline(device, "solid additive pipeline", "solid additive shader",
                              "solid additive pipeline layout", solid, gpu::Program::Solid, quad, gpu::BLEND_ADDITIVE,
                              scene);
  p.scrollbar = pipeline(device, "scrollbar pipeline", "scrollbar shader", "scrollbar pipeline layout", solid,
                         gpu::Program::Scrollbar, quad, gpu::BLEND_ALPHA, scene);

  p.paper_params = uniform_buffer(device, "paper params uniform", sizeof(PaperParams));
  // The same shape as the solid layout, but binding 0 holds the paper parameters in place of the
  // projection. The paper pipeline uses no vertex buffer, so it has no positions to project.
  p.paper_layout = layout(device, "paper bind group layout", {BindingKind::UniformBuffer});
  p.paper_group = device.create_bind_group({"paper bind group", p.paper_layout.get(), {buffer_at(0, *p.paper_params)}});
  p.paper = pipeline(device, "paper pipeline", "paper shader", "paper pipeline layout", *p.paper_layout,
                     gpu::Program::Paper, gpu::VertexInput::FromIndex, std::nullopt, scene);

  // Lack of HDR is not an error: post stays empty, the scene keeps the configured format, and the
  // warm-up skips the post-processing draws.
  if (context.hdr_supported) {
    p.post = create_post_processing(context);
  } else {
    log::get(RENDERER_LOG_TARGET)->info("Rgba16Float not supported — running without HDR/bloom");
  }
  // Buffers and layouts are held through unique_ptr, so the addresses stored in groups and
  // pipelines stay valid when the struct is moved.
  return p;
}

namespace {

// The warm-up's objects, dropped together at its end.
class WarmUp {
 public:
  // Keeps references to the device and the sampler, so both have to outlive this object.
  WarmUp(gpu::Device& device, const gpu::Sampler& sampler) : device_(device), sampler_(sampler) {
    Uniforms projection;
    // Read column by column, this maps the unit square to clip space with y pointing down: (0, 0)
    // goes to (-1, 1), and (1, 1) to (2 - 1, -2 + 1) = (1, -1). The quad below thus covers the
    // whole target.
    projection.projection = {2.0f, 0, 0, 0, 0, -2.0f, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    // This one buffer stands in at every uniform binding, whatever record the shader expects
    // there, so it has to be at least as large as the largest of them. Only the projection at its
    // start is written.
    uniform_ = device.create_buffer({"warm-up uniform", 256, gpu::BUFFER_UNIFORM | gpu::BUFFER_COPY_DST});
    device.write_buffer(*uniform_, 0, std::as_bytes(std::span(&projection, 1)));
    // One quad over the 1 × 1 target.
    const std::array<fx::GlyphVertex, 4> corners{{{{0, 0}, {0, 0}, {1, 1, 1, 1}},
                                                  {{1, 0}, {1, 0}, {1, 1, 1, 1}},
                                                  {{1, 1}, {1, 1}, {1, 1, 1, 1}},
                                                  {{0, 1}, {0, 1}, {1, 1, 1, 1}}}};
    vertices_ = device.create_buffer({"warm-up vertices", sizeof(corners), gpu::BUFFER_VERTEX | gpu::BUFFER_COPY_DST});
    device.write_buffer(*vertices_, 0, std::as_bytes(std::span(corners)));
    std::array<std::uint32_t, 6> order{};
    // Copied one by one into 32-bit indices; six of them make two triangles out of the four
    // corners.
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = fx::QUAD_CORNER_ORDER[i];
    indices_ = device.create_buffer({"warm-up indices", sizeof(order), gpu::BUFFER_INDEX | gpu::BUFFER_COPY_DST});
    device.write_buffer(*indices_, 0, std::as_bytes(std::span(order)));
  }

  // Keeps one texture per format and reuses it across draws. The upsample asks for the bloom
  // format twice and so gets the same texture at bindings 0 and 3. A returned reference survives
  // growth of the vector, because the elements are pointers.
  const gpu::Texture& texture(gpu::TextureFormat format) {
    for (auto& t : textures_)
      if (t->format() == format) return *t;
    textures_.push_back(device_.create_texture(
        {"warm-up texture", 1, 1, format, gpu::TEXTURE_SAMPLED | gpu::TEXTURE_RENDER_TARGET | gpu::TEXTURE_COPY_DST}));
    return *textures_.back();
  }

  // The uniform at each uniform binding, a texture of the given formats at
  // each texture binding (in order), the sampler at each sampler binding.
  void draw(const gpu::Pipeline& pipeline, std::initializer_list<gpu::TextureFormat> texture_formats) {
    const gpu::BindGroupLayout* layout = pipeline.desc().layout;
    std::vector<gpu::BindGroupEntry> entries;
    auto next_format = texture_formats.begin();
    if (layout != nullptr) {
      for (const gpu::BindGroupLayoutEntry& entry : layout->entries()) {
        switch (entry.kind) {
          case BindingKind::UniformBuffer: entries.push_back({entry.binding, uniform_.get(), nullptr, nullptr}); break;
          case BindingKind::Sampler: entries.push_back({entry.binding, nullptr, nullptr, &sampler_}); break;
          case BindingKind::Texture: {
            // Formats are used up in binding order: for the tonemap, binding 0 takes the first and
            // binding 2 the second. If the list runs out, R8Unorm fills in, so that the group
            // still has an entry for every binding.
            gpu::TextureFormat format = next_format != texture_formats.end() ? *next_format++ : gpu::TextureFormat::R8Unorm;
            entries.push_back({entry.binding, nullptr, &texture(format), nullptr});
            break;
          }
        }
      }
    }
    auto group = device_.create_bind_group({"warm-up bind group", layout, std::move(entries)});
    // The target takes the pipeline's own format, as a pass requires. It is kept apart from the
    // cached textures, so a draw does not sample the texture it is writing.
    auto target = device_.create_texture({"warm-up target", 1, 1, pipeline.desc().target_format,
                                          gpu::TEXTURE_RENDER_TARGET | gpu::TEXTURE_SAMPLED});
    device_.begin_pass({"warm-up pass", target.get(), gpu::Color{}, std::nullopt});
    // The vertex input decides the call: GlyphVertex pipelines need the quad's buffers, the others
    // derive their corners from the vertex index.
    if (pipeline.desc().vertex_input == gpu::VertexInput::GlyphVertex) {
      device_.draw_indexed(pipeline, *group, {vertices_.get(), indices_.get(), 6});
    } else {
      device_.draw_triangle(pipeline, *group);
    }
    device_.end_pass();
  }

 private:
  gpu::Device& device_;
  const gpu::Sampler& sampler_;
  std::unique_ptr<gpu::Buffer> uniform_, vertices_, indices_;
  std::vector<std::unique_ptr<gpu::Texture>> textures_;
};

}  // namespace

void prewarm_pipeline_variants(GpuContext& context, const RendererPipelines& p) {
  using F = gpu::TextureFormat;
  WarmUp warm(*context.device, *p.sampler);
  warm.draw(*p.text, {F::R8Unorm});
  // The layouts of these pipelines hold nothing but uniforms, so there are no texture formats to
  // list.
  for (const auto* pipeline : {&p.solid, &p.bullet, &p.selection, &p.glow, &p.particle_additive, &p.particle_alpha,
                               &p.solid_additive, &p.scrollbar, &p.paper})
    warm.draw(**pipeline, {});
  if (p.post) {
    const PostProcessing& post = *p.post;
    // post exists only with HDR support, and then the scene format is Rgba16Float, which is what
    // the threshold and the tonemap read.
    warm.draw(*post.bloom_threshold, {F::Rgba16Float});
    warm.draw(*post.bloom_downsample, {context.bloom_format});
    warm.draw(*post.bloom_upsample, {context.bloom_format, context.bloom_format});
    warm.draw(*post.tonemap, {F::Rgba16Float, context.bloom_format});
    warm.draw(*post.blit, {context.config.format});
  }
}

}  // namespace tessary::rendering
