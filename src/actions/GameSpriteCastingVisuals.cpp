// What every cast by a creature shares: the casting sound, glow and casting effects, the completion sound, the spell range, the caster level, and dropping invisibility and the statistic-63 protection.
#include <algorithm>
#include <cstdio>

#include "area/GameArea.h"
#include "creature/CreatureRulesAccess.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "game/MerGame.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
#include "ai/SpellCasting.h"
#include "rules/records/CSpellRef.h"

using vortan::creature_detail::GameTime;
using vortan::creature_detail::Rules;

namespace {

// Shared by the casting sound and the completion sound, which also share the one m_castingSound
// object, so a new sound takes the place of the one before it.
constexpr int32_t kCastingChannel = 4;
constexpr uint16_t kOpcodeCastingGlow = 140, kOpcodeColourGlow = 41;
constexpr uint16_t kOpcodeRemoveInvisibility = 136, kOpcodeRemoveProtection = 160;

// Joins two bytes low byte first, so 0x34 0x12 gives 0x1234 whatever the alignment of the record
// or the byte order of the machine.
uint16_t U16(const uint8_t* a, int at) { return uint16_t(a[at] | (a[at + 1] << 8)); }

// The colour number of the glow of casting animations 17..34.
int32_t GlowColour(uint16_t animation) {
  // The list is two runs of nine: animation n from 17 to 25 has the same colour as n + 9, so 22
  // and 31 both give 11.
  switch (animation) {
    case 17: case 19: case 26: case 28: return 2;
    case 18: case 27: return 1;
    case 20: case 29: return 4;
    case 21: case 30: return 5;
    case 22: case 31: return 11;
    case 23: case 32: return 6;
    case 24: case 33: return 7;
    case 25: case 34: return 8;
    default: return 0;
  }
}

// An animation outside 9..16 gets "05", the same digits as animation 11; BeginCastingEffects plays
// no sound for those and clears the name again.
const char* SoundDigits(uint16_t animation) {
  static const char* const kDigits[8] = {"07", "08", "05", "02", "01", "03", "06", "04"};
  return animation >= 9 && animation <= 16 ? kDigits[animation - 9] : "05";
}

}  // namespace

CResRef CGameSprite::CastingSoundName(uint16_t spellType, uint16_t animation, int32_t castingTime) const {
  // A casting time below 3 keeps 'S' whatever the creature's gender byte holds. With time 5, byte
  // 1, spell type 1 and animation 9 the name is CHA_MM07; with time 2 it is CHA_SM07.
  char gender = 'S';
  if (castingTime >= 3) {
    const uint8_t value = m_baseStats.U8(0x237);
    gender = value == 2 ? 'F' : (value == 3 || value == 4) ? 'S' : 'M';
  }
  char name[16];
  std::snprintf(name, sizeof name, "CHA_%c%c%s", gender, spellType == 2 ? 'P' : 'M', SoundDigits(animation));
  return CResRef(name);
}

void CGameSprite::PlayCastingChannelSound(const CResRef& name) {
  // The channel and area are set before the sound is started; a creature that stands in no area
  // passes kNoArea instead of a slot.
  m_castingSound.SetChannel(kCastingChannel, m_pArea != nullptr ? m_pArea->m_nSlot : CSound::kNoArea);
  m_castingSound.SetResRef(name);
  m_castingSound.PlayAt(m_pos.x, m_pos.y, m_posZ, 0);
  PostMessage(std::make_unique<CNetMessagePlaySound>(name, m_id, kCastingChannel));
}

void CGameSprite::BeginCastingEffects(CSpellRef& spell, const uint8_t* ability, const CPoint& target) {
  if (ability == nullptr || !spell.GetResRef().IsValid()) return;
  // The casting time after the live modifiers. It picks the voice, decides whether a sound plays
  // at all (at least 1) and sets how long the glow lasts.
  const int32_t k = GetLiveStats().ApplyCastingModifier(int16_t(U16(ability, 0x12)));
  const uint16_t animation = spell.GetCastingAnimation();
  m_lastCastingSound = CastingSoundName(spell.GetSpellType(), animation, k);
  // The name stays recorded only when the sound really plays; otherwise the else branch empties
  // it.
  if (k >= 1 && animation >= 9 && animation <= 16) PlayCastingChannelSound(m_lastCastingSound);
  else m_lastCastingSound = CResRef();

  const CMerGame* game = vortan::GetGame();
  // Without a game object there are no options to read, and the glow stays on.
  const bool glowsOff = game != nullptr && (game->m_options.m_bDisableCastingGlows || game->m_bAutomaticGlowsOff);
  // State bit 0x10 is the one RemoveInvisibility tests, so a caster with it set shows no glow.
  if (animation >= 9 && animation <= 34 && !(GetLiveStats().m_nState & 0x10) && !glowsOff) {
    ItemEffectRecord record;
    InitItemEffectRecord(record, animation <= 16 ? kOpcodeCastingGlow : kOpcodeColourGlow);
    if (animation <= 16) {
      // The two opcodes read their parameters differently: 140 takes the animation itself, 41 a
      // colour number in param1 with a fixed 3 in param2.
      record.param2 = animation;
    } else {
      record.param2 = 3;
      record.param1 = uint32_t(GlowColour(animation));
    }
    record.SetTimingWord(0x1000);
    // An end time on the game clock, not a length: casting time 5 gives now + 5 * 100 / 10 + 4 =
    // now + 54.
    record.duration = GameTime() + uint32_t(k * 100 / 10 + 4);
    CActiveEffect* glow = CActiveEffect::CreateFromRecord(record, EffectSourcePoint(target), m_id,
                                                          EffectTargetPoint(CPoint(-1, -1)), -1);
    if (glow != nullptr) PostMessage(std::make_unique<CNetMessageAddEffect>(m_id, std::unique_ptr<CActiveEffect>(glow), 0));
  }

  const int32_t count = spell.GetCastingEffectCount();
  for (int32_t i = 0; i < count; ++i) {
    std::unique_ptr<CActiveEffect> effect(spell.CreateCastingEffect(i));
    if (!effect) continue;
    // Casting effects play on the caster, so both points are moved to where it stands and the
    // target point of the spell is not used.
    effect->m_sourcePoint = effect->m_targetPoint = m_pos;
    effect->m_sourceId = m_id;
    const uint32_t type = effect->m_target;
    // Types 1 and 9 go straight onto the caster and 3 to 8 through HandOutSpellEffect, which
    // receives the released pointer. An effect of another type is destroyed when `effect` leaves
    // scope.
    if (type == 1 || type == 9) {
      PostMessage(std::make_unique<CNetMessageAddEffect>(m_id, std::move(effect), 0));
    } else if (type >= 3 && type <= 8) {
      // The target is the caster itself, so the groups are the caster's.
      HandOutSpellEffect(effect.release(), nullptr, this, false, nullptr);
    }
  }
}

