// dxyuv, shader model 3: movie frames from luma and chroma to RGB.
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

// Luma in the main texture, chroma (U in red, V in alpha) in the alpha texture.
void main() {
  float y = texture2D(gDiffuseTexture, vTc).r;
  vec4 uv = texture2D(gAlphaTexture, vTc);
  float u = uv.r - 0.5;
  float v = uv.a - 0.5;
  vec3 rgb = vec3(y + 1.402 * v, y - 0.344 * u - 0.714 * v, y + 1.772 * u);
  gl_FragColor = vec4(clamp(rgb, 0.0, 1.0), 1.0) * vColor;
}
