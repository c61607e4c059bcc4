#include "platform/linux/gl_device.h"

// Keep Xlib out of the EGL headers: the window is reached through
// x11_window.h, and EGL takes the display and window as plain pointers.
#define EGL_NO_X11
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <utility>

#include "core/check.h"
#include "core/log.h"
#include "core/try.h"
#include "platform/linux/egl_setup.h"
#include "platform/linux/shader_sources.h"
#include "platform/linux/x_error_trap.h"
#include "platform/linux/x11_window.h"

namespace tessary::gpu {

namespace {

constexpr std::string_view LOG_TARGET = "tessary::gpu";

// The largest texture edge the renderer asks for, whatever the driver
// allows: the glyph atlas stops growing here, which bounds its memory.
constexpr std::uint32_t DEFAULT_TEXTURE_EDGE_LIMIT = 8192;

struct GlFormat {
  GLenum internal;
  GLenum format;
  GLenum type;
};

GlFormat gl_format(TextureFormat format) {
  switch (format) {
    case TextureFormat::R8Unorm: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case TextureFormat::Rgba8Unorm: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case TextureFormat::Rgba16Float: return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
    case TextureFormat::Rg11B10Float: return {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV};
    case TextureFormat::Rgba8UnormSrgb: return {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE};
  }
  return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

GLenum gl_factor(BlendFactor factor) {
  switch (factor) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
  }
  return GL_ONE;
}

GLenum gl_equation(BlendOperation operation) { return operation == BlendOperation::Max ? GL_MAX : GL_FUNC_ADD; }

bool has_debug_labels() { return epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug"); }

void label_object(GLenum kind, GLuint name, const std::string& label) {
  static const bool labels = has_debug_labels();
  if (labels && name != 0) glObjectLabel(kind, name, static_cast<GLsizei>(label.size()), label.data());
}

class GlBuffer final : public Buffer {
 public:
  explicit GlBuffer(const BufferDesc& desc) : Buffer(desc) {
    glGenBuffers(1, &name);
    glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    // The interface promises zeroed new buffers; GL leaves new storage
    // undefined.
    std::vector<std::byte> zeros(desc.size);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(desc.size), zeros.data(), GL_DYNAMIC_DRAW);
    label_object(GL_BUFFER, name, desc.label);
  }
  ~GlBuffer() override { glDeleteBuffers(1, &name); }
  GLuint name = 0;
};

// Rendered textures keep GL's rows, bottom-up; textures only written and
// sampled (the atlas) keep the renderer's, top-down, so their uvs stay as
// the renderer computes them. The window surface is the default framebuffer.
class GlTexture final : public Texture {
 public:
  GlTexture(const TextureDesc& desc, bool window_surface)
      : Texture(desc), bottom_up((desc.usage & TEXTURE_RENDER_TARGET) != 0), window(window_surface) {
    if (window) return;
    GlFormat f = gl_format(desc.format);
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(f.internal), static_cast<GLsizei>(desc.width),
                 static_cast<GLsizei>(desc.height), 0, f.format, f.type, nullptr);
    // GL's defaults would repeat at the edges and ask for mipmaps that do not exist.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    label_object(GL_TEXTURE, name, desc.label);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    // New textures read as zeros, as the interface promises: padding texels around
    // atlas entries would otherwise bleed whatever the driver left there.
    glDisable(GL_SCISSOR_TEST);
    const std::array<GLfloat, 4> zero{};
    glClearBufferfv(GL_COLOR, 0, zero.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  ~GlTexture() override {
    if (fbo != 0) glDeleteFramebuffers(1, &fbo);
    if (name != 0) glDeleteTextures(1, &name);
  }

  // A top-left rectangle as rows of the storage.
  Rect storage(Rect r) const {
    if (bottom_up) r.y = height() - r.y - r.height;
    return r;
  }

  GLuint name = 0;
  GLuint fbo = 0;  // 0 for the window surface: the default framebuffer
  bool bottom_up;
  bool window;
};

class GlSampler final : public Sampler {
 public:
  explicit GlSampler(const SamplerDesc& desc) : Sampler(desc.label) {
    glGenSamplers(1, &name);
    glSamplerParameteri(name, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(name, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(name, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameterf(name, GL_TEXTURE_MIN_LOD, 0.0f);
    glSamplerParameterf(name, GL_TEXTURE_MAX_LOD, 32.0f);
    label_object(GL_SAMPLER, name, desc.label);
  }
  ~GlSampler() override { glDeleteSamplers(1, &name); }
  GLuint name = 0;
};

GLuint compile_stage(GLenum kind, const std::string& source, const std::string& label) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    std::array<char, 4096> info{};
    glGetShaderInfoLog(shader, static_cast<GLsizei>(info.size()), nullptr, info.data());
    log::get(LOG_TARGET)->error("{}: the {} stage does not compile: {}", label,
                                kind == GL_VERTEX_SHADER ? "vertex" : "fragment", info.data());
  }
  return shader;
}

class GlPipeline final : public Pipeline {
 public:
  explicit GlPipeline(const PipelineDesc& desc) : Pipeline(desc) {
    const gl::ProgramSource& source = gl::program_source(desc.program);
    GLuint vertex = compile_stage(GL_VERTEX_SHADER, gl::assemble_stage(source.vertex, "", false), desc.label);
    GLuint fragment = compile_stage(GL_FRAGMENT_SHADER,
                                    gl::assemble_stage(source.fragment, source.define, source.noise), desc.label);
    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
      std::array<char, 4096> info{};
      glGetProgramInfoLog(program, static_cast<GLsizei>(info.size()), nullptr, info.data());
      log::get(LOG_TARGET)->error("{}: the program does not link: {}", desc.label, info.data());
    }
    if (!TESSARY_PRECONDITION(ok == GL_TRUE, LOG_TARGET)) {
      glDeleteProgram(program);
      program = 0;
      return;
    }
    label_object(GL_PROGRAM, program, desc.label);
    // GLSL 330 has no binding qualifiers: blocks and samplers get their
    // binding numbers here, from the table the programs were written for.
    glUseProgram(program);
    for (const gl::ProgramBinding& binding : source.bindings) {
      std::string name(binding.name);
      if (binding.kind == BindingKind::UniformBuffer) {
        GLuint index = glGetUniformBlockIndex(program, name.c_str());
        if (index != GL_INVALID_INDEX) glUniformBlockBinding(program, index, binding.binding);
      } else if (binding.kind == BindingKind::Texture) {
        GLint location = glGetUniformLocation(program, name.c_str());
        if (location >= 0) glUniform1i(location, static_cast<GLint>(binding.binding));
      }
    }
    glUseProgram(0);
  }
  ~GlPipeline() override {
    if (program != 0) glDeleteProgram(program);
  }
  GLuint program = 0;
};

constexpr std::array<EGLint, 7> CONTEXT_ATTRIBUTES = {
    EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
    EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};

std::string egl_error_name(EGLint error) {
  switch (error) {
    case EGL_SUCCESS: return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
    case EGL_BAD_CURRENT_SURFACE: return "EGL_BAD_CURRENT_SURFACE";
    case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
    case EGL_BAD_NATIVE_PIXMAP: return "EGL_BAD_NATIVE_PIXMAP";
    case EGL_BAD_NATIVE_WINDOW: return "EGL_BAD_NATIVE_WINDOW";
    case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
    case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
    case EGL_CONTEXT_LOST: return "EGL_CONTEXT_LOST";
    default: return fmt::format("EGL error 0x{:x}", error);
  }
}

// The render side's own X connection to a display, opened on first need and
// kept for the process: an EGL display initialised on a connection that was
// closed would be handed out again for a new connection at the same address.
void* shared_x_display(const std::string& name) {
  static std::mutex mutex;
  static std::vector<std::pair<std::string, void*>> connections;
  std::lock_guard lock(mutex);
  for (const auto& [opened, display] : connections)
    if (opened == name) return display;
  void* display = x11::open_display(name);
  if (display == nullptr) return nullptr;
  x11::register_display(display);
  connections.emplace_back(name, display);
  return display;
}

// The EGL calls of set-up, on the render thread's own X connection or on
// the surfaceless platform; what they made is released by the destructor.
class RealEgl final : public EglPlatform {
 public:
  ~RealEgl() override {
    if (display != EGL_NO_DISPLAY) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    destroy_window_surface();
    destroy_context();
    terminate();
    close_x_display();
  }

