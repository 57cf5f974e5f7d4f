// dxtone2, shader model 2: grey and sepia tones over plain drawing.
@model 2
@sampler gDiffuseTexture 0
@sampler gAlphaTexture 1
@vertex
// Positions through the projection (clip = position * scale + offset), the
// device's 0..1 depth to clip depth, texel coordinates to 0..1 by the size.
// The half-texel offset is not applied: this device samples texel centres
// where the pixel centres fall already.
uniform vec4 vProjection;
uniform vec4 vTexCoordScale;
uniform bool bHalfTexelOffset;
attribute vec3 aPos;
attribute vec4 aColor;
attribute vec2 aTc;
attribute vec2 aRef;
varying vec2 vTc;
varying vec2 vRefTc;
varying vec4 vColor;

void main() {
  gl_Position = vec4(aPos.x * vProjection.x + vProjection.z, aPos.y * vProjection.y + vProjection.w,
                     aPos.z * 2.0 - 1.0, 1.0);
  vTc = aTc * vTexCoordScale.xy;
  vRefTc = aRef * vTexCoordScale.xy;
  vColor = aColor;
}
@fragment
uniform sampler2D gDiffuseTexture;
uniform sampler2D gAlphaTexture;
uniform bool bAlphaTextureExists;
varying vec2 vTc;
varying vec4 vColor;

// The main texel, its alpha from the alpha texture when the slot has one.
// That texture holds the alpha in its red: an L8 one samples as (L, L, L, 1),
// and the back end copies an RGBA one's alpha into its colour channels.
vec4 Texel(vec2 tc) {
  vec4 c = texture2D(gDiffuseTexture, tc);
  if (bAlphaTextureExists) c.a = texture2D(gAlphaTexture, tc).r;
  return c;
}
uniform vec4 vColorTone;

// w blends from the colour to its luminance times the tone's colour.
void main() {
  vec4 c = Texel(vTc) * vColor;
  float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  vec3 toned = clamp(vec3(grey) * vColorTone.rgb, 0.0, 1.0);
  gl_FragColor = vec4(mix(c.rgb, toned, vColorTone.w), c.a);
}
