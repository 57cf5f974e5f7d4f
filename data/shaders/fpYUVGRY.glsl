// Grey movie frames: the luma alone (the Y plane, the top two thirds of the texture).
uniform sampler2D uTex;
// Unit 1: the movie's alpha texture, else one opaque white texel.
uniform sampler2D uTex2;
varying vec2 vTc;
varying vec4 vColor;

void main() {
  float y = texture2D(uTex, vTc).r;
  // The alpha image is the size of the Y plane alone.
  float a = texture2D(uTex2, vec2(vTc.x, vTc.y * 1.5)).a;
  gl_FragColor = vec4(y, y, y, a) * vColor;
}
