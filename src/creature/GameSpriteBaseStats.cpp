// Base statistics changed by scripts, and the small queries computed from statistics: morale, fatigue, concentration, weapon slots, backstab, class and race percentage, sound channel.
#include <algorithm>

#include "creature/CreatureRulesAccess.h"
#include "creature/GameSprite.h"
#include "rules/records/ItemSeams.h"
#include "framework/core/Random.h"

using F = CCreatureFileHeader;
using namespace vortan::creature_detail;

namespace {

// The creature file field a statistic id writes, and its width in bytes.
struct BaseField {
  // Byte offset into the creature file header that m_baseStats wraps.
  uint16_t offset;
  uint8_t width;
};

// Runs of neighbouring statistics are computed from their first id: 5 gives 0x4A + 2 * 2 = 0x4E
// with two bytes, and 44 gives 0x14 + 4 = 0x18 with four. An id without a field returns false and
// leaves out untouched.
bool FieldOf(int32_t id, BaseField& out) {
  if (id == 1) out = {0x26, 2};
  else if (id == 2) out = {0x46, 2};
  else if (id >= 3 && id <= 6) out = {uint16_t(0x4A + 2 * (id - 3)), 2};
  else if (id >= 7 && id <= 24) out = {uint16_t(0x52 + (id - 7)), 1};
  else if (id >= 25 && id <= 32) out = {uint16_t(0x66 + (id - 25)), 1};
  else if (id == 33) out = {0x83, 1};
  else if (id == 34) out = {0x234, 1};
  else if (id == 35) out = {0x237, 1};
  else if (id >= 36 && id <= 42) out = {uint16_t(0x238 + (id - 36)), 1};
  else if (id >= 43 && id <= 45) out = {uint16_t(0x14 + 4 * (id - 43)), 4};
  else if (id == 46) out = {0x240, 1};
  else if (id == 47) out = {0x242, 2};
  else if (id == 48) out = {0x44, 1};
  else if (id == 49) out = {0x241, 1};
  else if (id == 55) out = {0x82, 1};
  else if (id == 60) out = {0x7E, 1};
  else if (id == 68) out = {0x235, 1};
  else if (id == 69) out = {0x236, 1};
  else return false;
  return true;
}

}  // namespace

uint16_t CGameSprite::SetBaseStat(int32_t id, int32_t value, int32_t mode) {
  BaseField f;
  // 0xFFFE reports an id without a field, with nothing changed; 0xFFFF reports a completed write.
  if (!FieldOf(id, f)) return 0xFFFE;
  uint32_t old = f.width == 1 ? m_baseStats.U8(f.offset) : f.width == 2 ? m_baseStats.U16(f.offset) : m_baseStats.U32(f.offset);
  // Mode 1 adds and any other mode replaces. The sum is unsigned and only the field's width is
  // kept, so a byte of 250 plus 10 is stored as 4.
  uint32_t v = mode == 1 ? old + uint32_t(value) : uint32_t(value);
  if (f.width == 1) m_baseStats.SetU8(f.offset, uint8_t(v));
  else if (f.width == 2) m_baseStats.SetU16(f.offset, uint16_t(v));
  else m_baseStats.SetU32(f.offset, v);
  m_bStateChanged = 1;
  // Runs after the write, so the refresh works from the new base value.
  RefreshState(1);
  return 0xFFFF;
}

uint32_t CGameSprite::GetKitWord() const {
  // The first stored word is the high half: 0x0001 followed by 0x4002 gives 0x00014002.
  return (uint32_t(m_baseStats.U16(F::kKit)) << 16) | m_baseStats.U16(F::kKit + 2);
}

int32_t CGameSprite::CheckMorale() {
  const vortan::CreatureRefreshFlags& flags = vortan::GetCreatureRefreshFlags();
  // Returns before the stored morale is touched, so a waived enemy keeps its value.
  if (flags.moraleWaivedForEnemies && m_liveTypeAI.m_EnemyAlly >= 30) return 1;
  const CCreatureStats& live = GetLiveStats();
  int32_t morale = std::min<int32_t>(m_baseStats.U8(F::kMorale), 20);
  // Statistic 47 is the recovery rate. At 4, morale moves one point toward 10 every 60 updates; 0
  // pins it to 10 and also keeps the modulo below from dividing by zero. State bit 0x80 pins it to
  // 10 as well.
  const int32_t recovery = live.GetStat(47);
  if (recovery == 0) morale = 10;
  if (live.m_nState & 0x80) {
    morale = 10;
  } else if (recovery != 0 && m_nUpdateCount % uint32_t(recovery * 15) == 0) {
    if (morale < 10) ++morale;
    else if (morale > 10) --morale;
  }
  m_baseStats.SetU8(F::kMorale, uint8_t(morale));
  const CMerGame* game = vortan::GetGame();
  // Cutscenes, dialogue and the flag suppress only the answer; the morale has already been updated
  // and stored.
  if ((game != nullptr && game->m_bCutscene) || m_bInDialog || (m_dwFlags & 1)) return 1;
  const int32_t breaking = live.GetStat(46);
  // Morale equal to the breaking point counts as broken, while a breaking point of 0 never breaks.
  return (morale > breaking || breaking == 0) ? 1 : 0;
}