  bool open_x_display(const std::string& name) override {
    // Errors of our own connection become values; the shell has opened
    // GTK's display by now, so ours is chained in front of GDK's handler.
    x11::install_error_handler();
    x_display = shared_x_display(name);
    if (x_display == nullptr) {
      error_ = "the X display cannot be opened";
      return false;
    }
    return true;
  }
  void close_x_display() override { x_display = nullptr; }
  bool get_display(bool headless) override {
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base") ||
        !epoxy_has_egl_extension(EGL_NO_DISPLAY, headless ? "EGL_MESA_platform_surfaceless" : "EGL_EXT_platform_x11")) {
      error_ = headless ? "EGL has no surfaceless platform" : "EGL has no X11 platform";
      return false;
    }
    // The EXT entry point: libepoxy aborts on the core one when the client
    // library's version is older than 1.5.
    display = headless ? eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                       : eglGetPlatformDisplayEXT(EGL_PLATFORM_X11_KHR, x_display, nullptr);
    return display != EGL_NO_DISPLAY || fail();
  }
  bool initialize() override {
    EGLint major = 0, minor = 0;
    if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
      fail();
      display = EGL_NO_DISPLAY;
      return false;
    }
    return true;
  }
  // EGL keeps one display per native display for the whole process, and the
  // render connection is kept as long (shared_x_display), so neither is ever
  // terminated: another device may be using it, and Mesa's terminate on X11
  // leaves allocations behind.
  void terminate() override { display = EGL_NO_DISPLAY; }
  bool bind_opengl() override { return eglBindAPI(EGL_OPENGL_API) == EGL_TRUE || fail(); }
  bool create_context() override {
    if (!epoxy_has_egl_extension(display, "EGL_KHR_no_config_context") ||
        !epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context")) {
      error_ = "EGL cannot make a context without a surface";
      return false;
    }
    context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, CONTEXT_ATTRIBUTES.data());
    return context != EGL_NO_CONTEXT || fail();
  }
  void destroy_context() override {
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    context = EGL_NO_CONTEXT;
  }
  bool make_current_without_surface() override {
    return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE || fail();
  }
  bool choose_window_config() override {
    // A window whose back buffer survives the swap lets a partial frame copy
    // only what changed; any 8-bit window will do when none does.
    EGLint count = 0;
    for (const EGLint surface_type : {EGL_WINDOW_BIT | EGL_SWAP_BEHAVIOR_PRESERVED_BIT, EGL_WINDOW_BIT}) {
      const std::array<EGLint, 13> attributes = {
          EGL_SURFACE_TYPE, surface_type, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
          EGL_GREEN_SIZE,   8,            EGL_BLUE_SIZE,       8,              EGL_ALPHA_SIZE, 0, EGL_NONE};
      if (eglChooseConfig(display, attributes.data(), &config, 1, &count) != EGL_TRUE) return fail();
      if (count > 0) break;
    }
    if (count == 0) {
      error_ = "no EGL configuration for an 8-bit RGB window";
      return false;
    }
    return true;
  }
  bool create_window_surface(unsigned long xid) override {
    if (x_display == nullptr) {
      error_ = "no X connection";
      return false;
    }
    // Mesa's software path dereferences what it asks of the window without
    // checking the reply, so a window id that names no window must not get
    // that far: asked here first, the X error comes back as a value.
    std::uint32_t width = 0, height = 0;
    bool exists = x11::window_size(x_display, xid, width, height);
    if (auto x_error = x11::sync_and_take_error(x_display); x_error || !exists) {
      error_ = fmt::format("no window 0x{:x} (X error {})", xid, x_error ? x_error->error_code : 0);
      return false;
    }
    window = xid;
    surface = eglCreatePlatformWindowSurfaceEXT(display, config, &window, nullptr);
    // A window that does not exist (or went) is an X error on our connection.
    auto x_error = x11::sync_and_take_error(x_display);
    if (surface == EGL_NO_SURFACE) return fail();
    if (x_error) {
      error_ = fmt::format("X error {} on window 0x{:x}", x_error->error_code, xid);
      destroy_window_surface();
      return false;
    }
    return true;
  }
  void destroy_window_surface() override {
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    surface = EGL_NO_SURFACE;
  }
  bool make_current_with_surface() override {
    return eglMakeCurrent(display, surface, surface, context) == EGL_TRUE || fail();
  }
  SwapResult swap_buffers() override {
    if (eglSwapBuffers(display, surface) == EGL_TRUE) return SwapResult::Presented;
    const EGLint error = eglGetError();
    error_ = egl_error_name(error);
    // A swap on a window that went leaves X errors on our connection: they
    // belong to this swap, not to whatever asks the connection next.
    if (x_display != nullptr) x11::sync_and_take_error(x_display);
    switch (error) {
      case EGL_BAD_SURFACE:
      case EGL_BAD_NATIVE_WINDOW: return SwapResult::SurfaceLost;
      case EGL_CONTEXT_LOST: return SwapResult::ContextLost;
      default: return SwapResult::Failed;
    }
  }
  std::string last_error() override { return std::exchange(error_, ""); }

  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  EGLConfig config = nullptr;
  void* x_display = nullptr;
  unsigned long window = 0;

