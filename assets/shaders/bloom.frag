#version 330 core
// The bloom chain's three stages from one source: the builder defines one of
// BLOOM_THRESHOLD, BLOOM_BLUR or BLOOM_UPSAMPLE.
layout(std140) uniform BloomParams {
  float threshold;
  float _pad0;
  float _pad1;
  float _pad2;
};

uniform sampler2D source;
#ifdef BLOOM_UPSAMPLE
uniform sampler2D base;
#endif
in vec2 uv;
layout(location = 0) out vec4 frag_color;

// 3 × 3 tent: 4 in the centre, 2 at the edges, 1 at the corners, over 16.
vec4 tent_sample(vec2 at) {
  vec2 texel = 1.0 / vec2(textureSize(source, 0));
  vec4 sum = texture(source, at) * 4.0;
  sum += texture(source, at + vec2(-texel.x, 0.0)) * 2.0;
  sum += texture(source, at + vec2(texel.x, 0.0)) * 2.0;
  sum += texture(source, at + vec2(0.0, -texel.y)) * 2.0;
  sum += texture(source, at + vec2(0.0, texel.y)) * 2.0;
  sum += texture(source, at + vec2(-texel.x, -texel.y));
  sum += texture(source, at + vec2(texel.x, -texel.y));
  sum += texture(source, at + vec2(-texel.x, texel.y));
  sum += texture(source, at + vec2(texel.x, texel.y));
  return sum / 16.0;
}

void main() {
#if defined(BLOOM_THRESHOLD)
  vec4 c = tent_sample(uv);
  float brightness = max(c.r, max(c.g, c.b));
  float soft = max(brightness - threshold, 0.0);
  float contribution = soft / max(brightness, 0.001);
  frag_color = vec4(c.rgb * contribution, 1.0);
#elif defined(BLOOM_BLUR)
  frag_color = tent_sample(uv);
#else
  frag_color = texture(base, uv) + tent_sample(uv);
#endif
}
