#version 330 core
// An antialiased disc filling the quad, premultiplied.
in vec2 uv;
in vec4 color;
layout(location = 0) out vec4 frag_color;

void main() {
  float d = 2.0 * distance(uv, vec2(0.5));
  float e = fwidth(d);
  float alpha = color.a * (1.0 - smoothstep(1.0 - e, 1.0, d));
  frag_color = vec4(color.rgb * alpha, alpha);
}
