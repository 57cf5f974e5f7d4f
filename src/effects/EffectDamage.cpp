// The damage effect (opcode 12): the roll and its adjustments, the hit's text, sound and blood, the drain, and the fatal blow.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/BodyColors.h"
#include "creature/CombatMessages.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/EffectClasses_local.h"
#include "effects/EffectShared_local.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "framework/core/SharedHelpers.h"
#include "game/GameServices.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessageDisplayText.h"
#include "net/NetMessageSpriteEquipment.h"
#include "net/NetMessages.h"
#include "rules/records/CItemInstance.h"

namespace vortan::detail {

// Applies a damage effect to a creature, from the defences that may stop it to the wound and a
// possible death. The upper half of m_param2 holds the damage type and the lower half the mode,
// which says how the amount acts on hit points. CheckSave can leave a half-damage mark in
// m_special, so it has to run before ApplyEffect for the mark to count. ApplyEffect overwrites
// m_param1 with the adjusted amount, and DisplayDamage reads it from there. Follow-ups such as the
// drain, the waking and the death are new effects built here and given to the target or posted as
// messages.
CActiveEffect* MakeEffect(uint16_t opcode, uint32_t param1, uint32_t param2, uint32_t timing, uint32_t duration,
                          const CPoint& sourcePoint, int32_t sourceId, const CPoint& targetPoint, int32_t creatorId) {
  ItemEffectRecord record;
  InitItemEffectRecord(record, opcode);
  record.param1 = param1;
  record.param2 = param2;
  record.SetTimingWord(uint16_t(timing));
  record.duration = duration;
  record.probability1 = 100;
  record.probability2 = 0;
  return CActiveEffect::CreateFromRecord(record, EffectSourcePoint(sourcePoint), sourceId,
                                         EffectTargetPoint(targetPoint), creatorId);
}

// The type must already be masked to its upper 16 bits: 0x10003, with its mode left in, matches no
// row. The answer points into a static table, so it stays valid and is not the caller's to free.
// An unlisted type gives nullptr, which callers test before using the row.
const DamageTypeInfo* FindDamageType(uint32_t type) {
  // No 32-bit hit point value is below INT32_MIN, so a row with this threshold always takes its
  // other death kind.
  static constexpr int32_t kNever = INT32_MIN;
  // The rows are filled by position and must follow the member order of DamageTypeInfo.
  static constexpr DamageTypeInfo kTypes[] = {
      {0x0, 22, 9, 0xBED7D7, 3, -8, 8, 4},
      {0x10000, 17, 4, 0x19BBA8, 8, -5, 0, 4},
      {0x20000, 15, 2, 0xFFBF00, 6, -5, 0x20, 4},
      {0x40000, 16, 3, 0xFFF97D, 5, -5, 0x100, 4},
      {0x80000, 14, 1, 0x2A9C, 0, -5, 1, 4},
      {0x100000, 23, 8, 0xBED7D7, 1, -8, 8, 4},
      {0x200000, 74, 6, 0x76E4C7, 9, kNever, 4, 4},
      {0x400000, 73, 5, 0xD7FF, 7, kNever, 4, 4},
      {0x800000, 24, 10, 0xBED7D7, 4, kNever, 4, 4},
      {0x1000000, 21, 7, 0xBED7D7, 2, -8, 8, 4},
      {0x2000000, 19, 1, 0x2A9C, 10, -5, 1, 4},
      {0x4000000, 20, 2, 0xFFBF00, 11, -5, 0x20, 4},
      {0x8000000, 22, 9, 0xBED7D7, 12, kNever, 4, 4},
  };
  for (const DamageTypeInfo& t : kTypes)
    if (t.type == type) return &t;
  return nullptr;
}

}  // namespace vortan::detail

