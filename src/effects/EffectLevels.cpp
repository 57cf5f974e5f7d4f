// The level change and the level drain: class levels lowered on work copies, the experience they keep, the hit points they cost and what follows from the levels.
#include <algorithm>
#include <string>

#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/EffectClasses_local.h"
#include "effects/EffectShared_local.h"

namespace {

using F = CCreatureFileHeader;
constexpr uint16_t kLevelByte = 0x234, kExperienceField = 0x18;

int64_t P16(const CActiveEffect& e) { return int16_t(e.m_param1 & 0xFFFF); }

// The experience the rules ask for a class at a level; a level below 1
// reads a column the table lacks, so its default.
int64_t XpAt(const CGameRules& rules, uint8_t cls, int64_t level) {
  const CString column(std::to_string(level).c_str());
  return vortan::RuleInt(rules.Table(RuleTable::XPLevel).GetAt(column, rules.GetClassString(cls, 0x4000)));
}

bool IsDualClassed(const CGameSprite& c, uint8_t& active, uint8_t& former) {
  c.GetAIType().GetClassPair(active, former);
  return active != former;
}

// The experience kept after taking `levels` from each class level, with
// the class levels of `drained` lowered to match (a dual class's active
// class down to `dualFloor` at least).
int64_t DrainedExperience(const CGameRules& rules, const CGameSprite& c, const CCreatureStats& live,
                          CCreatureStats& drained, int64_t levels, int64_t dualFloor) {
  const uint8_t cls = c.GetAIType().m_Class;
  uint8_t active = 0, former = 0;
  int64_t e = 0;
  if (IsDualClassed(c, active, former)) {
    const int64_t level = std::max<int64_t>(dualFloor, live.GetClassLevel(cls, active) - levels);
    drained.SetClassLevel(cls, active, uint16_t(level));
    // The former class counts the experience its level needed; asked as
    // the active class it would count all of statistic 44.
    e = XpAt(rules, active, level) + live.GetClassExperience(cls, former, active, former);
  } else {
    for (int32_t stat : {34, 68, 69}) drained.SetStat(stat, int32_t(std::max<int64_t>(live.GetStat(stat) - levels, 0)));
    uint8_t parts[3] = {};
    const int n = CGameRules::GetBaseClasses(cls, parts);
    if (cls < 1 || cls > 21) return 0;
    if (n <= 1) {
      e = XpAt(rules, cls, live.GetStat(34) - levels);
    } else {
      for (int i = 0; i < n; ++i) e += XpAt(rules, parts[i], live.GetClassLevel(cls, parts[i]) - levels);
    }
  }
  return std::max<int64_t>(e, 0);
}

uint8_t Constitution(const CGameSprite& c) { return c.m_baseStats.U8(0x23D); }

// The death a drain brings: kind 0x40, or 4 for hit points above -10.
void GiveDeath(CActiveEffect& e, CGameSprite& c, uint32_t kind) {
  CActiveEffect* death = vortan::detail::MakeEffect(13, 0, kind, CActiveEffect::kTimingPermanent, 0, e.m_sourcePoint,
                                                    e.m_sourceId, c.m_pos, e.m_creatorId);
  if (death != nullptr) c.AddEffect(death, 1, true, true);
  e.m_bSpent = true;
}

}  // namespace

