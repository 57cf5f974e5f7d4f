// Direct3D 9 texture images: slot handles, managed-pool textures, row copies through locks and compressed images.
#include "render/draw/D3D9Backend.h"

#ifdef VORTAN_D3D9_LAYER

#include <cstring>

#include "framework/core/Log.h"

namespace vortan {

using namespace d3d9;

// A slot's device name is an index into the backend's own table, whose
// entries hold the textures once an image defines them.
D3D9Backend::TextureEntry* D3D9Backend::Entry(const DrawTextureSlot& slot) {
  if (slot.texture == 0 || slot.texture > m_textures.size()) return nullptr;
  TextureEntry& e = m_textures[slot.texture - 1];
  return e.used ? &e : nullptr;
}

bool D3D9Backend::CreateTextureObjects(DrawTextureSlot& slot, bool alphaTexture) {
  if (!m_device) return false;
  size_t i = 0;
  while (i < m_textures.size() && m_textures[i].used) ++i;
  if (i == m_textures.size()) m_textures.emplace_back();
  m_textures[i] = TextureEntry();
  m_textures[i].used = true;
  slot.texture = uint32_t(i + 1);
  // The alpha texture exists once its image does; the name marks the slot as having one.
  slot.alphaTexture = alphaTexture ? slot.texture : 0;
  return true;
}

void D3D9Backend::ReleaseTextureObjects(DrawTextureSlot& slot) {
  if (TextureEntry* e = Entry(slot)) {
    if (e->main) e->main->Release();
    if (e->alpha) e->alpha->Release();
    *e = TextureEntry();
  }
  slot.texture = slot.alphaTexture = 0;
}

namespace {

// Copies `rows` rows of `rowBytes` from tight caller rows to the locked pitch.
void CopyRows(const LockedRect& locked, const void* pixels, size_t rowBytes, int32_t rows) {
  for (int32_t y = 0; y < rows; ++y) {
    std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch),
                static_cast<const uint8_t*>(pixels) + size_t(y) * rowBytes, rowBytes);
  }
}

// The effects read a slot's alpha texture from its red, which an L8 texel
// holds its one byte in; an RGBA alpha image keeps its alpha in the alpha
// byte, which this copies into blue, green and red of the locked rows.
void AlphaIntoColour(const LockedRect& locked, int32_t width, int32_t rows) {
  for (int32_t y = 0; y < rows; ++y) {
    uint8_t* p = static_cast<uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch);
    for (int32_t x = 0; x < width; ++x, p += 4) p[0] = p[1] = p[2] = p[3];
  }
}

}  // namespace

void D3D9Backend::TexImage(DrawTextureSlot& slot, int32_t width, int32_t height, const void* pixels, bool alpha) {
  TextureEntry* e = Entry(slot);
  if (!e || !m_device) return;
  if (alpha && !slot.alphaTexture) {
    LogError("Direct3D: image for an alpha texture the slot does not have; ignored");
    return;
  }
  const Format format = slot.luminance ? kFmtL8 : kFmtA8R8G8B8;
  Texture9* texture = nullptr;
  HRESULT hr = m_device->CreateTexture(uint32_t(slot.width), uint32_t(slot.height), 1, 0, format, kPoolManaged,
                                       &texture, nullptr);
  if (Failed(hr) || !texture) {
    LogFailure(hr);
    return;
  }
  Texture9*& target = alpha ? e->alpha : e->main;
  if (target) target->Release();
  target = texture;
  if (!pixels) return;
  LockedRect locked;
  const Rect rect{0, 0, width, height};
  hr = texture->LockRect(0, &locked, &rect, 0);
  if (Failed(hr)) {
    LogFailure(hr);
    return;
  }
  CopyRows(locked, pixels, size_t(width) * (slot.luminance ? 1 : 4), height);
  if (alpha && !slot.luminance) AlphaIntoColour(locked, width, height);
  texture->UnlockRect(0);
}

void D3D9Backend::TexSubImage(DrawTextureSlot& slot, int32_t x, int32_t y, int32_t w, int32_t h, const void* pixels,
                              bool alpha) {
  TextureEntry* e = Entry(slot);
  Texture9* texture = e ? (alpha ? e->alpha : e->main) : nullptr;
  if (!texture || !pixels) return;
  LockedRect locked;
  const Rect rect{x, y, x + w, y + h};
  const HRESULT hr = texture->LockRect(0, &locked, &rect, 0);
  if (Failed(hr)) {
    LogFailure(hr);
    return;
  }
  CopyRows(locked, pixels, size_t(w) * (slot.luminance ? 1 : 4), h);
  if (alpha && !slot.luminance) AlphaIntoColour(locked, w, h);
  texture->UnlockRect(0);
}

void D3D9Backend::CompressedTexImage(DrawTextureSlot& slot, int32_t width, int32_t height, int32_t format,
                                     uint32_t size, const void* data) {
  TextureEntry* e = Entry(slot);
  if (!e || !m_device) return;
  const Format fourcc = format == 7 ? kFmtDXT1 : format == 9 ? kFmtDXT3 : kFmtDXT5;
  Texture9* texture = nullptr;
  HRESULT hr = m_device->CreateTexture(uint32_t(width), uint32_t(height), 1, 0, fourcc, kPoolManaged, &texture,
                                       nullptr);
  if (Failed(hr) || !texture) {
    LogFailure(hr);
    return;
  }
  if (e->main) e->main->Release();
  e->main = texture;
  LockedRect locked;
  hr = texture->LockRect(0, &locked, nullptr, 0);
  if (Failed(hr)) {
    LogFailure(hr);
    return;
  }
  // The recorder checked that `size` bytes are the whole image's blocks.
  std::memcpy(locked.bits, data, size);
  texture->UnlockRect(0);
}

}  // namespace vortan

#endif  // VORTAN_D3D9_LAYER
