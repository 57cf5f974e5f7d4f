// The effect factory, record reading and the effect list.
#include "effects/CActiveEffect.h"

#include "framework/core/ByteReader.h"

static_assert(ItemEffectRecord::kSize == 48);

bool ItemEffectRecord::Read(const uint8_t* bytes, uint32_t size) {
  if (!bytes || size < kSize) return false;
  vortan::ByteReader r(bytes, kSize);
  ItemEffectRecord e;
  r.u16le(e.opcode);
  r.u8(e.target);
  r.u8(e.power);
  r.u32le(e.param1);
  r.u32le(e.param2);
  r.u8(e.timing);
  r.u8(e.dispelResist);
  r.u32le(e.duration);
  r.u8(e.probability1);
  r.u8(e.probability2);
  r.bytes(e.resource, sizeof e.resource);
  r.u32le(e.diceCount);
  r.u32le(e.diceSides);
  r.u32le(e.savingThrowType);
  r.i32le(e.savingThrowBonus);
  r.u32le(e.special);
  if (!r.ok() || r.pos() != kSize) return false;
  *this = e;
  return true;
}

CActiveEffect* CActiveEffect::CreateFromRecord(const ItemEffectRecord& record, const CPoint& source,
                                               int32_t sourceId, const CPoint& target, int32_t targetId) {
  auto* e = new CActiveEffect;
  e->m_opcode = record.opcode;
  e->m_target = record.target;
  e->m_power = record.power;
  e->m_param1 = record.param1;
  e->m_param2 = record.param2;
  e->m_timing = record.timing;
  e->m_duration = record.duration;
  e->m_probability1 = record.probability1;
  e->m_probability2 = record.probability2;
  e->m_resource = CResRef(record.resource);
  e->m_diceCount = record.diceCount;
  e->m_diceSides = record.diceSides;
  e->m_savingThrowType = record.savingThrowType;
  e->m_savingThrowBonus = record.savingThrowBonus;
  e->m_special = record.special;
  e->m_sourcePoint = source;
  e->m_sourceId = sourceId;
  e->m_targetPoint = target;
  e->m_targetId = targetId;
  return e;
}

bool CActiveEffect::Matches(const CActiveEffect& o) const {
  return m_opcode == o.m_opcode && m_param1 == o.m_param1 && m_param2 == o.m_param2 && m_timing == o.m_timing &&
         m_duration == o.m_duration && m_power == o.m_power && m_probability1 == o.m_probability1 &&
         m_probability2 == o.m_probability2 && m_sourceRes == o.m_sourceRes && m_sourceType == o.m_sourceType &&
         m_sourceId == o.m_sourceId && m_resource == o.m_resource;
}

CEffectList::~CEffectList() { DeleteAll(); }

void CEffectList::DeleteAll() {
  POSITION pos = GetHeadPosition();
  while (pos) delete static_cast<CActiveEffect*>(GetNext(pos));
  RemoveAll();
}

bool CEffectList::RemoveMatching(const CActiveEffect& effect, CGameSprite& creature, int strict) {
  (void)strict;
  for (POSITION pos = GetHeadPosition(); pos;) {
    POSITION here = pos;
    auto* e = static_cast<CActiveEffect*>(GetNext(pos));
    if (!e->Matches(effect)) continue;
    RemoveAt(here);
    e->OnRemove(creature);
    delete e;
    return true;
  }
  return false;
}