void CGameSprite::PlaySpellCompletionSound(CSpellRef& spell, const uint8_t* ability) {
  if (ability == nullptr || !spell.GetResRef().IsValid()) return;
  CResRef sound;
  spell.GetCompletionSound(sound);
  // The casting sound may still be running on the same object, so it is stopped before the
  // completion sound is loaded into it.
  m_castingSound.Stop();
  m_lastCompletionSound = sound;
  PlayCastingChannelSound(sound);
}

bool CGameSprite::IsInSpellRange(CSpellRef& spell, const CPoint& point) {
  // The level, modifier included, picks the ability, and the ability holds the range, so the reach
  // can change with the caster's level.
  const int32_t level = GetCasterLevel(spell.GetResRef(), 1);
  const int32_t index = vortan::ChooseSpellAbility(spell, level);
  const uint8_t* ability = index >= 0 ? spell.GetAbility(index) : nullptr;
  if (ability == nullptr) return false;
  const int32_t range = U16(ability, 0x0E);
  if (range == 0xFFFF) return true;
  // Both points are turned into cells of 16 by 12 before they are subtracted. With range 10 the
  // limit is 12 cells: dx 12, dy 0 passes (144 <= 144), dx 13 fails (169).
  const int32_t dx = m_pos.x / 16 - point.x / 16, dy = m_pos.y / 12 - point.y / 12;
  return dx * dx + dy * dy <= (range + 2) * (range + 2);
}

int16_t CGameSprite::GetCasterLevel(const CResRef& name, int32_t withModifier) const {
  if (!name.IsValid()) return 1;
  CSpellRef spell(name);
  if (!spell.IsValid()) return 1;
  const CCreatureStats& live = GetLiveStats();
  const uint8_t cls = m_liveTypeAI.m_Class;
  const uint16_t type = spell.GetSpellType();
  if (type == 2) return int16_t(std::max<int32_t>(1, live.GetPriestCasterLevel(cls)));
  if (type == 1) {
    int32_t level = std::max<int32_t>(1, live.GetArcaneCasterLevel(cls));
    // A kit with its top bit set is negative as a signed number. Only then, and only when the
    // caller asks for it, does the level modifier apply.
    if ((int32_t(GetKit()) < 0) && withModifier) {
      const CGameRules* rules = Rules();
      // The level is at least 1 here, so the table's y index, level - 1, cannot go below 0.
      if (rules != nullptr) level += rules->Table(RuleTable::LVLModWM).GetIntAt(CPoint(m_nLevelModDie, level - 1));
      // Keeps a negative modifier from pushing the level under the minimum for a spell of this
      // level.
      level = std::max<int32_t>(level, GetMinCasterLevel(spell.GetLevel(), 1));
    }
    return int16_t(level);
  }
  return int16_t(std::max<int32_t>(1, live.GetAverageLevel(cls)));
}

int32_t CGameSprite::GetDurationPercentage(uint16_t spellType) const {
  const CCreatureStats& live = GetLiveStats();
  if (spellType == 1) return live.GetStat(53);
  if (spellType == 2) return live.GetStat(54);
  if (spellType == 5) return live.m_nInnateDurationPercentage;
  return 100;
}

void CGameSprite::RemoveInvisibility() {
  // The state bit is not touched here; the posted effect is what ends the invisibility, and
  // nothing is posted when the bit is clear.
  if (!(GetLiveStats().m_nState & 0x10)) return;
  PostSelfEffect(kOpcodeRemoveInvisibility);
}

void CGameSprite::RemoveStatProtection() {
  if (GetLiveStats().GetStat(63) == 0) return;
  PostSelfEffect(kOpcodeRemoveProtection);
}

void CGameSprite::PostSelfEffect(uint16_t opcode) {
  ItemEffectRecord record;
  InitItemEffectRecord(record, opcode);
  record.SetTimingWord(1);
  CActiveEffect* effect = CActiveEffect::CreateFromRecord(record, EffectSourcePoint(m_pos), m_id,
                                                          EffectTargetPoint(CPoint(-1, -1)), -1);
  if (effect != nullptr) PostMessage(std::make_unique<CNetMessageAddEffect>(m_id, std::unique_ptr<CActiveEffect>(effect), 0));
}
