#version 330 core
in vec2 uv;
in vec4 color;
layout(location = 0) out vec4 frag_color;

void main() {
  frag_color = color;
}