namespace {

using F = CCreatureFileHeader;
using vortan::detail::DamageTypeInfo;

constexpr uint32_t kKnockOut = 0x8000000;
constexpr uint32_t kTextColourPlain = 0xBED7D7;
constexpr uint32_t kHitDisplayColour = 0x800080;

// The field is stored unsigned, and the cast brings the sign back: 0xFFF6 reads as -10.
int32_t HitPoints(const CGameSprite& c) { return int16_t(c.m_baseStats.U16(F::kHitPoints)); }
// Hit points saturate at the 16-bit range: a wrap would turn a huge blow
// into a small one, or into healing.
void SetHitPoints(CGameSprite& c, int64_t hp) {
  c.m_baseStats.SetU16(F::kHitPoints, uint16_t(int16_t(std::clamp<int64_t>(hp, -32768, 32767))));
}

// The knock-out type 0x8000000 is not among these, so CheckSave names it separately for the skins,
// and a knock-out draws no blood.
bool IsPhysical(uint32_t type) { return type == 0x0 || type == 0x100000 || type == 0x800000 || type == 0x1000000; }

CString TalkText(uint32_t strref, vortan::TalkSound* sound = nullptr) {
  vortan::TalkEntry entry;
  if (CTalkTable* table = vortan::ApplicationTalkTable()) table->Lookup(strref, entry);
  if (sound != nullptr) *sound = entry.sound;
  return entry.text;
}

// Tokens go into the application's talk table, not into a text, so DisplayDamage sets them before
// it looks up its line.
void SetToken(const char* name, const std::string& value) {
  if (CTalkTable* table = vortan::ApplicationTalkTable()) table->m_tokens.SetAt(name, value.c_str());
}

// Gives -1 when there are no rules or the cell is not wholly a number: "123" gives 123, while an
// empty cell or "12x" gives -1. Both display methods take -1 as "say nothing".
int32_t EffTextStrref(uint32_t opcode) {
  const CGameRules* rules = vortan::detail::EffectRules();
  if (rules == nullptr) return -1;
  const CString& cell = rules->Table(RuleTable::EFFTEXT).GetAt(CString("STRREF"), CString(std::to_string(opcode).c_str()));
  const char* text = cell.GetString();
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return (end == text || *end != '\0') ? -1 : int32_t(value);
}

// The object the source ID names, as the registry answers for it.
struct Source {
  CAreaObject* object = nullptr;
  // Null also when the source exists but is not a creature; code that only needs a position or an
  // ID uses object instead.
  CGameSprite* creature = nullptr;
  bool gone = false;  // removed or never issued
};
Source FindSource(int32_t id) {
  Source s;
  const uint8_t answer = CObjectRegistry::Lookup(id, s.object);
  s.gone = answer != CObjectRegistry::kFound;
  s.creature = dynamic_cast<CGameSprite*>(s.object);
  return s;
}

// Accepts null, so the result of MakeEffect can be passed straight in.
void GiveEffect(CGameSprite& c, CActiveEffect* e) {
  if (e != nullptr) c.AddEffect(e, 1, true, true);
}

}  // namespace

// Answers false when an image or a skin layer takes the blow, and true when the blow goes on.
// Those defences come before the base class's saving throw, so a blow they stop leaves the save
// and resistance outputs unwritten.
bool CEffect12::CheckSave(CGameSprite& target, uint8_t* save1, uint8_t* save2, uint8_t* save3, uint8_t* save4,
                          uint8_t* save5, uint8_t* resistance) {
  const uint32_t type = m_param2 & 0xFFFF0000u;
  const CCreatureStats& live = target.GetLiveStats();
  // An image takes the blow in its owner's place.
  if (target.m_nMirrorImages != 0 && (m_savingThrowType & 0x1000000) == 0 && type != 0x200000) {
    const uint8_t count = target.m_nMirrorImages;
    // With 3 images the bound is 4: a result of 0 lets the blow through to the creature, and any
    // other result costs an image.
    if (RandomClamped(count + 1, live.GetStat(32)) != 0) {
      const uint8_t left = uint8_t(count - 1);
      target.m_nMirrorImages = left;
      // The count lives in the creature's own field and in the opcode 159 effects of both lists;
      // all are lowered together so that they agree.
      target.EquippedEffects().SetParam1ByOpcode(159, left, false, 0, false, false);
      target.TimedEffectList().SetParam1ByOpcode(159, left, false, 0, false, false);
      target.m_bStateChanged = 1;
      return false;
    }
  }
  // Skins stop a physical blow and lose a layer.
  if (IsPhysical(type) || type == kKnockOut) {
    // Stat 88 is tried before stat 199, and the early return means one blow costs one layer of one
    // kind.
    if (target.m_derivedStats.GetStat(88) >= 1) {
      const uint32_t left = uint32_t(target.m_derivedStats.GetStat(88) - 1);
      target.EquippedEffects().SetParam1ByOpcode(218, left, false, 0, false, false);
      target.TimedEffectList().SetParam1ByOpcode(218, left, false, 0, false, false);
      target.m_bStateChanged = 1;
      return false;
    }
    if (live.GetStat(199) >= 1) {
      const uint32_t left = uint32_t(target.m_derivedStats.GetStat(199) - 1);
      target.EquippedEffects().SetParam1ByOpcode(314, left, false, 0, false, false);
      target.TimedEffectList().SetParam1ByOpcode(314, left, false, 0, false, false);
      target.m_bStateChanged = 1;
      return false;
    }
  }
  if (CActiveEffect::CheckSave(target, save1, save2, save3, save4, save5, resistance)) return true;
  // Saved rather than resisted: a half-damage blow still lands at half.
  if (resistance != nullptr && (*resistance & 0x80) == 0 && (m_special & 0x100) != 0) {
    // ApplyEffect reads this mark in mode 0 and halves the amount there.
    m_special |= 0x200;
    return true;
  }
  return false;
}

