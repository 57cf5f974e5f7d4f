// Movie frames: one luminance texture holding the three I420 planes, the Y
// plane over the top two thirds, below it the U plane on the left half and
// the V plane on the right half; to RGB from the video range (luma 16 to
// 235) that VP8 frames use, as the RGB upload path converts them.
uniform sampler2D uTex;
// Unit 1: the movie's alpha texture, else one opaque white texel.
uniform sampler2D uTex2;
varying vec2 vTc;
varying vec4 vColor;

void main() {
  float y = 1.164 * (texture2D(uTex, vTc).r - 16.0 / 255.0);
  // Chroma is half size in both directions, in the bottom third.
  vec2 c = vec2(vTc.x * 0.5, 2.0 / 3.0 + vTc.y * 0.5);
  float u = texture2D(uTex, c).r - 0.5;
  float v = texture2D(uTex, c + vec2(0.5, 0.0)).r - 0.5;
  vec3 rgb = vec3(y + 1.596 * v, y - 0.392 * u - 0.813 * v, y + 2.017 * u);
  // The alpha image is the size of the Y plane alone.
  float a = texture2D(uTex2, vec2(vTc.x, vTc.y * 1.5)).a;
  gl_FragColor = vec4(clamp(rgb, 0.0, 1.0), a) * vColor;
}
