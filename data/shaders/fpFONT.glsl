// Text from font sheets: the texel times the vertex colour.
uniform sampler2D uTex;
// Unit 1: the slot's alpha texture, else one opaque white texel. Its alpha
// scales the texel's own, which the frames of an alpha slot keep opaque.
uniform sampler2D uTex2;
varying vec2 vTc;
varying vec4 vColor;

void main() {
  vec4 c = texture2D(uTex, vTc);
  c.a *= texture2D(uTex2, vTc).a;
  gl_FragColor = c * vColor;
}