// m_bSpent is what ends the effect; a pass that returns without setting it leaves the effect to
// try again. The roll is added into m_param1 itself, so every path past the roll must end spent,
// or the next pass would add the dice a second time.
uint32_t CEffect12::ApplyEffect(CGameSprite& creature) {
  // 1. Damage waits while the creature takes none or is nowhere.
  if (creature.m_bTakesNoDamage || creature.m_pArea == nullptr) return 1;
  // 2. The source, and what the special field asks of it.
  Source src = FindSource(m_sourceId);
  CGameSprite* source = src.creature;
  // Any nonzero value demands a source creature. Only 2 also turns the blow round onto that
  // source; 1 and 3 leave the target as it is.
  const uint32_t need = m_special & 3;
  if ((need != 0 || (m_special & 4) != 0) && source == nullptr) {
    // A source that is gone for good never comes back: the effect leaves,
    // so the effects behind it are not held up on every later pass.
    if (src.gone) m_bSpent = true;
    return 0;
  }
  // The check above has already returned if this bit is set without a source creature, so source
  // is not null here.
  if ((m_special & 4) != 0 && source->m_selectedWeapon != CGameSprite::kSlotFist) return 0;
  CGameSprite* target = &creature;
  // After the swap the bearer of the effect counts as the attacker, and its damage bonuses apply.
  // The reference t must be bound after this line, as all the later steps work on it. src and
  // m_sourceId still name the original source.
  if (need == 2) std::swap(target, source);
  CGameSprite& t = *target;

  // 3..4.
  const int32_t h0 = HitPoints(t);
  t.m_bTintRefresh = 1;
  const CMerGame* game = vortan::GetGame();
  const bool cutsceneSpin = m_sourceRes == CResRef("SPIN823") && game != nullptr && game->m_nCutsceneCountdown > 0;
  if ((t.m_pAnimation != nullptr && t.m_pAnimation->IsInvulnerable()) || cutsceneSpin) {
    m_bSpent = true;
    return 1;
  }
  // 5..6.
  const CPoint toward = src.object != nullptr ? src.object->m_pos : m_sourcePoint;
  const int16_t facing = CGameSprite::GetDirection(t.m_pos, toward);
  const int32_t minimum = t.GetLiveStats().GetStat(83);
  // 7. Stone and ice shatter; the dead are left alone.
  const uint32_t baseState = t.m_baseStats.U32(F::kState);
  if (baseState & 0xC0) {
    // No damage is rolled for such a body. State 0x80 is tested first and gives kind 0x40; state
    // 0x40 alone gives kind 0x80.
    GiveEffect(t, vortan::detail::MakeEffect(13, 0, (baseState & 0x80) ? 0x40 : 0x80, 1, 0, m_sourcePoint, m_sourceId,
                                             m_targetPoint, m_creatorId));
    m_bSpent = true;
    return 1;
  }
  if (HitPoints(t) <= -10 || (baseState & 0x800)) {
    m_bSpent = true;
    return 1;
  }
  // 8. The roll: good luck rolls lower.
  const int32_t luck = t.GetLiveStats().GetStat(32);
  // The luck is the target's own, hence the minus sign. The sum is made in 64 bits so that it
  // cannot overflow before setAmount clamps it.
  const int64_t rolled = int64_t(int32_t(m_param1)) + RollDice(m_diceCount, m_diceSides, -luck);
  auto amount = [this]() { return int64_t(int32_t(m_param1)); };
  auto setAmount = [this](int64_t v) { m_param1 = uint32_t(int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX))); };
  setAmount(rolled);
  const int64_t a = amount();
  // Decided on the rolled amount, before resistance, so a blow resisted down to nothing still
  // reaches DisplayDamage.
  const bool wantText = a != 0 && (m_special & 0x20) == 0;
  const uint32_t mode = m_param2 & 0xFFFF;
  const uint32_t type = m_param2 & 0xFFFF0000u;
  const DamageTypeInfo* info = vortan::detail::FindDamageType(type);

  // 9. Bonuses, resistance and the party's adjustment.
  int64_t resistance = 0;
  // The other modes use the rolled amount as it stands, without bonuses, resistance or difficulty.
  if (mode == 0) {
    if (source != nullptr) {
      const CCreatureStats& bs = source->GetLiveStats();
      int64_t a1 = a + a * bs.m_damageBonusPercents[0] / 100;
      // The two bonuses compound: 20 with 50 and then 10 per cent goes to 30 and then 33, not 32.
      if (info != nullptr) a1 = a1 + a1 * bs.m_damageBonusPercents[info->bonusIndex] / 100;
      setAmount(a1);
    }
    if (info != nullptr) resistance = t.GetLiveStats().GetStat(info->resistStat);
    // The resisted part is rounded toward zero: 50 per cent of 33 takes off 16 and leaves 17. At
    // 125 per cent, 20 becomes -5, which heals.
    if (resistance != 0) setAmount(amount() - amount() * resistance / 100);
    if (t.IsPartyMember() && (m_savingThrowType & 0x2000000) == 0 &&
        vortan::detail::EffectOptions().m_bSuppressExtraDifficultyDamage == 0) {
      const CGameOptions& o = vortan::detail::EffectOptions();
      const bool mp = vortan::SessionActive(vortan::CurrentGameServices());
      const int64_t p = mp ? o.m_nMPDifficultyMultiplier : o.m_nDifficultyMultiplier;
      setAmount(amount() + amount() * p / 100);
      const int64_t maxHp = t.GetLiveStats().GetStat(1);
      // Keeps one blow from felling a frail member at full health: with a maximum of 8, an amount
      // of 12 becomes 7.
      if (maxHp < 14 && maxHp < amount()) setAmount(maxHp - 1);
    }
  }
  // 10..11.
  if (!(mode == 0 && resistance >= 100)) {
    t.m_bHurt = 1;
    t.m_nHurtBlinkStep = 0;
    t.m_nHurtRecoverStep = 0;
  }
  if (t.GetLiveStats().GetStat(140) == 2) {
    if (CAreaObject* linked = vortan::ResolveObject(t.GetLiveStats().GetStat(141))) {
      if (auto* other = dynamic_cast<CGameSprite*>(linked)) other->m_bStateChanged = 1;
      t.m_bStateChanged = 1;
    }
  }
  // 12. The hurt voice.
  bool voice = false;
  if (type == 0x200000) {
    // This type speaks again only once the countdown has run out, whatever the amount, so repeated
    // small harm does not voice each hit.
    if (t.m_nHurtVoiceCountdown <= 0) {
      t.m_nHurtVoiceCountdown = 100;
      voice = true;
    }
  } else {
    voice = wantText;
  }
  if (voice) t.PostMessage(std::make_unique<CNetMessageSpriteSoundEvent>(t.m_id, 12, 0, 0));
  // 13. The hit points by mode.
  const int64_t maxHp = t.GetLiveStats().GetStat(1);
  // With 50 hit points, a maximum of 60 and an amount of 25, mode 1 sets them to 25, mode 2 keeps
  // 25 per cent and leaves 12, and mode 3 takes 25 per cent of the maximum and leaves 35. An
  // unlisted mode leaves them alone, but the steps after the switch still run.
  switch (mode) {
    case 0: {
      // Measured before the halving, so a save is not reported as resistance. It is negative when
      // bonuses outweigh resistance: 20 raised to 33 gives -13.
      const int64_t resisted = a - amount();
      // Must come before the text and the trigger, since both report the halved amount.
      if (m_special & 0x200) setAmount(amount() / 2);
      if (wantText) DisplayDamage(t, int32_t(std::clamp<int64_t>(resisted, INT32_MIN, INT32_MAX)));
      if (amount() > 0)
        t.PostMessage(std::make_unique<CNetMessageAddTrigger>(t.m_id, m_sourceId, 204, int32_t(amount()), -1));
      if (amount() >= 0) {
        SetHitPoints(t, HitPoints(t) - amount());
      } else {
        // A resistance above 100 turns the blow into healing, which stops
        // at the maximum (a creature already above it keeps what it has).
        const int64_t hp = HitPoints(t);
        // With a maximum of 50 and an amount of -15, 40 hit points rise to 50, and 60 stay at 60.
        SetHitPoints(t, std::min(hp - amount(), std::max(hp, maxHp)));
      }
      break;
    }
    case 1: SetHitPoints(t, std::min(amount(), maxHp)); break;
    case 2: SetHitPoints(t, int64_t(HitPoints(t)) * amount() / 100); break;
    case 3: SetHitPoints(t, HitPoints(t) - maxHp * amount() / 100); break;
    default: break;
  }
  // Negative after healing. The minimum hit points restored further down do not reduce it.
  const int32_t lost = h0 - HitPoints(t);
  // 14. The drain goes to the source.
  if (m_special == 1 || m_special == 2 || m_special == 8 || m_special == 16) {
    const bool sixth = m_special == 8 || m_special == 16;
    // A drain of this sort is dropped if the source already carries one, so they do not pile up.
    const bool dropped = sixth && (source == nullptr || source->TimedEffectList().HasOpcode(18, 6));
    if (!dropped) {
      // The target is named as the source of the drain. The raw pointer passes to the message,
      // which owns it from then on.
      CActiveEffect* drain = vortan::detail::MakeEffect(18, uint32_t(lost), sixth ? 6 : 0, 0, m_duration, t.m_pos,
                                                        t.m_id, m_targetPoint, -1);
      if (drain != nullptr)
        t.PostMessage(std::make_unique<CNetMessageAddEffect>(m_sourceId, std::unique_ptr<CActiveEffect>(drain), 0));
    }
  }
  // 15..16.
  t.m_bHitDisplay = 1;
  t.m_hitDisplayColour = kHitDisplayColour;
  PlayDamageSound(t);
  // 17. Blood.
  if (IsPhysical(type)) {
    t.AddDamageVisual(0, facing, lost < 6 ? 5 : 4);
  } else {
    uint8_t kind = 0;
    switch (type) {
      case 0x10000: kind = 4; break;
      case 0x40000: kind = 2; break;
      case 0x80000: case 0x2000000: kind = 1; break;
      case 0x20000: case 0x4000000: kind = 3; break;
      default: break;
    }
    if (kind != 0) t.AddBloodEffect(kind, uint8_t(3 * lost), 0);
  }
  // 18..19.
  const int16_t seq = t.m_nSequence;
  // Sequence 4 is not restarted while it plays. 5 and 9 are the ones the death effect leaves a
  // body in, so they are not broken off.
  if (seq != 4 && seq != 5 && seq != 9 && seq != 16) t.SetSequence(4);
  // Has to come before the fatal test: with a minimum of 1, a creature brought to -7 is back at 1
  // and lives.
  if (minimum > 0 && HitPoints(t) < 1) SetHitPoints(t, minimum);
  // 20. A blow wakes the sleeper.
  if (!t.m_derivedStats.HasFlag256(36) && (m_special & 0x400) == 0)
    GiveEffect(t, vortan::detail::MakeEffect(2, 0, 0, 1, 0, m_sourcePoint, m_sourceId, m_targetPoint, m_creatorId));
  // 21. The fatal blow, or a knock-out.
  if (HitPoints(t) < 1) {
    // Also softens the kind of death chosen below: a member at -12 is set to 0 and so is no longer
    // under a threshold of -8. At -20 or lower the value stays.
    if (t.IsPartyMember() && HitPoints(t) > -20) SetHitPoints(t, 0);
    CActiveEffect* outcome = nullptr;
    if (type == kKnockOut) {
      // Worked out before the hit points are set to 1: 0 gives 15 and -3 gives 60.
      const int64_t seconds = (1 - int64_t(HitPoints(t))) * 15;
      outcome = vortan::detail::MakeEffect(39, 0, 0, 0, uint32_t(seconds), t.m_pos, t.m_id, m_targetPoint, -1);
      SetHitPoints(t, 1);
    } else {
      uint32_t kind = 0;
      // For type 0x20000, with threshold -5, -6 hit points give kind 0x20 and -5 gives kind 4. A
      // type without a row keeps kind 0.
      if (info != nullptr) kind = HitPoints(t) < info->threshold ? info->kindBelow : info->kindElse;
      outcome = vortan::detail::MakeEffect(13, 0, kind, 1, 0, m_sourcePoint, m_sourceId, m_targetPoint, m_creatorId);
      // The killer tells of its kill (a source looked up again: the blow
      // may have swapped the roles).
      if (outcome != nullptr)
        if (auto* killer = dynamic_cast<CScriptedObject*>(FindSource(m_sourceId).object)) killer->DisplayEventText(0x20);
    }
    GiveEffect(t, outcome);
  }
  // 22. The low-health voice on crossing 30 per cent, else now and then.
  const int64_t hmax = std::max<int64_t>(1, t.GetLiveStats().GetStat(1));
  const int64_t before = int64_t(h0) * 100 / hmax, after = int64_t(HitPoints(t)) * 100 / hmax;
  // Coming from exactly 30 per cent does not count as crossing. The random test passes for draws 0
  // to 3276 of 32768, about one in ten. Percentages are cut to whole numbers, so 1 hit point of
  // 200 counts as 0 and stays silent.
  if (after < 30 && after > 0 && (before > 30 || ((int64_t(vortan::Rand15() & 0x7FFF) * 10) >> 15) == 0)) {
    t.PostMessage(std::make_unique<CNetMessageSpriteSoundEvent>(t.m_id, 14, 0, 0));
    t.DisplayEventText(0x8);
  }
  // 23.
  m_bSpent = true;
  return 1;
}