void CGameSprite::UpdateFatigue() {
  // Each member is checked on one update in 2051, chosen by its id, which spreads the work. The
  // second modulo keeps negative ids in range: -1 gives 2050.
  if (!IsPartyMember() || m_nUpdateCount % 2051 != uint32_t((int64_t(m_id) % 2051 + 2051) % 2051)) return;
  // The constitution row's second value is the hours of fatigue it allows.
  int32_t recovery = 0, allowance = 0, third = 0;
  if (const CGameRules* rules = Rules())
    rules->GetIntoxConValues(uint8_t(GetLiveStats().GetStat(41)), recovery, allowance, third);
  // 18000 ticks make an hour, so 540000 ticks since resting with an allowance of 24 give a fatigue
  // of 6. Results below zero become 0.
  int32_t f = int32_t((GameTime() - m_nLastRestTime) / 18000u) - allowance;
  f = std::max(0, f);
  const int32_t b = m_baseStats.U8(0x6B);
  const bool cutscene = InCutsceneLikeMode();
  bool tiredVoice = false;
  if (b < f) {
    CActiveEffect* e = NewOpcodeEffect(*this, 93, uint32_t(f), 1);
    // An immune creature drops the effect and leaves at once, with no luck change and no tired
    // voice.
    if (vortan::FindMatchingEffect(GetLiveStats().m_effectImmunities, *e) != nullptr) {
      delete e;
      return;
    }
    AddEffect(e, 1, false, true);
    int32_t luck = Cell(RuleTable::FATIGMOD, 0, f);
    m_derivedStats.SetStat(32, m_derivedStats.GetStat(32) + luck);
    if (luck != 0 && !cutscene && !HasStateOverlay(39)) {
      AddStateOverlay(39);
      ShowStateFeedback(68, -1, CString());
    }
    tiredVoice = f >= 7 && !cutscene;
  } else if (b > f && !cutscene) {
    // Stored fatigue above the computed value moves the last rest back by that many hours, so 8
    // sets it 144000 ticks ago.
    m_nLastRestTime = GameTime() - uint32_t(b) * 18000u;
    tiredVoice = b >= 7;
  }
  if (tiredVoice && !vortan::GetCreatureRefreshFlags().worldScreenBusy) PlaySoundSetEvent(8, true, true);
}

int32_t CGameSprite::PassesConcentrationCheck() {
  const CGameRules* rules = Rules();
  const int32_t w = rules != nullptr ? rules->m_nConcentration : 0;
  // A rule value of 0 turns the check off and it always passes.
  if (w == 0) return 1;
  const CCreatureStats& live = GetLiveStats();
  // Bit 1 picks statistic 32 as the bonus. Otherwise it comes from statistic 41, where 16 gives 16
  // / 2 - 5 = 3.
  const int32_t base = (w & 1) ? live.GetStat(32) : live.GetStat(41) / 2 - 5;
  // The scaling maps the 15-bit random number to 0 to 19 before the bonus is added.
  const int32_t roll = ((vortan::Rand15() & 0x7FFF) * 5 >> 13) + base;
  int32_t threshold = (w & 2) ? 15 : m_nInterruptionThreshold;
  threshold += m_nCastingSpellLevel;
  // A tie fails: a roll of 14 plus 3 does not beat 15 plus a spell level of 2.
  return roll > threshold ? 1 : 0;
}

int32_t CGameSprite::GetNumWeaponSlots() const {
  const CGameRules* rules = Rules();
  if (rules == nullptr) return 0;
  uint8_t first = 0, second = 0;
  m_liveTypeAI.GetClassPair(first, second);
  return rules->GetNumWeaponSlots(m_liveTypeAI.m_Class, first, second, m_liveTypeAI.IsClass(second, 1) ? 1 : 0,
                                  GetKitWord());
}

int32_t CGameSprite::GetBackstabMultiplier() const {
  const CGameRules* rules = Rules();
  return rules != nullptr ? rules->GetBackstabMultiplier(m_liveTypeAI, m_derivedStats, GetKitWord()) : 0;
}

int32_t CGameSprite::GetClassRacePercent() const {
  // Modal state 2 overrides class and race altogether.
  if (m_nModalState == 2) return 100;
  int32_t p = 5;
  switch (m_liveTypeAI.m_Class) {
    case 2: case 3: case 6: case 7: case 8: case 11: case 12: case 14: case 16: case 17: case 18: case 21:
      p = 10;
      break;
    case 4: case 5: case 9: case 10: case 13: case 15: case 20:
      p = 15;
      break;
    default:
      break;
  }
  // The race bonus adds to the class value, so class 4 with race 2 gives 15 + 20 = 35.
  switch (m_liveTypeAI.m_Race) {
    case 2: p += 20; break;
    case 4: p += 10; break;
    case 5: p += 5; break;
    default: break;
  }
  return p;
}

int32_t CGameSprite::GetSoundChannel() const {
  const CMerGame* game = vortan::GetGame();
  int32_t slot = (game != nullptr && m_id != -1) ? game->GetCharacterSlot(m_id) : -1;
  // Party slots 0 to 5 get channels 7 to 12 of their own; everyone else shares 13.
  return (slot >= 0 && slot < 6) ? slot + 7 : 13;
}
