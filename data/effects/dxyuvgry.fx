// dxyuvgry, shader model 3: grey movie frames.
@model 3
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

// The movie's alpha, when it has an alpha channel: an L8 texture as tall as
// the Y plane, two thirds of this texture's height; read from its red, since
// an L8 texel samples as (L, L, L, 1).
float MovieAlpha() {
  return bAlphaTextureExists ? texture2D(gAlphaTexture, vec2(vTc.x, vTc.y * 1.5)).r : 1.0;
}

// The luma alone (the Y plane, the top two thirds of the texture).
void main() {
  float y = texture2D(gDiffuseTexture, vTc).r;
  gl_FragColor = vec4(y, y, y, MovieAlpha()) * vColor;
}