// The base name comes from the type's row in the rules, and physical blows add a letter for the
// armour worn. An unlisted type or missing rules play nothing.
void CEffect12::PlayDamageSound(CGameSprite& target) {
  const uint32_t type = m_param2 & 0xFFFF0000u;
  const DamageTypeInfo* info = vortan::detail::FindDamageType(type);
  const CGameRules* rules = vortan::detail::EffectRules();
  if (info == nullptr || rules == nullptr) return;
  std::string name = rules->m_damageEffect[info->row].ToString().GetString();
  if (IsPhysical(type)) {
    // The armour's letter: B, C, D for the armour animations 2A, 3A, 4A.
    char letter = 'A';
    if (CItemInstance* armour = target.m_equipment[1].get()) {
      const uint16_t code = armour->GetAnimationCode();
      // The code packs two characters, the high byte first: 0x3341 is '3' and 'A', which gives the
      // letter C.
      const char first = char(code >> 8), second = char(code & 0xFF);
      if (second == 'A' && first >= '2' && first <= '4') letter = char('B' + (first - '2'));
    }
    // An empty name or "*" gets no letter, or the test below would no longer recognise it as "no
    // sound".
    if (!name.empty() && name != "*") name += letter;
  }
  if (name.empty() || name == "*") return;
  PlaySound(CResRef(name.c_str()), target);
}

