// OpenGL texture images: slot objects, whole and sub-image definitions, compressed images and sampling parameters.
#include <GL/gl.h>

#include "framework/core/Log.h"
#include "render/draw/Dxt.h"
#include "render/draw/GLBackend.h"

namespace vortan {

bool GLBackend::CreateTextureObjects(DrawTextureSlot& slot, bool alphaTexture) {
  GLuint names[2] = {0, 0};
  glGenTextures(alphaTexture ? 2 : 1, names);
  slot.texture = names[0];
  slot.alphaTexture = alphaTexture ? names[1] : 0;
  return slot.texture != 0;
}

void GLBackend::ReleaseTextureObjects(DrawTextureSlot& slot) {
  if (slot.texture) glDeleteTextures(1, &slot.texture);
  if (slot.alphaTexture) glDeleteTextures(1, &slot.alphaTexture);
  slot.texture = slot.alphaTexture = 0;
}

void GLBackend::ApplySampling(DrawTextureSlot& slot) {
  const GLuint targets[2] = {slot.texture, slot.alphaTexture};
  for (GLuint t : targets) {
    if (!t) continue;
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, slot.filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, slot.filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, slot.wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, slot.wrap);
  }
  glBindTexture(GL_TEXTURE_2D, slot.texture);
  slot.applied = 1;
}

GLenum GLBackend::SlotFormat(const DrawTextureSlot& slot, bool alpha) const {
  if (!slot.luminance) return m_uploadFormat;
  // The one-byte alpha image of a luminance slot is stored as alpha, so both
  // the fixed-function combiner and the programs find it in the texel's
  // alpha, as they do in an RGBA alpha texture.
  return alpha ? GL_ALPHA : GL_LUMINANCE;
}

void GLBackend::TexImage(DrawTextureSlot& slot, int32_t width, int32_t height, const void* pixels, bool alpha) {
  const GLuint target = alpha ? slot.alphaTexture : slot.texture;
  if (!target) {
    LogError("OpenGL: image for an alpha texture the slot does not have; ignored");
    return;
  }
  if (!slot.applied) ApplySampling(slot);
  SelectUnit(alpha ? 1 : 0);
  glBindTexture(GL_TEXTURE_2D, target);
  const GLenum format = SlotFormat(slot, alpha);
  const GLint internal = slot.luminance ? GLint(format) : GL_RGBA;
  const GLenum type = slot.luminance ? GL_UNSIGNED_BYTE : m_uploadType;
  // Tight luminance rows are not multiples of 4 bytes.
  if (slot.luminance) glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (slot.width == width && slot.height == height) {
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, type, pixels);
  } else {
    // The rounded texture is larger than the caller's image: allocate it,
    // then place the caller's pixels so nothing is read past them.
    glTexImage2D(GL_TEXTURE_2D, 0, internal, slot.width, slot.height, 0, format, type, nullptr);
    if (pixels) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, type, pixels);
  }
  if (slot.luminance) glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  SelectUnit(0);
}

void GLBackend::TexSubImage(DrawTextureSlot& slot, int32_t x, int32_t y, int32_t w, int32_t h, const void* pixels,
                            bool alpha) {
  const GLuint target = alpha ? slot.alphaTexture : slot.texture;
  if (!target) return;
  SelectUnit(alpha ? 1 : 0);
  glBindTexture(GL_TEXTURE_2D, target);
  const GLenum format = SlotFormat(slot, alpha);
  const GLenum type = slot.luminance ? GL_UNSIGNED_BYTE : m_uploadType;
  if (slot.luminance) glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, format, type, pixels);
  if (slot.luminance) glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  SelectUnit(0);
}

void GLBackend::CompressedTexImage(DrawTextureSlot& slot, int32_t width, int32_t height, int32_t format,
                                   uint32_t size, const void* data) {
  SelectUnit(0);
  if (!slot.applied) ApplySampling(slot);
  glBindTexture(GL_TEXTURE_2D, slot.texture);
  const GLenum internal = format == 7 ? 0x83F1 : format == 9 ? 0x83F2 : 0x83F3;
  if (m_hasS3TC) {
    m_gl.CompressedTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, static_cast<GLsizei>(size), data);
  } else {
    DecompressDXT(width, height, format, static_cast<const uint8_t*>(data), size);
  }
}

}  // namespace vortan