uint32_t CEffect96::ApplyEffect(CGameSprite& c) {
  const CGameRules* rules = vortan::detail::EffectRules();
  const uint32_t m = m_param2;
  if (rules == nullptr || m > 2) return 1;
  const int64_t baseLevel = c.m_baseStats.U8(kLevelByte);
  // Under mode 0 a negative amount is a loss of that many levels; under
  // mode 2 the loss is the levels the percentage takes away.
  int64_t lost = 0;
  if (m == 0) lost = P16(*this) < 0 ? -P16(*this) : 0;
  else if (m == 1) lost = uint16_t(baseLevel - P16(*this));
  else lost = uint16_t(baseLevel - std::clamp<int64_t>(baseLevel * P16(*this) / 100, 0, 50));
  const CCreatureStats& live = c.GetLiveStats();
  CCreatureStats drained = live;
  const CCreatureStats undrained = live;
  const int64_t experience = DrainedExperience(*rules, c, live, drained, lost, 1);
  const int64_t hp = lost != 0 ? rules->RollLevelHitPoints(c.GetAIType(), drained, undrained, Constitution(c)) : 0;
  const auto limit = [](int64_t v) { return std::clamp<int64_t>(v, 0, 50); };
  int64_t level = -1;  // -1: the level stays
  if (m == 1) level = limit(P16(*this));
  else if (m == 2) level = limit(baseLevel * P16(*this) / 100);
  if (m_timing == kTimingPermanent) {
    if (m == 0) level = std::max<int64_t>(1, limit(baseLevel + P16(*this)));
    c.m_baseStats.SetU8(kLevelByte, uint8_t(level));
    c.m_baseStats.SetU16(F::kMaxHitPoints, uint16_t(std::max<int64_t>(1, int16_t(c.m_baseStats.U16(F::kMaxHitPoints)) - hp)));
    c.m_baseStats.SetU32(kExperienceField, uint32_t(experience));
    m_bPermanent = true;
    m_bSpent = true;
    return 1;
  }
  CCreatureStats& d = c.m_derivedStats;
  if (m == 0) {
    // Only a loss of every level moves the level, and then to 1 once the
    // bonus record is added.
    const int64_t bonus = c.m_bonusStats.GetStat(34);
    if (P16(*this) <= -(baseLevel + bonus)) d.SetStat(34, int32_t(d.GetStat(34) + 1 - bonus - baseLevel));
  } else {
    d.SetStat(34, int32_t(level & 0xFF));
  }
  d.SetStat(1, int32_t(d.GetStat(1) - hp));
  d.SetStat(44, int32_t(experience));
  m_bSpent = false;
  return 1;
}

uint32_t CEffect216::OnAddSpecific(CGameSprite& c) {
  const CGameRules* rules = vortan::detail::EffectRules();
  if (rules == nullptr) return 1;
  const CCreatureStats& live = c.GetLiveStats();
  CCreatureStats drained = live;
  const CCreatureStats undrained = live;
  const int64_t levels = int32_t(m_param1);
  const int64_t experience = DrainedExperience(*rules, c, live, drained, levels, 0);
  m_extraWord1 = uint32_t(rules->RollLevelHitPoints(c.GetAIType(), drained, undrained, Constitution(c)));
  m_extraWord2 = uint32_t(experience);
  return 1;
}

uint32_t CEffect216::ApplyEffect(CGameSprite& c) {
  const CGameRules* rules = vortan::detail::EffectRules();
  if (rules == nullptr || c.m_resRef == CResRef()) return 1;
  CCreatureStats& r = c.m_derivedStats;
  CCreatureStats& bonus = c.m_bonusStats;
  const int64_t levels = int32_t(m_param1);
  bonus.SetStat(200, int32_t(bonus.GetStat(200) + levels));
  CCreatureStats drained = r;
  const uint8_t cls = c.GetAIType().m_Class;
  uint8_t active = 0, former = 0;
  if (IsDualClassed(c, active, former)) {
    const int64_t now = drained.GetClassLevel(cls, active) - levels;
    drained.SetClassLevel(cls, active, uint16_t(std::max<int64_t>(now, 0)));
    r.SetClassLevel(cls, active, uint16_t(std::max<int64_t>(now, 0)));
    if (now <= 0) {
      GiveDeath(*this, c, 0x40);
      return 1;
    }
  } else {
    for (int32_t stat : {34, 68, 69}) {
      const int32_t v = int32_t(std::max<int64_t>(r.GetStat(stat) - levels, 0));
      drained.SetStat(stat, v);
      r.SetStat(stat, v);
    }
    if (r.GetAverageLevel(cls) == 0) {
      GiveDeath(*this, c, 0x40);
      return 1;
    }
  }
  r.SetStat(44, int32_t(m_extraWord2));
  static const char* const kSaves[5] = {"DEATH", "WANDS", "POLY", "BREATH", "SPELL"};
  for (int32_t i = 0; i < 5; ++i)
    bonus.SetStat(9 + i, rules->GetSavingThrows(c.GetAIType(), drained, Constitution(c), CString(kSaves[i])) -
                             c.m_baseStats.U8(uint16_t(0x54 + i)));
  r.SetStat(1, int32_t(std::max<int64_t>(r.GetStat(1) - int64_t(m_extraWord1), 1)));
  if (m_firstApplication != 0 && (c.m_baseStats.U32(F::kState) & 0x800) == 0)
    c.m_baseStats.SetU16(F::kHitPoints,
                         uint16_t(std::clamp<int64_t>(int16_t(c.m_baseStats.U16(F::kHitPoints)) - int64_t(m_extraWord1),
                                                      INT16_MIN, INT16_MAX)));
  const int16_t hp = int16_t(c.m_baseStats.U16(F::kHitPoints));
  if (hp <= 0 && (c.m_baseStats.U32(F::kState) & 0xC0) == 0) {
    GiveDeath(*this, c, hp <= -10 ? 0x40 : 4);
    return 1;
  }
  bonus.SetStat(7, rules->GetTHAC0(c.GetAIType(), drained) - int8_t(c.m_baseStats.U8(0x52)));
  // The spell slots the drained levels allow; a slot record of none stays.
  const auto setSlots = [](CCreatureFileMemorizedSpellLevel& slot, int64_t now) {
    if (slot.m_count == 0) return;
    slot.m_countEffective = uint16_t(slot.m_countEffective + now - slot.m_count);
    slot.m_count = uint16_t(now);
  };
  for (int32_t level = 1; level <= 7; ++level) {
    int32_t wisdomBonus = 0;
    setSlots(r.m_priestMemorization[level - 1], rules->GetMaxDivineSpells(c.GetAIType(), drained, level, wisdomBonus));
  }
  const uint32_t kit = (uint32_t(c.m_baseStats.U16(0x244)) << 16) | c.m_baseStats.U16(0x246);
  for (int32_t level = 1; level <= 9; ++level)
    setSlots(r.m_wizardMemorization[level - 1], rules->GetMaxArcaneSpells(c.GetAIType(), drained, kit, level));
  bonus.SetStat(25, rules->GetLore(c.GetAIType(), drained) - c.m_baseStats.U8(0x66));
  ApplyClassSkills(c, *rules, drained);
  c.AddStateOverlay(53);
  if (m_firstApplication != 0) {
    // The action bar of a selection this creature leads shows the new slots.
    CMerGame* game = vortan::GetGame();
    if (game != nullptr && game->GetGroupLeaderId() == c.m_id) game->UpdateActionBarForSelection();
  }
  m_firstApplication = 0;
  m_bSpent = false;
  return 1;
}