 private:
  bool fail() {
    error_ = egl_error_name(eglGetError());
    return false;
  }
  std::string error_;
};

class GlDevice final : public Device {
 public:
  explicit GlDevice(std::unique_ptr<RealEgl> egl) : egl_(std::move(egl)) {
    glGenVertexArrays(1, &quad_vao_);
    glGenVertexArrays(1, &empty_vao_);
    glBindVertexArray(quad_vao_);
    for (GLuint location = 0; location < 3; ++location) glEnableVertexAttribArray(location);
    glBindVertexArray(0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    GLint max_edge = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_edge);
    capabilities_.hdr = true;
    capabilities_.bloom_format = TextureFormat::Rg11B10Float;
    capabilities_.copy_to_surface = true;
    // Without a window the surface is one texture, which keeps what it got
    // until configured again; a window's answer comes from EGL.
    capabilities_.surface_preserved = true;
    capabilities_.surface_formats = {TextureFormat::Rgba8Unorm};
    capabilities_.max_texture_edge = std::min(static_cast<std::uint32_t>(std::max(max_edge, 0)),
                                              DEFAULT_TEXTURE_EDGE_LIMIT);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    renderer_ = renderer != nullptr ? renderer : "";
  }

  // The window's surface, made current with the context; its size as EGL
  // sees it (the toolkit's numbers differ under GDK_SCALE).
  std::expected<std::array<std::uint32_t, 2>, GpuError> attach_window(unsigned long window) {
    if (egl_->x_display == nullptr || windowed_)
      return std::unexpected(GpuError{std::string(setup_failure_message(SetupFailure::Surface))});
    TESSARY_TRY(run_attach_window(*egl_, window));
    windowed_ = true;
    const int interval = set_up_window_surface();
    log::get(LOG_TARGET)->info("swap interval {} on {}: {}", interval, renderer_,
                               interval == 0 ? "a software rasteriser, where waiting for a refresh only adds latency"
                                             : "a GPU with a display refresh to wait for");
    EGLint width = 0, height = 0;
    eglQuerySurface(egl_->display, egl_->surface, EGL_WIDTH, &width);
    eglQuerySurface(egl_->display, egl_->surface, EGL_HEIGHT, &height);
    std::array<std::uint32_t, 2> size{static_cast<std::uint32_t>(std::max(width, 0)),
                                      static_cast<std::uint32_t>(std::max(height, 0))};
    configure_surface(std::max(size[0], 1u), std::max(size[1], 1u));
    return size;
  }

