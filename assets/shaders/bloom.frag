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
// The way up samples a level of half the size at quarter-texel places, where
// no fewer bilinear taps give these weights.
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

#if !defined(BLOOM_UPSAMPLE)
// The same tent on the way down, in fewer taps. A level is its parent
// halved (integer halving), so along an axis where the parent is even each
// level texel centre lies on the edge between two parent texels, and the
// tent's three taps weigh the four parent texels around it 1-3-3-1 (over 8).
// Two bilinear taps three quarters of a parent texel either side weigh them
// the same: 1:3 and 3:1, half each. Along an odd axis the three taps stay.
void tent_axis(int parent, float texel, out vec3 offset, out vec3 weight, out int taps) {
  if ((parent & 1) == 0) {
    offset = vec3(-0.75, 0.75, 0.0) * texel;
    weight = vec3(0.5, 0.5, 0.0);
    taps = 2;
  } else {
    offset = vec3(-1.0, 0.0, 1.0) * texel;
    weight = vec3(0.25, 0.5, 0.25);
    taps = 3;
  }
}

vec4 down_sample(vec2 at) {
  ivec2 size = textureSize(source, 0);
  vec2 texel = 1.0 / vec2(size);
  if ((size.x & 1) == 0 && (size.y & 1) == 0) {
    // The common case, unrolled: four taps instead of nine.
    vec2 d = 0.75 * texel;
    vec4 sum = texture(source, at + vec2(-d.x, -d.y));
    sum += texture(source, at + vec2(d.x, -d.y));
    sum += texture(source, at + vec2(-d.x, d.y));
    sum += texture(source, at + vec2(d.x, d.y));
    return sum * 0.25;
  }
  vec3 ox, wx, oy, wy;
  int nx, ny;
  tent_axis(size.x, texel.x, ox, wx, nx);
  tent_axis(size.y, texel.y, oy, wy, ny);
  vec4 sum = vec4(0.0);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) sum += texture(source, at + vec2(ox[i], oy[j])) * (wx[i] * wy[j]);
  return sum;
}
#endif

void main() {
#if defined(BLOOM_THRESHOLD)
  vec4 c = down_sample(uv);
  float brightness = max(c.r, max(c.g, c.b));
  float soft = max(brightness - threshold, 0.0);
  float contribution = soft / max(brightness, 0.001);
  frag_color = vec4(c.rgb * contribution, 1.0);
#elif defined(BLOOM_BLUR)
  frag_color = down_sample(uv);
#else
  frag_color = texture(base, uv) + tent_sample(uv);
#endif
}