// Expects the final amount in m_param1; resisted is only the difference that bonuses and
// resistance made.
void CEffect12::DisplayDamage(CGameSprite& target, int32_t resisted) {
  const CGameOptions& options = vortan::detail::EffectOptions();
  const int64_t amount = int32_t(m_param1);
  // The option silences only real damage; a blow that came to nothing, or healed, goes on to its
  // own line.
  if ((options.m_nEffectTextLevel & 2) == 0 && amount > 0) return;
  Source src = FindSource(m_sourceId);
  // Harm a creature does to itself is told as if it had no source.
  const bool otherSource = src.object != nullptr && src.object != &target;
  CGameSprite* source = otherSource ? src.creature : nullptr;
  const std::string targetName = target.GetNameText().GetString();
  const std::string sourceName = source != nullptr ? source->GetNameText().GetString() : std::string();
  const uint32_t type = m_param2 & 0xFFFF0000u;
  const DamageTypeInfo* info = vortan::detail::FindDamageType(type);
  const uint32_t colour = info != nullptr ? info->colour : kTextColourPlain;
  int64_t strref = -1;
  bool tokens = false;
  if (amount < 1) {
    if (source == nullptr || sourceName.empty()) return;
    SetToken("DAMAGEE", targetName);
    strref = 0xF00081;
    tokens = true;
  } else {
    strref = EffTextStrref(m_opcode);
    if (strref == -1) return;
    if (otherSource) {
      SetToken("DAMAGEE", targetName);
      SetToken("AMOUNT", std::to_string(amount));
      SetToken("RESISTED", std::to_string(std::llabs(int64_t(resisted))));
      SetToken("ORIGDMG", std::to_string(amount + resisted));
      if (source != nullptr && !sourceName.empty()) {
        SetToken("DAMAGER", sourceName);
        // The sign picks the line: some damage resisted, none, or more dealt than was rolled.
        strref = resisted > 0 ? 0xF000CF : resisted == 0 ? 0xF000CE : 0xF000D0;
        tokens = true;
      }
    }
  }
  const CGameRules* rules = vortan::detail::EffectRules();
  const int32_t row = info != nullptr ? info->row : 0;
  // An unlisted type borrows row 0. The token is set ahead of the lookup of the line itself.
  if (rules != nullptr) SetToken("TYPE", TalkText(uint32_t(rules->m_damageValue[row])).GetString());
  vortan::TalkSound sound;
  const CString text = TalkText(uint32_t(strref), &sound);
  if (sound.resRef.IsValid()) PlaySound(sound.resRef, target);
  if (text.IsEmpty()) return;
  std::string line = text.GetString();
  // Without a named source the plain effect text is used and the amount is added to it, as in "
  // (7)".
  if (!tokens) line += " (" + std::to_string(amount) + ")";
  target.PostMessage(std::make_unique<CNetMessageDisplayText>(targetName, line, vortan::NameColor(target.m_colors[2]),
                                                              colour, -1, target.m_id, target.m_id));
}

