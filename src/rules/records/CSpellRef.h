// CSpellRef: a short-lived holder of one SPL resource with its header, abilities and effects.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"

class CActiveEffect;
class CGameSprite;
class CResource;

// Wherever a spell is named (known and memorised spells, buttons, castings,
// scrolls, effects) the code makes one of these for the name, asks it and
// lets it go. An empty name, a missing resource, a released holder and a
// file too short for its own tables all answer the empty values.
class CSpellRef {
 public:
  static constexpr int32_t kResourceType = 1006;

  CSpellRef() = default;
  explicit CSpellRef(const CResRef& name);

  void SetResRef(const CResRef& name);
  const CResRef& GetResRef() const { return m_name; }
  // Drops the resource pointer (it stays resident) and keeps the name.
  void Release();
  bool IsValid();

  // The 40-byte ability record, or null; does not make the resource
  // resident itself.
  const uint8_t* GetAbility(int32_t i) const;
  uint16_t GetAbilityCount();
  uint16_t GetCastingAnimation();
  uint16_t GetSpellType();
  uint16_t GetCastingEffectCount();
  void GetCompletionSound(CResRef& sound);
  uint32_t GetDescription();
  uint32_t GetName();
  // Copies the icon name into the 8 bytes; false for an empty name or no
  // resource (the buffer then holds the empty name).
  bool GetIcon(uint8_t (&icon)[CResRef::kSize]);
  uint32_t GetFlags();
  uint16_t GetLevel();
  uint32_t GetExclusionFlags();
  uint8_t GetSchool();

  CActiveEffect* CreateAbilityEffect(int32_t abilityIndex, int32_t effectIndex, CGameSprite* caster);
  CActiveEffect* CreateCastingEffect(int32_t k);

 private:
  CResource* m_resource = nullptr;
  CResRef m_name;
};