  ~GlDevice() override {
    surface_texture_.reset();
    glDeleteVertexArrays(1, &quad_vao_);
    glDeleteVertexArrays(1, &empty_vao_);
    // The EGL objects go with egl_.
  }

  Capabilities capabilities() const override { return capabilities_; }

  std::unique_ptr<Buffer> create_buffer(const BufferDesc& desc) override { return std::make_unique<GlBuffer>(desc); }
  std::unique_ptr<Texture> create_texture(const TextureDesc& desc) override {
    return std::make_unique<GlTexture>(desc, false);
  }
  std::unique_ptr<Sampler> create_sampler(const SamplerDesc& desc) override {
    return std::make_unique<GlSampler>(desc);
  }
  std::unique_ptr<BindGroupLayout> create_bind_group_layout(BindGroupLayoutDesc desc) override {
    return std::make_unique<BindGroupLayout>(std::move(desc));
  }
  std::unique_ptr<BindGroup> create_bind_group(BindGroupDesc desc) override {
    return std::make_unique<BindGroup>(std::move(desc));
  }
  std::unique_ptr<Pipeline> create_pipeline(const PipelineDesc& desc) override {
    return std::make_unique<GlPipeline>(desc);
  }

  void write_buffer(const Buffer& buffer, std::uint64_t offset, std::span<const std::byte> data) override {
    if (!TESSARY_PRECONDITION(offset + data.size() <= buffer.size(), LOG_TARGET)) return;
    if (data.empty()) return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, static_cast<const GlBuffer&>(buffer).name);
    glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(data.size()),
                    data.data());
  }

  void write_texture(const Texture& texture, Rect region, std::span<const std::byte> data,
                     std::uint32_t bytes_per_row) override {
    const auto& t = static_cast<const GlTexture&>(texture);
    std::uint32_t texel = bytes_per_texel(t.format());
    if (!TESSARY_PRECONDITION(!t.window && region.x + region.width <= t.width() &&
                                  region.y + region.height <= t.height() && bytes_per_row % texel == 0 &&
                                  bytes_per_row >= region.width * texel &&
                                  (region.height == 0 ||
                                   data.size() >= std::size_t{bytes_per_row} * (region.height - 1) +
                                                      std::size_t{region.width} * texel),
                              LOG_TARGET))
      return;
    if (region.width == 0 || region.height == 0) return;
    std::vector<std::byte> flipped;
    const std::byte* rows = data.data();
    if (t.bottom_up) {
      flipped.resize(std::size_t{bytes_per_row} * region.height);
      for (std::uint32_t y = 0; y < region.height; ++y)
        std::memcpy(flipped.data() + std::size_t{y} * bytes_per_row,
                    data.data() + std::size_t{region.height - 1 - y} * bytes_per_row,
                    std::size_t{region.width} * texel);
      rows = flipped.data();
    }
    Rect s = t.storage(region);
    GlFormat f = gl_format(t.format());
    glBindTexture(GL_TEXTURE_2D, t.name);
    // Rows of single bytes are not 4-aligned (the atlas's glyph bitmaps).
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(bytes_per_row / texel));
    glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(s.x), static_cast<GLint>(s.y),
                    static_cast<GLsizei>(s.width), static_cast<GLsizei>(s.height), f.format, f.type, rows);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }

  void begin_pass(const RenderPassDesc& desc) override {
    if (!TESSARY_PRECONDITION(desc.target != nullptr && !in_pass_, LOG_TARGET)) return;
    const auto& target = static_cast<const GlTexture&>(*desc.target);
    in_pass_ = true;
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, static_cast<GLsizei>(target.width()), static_cast<GLsizei>(target.height()));
    // A clear obeys the scissor in GL; a pass's load never does.
    glDisable(GL_SCISSOR_TEST);
    if (desc.clear) {
      glClearColor(static_cast<GLfloat>(desc.clear->r), static_cast<GLfloat>(desc.clear->g),
                   static_cast<GLfloat>(desc.clear->b), static_cast<GLfloat>(desc.clear->a));
      glClear(GL_COLOR_BUFFER_BIT);
    }
    if (desc.scissor) {
      Rect s = target.storage(*desc.scissor);
      glEnable(GL_SCISSOR_TEST);
      glScissor(static_cast<GLint>(s.x), static_cast<GLint>(s.y), static_cast<GLsizei>(s.width),
                static_cast<GLsizei>(s.height));
    }
  }

  void draw_indexed(const Pipeline& pipeline, const BindGroup& group, const IndexedDraw& draw) override {
    if (!TESSARY_PRECONDITION(in_pass_ && draw.vertices != nullptr && draw.indices != nullptr, LOG_TARGET)) return;
    if (draw.index_count == 0 || !prepare(pipeline, group)) return;
    glBindVertexArray(quad_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<const GlBuffer&>(*draw.vertices).name);
    constexpr GLsizei stride = 32;
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(16));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<const GlBuffer&>(*draw.indices).name);
    const auto first = static_cast<std::uintptr_t>(draw.first_index) * sizeof(GLuint);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(draw.index_count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(first));
    glBindVertexArray(0);
  }

  void draw_triangle(const Pipeline& pipeline, const BindGroup& group) override {
    if (!TESSARY_PRECONDITION(in_pass_, LOG_TARGET)) return;
    if (!prepare(pipeline, group)) return;
    // The core profile draws nothing without a vertex array bound, even
    // when the program reads no attribute.
    glBindVertexArray(empty_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
  }

  void end_pass() override {
    if (!TESSARY_PRECONDITION(in_pass_, LOG_TARGET)) return;
    in_pass_ = false;
    glDisable(GL_SCISSOR_TEST);
    check_errors("render pass");
  }

  void copy_texture(const Texture& source, Rect region, const Texture& destination, std::uint32_t to_x,
                    std::uint32_t to_y) override {
    const auto& src = static_cast<const GlTexture&>(source);
    const auto& dst = static_cast<const GlTexture&>(destination);
    if (!TESSARY_PRECONDITION(!in_pass_ && src.format() == dst.format() &&
                                  region.x + region.width <= src.width() &&
                                  region.y + region.height <= src.height() && to_x + region.width <= dst.width() &&
                                  to_y + region.height <= dst.height(),
                              LOG_TARGET))
      return;
    Rect from = src.storage(region);
    Rect to = dst.storage({to_x, to_y, region.width, region.height});
    glBindFramebuffer(GL_READ_FRAMEBUFFER, src.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dst.fbo);
    // A blit obeys the scissor too; a copy never does.
    glDisable(GL_SCISSOR_TEST);
    if (src.bottom_up == dst.bottom_up) {
      glBlitFramebuffer(GLint(from.x), GLint(from.y), GLint(from.x + from.width), GLint(from.y + from.height),
                        GLint(to.x), GLint(to.y), GLint(to.x + to.width), GLint(to.y + to.height),
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
      // The two keep their rows in opposite orders: turn the copy over.
      glBlitFramebuffer(GLint(from.x), GLint(from.y), GLint(from.x + from.width), GLint(from.y + from.height),
                        GLint(to.x), GLint(to.y + to.height), GLint(to.x + to.width), GLint(to.y),
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    check_errors("texture copy");
  }

  void configure_surface(std::uint32_t width, std::uint32_t height) override {
    if (windowed_ && surface_lost_) remake_window_surface();
    surface_texture_.reset();
    TextureDesc desc{"surface", width, height, TextureFormat::Rgba8Unorm,
                     TEXTURE_RENDER_TARGET | TEXTURE_COPY_DST | TEXTURE_COPY_SRC};
    surface_texture_ = std::make_unique<GlTexture>(desc, windowed_);
  }

  SurfaceFrame acquire() override {
    if (!surface_texture_) return {SurfaceStatus::Outdated, nullptr};
    if (surface_lost_) return {SurfaceStatus::Lost, nullptr};
    if (windowed_) {
      std::uint32_t width = 0, height = 0;
      if (!x11::window_size(egl_->x_display, egl_->window, width, height)) {
        // The window went: its X error is this answer, not one for later,
        // and nothing is swapped onto it until configuring makes the
        // surface again.
        x11::sync_and_take_error(egl_->x_display);
        surface_lost_ = true;
        return {SurfaceStatus::Lost, nullptr};
      }
      if (width == 0 || height == 0) return {SurfaceStatus::Occluded, nullptr};
      if (width != surface_texture_->width() || height != surface_texture_->height())
        return {SurfaceStatus::Outdated, nullptr};
    }
    return {SurfaceStatus::Ok, surface_texture_.get()};
  }

  bool present() override {
    if (!windowed_) {
      glFlush();
      return true;
    }
    if (surface_lost_) return false;
    if (!run_swap(*egl_)) surface_lost_ = true;
    return !surface_lost_;
  }

  std::expected<std::vector<std::byte>, GpuError> read_texture(const Texture& texture) override {
    const auto& t = static_cast<const GlTexture&>(texture);
    GlFormat f = gl_format(t.format());
    std::uint32_t texel = bytes_per_texel(t.format());
    std::size_t row = std::size_t{t.width()} * texel;
    std::vector<std::byte> pixels(row * t.height());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
    glReadBuffer(t.window ? GL_BACK : GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(t.width()), GLsizei(t.height()), f.format, f.type, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (GLenum error = glGetError(); error != GL_NO_ERROR)
      return std::unexpected(GpuError{fmt::format("reading {} back failed (GL error 0x{:x})", t.label(), error)});
    if (t.bottom_up) flip_rows(pixels, row, t.height());
    return pixels;
  }

 private:
  // The one place where rows read from a rendered texture turn top-down.
  static void flip_rows(std::vector<std::byte>& pixels, std::size_t row, std::uint32_t height) {
    for (std::uint32_t y = 0; y < height / 2; ++y)
      std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(y * row),
                       pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                       pixels.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
  }

  bool prepare(const Pipeline& pipeline, const BindGroup& group) {
    const auto& p = static_cast<const GlPipeline&>(pipeline);
    if (p.program == 0) return false;
    glUseProgram(p.program);
    const PipelineDesc& desc = p.desc();
    if (desc.blend) {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(gl_factor(desc.blend->color.src), gl_factor(desc.blend->color.dst),
                          gl_factor(desc.blend->alpha.src), gl_factor(desc.blend->alpha.dst));
      glBlendEquationSeparate(gl_equation(desc.blend->color.operation), gl_equation(desc.blend->alpha.operation));
    } else {
      glDisable(GL_BLEND);
    }
    GLuint sampler = 0;
    for (const BindGroupEntry& entry : group.entries())
      if (entry.sampler != nullptr) sampler = static_cast<const GlSampler&>(*entry.sampler).name;
    for (const BindGroupEntry& entry : group.entries()) {
      if (entry.buffer != nullptr) {
        glBindBufferBase(GL_UNIFORM_BUFFER, entry.binding, static_cast<const GlBuffer&>(*entry.buffer).name);
      } else if (entry.texture != nullptr) {
        // A texture binding and the group's sampler make one sampler2D,
        // on the unit numbered like the texture's binding.
        glActiveTexture(GL_TEXTURE0 + entry.binding);
        glBindTexture(GL_TEXTURE_2D, static_cast<const GlTexture&>(*entry.texture).name);
        glBindSampler(entry.binding, sampler);
      }
    }
    glActiveTexture(GL_TEXTURE0);
    return true;
  }

  void check_errors(std::string_view what) {
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    while (glGetError() != GL_NO_ERROR) {
    }
    log::get(LOG_TARGET)->error("GL error 0x{:x} after a {}", error, what);
    // Debug builds stop here, so a test that provokes an error fails.
    (void)TESSARY_PRECONDITION(error == GL_NO_ERROR, LOG_TARGET);
  }

  // What a window surface needs once made current, at attach and when it
  // is made again; answers the swap interval.
  int set_up_window_surface() {
    // A context first made current without a surface starts with no draw
    // or read buffer; the window's back buffer is what frames draw into.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    const int interval = swap_interval_for(renderer_);
    eglSwapInterval(egl_->display, interval);
    capabilities_.surface_preserved =
        eglSurfaceAttrib(egl_->display, egl_->surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) == EGL_TRUE;
    if (!capabilities_.surface_preserved) eglGetError();  // not offered: whole frames are copied
    return interval;
  }

  // A lost window surface made again on the same window. Until that works
  // (the window itself went) the device draws nowhere and acquire answers
  // Lost; the failure is logged once per loss.
  void remake_window_surface() {
    if (auto remade = run_remake_window_surface(*egl_, egl_->window); !remade) {
      if (!remake_failure_logged_)
        log::get(LOG_TARGET)->warn("the window surface cannot be made again: {}", remade.error().message);
      remake_failure_logged_ = true;
      return;
    }
    surface_lost_ = false;
    remake_failure_logged_ = false;
    set_up_window_surface();
    log::get(LOG_TARGET)->info("the window surface was made again");
  }

  std::unique_ptr<RealEgl> egl_;
  Capabilities capabilities_;
  std::string renderer_;
  GLuint quad_vao_ = 0;
  GLuint empty_vao_ = 0;
  bool in_pass_ = false;
  bool windowed_ = false;      // attached to a window: frames go to its surface
  bool surface_lost_ = false;  // the window surface went and is not made again yet
  bool remake_failure_logged_ = false;
  std::unique_ptr<GlTexture> surface_texture_;
};

}  // namespace

int swap_interval_for(std::string_view gl_renderer) {
  bool software = gl_renderer.find("llvmpipe") != std::string_view::npos ||
                  gl_renderer.find("softpipe") != std::string_view::npos;
  return software ? 0 : 1;
}

std::vector<UniformBlockLayout> uniform_blocks(const Pipeline& pipeline) {
  GLuint program = static_cast<const GlPipeline&>(pipeline).program;
  std::vector<UniformBlockLayout> blocks;
  if (program == 0) return blocks;
  GLint block_count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &block_count);
  for (GLuint block = 0; block < static_cast<GLuint>(block_count); ++block) {
    std::array<char, 256> name{};
    glGetActiveUniformBlockName(program, block, GLsizei(name.size()), nullptr, name.data());
    UniformBlockLayout layout{name.data(), 0, {}};
    glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_DATA_SIZE, &layout.size);
    GLint member_count = 0;
    glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_ACTIVE_UNIFORMS, &member_count);
    std::vector<GLint> indices(static_cast<std::size_t>(member_count));
    glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_ACTIVE_UNIFORM_INDICES, indices.data());
    for (GLint index : indices) {
      auto member = static_cast<GLuint>(index);
      std::array<char, 256> member_name{};
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(program, member, GLsizei(member_name.size()), nullptr, &size, &type, member_name.data());
      GLint offset = -1;
      glGetActiveUniformsiv(program, 1, &member, GL_UNIFORM_OFFSET, &offset);
      layout.members.push_back({member_name.data(), offset});
    }
    blocks.push_back(std::move(layout));
  }
  return blocks;
}