// Shows the plain effect text only while bit 2 is off. With that bit on, DisplayDamage reports the
// amount, and the hit would be told twice.
void CEffect12::DisplayFeedback(CGameSprite& target) {
  const int32_t level = vortan::detail::EffectOptions().m_nEffectTextLevel;
  if ((level & 8) == 0 || (level & 2) != 0) return;
  const int32_t strref = EffTextStrref(m_opcode);
  if (strref == -1) return;
  target.PostMessage(std::make_unique<CNetMessageDisplayTextRef>(uint32_t(target.GetNameStrRef()), uint32_t(strref),
                                                                 vortan::NameColor(target.m_colors[2]),
                                                                 kTextColourPlain, target.m_id, target.m_id));
}

// Tells the target's scripts who struck and with which type as soon as the effect is added, before
// any damage is worked out. Without a source object there is nobody to name, and the effect is
// still accepted.
uint32_t CEffect12::OnAddSpecific(CGameSprite& target) {
  Source src = FindSource(m_sourceId);
  if (src.object == nullptr) return 1;
  const int32_t sourceObject = src.object->m_id;
  target.PostMessage(
      std::make_unique<CNetMessageAddTrigger>(target.m_id, sourceObject, 32, int32_t(m_param2 & 0xFFFF0000u), sourceObject));
  target.PostMessage(std::make_unique<CNetMessageAddTrigger>(target.m_id, sourceObject, 2, 0, sourceObject));
  if (src.object->GetObjectSpec().m_EnemyAlly <= 30 && (target.IsAttacking() || target.m_bInDialog))
    target.PostMessage(std::make_unique<CNetMessageAttackedNotice>(target.m_id, sourceObject, uint8_t(0)));
  return 1;
}
