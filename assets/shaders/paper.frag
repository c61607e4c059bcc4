#version 330 core
// The page: background with grain fixed to logical document pixels (it
// scrolls with the text) and a vignette towards the window's edges.
layout(std140) uniform PaperParams {
  vec4 background;
  vec2 viewport_size;
  float scroll_offset;
  float intensity;
  float scale_factor;
  float vignette_strength;
  vec2 _pad;
  vec4 vignette_color;
};

// The renderer counts pixels from the top; GL from the bottom.
layout(origin_upper_left) in vec4 gl_FragCoord;
layout(location = 0) out vec4 frag_color;

void main() {
  vec2 pixel = gl_FragCoord.xy;
  vec2 logical = pixel / scale_factor;
  vec2 scrolled = vec2(logical.x, logical.y + scroll_offset / scale_factor);
  vec3 ground = background.rgb + noise3(scrolled) * intensity;
  vec2 c = pixel / viewport_size - vec2(0.5);
  float d2 = dot(c, c) * 4.0;
  float weight = min(vignette_strength * d2, 1.0);
  frag_color = vec4(mix(ground, vignette_color.rgb, weight), 1.0);
}
