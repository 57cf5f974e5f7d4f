// Effect intake and the creature's reactions: TakeEffect with its spell protection, the trigger reactions (morale, kills), the class fall, the derived-statistics recompute and the kit values.
#include <algorithm>
#include <cstdlib>

#include "creature/BodyColors.h"
#include "creature/CreatureMessages.h"
#include "creature/CreatureRulesAccess.h"
#include "creature/RefreshMessages.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectRecords.h"
#include "framework/core/AppHost.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageScriptObject.h"
#include "rules/tables/CGameRules.h"

namespace {
using F = CCreatureFileHeader;
using vortan::creature_detail::Rules;
constexpr uint8_t kTimedListSelector = 1;
constexpr uint32_t kDeadBit = 0x800;
constexpr uint32_t kOpcodeStoredVariable = 187;
constexpr uint32_t kOpcodeSpellProtection = 335;
constexpr uint32_t kOpcodeProtectionNotice = 206;
constexpr uint32_t kFallAllowed = 0x800, kFallenPaladin = 0x200, kFallenRanger = 0x400;
constexpr int32_t kTriggerReacted = 0x2;
}  // namespace

bool CGameSprite::FileEffect(CActiveEffect* effect, uint8_t list) {
  if (effect == nullptr) return false;
  if (list != kTimedListSelector || effect->m_timing == CActiveEffect::kTimingWhileEquipped) {
    m_equippedEffects.AddTail(effect);
    return true;
  }
  // The dead carry nothing in force but their stored variables, which must
  // survive into the saved creature.
  if ((m_baseStats.U32(F::kState) & kDeadBit) && effect->m_opcode != kOpcodeStoredVariable) {
    delete effect;
    return false;
  }
  m_timedEffects.AddTail(effect);
  return true;
}

// The intake always owns the effect: whatever it does not file is destroyed.
void CGameSprite::TakeEffect(CActiveEffect* effect, uint8_t list, bool keep, bool refresh) {
  if (!effect) return;
  if (vortan::IsPlaceholderIdentity(*this)) {
    delete effect;
    return;
  }
  ApplySpellProtection(effect);
  if (!effect->TakesHold(*this)) {
    if (!keep) {
      delete effect;
      effect = nullptr;
    } else {
      // A kept effect is filed as if it had taken hold.
      effect->OnAdd(*this);
      effect->DisplayFeedback(*this);
    }
  }
  if (effect != nullptr) {
    m_bStateChanged = 1;
    if (refresh) {
      // The effect applies now, against the live statistics as they stand.
      if (&GetLiveStats() != &m_tempStats) m_tempStats = GetLiveStats();
      effect->Process(*this);
      if (effect->m_bSpent) {
        delete effect;
        return;
      }
      if (!vortan::SameSpecifierLists(GetLiveStats().m_specifierList100, m_tempStats.m_specifierList100))
        PostMessage(std::make_unique<CNetMessageSpriteSpecifiers>(m_id, GetLiveStats().m_specifierList100));
    }
    FileEffect(effect, list);
  }
  // With the world timer stopped no update comes to pick up the change, so
  // the state is refreshed here; a running world's next update does it. An
  // effect handed over by the creature's own rebuild (m_bStatsLive clear)
  // has been processed already.
  const CMerGame* game = vortan::GetGame();
  if (refresh && game != nullptr && !game->m_worldTimer.m_active && m_bStatsLive) RefreshState(0);
}

void CGameSprite::ApplySpellProtection(CActiveEffect*& effect) {
  const CGameRules* rules = Rules();
  if (rules == nullptr || effect == nullptr) return;
  int32_t text = -1;
  const int32_t row = rules->FindSevenEyesRow(*this, effect->m_opcode, effect->m_param2,
                                              effect->m_sourceRes.ToString(), text);
  if (row < 0) return;
  auto line = std::make_unique<CNetMessageDisplayTextRef>(uint32_t(GetNameStrRef()), uint32_t(text),
                                                          vortan::NameColor(m_colors[2]), 0xBED7D7u, -1, m_id, m_id);
  PostMessage(std::move(line));
  for (CEffectList* list : {&EquippedEffects(), &TimedEffectList()})
    list->RemoveByOpcode(*this, kOpcodeSpellProtection, nullptr, row);
  ItemEffectRecord record;
  InitItemEffectRecord(record, uint16_t(kOpcodeProtectionNotice));
  effect->m_sourceRes.CopyTo(record.resource);
  record.timing = 0;
  CActiveEffect* notice = CActiveEffect::CreateFromRecord(record, EffectSourcePoint(m_pos), m_id, EffectTargetPoint(), -1);
  delete effect;
  effect = notice;
}

namespace {
int32_t ClampMorale(int32_t v) { return std::clamp(v, 0, 20); }
}  // namespace

void CGameSprite::ChangeMorale(int32_t delta) {
  m_baseStats.SetU8(F::kMorale, uint8_t(ClampMorale(int32_t(m_baseStats.U8(F::kMorale)) + delta)));
}

