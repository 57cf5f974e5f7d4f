// Grey movie frames: the luma alone (the Y plane, the top two thirds of the texture).
uniform sampler2D uTex;
varying vec2 vTc;
varying vec4 vColor;

void main() {
  float y = texture2D(uTex, vTc).r;
  gl_FragColor = vec4(y, y, y, 1.0) * vColor;
}
