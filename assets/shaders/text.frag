#version 330 core
// Glyph coverage from the atlas, with the caret's specular light on the
// glyph edges and ink lost in the valleys of the noise. Straight alpha.
layout(std140) uniform LightParams {
  vec2 cursor_pos;
  float light_radius;
  float intensity;
  float atlas_size;
  float specular_power;
  float tint_r;
  float tint_g;
  float tint_b;
  float scroll_offset;
  float scale_factor;
  float ink_strike_depth;
  float ink_roughness;
  float jump_fade;
  float _pad1;
  float _pad2;
};

uniform sampler2D atlas;

in vec2 uv;
in vec4 color;
in vec2 world_pos;
layout(location = 0) out vec4 frag_color;

void main() {
  float a = texture(atlas, uv).r;
  if (a < 0.01) {
    frag_color = vec4(0.0);
    return;
  }
  vec3 rgb = color.rgb;
  float alpha = color.a * a;

  vec2 to_light = cursor_pos - world_pos;
  float dist2 = dot(to_light, to_light);
  if (dist2 < light_radius * light_radius) {
    float ts = 1.0 / atlas_size;
    float left = texture(atlas, uv - vec2(ts, 0.0)).r;
    float right = texture(atlas, uv + vec2(ts, 0.0)).r;
    float up = texture(atlas, uv - vec2(0.0, ts)).r;
    float down = texture(atlas, uv + vec2(0.0, ts)).r;
    vec2 gradient = vec2(right - left, down - up);
    float g = length(gradient);
    float edge = smoothstep(0.02, 0.15, g);
    if (edge > 0.001) {
      float dist = sqrt(dist2);
      vec2 normal = -gradient / max(g, 0.001);
      vec2 direction = to_light / max(dist, 0.001);
      float falloff = dist / light_radius;
      float specular = pow(max(dot(normal, direction), 0.0), specular_power) * exp(-4.0 * falloff * falloff) *
                       intensity * edge;
      rgb = mix(rgb, vec3(tint_r, tint_g, tint_b), specular);
    }
  }

  if (ink_roughness > 0.0) {
    float n = noise_channel(world_pos / scale_factor, 0u);
    float valley = max(-n, 0.0);
    float gap = max(valley - ink_strike_depth, 0.0);
    float loss = gap * ink_roughness;
    alpha = alpha * (1.0 - loss);
    rgb = rgb - vec3(0.4 * loss);
  }

  frag_color = vec4(rgb, alpha * jump_fade);
}
