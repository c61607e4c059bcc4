#version 330 core
// A stadium (a rounded box with fully rounded ends) from its distance field.
// uv holds the offset from the quad's centre in px; colour holds
// (luminance, alpha, half width, half height).
in vec2 uv;
in vec4 color;
layout(location = 0) out vec4 frag_color;

float sd_round_box(vec2 p, vec2 half_size, float radius) {
  vec2 q = abs(p) - half_size + vec2(radius);
  return length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - radius;
}

void main() {
  vec2 half_size = color.zw;
  float radius = min(half_size.x, half_size.y);
  float d = sd_round_box(uv, half_size, radius);
  float aa = max(fwidth(d), 0.0001);
  float mask = 1.0 - smoothstep(-aa, aa, d);
  frag_color = vec4(vec3(color.x), color.y * mask);
}
