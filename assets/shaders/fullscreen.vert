#version 330 core
// One triangle over the whole target, drawn from the vertex index alone.
// Rendered textures keep GL's bottom-up rows, so uv runs upward with y.
out vec2 uv;

void main() {
  float x = float((gl_VertexID & 1) * 4 - 1);
  float y = float((gl_VertexID >> 1) * 4 - 1);
  gl_Position = vec4(x, y, 0.0, 1.0);
  uv = vec2((x + 1.0) * 0.5, (y + 1.0) * 0.5);
}
