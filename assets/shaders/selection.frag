#version 330 core
// Rounded rectangles, filled or outlined, coloured by a multi-stop gradient
// in diagonal bands fixed to the screen and moved by the phase. colour.rg
// are the corner radius as fractions of the quad's width and height,
// colour.b the stroke width as a fraction of its height (0 fills).
const int MAX_STOPS = 8;
const float OUTLINED_FILL_AMOUNT = 0.3;

layout(std140) uniform SelectionParams {
  vec4 colors[MAX_STOPS];
  uint num_stops;
  float content_left;
  float content_width;
  float phase;
};

layout(origin_upper_left) in vec4 gl_FragCoord;
in vec2 uv;
in vec4 color;
layout(location = 0) out vec4 frag_color;

vec4 sample_gradient(float t) {
  int n = int(num_stops);
  if (n <= 1) {
    return colors[0];
  }
  float s = clamp(t, 0.0, 1.0) * float(n - 1);
  float i = floor(s);
  float f = s - i;
  int i0 = min(int(i), n - 1);
  int i1 = min(int(i) + 1, n - 1);
  return mix(colors[i0], colors[i1], f);
}

void main() {
  float ratio_x = color.r;
  float ratio_y = color.g;
  float stroke = color.b;
  float dist_x = min(uv.x, 1.0 - uv.x);
  float dist_y = min(uv.y, 1.0 - uv.y);
  float u = clamp(1.0 - dist_x / ratio_x, 0.0, 1.0);
  float v = clamp(1.0 - dist_y / ratio_y, 0.0, 1.0);
  float corner = length(vec2(u, v));
  float aa = fwidth(corner);
  float mask = 1.0 - smoothstep(1.0 - aa, 1.0, corner);
  if (stroke > 0.0) {
    float stroke_x = stroke * ratio_x / ratio_y;
    float iu = clamp(1.0 - (dist_x - stroke_x) / ratio_x, 0.0, 1.0);
    float iv = clamp(1.0 - (dist_y - stroke) / ratio_y, 0.0, 1.0);
    float inner = 1.0 - smoothstep(1.0 - aa, 1.0, length(vec2(iu, iv)));
    mask = mask - inner * (1.0 - OUTLINED_FILL_AMOUNT);
  }
  float gx = (gl_FragCoord.x - content_left) / content_width;
  float gy = gl_FragCoord.y / (content_width * 2.0);
  float t = fract(gx + gy + phase);
  vec4 g = sample_gradient(t);
  frag_color = vec4(g.rgb, g.a * mask);
}