void CGameSprite::CheckMoraleByHitPoints() {
  const int32_t max = std::max<int32_t>(1, GetLiveStats().GetStat(1));
  const int32_t hp = int16_t(m_baseStats.U16(F::kHitPoints));
  const int32_t now = hp * 100 / max, before = m_nPreviousHitPoints * 100 / max;
  if (now < 50 && before >= 50) {
    ChangeMorale(-2);
    if (now < 25 && before >= 25) ChangeMorale(-2);
    m_nPreviousHitPoints = hp;
  } else if (now < 25 && before >= 25) {
    ChangeMorale(-2);
    m_nPreviousHitPoints = hp;
  }
}

void CGameSprite::RecordKillOf(const CScriptTrigger& t) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  int16_t column = -1;
  switch (t.m_object.m_Class) {
    case 155: column = 0; break;
    case 156: column = 3; break;
    case 211: column = 9; break;
    case 212: column = 10; break;
    case 213: column = 11; break;
    default: break;
  }
  CGameSprite* victim = nullptr;
  const uint8_t found = CObjectRegistry::Lookup(t.m_object.m_Instance, victim);
  const bool victimInParty = game->GetCharacterSlot(t.m_object.m_Instance) != -1;
  if (found == CObjectRegistry::kStale && !victimInParty) game->AddPartyExperience(uint32_t(t.m_param1));
  if (found != CObjectRegistry::kFound || victim == nullptr) {
    game->ApplyReputationChange(column);
    return;
  }
  const int8_t onDeath = int8_t(victim->m_nReputationOnDeath);
  if (onDeath == 0) game->ApplyReputationChange(column);
  else game->ChangeReputation(onDeath, 0);
  m_characterStats.RecordKill(*victim);
  if (!victim->IsPartyMember()) game->AddPartyExperience(victim->m_baseStats.U32(F::kXPValue));
}

void CGameSprite::ReactToTriggers() {
  CScriptedObject::RecordTriggerObjects();
  for (CScriptTrigger* t : m_pendingTriggers) {
    if (t->m_flags & kTriggerReacted) continue;
    t->m_flags |= kTriggerReacted;
    switch (t->m_id) {
      case 0x0002:
      case 0x005D: {
        m_nDialogRequestCount = 0;
        m_nDialogPartnerId = -1;
        CGameSprite* attacker = nullptr;
        if ((GetLiveStats().m_nState & 0x2000) &&
            CObjectRegistry::Lookup(t->m_object.m_Instance, attacker) == CObjectRegistry::kFound &&
            attacker != nullptr && attacker->m_liveTypeAI.m_EnemyAlly <= 30 && m_liveTypeAI.m_EnemyAlly <= 30 &&
            !IsPartyMember()) {
          BecomeEnemy();
        }
        break;
      }
      case 0x0020:
        m_nDialogRequestCount = 0;
        m_nDialogPartnerId = -1;
        CheckMoraleByHitPoints();
        break;
      case 0x004A: {
        CScriptObjectSpec pattern = t->m_object;
        pattern.m_name = CString();
        pattern.m_Instance = -1;
        if (m_liveTypeAI.Match(pattern, 0, 0, 0)) ChangeMorale(-1);
        else if (m_liveTypeAI.m_EnemyAlly == 2 && pattern.m_EnemyAlly == 2) ChangeMorale(-1);
        else if (m_liveTypeAI.IsOppositeSide(pattern)) ChangeMorale(2);
        break;
      }
      case 0x004B:
        ChangeMorale(3);
        PostMessage(std::make_unique<CNetMessageSetTriggerObject>(std::make_unique<CScriptObjectSpec>(t->m_object),
                                                                  75, m_id, m_id));
        if (m_liveTypeAI.m_EnemyAlly <= 15) RecordKillOf(*t);
        break;
      case 0x00CC: m_nTriggerCCValue = t->m_param1; break;
      default: break;
    }
  }
}

void CGameSprite::CheckClassFall(int32_t reputation) {
  if (!(m_dwFlags & kFallAllowed) || (m_dwFlags & (kFallenPaladin | kFallenRanger))) return;
  const int32_t r = reputation == 0xFFFF ? GetLiveStats().GetStat(48) : reputation;
  const uint8_t cls = m_liveTypeAI.m_Class;
  const CGameRules* rules = Rules();
  if (r >= 70 || (cls != 6 && cls != 12) || rules == nullptr || !rules->GetFallenFlag(cls, GetKitWord())) return;
  const int32_t text = rules->GetClassTextColumn8(cls, GetKitWord(), m_dwFlags);
  const CCreatureStats previous = m_derivedStats;
  RemoveClassAbilitiesForLevels(previous);
  m_dwFlags |= cls == 6 ? kFallenPaladin : kFallenRanger;
  m_baseStats.SetU32(F::kFlags, m_baseStats.U32(F::kFlags) | (cls == 6 ? kFallenPaladin : kFallenRanger));
  AddClassAbilitiesForLevels(previous, true);
  BuildFeedbackText(16, 0, 0, 0, text, 0, CString());
  static const char* const kSaves[5] = {"DEATH", "WANDS", "POLY", "BREATH", "SPELL"};
  for (int i = 0; i < 5; ++i)
    m_baseStats.SetU8(F::kSaves + i, uint8_t(rules->GetSavingThrows(m_liveTypeAI, m_derivedStats,
                                                                    uint8_t(m_derivedStats.GetStat(41)),
                                                                    CString(kSaves[i]))));
  m_bStateChanged = 1;
  RefreshState(1);
  // The portrait and the character record shown of a party member.
  if (IsPartyMember()) vortan::GetAppHost().OnCharacterChanged(m_id);
}

