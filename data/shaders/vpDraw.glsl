// Positions through the projection slot; texel coordinates to 0..1 by the bound texture's size.
uniform vec4 uST;
uniform vec2 uTcScale;
attribute vec3 aPos;
attribute vec2 aTc;
attribute vec4 aColor;
attribute vec2 aRef;
varying vec2 vTc;
varying vec4 vColor;
varying vec2 vRef;

void main() {
  gl_Position = vec4(aPos.x * uST.x + uST.z, aPos.y * uST.y + uST.w, 0.0, 1.0);
  vTc = aTc * uTcScale;
  vRef = aRef * uTcScale;
  vColor = aColor;
}