// The class skills follow the drained levels; a thief loses skill points
// from its bonus record, never more than it has above 250's shortfall.
void CEffect216::ApplyClassSkills(CGameSprite& c, const CGameRules& rules, const CCreatureStats& drained) {
  CCreatureStats& bonus = c.m_bonusStats;
  const uint8_t cls = c.GetAIType().m_Class;
  switch (cls) {
    case 5: {
      uint8_t v = 0;
      rules.GetBardPickPockets(drained.GetStat(34), v);
      const int32_t mod = rules.GetThiefSkillClassModifier(c, CString("PICK_POCKETS"), cls);
      const uint8_t picks = uint8_t(int32_t(double(v) * mod / 100.0));
      bonus.SetStat(29, picks - c.m_baseStats.U8(0x6A));
      break;
    }
    case 12:
    case 18: {
      uint8_t m = 0;
      rules.GetRangerMoveSilently(drained.GetClassLevel(cls, 12), m);
      bonus.SetStat(27, m - c.m_baseStats.U8(0x68));
      bonus.SetStat(135, m - c.m_baseStats.U8(0x45));
      break;
    }
    case 21: {
      uint8_t d = 0;
      rules.GetShamanDetectIllusion(drained.GetClassLevel(cls, 21), d);
      bonus.SetStat(136, d - c.m_baseStats.U8(0x64));
      break;
    }
    case 4:
    case 9:
    case 10:
    case 13:
    case 15: {
      const int64_t lost = int64_t(c.GetLiveStats().GetThiefLevel(cls)) - drained.GetThiefLevel(cls);
      const uint32_t kit = (uint32_t(c.m_baseStats.U16(0x244)) << 16) | c.m_baseStats.U16(0x246);
      int64_t points = lost * (kit == 0x80000 ? 20 : kit == 0x40000 ? 15 : 25);
      int64_t room = 0;
      for (uint16_t off : {0x64, 0x65, 0x67, 0x68, 0x69, 0x6A, 0x45})
        room += std::max<int64_t>(250 - c.m_baseStats.U8(off), 0);
      points = std::min(points, room);
      static constexpr int32_t kSkills[7] = {26, 27, 28, 29, 135, 136, 137};
      while (points > 0) {
        bool lowered = false;
        for (int32_t s : kSkills) {
          if (points <= 0) break;
          if (c.GetLiveStats().GetStat(s) <= 0) continue;
          bonus.SetStat(s, bonus.GetStat(s) - 1);
          --points;
          lowered = true;
        }
        if (!lowered) break;
      }
      break;
    }
    default: break;  // the monk's and the other classes' skills stay
  }
}