// Loops until the effects stop asking for another pass; two effects that
// always ask would hang the game, so the loop gives up after 32 passes.
int32_t CGameSprite::RecomputeDerivedStats() {
  // A rebuild asked for from inside this one (an effect body or a removal
  // that refreshes the creature) would walk the lists a second time inside
  // the pass that holds them and delete effects the outer walk still points
  // at; it is served as one more pass of the running rebuild instead.
  if (m_bRebuilding) {
    m_bRebuildAgain = 1;
    return 1;
  }
  m_bRebuilding = 1;
  CCreatureFileMemorizedSpellLevel* wizard[9];
  CCreatureFileMemorizedSpellLevel* priest[7];
  for (int i = 0; i < 9; ++i) wizard[i] = m_memorizationWizard[i].get();
  for (int i = 0; i < 7; ++i) priest[i] = m_memorizationPriest[i].get();
  uint32_t ranToEnd = 1;
  for (int pass = 1;; ++pass) {
    m_bRebuildAgain = 0;
    m_derivedStats.SetFromBaseStats(m_baseStats, wizard, priest);
    if (const CGameRules* rules = Rules()) {
      m_derivedStats.SetStat(56, rules->GetBackstabMultiplier(m_liveTypeAI, m_derivedStats, GetKitWord()));
      m_derivedStats.SetStat(57, rules->GetLayHandsAmount(m_liveTypeAI, m_derivedStats));
    }
    m_derivedStats.SetStat(55, GetPaladinOrClassLevel());
    // Effects that change the identity (charm, a changed allegiance) set it
    // again on every pass; what they no longer hold is gone with it. The
    // instance stays the object's own: the registry gives it to the live
    // identity only, and the file's copy gets it at the first update.
    const int32_t instance = m_liveTypeAI.m_Instance, liveInstance = m_liveSpec.m_Instance;
    RestoreObjectSpec();
    m_liveTypeAI.m_Instance = instance;
    m_liveSpec.m_Instance = liveInstance;
    CAreaObject* linked = nullptr;
    if (m_nLinkedObjectId != -1 && CObjectRegistry::Lookup(m_nLinkedObjectId, linked) == CObjectRegistry::kFound &&
        linked != nullptr)
      if (auto* c = dynamic_cast<CGameSprite*>(linked)) c->m_bRefreshRequested = 1;
    m_bonusStats.ClearStats();
    CEffectList& equipped = EquippedEffects();
    CEffectList& timed = TimedEffectList();
    ranToEnd = equipped.Process(*this) & timed.Process(*this) & 1;
    m_derivedStats.AddStatBonuses(m_bonusStats);
    if (!equipped.m_bAgain && !timed.m_bAgain && !m_bRebuildAgain) break;
    if (pass == kMaxRecomputePasses) {
      vortan::LogWarn("Creature %d: its effects still ask for another pass after %d passes", m_id,
                      kMaxRecomputePasses);
      break;
    }
  }
  m_bRebuilding = m_bRebuildAgain = 0;
  ++m_nRebuilds;
  UpdateSceneHold();
  return int32_t(ranToEnd);
}

// The sub-effects read the statistics they were made against, not a record
// the refresh is rebuilding: the live switch stays off while they run.
int32_t CGameSprite::UpdateSubEffects(int32_t argument) {
  const int32_t live = m_bStatsLive;
  m_bStatsLive = 0;
  for (auto it = m_timedVisualEffects.begin(); it != m_timedVisualEffects.end();) {
    CSubObject& e = **it;
    // A cancelled entry leaves before its update, a done one after it.
    if (!e.m_finished) e.Update(this, argument);
    if (e.m_finished || e.m_done)
      it = m_timedVisualEffects.erase(it);
    else
      ++it;
  }
  m_derivedStats.m_subObjects.UpdateAll(this, argument);
  m_bStatsLive = live;
  return 1;
}

uint32_t CGameSprite::GetKitValue8() const {
  if (!(m_kit & 0x4000) || (m_kit & ~0x4000u) == 0) return m_kit;
  const CGameRules* rules = vortan::GetActiveRules();
  if (!rules) return m_kit;
  const C2DATable& kitList = rules->Table(RuleTable::KitList);
  return uint32_t(std::strtoul(kitList.GetAt(CPoint(8, int32_t(m_kit & ~0x4000u))).GetString(), nullptr, 16)) &
         ~0x4000u;
}
