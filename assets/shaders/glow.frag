#version 330 core
// A soft round spot, premultiplied.
in vec2 uv;
in vec4 color;
layout(location = 0) out vec4 frag_color;

void main() {
  float d = distance(uv, vec2(0.5));
  float falloff = exp(-8.0 * d * d);
  float i = color.a * falloff;
  frag_color = vec4(color.rgb * i, i);
}
