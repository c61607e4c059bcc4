#version 330 core
// The vertex stage of every quad program: document pixels through the
// projection; the text program also gets the untransformed position.
layout(std140) uniform Uniforms {
  mat4 projection;
};

layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv_in;
layout(location = 2) in vec4 color_in;

out vec2 uv;
out vec4 color;
out vec2 world_pos;

void main() {
  gl_Position = projection * vec4(position, 0.0, 1.0);
  uv = uv_in;
  color = color_in;
  world_pos = position;
}
