#version 330 core
uniform sampler2D source;
in vec2 uv;
layout(location = 0) out vec4 frag_color;

void main() {
  frag_color = texture(source, uv);
}
