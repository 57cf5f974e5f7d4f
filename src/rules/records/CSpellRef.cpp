// CSpellRef: the spell holder's accessors and effects.
#include "rules/records/CSpellRef.h"

#include <cstring>

#include "rules/records/ItemSeams.h"
#include "rules/tables/RulesCreatureSeam.h"
#include "framework/resources/CResource.h"
#include "rules/records/detail/RecordData.h"
#include "rules/tables/CGameRules.h"

using vortan::detail::AbilityU16;
using vortan::detail::DemandRecordImage;
using vortan::detail::kEffectRecordSize;
using vortan::detail::kSpellAbilitySize;
using vortan::detail::RecordImage;

namespace {


// Answers questions about a spell by demanding its resource afresh on each call and reading fixed
// header offsets. This helper returns an empty image for an empty name or a null resource, and the
// readers turn that into their empty value. The effect creators use the same image to find a
// record in the effect table and pass it to the effect seam. GetAbility differs in that it looks
// only at data that is already loaded.
RecordImage Image(const CResRef& name, CResource* r) {
  if (!name.IsValid() || !r) return RecordImage();
  return DemandRecordImage(r, kSpellAbilitySize);
}

}  // namespace

CSpellRef::CSpellRef(const CResRef& name) { SetResRef(name); }

void CSpellRef::SetResRef(const CResRef& name) { vortan::RebindResource(name, kResourceType, m_name, m_resource); }

// With the pointer gone every reader falls back to its empty value, while GetResRef still gives
// the name.
void CSpellRef::Release() { m_resource = nullptr; }

// True only if the demanded data also passes the table check, so this is stronger than having a
// bound resource.
bool CSpellRef::IsValid() { return bool(Image(m_name, m_resource)); }

const uint8_t* CSpellRef::GetAbility(int32_t i) const {
  // The resource must already be parsed and hold data. A caller that needs the ability calls
  // IsValid or a header reader first, as those demand the resource; otherwise null may only mean
  // not loaded yet.
  if (!m_name.IsValid() || !m_resource || !m_resource->m_parsed || !m_resource->m_data) return nullptr;
  // Checked again without demanding: a resident image whose tables do not
  // fit has no abilities.
  RecordImage im = DemandRecordImage(m_resource, kSpellAbilitySize);
  return im ? im.Ability(i) : nullptr;
}

#define VORTAN_SPELL_FIELD(Type, Name, Read, Offset, Empty) \
  Type CSpellRef::Name() {                                  \
    RecordImage im = Image(m_name, m_resource);             \
    return im ? Type(im.Read(Offset)) : Type(Empty);        \
  }
// The two text numbers use 0xFFFFFFFF as their empty value because 0 could be a real text. This
// differs from CItemInstance::GetName, which answers 0.
VORTAN_SPELL_FIELD(uint16_t, GetAbilityCount, U16, 0x68, 0)
VORTAN_SPELL_FIELD(uint16_t, GetCastingAnimation, U16, 0x22, 0)
VORTAN_SPELL_FIELD(uint16_t, GetSpellType, U16, 0x1C, 0)
VORTAN_SPELL_FIELD(uint16_t, GetCastingEffectCount, U16, 0x70, 0)
VORTAN_SPELL_FIELD(uint32_t, GetDescription, U32, 0x50, 0xFFFFFFFFu)
VORTAN_SPELL_FIELD(uint32_t, GetName, U32, 0x08, 0xFFFFFFFFu)
VORTAN_SPELL_FIELD(uint32_t, GetFlags, U32, 0x18, 0)
VORTAN_SPELL_FIELD(uint16_t, GetLevel, U16, 0x34, 0)
VORTAN_SPELL_FIELD(uint32_t, GetExclusionFlags, U32, 0x1E, 0)
VORTAN_SPELL_FIELD(uint8_t, GetSchool, U8, 0x25, 0)
#undef VORTAN_SPELL_FIELD

void CSpellRef::GetCompletionSound(CResRef& sound) {
  RecordImage im = Image(m_name, m_resource);
  // The output is always written, so an old name does not survive a failed lookup.
  sound = im ? im.Name(0x10) : CResRef();
}

bool CSpellRef::GetIcon(uint8_t (&icon)[CResRef::kSize]) {
  RecordImage im = Image(m_name, m_resource);
  // A holder without a resource writes the empty name too, so the caller
  // never shows what the buffer held before.
  std::memset(icon, 0, sizeof icon);
  if (!im) return false;
  im.Name(0x3A).CopyTo(icon);
  // An image exists only for a valid name, so true is the result here even when the spell's own
  // icon name is empty.
  return m_name.IsValid();
}

CActiveEffect* CSpellRef::CreateAbilityEffect(int32_t i, int32_t j, CGameSprite* caster) {
  RecordImage im = Image(m_name, m_resource);
  if (!im) return nullptr;
  const uint8_t* a = im.Ability(i);
  // Bounds j by the ability's effect count at 0x1E before adding the first index at 0x20. With 2
  // effects starting at index 5, j may be 0 or 1 and picks effect 5 or 6.
  if (!a || j < 0 || j >= AbilityU16(a, 0x1E)) return nullptr;
  vortan::ItemEffectSeam& effects = vortan::GetItemEffectSeam();
  CActiveEffect* e = effects.Create(im.Effect(uint32_t(AbilityU16(a, 0x20)) + uint32_t(j)), kEffectRecordSize, -1);
  if (!e) return nullptr;
  vortan::EffectStamp stamp;
  // School, secondary type and flags come from the spell header, so all abilities of a spell share
  // them. Items take theirs from the single ability.
  const uint32_t school = im.U8(0x25);
  stamp.school = school;
  stamp.secondaryType = im.U8(0x27);
  stamp.source = vortan::EffectStamp::Source::kSpell;
  stamp.sourceRes = m_name;
  stamp.sourceFlags = im.U32(0x18);
  // Without a caster the stamp keeps its default level and saving throw change.
  if (caster) {
    vortan::ItemCreatureServices& services = vortan::GetItemCreatureServices();
    if (services.Fields(*caster).objectType == vortan::kObjectTypeCreature) {
      if (school != 0 &&
          int32_t(CGameRules::GetSpecialistSchool(uint16_t(vortan::GetCreatureRuleReader().KitWord(*caster) >> 16))) == int32_t(school))
        stamp.savingThrowDelta = -2;
      // The level is looked up for any creature caster, whether or not the school matched above.
      // Other objects cast at level 1.
      stamp.casterLevel = uint32_t(int32_t(services.GetCasterLevel(*caster, m_name, 1)));
    } else {
      stamp.casterLevel = 1;
    }
  }
  effects.Stamp(*e, stamp);
  return e;
}

CActiveEffect* CSpellRef::CreateCastingEffect(int32_t k) {
  RecordImage im = Image(m_name, m_resource);
  // Casting effects are the first entries of the effect table, and 0x70 holds their number. They
  // are returned without a stamp.
  if (!im || k < 0 || k >= im.U16(0x70)) return nullptr;
  return vortan::GetItemEffectSeam().Create(im.Effect(uint32_t(k)), kEffectRecordSize, -1);
}
