// TrueType font resources: the table-directory check and the hand-over to the font code.
#include "framework/resources/FontResource.h"

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"

namespace {
vortan::FontHooks g_hooks;
}  // namespace

namespace vortan {

void SetFontHooks(const FontHooks& hooks) { g_hooks = hooks; }

bool CheckFontDirectory(const uint8_t* data, uint32_t size) {
  // Font files are big-endian, unlike every other record here.
  auto be32 = [](const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; };
  ByteReader r(data, size);
  uint8_t header[12];
  if (!r.bytes(header, sizeof header)) return false;
  const uint32_t version = be32(header);
  const uint16_t tables = uint16_t(header[4] << 8 | header[5]);
  // 0x00010000 (TrueType), "true", "OTTO" (CFF outlines).
  if ((version != 0x00010000 && version != 0x74727565 && version != 0x4F54544F) || tables == 0) return false;
  for (uint16_t i = 0; i < tables; ++i) {
    uint8_t record[16];
    if (!r.bytes(record, sizeof record)) return false;
    if (!RangeInside(be32(record + 8), be32(record + 12), size)) return false;
  }
  return true;
}

}  // namespace vortan

CTtfResource::~CTtfResource() { OnUnload(); }

bool CTtfResource::Parse(uint8_t* data) {
  OnUnload();
  if (data == nullptr) return false;
  if (!vortan::CheckFontDirectory(data, m_size)) {
    vortan::LogError("%s.ttf: not a font (its table directory does not fit the file)", m_name);
    return false;
  }
  if (g_hooks.load != nullptr) m_pFont = g_hooks.load(m_name, data, m_size);
  return true;
}

void CTtfResource::OnUnload() {
  if (m_pFont != nullptr && g_hooks.destroy != nullptr) g_hooks.destroy(m_pFont);
  m_pFont = nullptr;
}
