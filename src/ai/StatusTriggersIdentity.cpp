// The status triggers that ask what an object is, its numbers and its state: identity patterns, hit points, morale, reputation, statistics, levels, reaction, state flags, idleness, presence and doors.
#include <algorithm>
#include <cstdint>

#include "ai/CScript.h"
#include "ai/ScriptedObject.h"
#include "ai/StatusTriggers.h"
#include "area/objects/GameDoor.h"
#include "area/objects/GameTrigger.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CGameRules.h"

namespace {

using vortan::TriggerLookup;
using Header = CCreatureFileHeader;

constexpr size_t kReputationOffset = 0x44;
constexpr uint16_t kMoveAction = 63;  // counts as idle for 0x409E
constexpr uint32_t kDoorFlag100 = 0x100;

// Gives null both when nothing is found and when the object found is not a creature, so every row
// has to test the result.
CGameSprite* CreatureOf(CScriptedObject& self, const CScriptTrigger& t, TriggerLookup how) {
  return dynamic_cast<CGameSprite*>(vortan::FindTriggerObject(self, t, how));
}

// The pattern rows: one field of the empty specifier set from the low
// byte of number 1, matched against the resolved identity.
int32_t Pattern(CScriptedObject& self, const CScriptTrigger& t, uint8_t CScriptObjectSpec::*field) {
  CScriptObjectSpec pattern = CScriptObjectSpec::ANYONE;
  // Only the low byte counts: a number 1 of 258 tests for 2.
  pattern.*field = uint8_t(t.m_param1);
  return vortan::ResolveTriggerObject(self, t).Match(pattern, 0, 0, 0) ? 1 : 0;
}

// The stored word is read as signed, so 0xFFFF is -1 rather than 65535. Current points come from
// the base statistics, the maximum from the live ones.
int32_t HitPoints(const CGameSprite& c) { return int16_t(c.m_baseStats.U16(Header::kHitPoints)); }
int32_t MaxHitPoints(const CGameSprite& c) { return int16_t(c.GetLiveStats().GetStat(1)); }

// A party member answers with the party's reputation.
int32_t Reputation(const CGameSprite& c) {
  const CMerGame* game = vortan::GetGame();
  // Without a game, or outside the party, the answer falls back to the creature's own byte, 0 to
  // 255.
  if (game != nullptr && game->GetCharacterSlot(c.m_id) != -1) return game->GetReputation();
  return c.m_baseStats.U8(kReputationOffset);
}

int32_t Kit(const CGameSprite& c) {
  // The first word is the upper half: words 0x0001 and 0x4000 give 0x00014000. The arithmetic is
  // unsigned because an upper word of 0x8000 or more would overflow a signed product.
  return int32_t(uint32_t(c.m_baseStats.U16(Header::kKit)) * 65536u + c.m_baseStats.U16(Header::kKit + 2));
}

// True for the creature's whole class number as well as for either half of its class pair, so a
// multi-class creature matches through one of its classes.
bool HasClass(const CGameSprite& c, uint8_t cls) {
  uint8_t first = 0, second = 0;
  c.GetObjectSpec().GetClassPair(first, second);
  return c.GetObjectSpec().m_Class == cls || first == cls || second == cls;
}

// Idle: nothing queued and no current action (or, with `moveIdle`, the
// move action); the creature looting while the container panel is open is
// busy.
bool IsIdle(const CScriptedObject& o, bool moveIdle) {
  const CMerGame* game = vortan::GetGame();
  // The -1 test comes first so that an object whose own id is -1 is not taken for the user when
  // nobody has the panel open.
  if (game != nullptr && game->m_nContainerUser != -1 && game->m_nContainerUser == o.m_id) return false;
  const uint16_t current = o.m_curAction.m_id;
  // A non-empty queue makes the object busy whatever the current action is, even when moving is
  // allowed.
  return o.m_actionQueue.empty() && (current == 0 || (moveIdle && current == kMoveAction));
}

// The selected weapon slot: a saved slot outside the inventory counts as
// the fist (the slot is a byte from creature and save files).
int32_t SelectedSlot(const CGameSprite& c) {
  // The result is used as an index into the equipment, so every value that leaves here has to be a
  // valid slot.
  const int32_t slot = c.m_selectedWeapon;
  return slot < 0 || slot >= CGameSprite::kSlotCount ? CGameSprite::kSlotFist : slot;
}

// 0x400C: a dual-classed creature whose new class does not count yet is
// seen as its old class alone; the class groups apply through Match.
int32_t ClassTest(const CGameSprite& c, int32_t number) {
  const CScriptObjectSpec& spec = c.GetObjectSpec();
  uint8_t first = 0, second = 0;
  spec.GetClassPair(first, second);
  CScriptObjectSpec seen = CScriptObjectSpec::ANYONE;
  // With a pair of differing classes whose second fails IsClass, only the first is seen. If both
  // halves are equal, or the second passes, the whole class number is kept.
  seen.m_Class = first != second && !spec.IsClass(second, 1) ? first : spec.m_Class;
  CScriptObjectSpec pattern = CScriptObjectSpec::ANYONE;
  pattern.m_Class = uint8_t(number);
  return seen.Match(pattern, 0, 0, 0) ? 1 : 0;
}

// 0x40C3..0x40C5: the experience of both classes of a dual-classed
// creature (by the identity it was created with), else statistic 44, held
// to the rules' cap.
uint32_t CappedExperience(const CGameSprite& c) {
  // The pair decides only whether two experience values are added; the class passed along with it
  // is the current one.
  uint8_t first = 0, second = 0;
  c.m_fileSpec.GetClassPair(first, second);
  const CGameRules* rules = vortan::GetActiveRules();
  // Without rules the cap is the largest 32-bit value, so min leaves the experience as it is.
  const uint32_t cap = rules != nullptr ? rules->GetExperienceCap(c) : UINT32_MAX;
  const CCreatureStats& live = c.GetLiveStats();
  const uint8_t cls = c.GetObjectSpec().m_Class;
  const uint32_t experience = first != second ? live.GetClassExperience(cls, first, first, second) +
                                                    live.GetClassExperience(cls, second, first, second)
                                              : uint32_t(live.GetStat(44));
  return std::min(cap, experience);
}

// The array length is part of the type, so the loop cannot pass the end. A stride of 2 looks at
// words 0, 2, 4 and so on and ignores those between.
template <size_t N>
bool AnyWord(const uint32_t (&words)[N], size_t stride) {
  for (size_t i = 0; i < N; i += stride)
    if (words[i] != 0) return true;
  return false;
}

// 0x40B0: a protection that sends effects back; 0x40B1: one that stops them.
bool HasBounce(const CCreatureStats& s) {
  // One entry in any of these lists is enough. The level guards are read with a stride of 2, so a
  // non-zero odd word alone does not count.
  return !s.m_effectProjectileImmunities.empty() || s.m_sourceEffectImmunities.GetCount() != 0 ||
         AnyWord(s.m_spellLevelBlocks, 1) || AnyWord(s.m_levelGuards200, 2) || !s.m_schoolImmunities.empty() ||
         !s.m_secondaryTypeImmunities.empty() || !s.m_resRefImmunities.empty() || !s.m_schoolGuards227.empty() ||
         !s.m_secondaryTypeGuards228.empty();
}
// Reads a separate set of lists from HasBounce, so a creature can answer true to both, to one or
// to neither.
bool HasImmunity(const CCreatureStats& s) {
  return !s.m_projectileImmunities.empty() || s.m_effectImmunities.GetCount() != 0 ||
         AnyWord(s.m_spellLevelImmunities, 1) || AnyWord(s.m_levelGuards201, 2) || !s.m_schoolGuards204.empty() ||
         !s.m_secondaryTypeGuards205.empty() || !s.m_schoolGuards223.empty() || !s.m_secondaryTypeGuards226.empty();
}

// 0x40E6: the selected ability shoots (ranged, or a launcher's entry).
bool SelectedAbilityShoots(CGameSprite& c) {
  // SelectedSlot keeps the index in range; an empty slot gives null, which counts as not shooting.
  CItemInstance* item = c.m_equipment[SelectedSlot(c)].get();
  if (item == nullptr) return false;
  const uint8_t* ability = item->GetAbility(c.m_selectedWeaponAbility);
  return ability != nullptr && (ability[0] == 2 || ability[0] == 4);
}

}  // namespace