void finish_gpu_work() { glFinish(); }

std::uint32_t take_gl_error() {
  GLenum first = glGetError();
  if (first != GL_NO_ERROR)
    while (glGetError() != GL_NO_ERROR) {
    }
  return first;
}

std::string gl_renderer_name() {
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return renderer != nullptr ? renderer : "";
}

std::expected<std::unique_ptr<Device>, GpuError> bring_up_device(const std::optional<std::string>& x_display) {
  auto egl = std::make_unique<RealEgl>();
  TESSARY_TRY(run_bring_up(*egl, x_display));
  return std::make_unique<GlDevice>(std::move(egl));
}

std::expected<std::array<std::uint32_t, 2>, GpuError> attach_window(Device& device, unsigned long window) {
  return static_cast<GlDevice&>(device).attach_window(window);
}

std::expected<std::unique_ptr<Device>, GpuError> create_headless_device(std::uint32_t width, std::uint32_t height) {
  auto device = TESSARY_TRY(bring_up_device(std::nullopt));
  device->configure_surface(width, height);
  return device;
}

std::expected<std::unique_ptr<Device>, GpuError> create_x11_device(const std::string& display_name,
                                                                   unsigned long window) {
  auto device = TESSARY_TRY(bring_up_device(display_name));
  TESSARY_TRY(attach_window(*device, window));
  return device;
}

}  // namespace tessary::gpu
