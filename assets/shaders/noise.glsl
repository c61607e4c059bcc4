// Integer hash noise shared by the text and paper programs: one value per
// whole pixel, so grain and ink texture stay fixed to the document.
uint hash(uint v) {
  uint x = v;
  x = x ^ (x >> 17u);
  x = x * 0xed5ad4bbu;
  x = x ^ (x >> 11u);
  x = x * 0xac4c1b51u;
  x = x ^ (x >> 15u);
  return x;
}

float noise_channel(vec2 p, uint seed) {
  uint ix = uint(int(floor(p.x)));
  uint iy = uint(int(floor(p.y)));
  uint h = hash(ix ^ hash(iy ^ seed));
  return float(h) / 4294967295.0 * 2.0 - 1.0;
}

vec3 noise3(vec2 p) {
  return vec3(noise_channel(p, 0u), noise_channel(p, 7919u), noise_channel(p, 17389u));
}