// First link of a chain: an id without a row here goes on to EvaluateGameTrigger, and from there
// to the place rows. A named object that is not found makes its row false, also for rows that ask
// for something to be absent. Most rows answer 0 or 1, but 0x4037 and 0x4100 can return other
// non-zero values, so callers should test for non-zero.
int32_t vortan::EvaluateIdentityTrigger(CScriptedObject& self, const CScriptTrigger& t) {
  const uint16_t id = t.m_id;
  switch (id) {
    // Identity.
    case 0x400A: return Pattern(self, t, &CScriptObjectSpec::m_Alignment);
    case 0x400B: return Pattern(self, t, &CScriptObjectSpec::m_EnemyAlly);
    case 0x400E: return Pattern(self, t, &CScriptObjectSpec::m_General);
    case 0x401D: return Pattern(self, t, &CScriptObjectSpec::m_Specifics);
    case 0x404D: return Pattern(self, t, &CScriptObjectSpec::m_Gender);
    // Compared directly rather than through Match, so the two race bytes have to be equal.
    case 0x4017: return ResolveTriggerObject(self, t).m_Race == uint8_t(t.m_param1) ? 1 : 0;
    case 0x40B4: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedCreature);
      // The other side of the comparison is the object running the script, not a number from the
      // trigger.
      return c != nullptr && c->GetObjectSpec().m_Specifics == self.GetObjectSpec().m_Specifics ? 1 : 0;
    }
    case 0x40A5: {
      const CAreaObject* o = FindTriggerObject(self, t, TriggerLookup::NamedObject);
      return o != nullptr && o->GetObjectSpec().m_name.CompareNoCase(t.m_string1) == 0 ? 1 : 0;
    }
    case 0x40BE: {
      CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedCreatureByType);
      return c != nullptr && c->GetNameText().CompareNoCase(t.m_string1) == 0 ? 1 : 0;
    }
    case 0x40BB: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedObject);
      return c != nullptr && Kit(*c) == t.m_param1 ? 1 : 0;
    }
    case 0x40BF:
    case 0x40C0: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedCreatureByType);
      // Each id pairs one class with one flag bit: 0x40BF needs class 12 and bit 0x400, 0x40C0
      // needs class 6 and bit 0x200. The creature must have both.
      const uint8_t cls = id == 0x40BF ? 12 : 6;
      const uint32_t fell = id == 0x40BF ? 0x400 : 0x200;
      return c != nullptr && HasClass(*c, cls) && (c->m_baseStats.U32(Header::kFlags) & fell) != 0 ? 1 : 0;
    }
    case 0x400C: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedCreature);
      return c != nullptr ? ClassTest(*c, t.m_param1) : 0;
    }
    // String 1, when given, names the creature in place of the specifier's name.
    case 0x40DF: {
      // Works on a copy because the trigger belongs to the script; only the name is replaced and
      // the other fields of the specifier stay.
      CScriptTrigger named = t;
      if (!t.m_string1.IsEmpty()) named.m_object.m_name = t.m_string1;
      const CGameSprite* c = CreatureOf(self, named, TriggerLookup::NamedCreatureByType);
      return c != nullptr && (c->m_baseStats.U32(Header::kFlags) & 0x8000) != 0 ? 1 : 0;
    }
    case 0x40EA: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedCreatureByType);
      if (c == nullptr) return 0;
      uint8_t first = 0, second = 0;
      c->GetObjectSpec().GetClassPair(first, second);
      // Equal halves mean a single class, which is false whatever number 1 holds.
      if (first == second) return 0;
      // Zero accepts any pair; otherwise number 1 has to be the second class. For the pair 2 and
      // 4, 4 is true and 2 is false.
      return t.m_param1 == 0 || second == t.m_param1 ? 1 : 0;
    }

    // Numbers of the named creature.
    case 0x4010:
    case 0x4011:
    case 0x4012: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedCreature);
      return c != nullptr && CompareTriggerValue(id - 0x4010, HitPoints(*c), t.m_param1) ? 1 : 0;
    }
    case 0x402C:
    case 0x402D:
    case 0x402E: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedCreature);
      if (c == nullptr) return 0;
      // Whole-number division drops the fraction: 2 of 3 gives 66, and 1 of 300 gives 0. The lower
      // bound of 1 prevents a division by zero when the maximum is 0.
      const int32_t percent = HitPoints(*c) * 100 / std::max(1, MaxHitPoints(*c));
      // Ordered equal, less, greater.
      const int offset = id == 0x402C ? 0 : id == 0x402E ? 1 : 2;
      // These ids run in a different order from the other threes, so id minus first id would swap
      // the last two. At 75 percent against 50, 0x402E maps to offset 1 and is true, 0x402D to
      // offset 2 and is false.
      return CompareTriggerValue(offset, percent, t.m_param1) ? 1 : 0;
    }
    case 0x4014:
    case 0x4015:
    case 0x4016: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedCreature);
      // Both sides are unsigned bytes, so a number 1 of -1 is compared as 255.
      return c != nullptr && CompareTriggerValue(id - 0x4014, c->m_baseStats.U8(Header::kMorale), uint8_t(t.m_param1))
                 ? 1
                 : 0;
    }
    case 0x4019:
    case 0x401A:
    case 0x401B: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedCreature);
      return c != nullptr && CompareTriggerValue(id - 0x4019, Reputation(*c), t.m_param1) ? 1 : 0;
    }
    case 0x40C3:
    case 0x40C4:
    case 0x40C5: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedCreature);
      if (c == nullptr) return 0;
      const uint32_t xp = CappedExperience(*c), n = uint32_t(t.m_param1);
      // Compared by hand because CompareTriggerValue takes signed values; a number 1 of -1 counts
      // here as 4294967295.
      return (id == 0x40C3 ? xp == n : id == 0x40C4 ? xp > n : xp < n) ? 1 : 0;
    }
    case 0x4065:
    case 0x4066:
    case 0x4067: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedCreature);
      return c != nullptr && CompareTriggerValue(id - 0x4065, c->m_nHappiness, t.m_param1) ? 1 : 0;
    }
    case 0x4044:
    case 0x4045:
    case 0x4046: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedCreature);
      // Number 2 picks the statistic and number 1 is the value to compare with.
      return c != nullptr && CompareTriggerValue(id - 0x4044, c->GetLiveStats().GetStat(t.m_param2), t.m_param1) ? 1
                                                                                                                : 0;
    }
    case 0x410A:
    case 0x410B:
    case 0x410C: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedCreature);
      // The reverse of the statistic rows: number 1 picks the proficiency and number 2 is
      // compared.
      return c != nullptr && CompareTriggerValue(id - 0x410A, c->GetProficiency(t.m_param1), t.m_param2) ? 1 : 0;
    }
    case 0x4094:
    case 0x4095:
    case 0x4096: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedCreature);
      if (c == nullptr) return 0;
      const uint8_t level = uint8_t(c->GetLiveStats().GetAverageLevel(c->GetObjectSpec().m_Class));
      return CompareTriggerValue(id - 0x4094, level, t.m_param1) ? 1 : 0;
    }
    case 0x40FD:
    case 0x40FE:
    case 0x40FF: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedCreature);
      if (c == nullptr) return 0;
      // Number 1 chooses the kind of level by its low byte, which leaves number 2 as the value to
      // compare with.
      const uint8_t level = c->m_derivedStats.GetLevelByKind(c->GetObjectSpec().m_Class, uint8_t(t.m_param1));
      return CompareTriggerValue(id - 0x40FD, level, t.m_param2) ? 1 : 0;
    }
    case 0x403C:
    case 0x403D:
    case 0x403E: {
      CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedCreature);
      if (c == nullptr) return 0;
      // The reaction is worked out by the object running the script, with the named creature as
      // argument.
      const int32_t r = self.GetReaction(*c);
      // Told before the comparison, so also when it fails.
      c->BuildFeedbackText(29, r, 0, 0, -1, 0, CString());
      return CompareTriggerValue(id - 0x403C, r, t.m_param1) ? 1 : 0;
    }

    // State.
    case 0x4037: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedCreature);
      // Returns the shared bits themselves: state 0x800 with mask 0x801 gives 2048, not 1. One
      // common bit is enough, and a mask of 0 is always false.
      return c != nullptr ? int32_t(c->GetLiveStats().m_nState & uint32_t(t.m_param1)) : 0;
    }
    case 0x4038: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedCreature);
      // True only if none of the bits is set, so a mask of 0 holds for any creature found. A
      // missing creature is false here and in 0x4037 alike, so the two are not exact opposites.
      return c != nullptr && (c->GetLiveStats().m_nState & uint32_t(t.m_param1)) == 0 ? 1 : 0;
    }
    case 0x40E1: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedObject);
      return c != nullptr && (c->m_derivedStats.GetFlagMask() & uint32_t(t.m_param1)) != 0 ? 1 : 0;
    }
    case 0x40E2: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedObject);
      return c != nullptr && c->m_derivedStats.HasFlag256(t.m_param1) ? 1 : 0;
    }
    case 0x40F9: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::TargetedCreature);
      const uint8_t level = uint8_t(t.m_param1);
      // The bound is tested before the array is read. Since the number is cut to a byte first, -1
      // becomes 255 and is turned away.
      return c != nullptr && level <= 9 && c->GetLiveStats().m_spellLevelImmunities[level] != 0 ? 1 : 0;
    }
    case 0x40B0:
    case 0x40B1: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedCreature);
      if (c == nullptr) return 0;
      return (id == 0x40B0 ? HasBounce(c->GetLiveStats()) : HasImmunity(c->GetLiveStats())) ? 1 : 0;
    }
    case 0x40E6: {
      CGameSprite* c = CreatureOf(self, t, TriggerLookup::TargetedCreature);
      return c != nullptr && SelectedAbilityShoots(*c) ? 1 : 0;
    }
    case 0x40F1: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::TargetedCreature);
      return c != nullptr && c->m_nModalState == t.m_param1 ? 1 : 0;
    }
    case 0x4064: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedCreature);
      return c != nullptr && SelectedSlot(*c) != CGameSprite::kSlotFist ? 1 : 0;
    }
    case 0x40BD: {
      CAreaObject* o = FindTriggerObject(self, t, TriggerLookup::NamedObject);
      if (o == nullptr) return 0;
      // Creatures answer for themselves and regions by their two flags; for any other object,
      // being found is enough.
      if (const auto* c = dynamic_cast<const CGameSprite*>(o)) return c->IsPresentHere() ? 1 : 0;
      if (const auto* r = dynamic_cast<const CGameTrigger*>(o))
        return (r->m_triggerFlags & (CGameTrigger::kDeactivated | CGameTrigger::kClosedByDoor)) == 0 ? 1 : 0;
      return 1;
    }
    // Asks about the object itself and ignores the trigger's specifier; a current move action
    // counts as busy.
    case 0x402B: return IsIdle(self, false) ? 1 : 0;
    case 0x409E: {
      const CGameSprite* c = CreatureOf(self, t, TriggerLookup::NamedCreature);
      return c != nullptr && IsIdle(*c, true) ? 1 : 0;
    }
    case 0x4076: {
      const auto* d = dynamic_cast<const CGameDoor*>(FindTriggerObject(self, t, TriggerLookup::NearestMatch));
      if (d == nullptr) return 0;
      // Any non-zero number 1 asks for an open door and 0 for a closed one. Without a door both
      // questions are false.
      return (t.m_param1 != 0) == d->IsOpen() ? 1 : 0;
    }
    case 0x4100: {
      const auto* d = dynamic_cast<const CGameDoor*>(FindTriggerObject(self, t, TriggerLookup::NearestMatch));
      if (d == nullptr) return 0;
      // With the flag set the answer is number 1 itself, so any non-zero value is true; with it
      // clear only 0 is true.
      if ((d->m_doorFlags & kDoorFlag100) != 0) return t.m_param1;
      return t.m_param1 == 0 ? 1 : 0;
    }
    default: return EvaluateGameTrigger(self, t);
  }
}
