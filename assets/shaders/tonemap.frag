#version 330 core
// The HDR scene plus bloom, compressed above the shoulder so that bright
// values approach 1.0 smoothly and never exceed it.
layout(std140) uniform TonemapParams {
  float shoulder;
  float bloom_intensity;
  float _pad0;
  float _pad1;
};

uniform sampler2D hdr;
uniform sampler2D bloom;
in vec2 uv;
layout(location = 0) out vec4 frag_color;

float tonemap_channel(float x) {
  if (x <= shoulder) {
    return x;
  }
  float room = 1.0 - shoulder;
  return shoulder + room * (1.0 - exp(-(x - shoulder) / room));
}

void main() {
  vec4 scene = texture(hdr, uv);
  vec3 combined = scene.rgb + texture(bloom, uv).rgb * bloom_intensity;
  frag_color = vec4(tonemap_channel(combined.r), tonemap_channel(combined.g), tonemap_channel(combined.b), scene.a);
}
