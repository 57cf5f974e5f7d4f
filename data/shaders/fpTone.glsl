// A tone over plain drawing: w blends from the colour to its luminance times the tone's colour.
uniform sampler2D uTex;
uniform vec4 uColorTone;
varying vec2 vTc;
varying vec4 vColor;

void main() {
  vec4 c = texture2D(uTex, vTc) * vColor;
  float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  vec3 toned = clamp(vec3(grey) * uColorTone.rgb, 0.0, 1.0);
  gl_FragColor = vec4(mix(c.rgb, toned, uColorTone.w), c.a);
}
