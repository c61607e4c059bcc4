#pragma once
// The GLSL sources of the window's programs, embedded at build time from
// assets/shaders, and how each program is put together and bound.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/gpu/gpu_types.h"

namespace tessary::gpu::gl {

enum class ShaderFile : std::uint8_t {
  Noise, QuadVert, FullscreenVert, Solid, Glow, Bullet, Particle, Scrollbar, Text, Paper, Selection, Blit,
  Tonemap, Bloom,
};

std::string_view shader_file(ShaderFile file);

// One binding of a program: the binding number the renderer's bind groups
// use and the GLSL name it has (a uniform block or a sampler2D). Sampler
// bindings have no GLSL object of their own: every texture of a group is
// sampled with the group's sampler.
struct ProgramBinding {
  std::uint32_t binding;
  BindingKind kind;
  std::string_view name;
};

struct ProgramSource {
  ShaderFile vertex;
  ShaderFile fragment;
  bool noise;               // the shared noise text goes in before the fragment program
  std::string_view define;  // a macro defined for the fragment stage, or empty
  std::span<const ProgramBinding> bindings;
};

const ProgramSource& program_source(Program program);

// The text GL compiles: the file's `#version` line, the define, the noise
// text when asked, then the rest of the file.
std::string assemble_stage(ShaderFile file, std::string_view define, bool noise);

}  // namespace tessary::gpu::gl
