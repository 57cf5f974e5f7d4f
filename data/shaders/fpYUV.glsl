// Movie frames: luma in unit 0, chroma (U in red, V in alpha) in unit 1, to RGB.
uniform sampler2D uTex;
uniform sampler2D uTex2;
varying vec2 vTc;
varying vec4 vColor;

void main() {
  float y = texture2D(uTex, vTc).r;
  vec4 uv = texture2D(uTex2, vTc);
  float u = uv.r - 0.5;
  float v = uv.a - 0.5;
  vec3 rgb = vec3(y + 1.402 * v, y - 0.344 * u - 0.714 * v, y + 1.772 * u);
  gl_FragColor = vec4(clamp(rgb, 0.0, 1.0), 1.0) * vColor;
}
