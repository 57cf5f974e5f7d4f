// A tone over plain drawing: w blends from the colour to its luminance times the tone's colour.
uniform sampler2D uTex;
// Unit 1: the slot's alpha texture, else one opaque white texel. Its alpha
// scales the texel's own, which the frames of an alpha slot keep opaque.
uniform sampler2D uTex2;
uniform vec4 uColorTone;
varying vec2 vTc;
varying vec4 vColor;

void main() {
  vec4 c = texture2D(uTex, vTc);
  c.a *= texture2D(uTex2, vTc).a;
  c *= vColor;
  float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  vec3 toned = clamp(vec3(grey) * uColorTone.rgb, 0.0, 1.0);
  gl_FragColor = vec4(mix(c.rgb, toned, uColorTone.w), c.a);
}
