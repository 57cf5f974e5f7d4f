// Building an effect from a held EFF resource.
#include "effects/CEffectRef.h"

#include "effects/CActiveEffect.h"
#include "framework/core/Log.h"

CActiveEffect* CEffectRef::CreateEffect() {
  if (GetResource() == nullptr) return nullptr;
  const uint8_t* data = m_holder.GetData();
  if (data == nullptr) {
    vortan::LogError("%s.EFF: refused, its data cannot be had (not an effect file's header, or not readable)",
                     GetResRef().ToString().GetString());
    return nullptr;
  }
  const uint32_t size = m_holder.GetDataSize();
  if (size < kFileSize) {
    vortan::LogError("%s.EFF: %u bytes, an effect file has %u", GetResRef().ToString().GetString(), size, kFileSize);
    return nullptr;
  }
  EffectFileRecord image;
  if (!image.Read(data + 8, size - 8)) {
    vortan::LogError("%s.EFF: its effect record cannot be read", GetResRef().ToString().GetString());
    return nullptr;
  }
  CActiveEffect* effect = vortan::CreateEffectFromEffectRecord(image);
  if (effect == nullptr) {
    vortan::LogError("%s.EFF: opcode %u is refused, no effect has it", GetResRef().ToString().GetString(),
                     unsigned(image.m_opcode));
    return nullptr;
  }
  // However the file left it, an effect made from it has its once-only
  // work still to do.
  if (effect != nullptr) effect->m_firstApplication = 1;
  return effect;
}
