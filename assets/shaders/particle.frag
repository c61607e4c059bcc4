#version 330 core
// A soft disc, gentler than the glow so that small particles keep some area
// above the bloom threshold; premultiplied.
in vec2 uv;
in vec4 color;
layout(location = 0) out vec4 frag_color;

void main() {
  float d = 2.0 * distance(uv, vec2(0.5));
  float falloff = clamp(1.0 - d * d, 0.0, 1.0);
  float a = color.a * falloff;
  frag_color = vec4(color.rgb * a, a);
}
