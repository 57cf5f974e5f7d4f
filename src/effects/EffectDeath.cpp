// The death announcement with its counters, the death effect (opcode 13) by kind, and the death message's run.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ai/CScript.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/effects/Sparkles.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "creature/PartyMemberHooks.h"
#include "creature/RefreshMessages.h"
#include "game/MessagePayload.h"
#include "effects/DeathMessages.h"
#include "effects/EffectClasses_local.h"
#include "effects/EffectShared_local.h"
#include "effects/TimedSubEffects.h"
#include "framework/core/GlobalConstants.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "framework/core/SharedHelpers.h"
#include "game/TimerWorld.h"
#include "game/GameServices.h"
#include "game/WorldScreenSeam.h"
#include "game/GameVariables.h"
#include "game/NewGameMessages.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageScriptObject.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessageSetVariable.h"
#include "net/NetMessageSetDialog.h"
#include "net/NetMessageSpriteEquipment.h"
#include "rules/tables/CGameRules.h"

namespace {

using F = CCreatureFileHeader;

constexpr uint32_t kDeadBits = 0x800 | 0x80 | 0x40;

std::string ScriptName(const CGameSprite& c) {
  char name[33] = {};
  std::memcpy(name, c.m_scriptName, 32);
  return name;
}

// One counter of the global scope: the amount d brings a negative counter
// back to d (or to 0 on a revival); a missing one starts at max(0, d). The
// amount it moved by is the answer.
int32_t Count(CGameVariableTable& table, const std::string& name, int32_t d, CGameSprite& c) {
  if (CGameVariable* v = table.FindVariable(name)) {
    const int32_t value = v->m_intValue;
    const int32_t a = value >= 0 ? d : (d >= 0 ? d - value : -value);
    // The message adds it here as on every other machine.
    c.PostMessage(std::make_unique<CNetMessageSetVariable>("GLOBAL", name, a, 1, c.m_id, c.m_id));
    return a;
  }
  const int32_t a = d > 0 ? d : 0;
  CGameVariable record;
  record.SetName(name);
  record.m_intValue = a;
  table.SetVariable(record);
  c.PostMessage(std::make_unique<CNetMessageSetVariable>("GLOBAL", name, a, 0, c.m_id, c.m_id));
  return a;
}

int32_t PartyCount(const CMerGame& game) {
  int32_t n = 0;
  while (n < CMerGame::kPartySlots && game.GetPartyMemberId(n) != -1) ++n;
  return n;
}

bool Multiplayer() { return vortan::SessionActive(vortan::CurrentGameServices()); }
bool Host() { return vortan::SessionHost(vortan::CurrentGameServices()); }

void SetKickedOut(CGameSprite& c, bool partyMember) {
  c.PostMessage(std::make_unique<CNetMessageSetVariable>("LOCALS", "KickedOut", 1, 0, c.m_id, c.m_id));
  if (partyMember) c.PostMessage(std::make_unique<CNetMessageAddAction>(c.m_id, CScriptAction(21, CPoint(0, 0), 0, 0)));
}

void SetGeneral(CGameSprite& c, uint8_t general) {
  c.m_liveTypeAI.m_General = general;
  c.m_fileSpec.m_General = general;
}

// The kinds the gore rules turn into a plain death.
bool GoreKind(uint32_t kind) {
  switch (kind) {
    case 0: case 1: case 2: case 8: case 0x10: case 0x40: case 0x80: case 0x100: case 0x200: case 0x400: return true;
    default: return false;
  }
}

// A kind's row: state bits, hit points (kUnchanged keeps them), sound,
// chunk kind (-1 none), the animation sequence it ends in (-1 none), its
// colour (0 none), a blood spray.
struct DeathKind {
  uint32_t kind;
  uint32_t state;
  int32_t hitPoints;
  const char* sound;
  int8_t pieces;
  int16_t sequence;
  uint8_t colour;
  bool spray;
  int8_t sparkles;  // the sparkle kind of the shattering (0 none)
};
constexpr int32_t kUnchanged = INT32_MIN;
constexpr DeathKind kKinds[] = {
    {0, 0xC00, -10, nullptr, -1, -1, 0, false, 0},
    {1, 0xA00, -10, nullptr, -1, -1, 0, false, 0},
    {2, 0x900, -10, nullptr, -1, -1, 0, false, 0},
    {4, 0x800, 0, nullptr, -1, 5, 0, true, 0},
    {8, 0x900, -10, "GORE", 2, 5, 0, false, 0},
    {0x400, 0x900, -10, "GORE", 2, 5, 0, false, 0},
    {0x10, 0x80, 0, nullptr, -1, -1, 72, false, 0},
    {0x20, 0x40, 0, nullptr, -1, -1, 71, false, 0},
    {0x40, 0x900, -10, "SHATTER", 1, -1, 0, false, 10},
    {0x80, 0x900, -10, "SHATTER", 0, -1, 0, false, 9},
    {0x100, 0xA00, -10, nullptr, -1, -1, 0, false, 0},
    {0x200, 0x900, -10, nullptr, 3, 5, 0, false, 0},
};
const DeathKind kUnknownKind = {0xFFFFFFFFu, 0, kUnchanged, nullptr, -1, -1, 0, false, 0};

constexpr int32_t kSummonedWeaponSlot = 34;

// Two bursts of sparkles fly apart from the shattered body, one toward the
// blow's source point and one away from it, from half its height.
void Sparkle(CGameSprite& c, int8_t kind, const CPoint& source) {
  CRect box;
  CPoint reference;
  if (c.m_pAnimation != nullptr) c.m_pAnimation->GetFrameRect(box, reference, c.m_posZ);
  const int32_t height = int32_t((int64_t(box.bottom) - box.top) * 5 / 10);
  for (const CPoint aim : {source, CPoint(-source.x, -source.y)}) {
    auto* burst = new CSparkleEffect(kind, CSparkleEffect::kModeDirectional, 25);
    burst->m_aim = aim;
    burst->Place(c.m_pArea, c.m_pos, height, 0);
  }
}

const DeathKind& KindRow(uint32_t kind) {
  for (const DeathKind& k : kKinds)
    if (k.kind == kind) return k;
  return kUnknownKind;
}

}  // namespace

namespace vortan {

void AnnounceDeath(CGameSprite& c, int32_t killerId, int32_t revive) {
  const int32_t d = revive ? -1 : 1;
  const bool dead = (c.m_baseStats.U32(F::kState) & kDeadBits) != 0;
  CScriptObjectSpec identity = c.GetAIType();
  identity.m_General = 3;
  if (!revive) {
    if (killerId != -1 && !dead) {
      c.PostMessage(std::make_unique<CNetMessageSetTriggerObject>(std::make_unique<CScriptObjectSpec>(identity), 0x4B,
                                                                  killerId, c.m_id));
      c.PostMessage(std::make_unique<CNetMessageAddTrigger>(killerId, c.m_id, 0x4B,
                                                            int32_t(c.m_baseStats.U32(F::kXPValue)), c.m_id));
    }
    c.PostMessage(std::make_unique<CNetMessageAddTrigger>(c.m_id, killerId != -1 ? killerId : c.m_id, 0x25, 0, -1));
  }
  CMerGame* game = GetGame();
  if (!dead && game != nullptr) {
    const std::string prefix = g_deathVariablePrefix.GetString();
    int32_t a = Count(game->m_variables, prefix + ScriptName(c), d, c);
    const int16_t position = game->GetPortraitIndex(c.m_id);
    if (position >= 0 && position < CMerGame::kPartySlots) {
      char name[64];
      std::snprintf(name, sizeof name, "%sPLAYER%d", prefix.c_str(), int(position));
      a = Count(game->m_variables, name, a, c);
    }
    const char* extra = ExtraCountVariable(c.GetAIType().m_Gender);
    CGameArea* area = c.m_pArea;
    if (extra != nullptr && area != nullptr && game->GetLoadedArea(area->m_resRef) == area) {
      if (area->m_variables.FindVariable(extra) != nullptr) {
        c.PostMessage(std::make_unique<CNetMessageSetVariable>(area->m_resRef.ToString().GetString(), extra, -a, 1,
                                                               c.m_id, c.m_id));
      }
    }
  }
  if (revive) return;
  if (c.m_pArea != nullptr) {
    CObjectIdList hearers(10);
    c.m_pArea->GetObjectsInRangeAll(c.m_pos, CScriptObjectSpec::ANYONE, c.GetAudibleRange(), nullptr, hearers, 0, 0);
    for (POSITION p = hearers.GetHeadPosition(); p != nullptr;)
      c.PostMessage(std::make_unique<CNetMessageAddTrigger>(hearers.GetNext(p), c.m_id, 0x4A, 0, c.m_id));
  }
  if (game != nullptr && game->GetPortraitIndex(c.m_id) != -1) {
    const int32_t members = PartyCount(*game);
    for (int32_t i = 0; i < members; ++i)
      c.PostMessage(std::make_unique<CNetMessageAddTrigger>(game->GetPartyMemberId(i), c.m_id, 0x88, 0, c.m_id));
  }
}

}  // namespace vortan

uint32_t CEffect13::OnAddSpecific(CGameSprite& target) {
  vortan::AnnounceDeath(target, m_sourceId, 0);
  return 1;
}

void CEffect13::DisplayFeedback(CGameSprite& target) {
  if ((target.m_baseStats.U32(F::kState) & 0x800) != 0 || m_param1 == 1) return;
  CActiveEffect::DisplayFeedback(target);
}

uint32_t CEffect13::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  // 1..3.
  if (c.m_pAnimation != nullptr && c.m_pAnimation->IsInvulnerable()) return 1;
  // The dying leave what they were talking or fighting over.
  c.InterruptConversation(0);
  uint32_t state = c.m_baseStats.U32(F::kState);
  if (state & 0x800) {
    // The dead only have their body put right.
    if (c.m_nSequence == 16) c.SetSequence(9);
    else if (c.m_nSequence != 5 && c.m_nSequence != 9) c.SetSequence(5);
    return 1;
  }
  // 4. Stone or ice that dies is flesh again first.
  if (state & 0xC0) {
    state &= ~0xC0u;
    c.m_baseStats.SetU32(F::kState, state);
    c.GetLiveStats().m_nState &= ~0xC0u;
  }
  CMerGame* game = vortan::GetGame();
  const bool party = c.IsPartyMember();
  const bool multiplayer = Multiplayer();
  const bool controlled = c.IsControlledHere();
  // 5. The death's own text; the other members react to a lost member;
  // the first portrait's death starts the death cutscene.
  c.DisplayEventText(0x10);
  if (party)
    if (vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world)
      world->StartDeathReactions(CString(ScriptName(c).c_str()));
  if (game != nullptr && party && game->GetPartyMemberId(0) == c.m_id && (!multiplayer || Host()))
    game->StartCutsceneMode();
  // 6..7.
  const CGameOptions& options = vortan::detail::EffectOptions();
  c.m_bTintRefresh = 1;
  c.PostMessage(std::make_unique<CNetMessageSpriteSoundEvent>(c.m_id, options.m_gore == 0 ? 12 : 13, 0, 0));
  c.m_bKillProtected = 1;
  c.m_derivedStats.SetStat(58, 0);
  for (CEffectList* list : {&c.EquippedEffects(), &c.TimedEffectList()}) {
    for (uint32_t opcode : {109u, 175u, 185u, 45u}) list->RemoveByOpcode(c, opcode, list->m_posCurrent);
    list->RemoveByOpcode(c, 142, list->m_posCurrent, 13);
    list->RemoveByOpcode(c, 142, list->m_posCurrent, 55);
  }
  uint32_t kind = m_param2;
  // 8. Ice shatters on its own five seconds later.
  if (kind == 0x20) {
    std::unique_ptr<CActiveEffect> shatter(
        vortan::detail::MakeEffect(13, 0, 0x80, CActiveEffect::kTimingDelayedPermanent, 5, c.m_pos, c.m_id,
                                   CPoint(-1, -1), -1));
    if (shatter != nullptr)
      c.PostMessage(std::make_unique<CNetMessageAddEffect>(c.m_id, std::unique_ptr<CActiveEffect>(shatter->Copy()), 0));
  }
  // 9.
  if (multiplayer && controlled) c.PostMessage(std::make_unique<CNetMessageSpriteDeath>(kind, c.m_id, c.m_id));
  if (!multiplayer || controlled) c.PostMessage(std::make_unique<CNetMessageAddTrigger>(c.m_id, c.m_id, 37, 0, c.m_id));
  // 10. Every timed effect but this one and those that outlast death goes;
  // the pass stops after the running effect. A removal can refresh the
  // creature (a body change put back), and what that refresh applies can
  // remove further effects, a second death among them; no node is held
  // across a removal, so each one starts the walk again from the head.
  CEffectList& timed = c.TimedEffectList();
  for (;;) {
    POSITION doomed = nullptr;
    for (POSITION pos = timed.GetHeadPosition(); pos != nullptr && doomed == nullptr;) {
      const POSITION here = pos;
      auto* e = static_cast<CActiveEffect*>(timed.GetNext(pos));
      if (e != this && here != timed.m_posCurrent && e->m_timing != CActiveEffect::kTimingPermanentAfterDeath &&
          !vortan::detail::IsEffectRunning(e))
        doomed = here;
    }
    if (doomed == nullptr) break;
    auto* e = static_cast<CActiveEffect*>(timed.GetAt(doomed));
    timed.RemoveAt(doomed);
    e->OnRemove(c);
    delete e;
  }
  timed.m_posNext = nullptr;
  // Poison and periodic harm stop with the life they wore down.
  vortan::detail::CancelSubEffects(c, CTimedSubEffect::kPeriodicDamage);
  vortan::detail::CancelSubEffects(c, CTimedSubEffect::kPeriodicHarm);
  c.m_derivedStats.m_nState &= ~0x4000u;
  state &= ~0x4000u;
  c.m_baseStats.SetU32(F::kState, state);
  c.m_baseStats.SetU8(F::kMorale, 10);
  // 11. No order reaches the dead: the player who could give one loses it
  // from the selection.
  if (c.CanBeControlled(0)) {
    c.Deselect();
    if (game != nullptr) game->UpdateActionBarForSelection();
  }
  // 12. The gore rules.
  bool plainFromGore = false;
  if (options.m_gore == 0 && GoreKind(kind)) {
    kind = 4;
    plainFromGore = true;
  }
  const bool deathmatch = game != nullptr && game->m_bDeathmatch != 0;
  if (party) {
    const int32_t multiplier = multiplayer ? options.m_nMPDifficultyMultiplier : options.m_nDifficultyMultiplier;
    if (deathmatch || multiplier < 0 || c.GetLiveStats().GetStat(186) != 0) {
      if (GoreKind(kind)) kind = 4;
      plainFromGore = false;
    }
  }
  // 13. The kind's own changes.
  DeathKind row = KindRow(kind);
  if ((kind == 8 || kind == 0x400) && (c.m_pAnimation == nullptr || c.m_pAnimation->GetColorChunks() == 255)) {
    // A body that cannot break apart bleeds instead.
    row.sound = nullptr;
    row.pieces = -1;
    row.spray = true;
  }
  const bool alive = kind == 0x10 || kind == 0x20;
  state |= row.state;
  c.m_baseStats.SetU32(F::kState, state);
  c.m_derivedStats.m_nState |= row.state;
  if (row.hitPoints != kUnchanged) c.m_baseStats.SetU16(F::kHitPoints, uint16_t(int16_t(row.hitPoints)));
  if (row.sound != nullptr) PlaySound(CResRef(row.sound), c);
  if (row.spray) c.AddDamageVisual(0, c.m_nDirection, 3);
  if (row.sequence != -1) c.SetSequence(row.sequence);
  if (kind == 1) c.m_timedVisualEffects.push_back(std::make_unique<CSubEffectDeathBurn>());
  if (kind == 0x100) c.m_timedVisualEffects.push_back(std::make_unique<CSubEffectDeathShock>());
  if (row.sparkles != 0 && c.m_pArea != nullptr) Sparkle(c, row.sparkles, m_sourcePoint);
  if (alive) {
    const bool local = !multiplayer || controlled;
    if (kind == 0x10 && multiplayer && controlled)
      c.PostMessage(std::make_unique<CNetMessageStoneState>(1, c.m_id, c.m_id));
    if (kind == 0x10 && local && party && (c.m_baseStats.U32(F::kFlags) & 0x800) != 0) {
      c.SetDialogResRef(CString("MULTIJ"));
      c.PostMessage(std::make_unique<CNetMessageSetDialogResRef>(c.m_id, CString("MULTIJ")));
    }
    // The colour is the statistics' (the rebuild's colour list), not the
    // creature's own: it goes when the creature is flesh again.
    if (c.m_pAnimation != nullptr && c.m_pAnimation->IsFalseColor()) {
      c.m_bColoursChanged = 1;
      for (uint8_t range = 0; range < 7; ++range) {
        c.m_derivedStats.m_byteEntries.push_back(CByteEntry{range, row.colour});
        c.m_pAnimation->SetColorRange(range, row.colour);
      }
    }
  }
  const int32_t leader = game != nullptr ? game->GetPartyMemberId(0) : -1;
  if (!alive) {
    // 14..16. The body.
    c.m_nHighlightCountdown = 0;
    c.m_bLieDownRequested = 1;
    if (row.pieces >= 0) c.ExplodeIntoChunks(uint8_t(row.pieces));
    const bool kickedOut = c.m_id != leader && !deathmatch &&
                           (row.pieces >= 0 || int16_t(c.m_baseStats.U16(F::kHitPoints)) <= -10 || plainFromGore);
    if (kickedOut) SetKickedOut(c, party);
    SetGeneral(c, 3);
    c.m_nDeathCountdown = 30;
    if (controlled) vortan::CreaturePartyHooks().DropInventory(c, vortan::GetWorldTimer().m_gameTime);
  } else {
    // 17. A statue or an ice block out of the party's hands leaves it
    // through its post-dialog script.
    SetGeneral(c, 6);
    if (c.m_id != leader) {
      if (game != nullptr) {
        const CString post = game->m_rules.GetPostDialogFile(CString(ScriptName(c).c_str()));
        const bool fallback = post == game->m_rules.Table(RuleTable::PDIALOG).m_default;
        c.SetScript(7, new CScript(CResRef(fallback ? CString("MULTIJ") : post), game->m_bPreferAlternateScripts));
      }
      SetKickedOut(c, party);
    }
  }
  // 18..20.
  if (!party && (c.m_baseStats.U32(F::kFlags) & 0x2) != 0) c.m_nTimeOfDeath = vortan::GetWorldTimer().m_gameTime;
  if (c.m_pArea != nullptr && controlled) c.PostMessage(std::make_unique<CNetMessageSpriteObserver>(c.m_id, 0));
  // 20. The items are put on again, so what they give follows the death
  // (the summoned weapon goes for good).
  c.UnequipAllItems(true);
  c.RemoveItemFromSlot(kSummonedWeaponSlot, false);
  c.EquipAllItems(true);
  c.StopAll(0);
  c.SetCurrentAction(CScriptAction());
  c.ClearPath();
  c.CancelPathSearch();
  c.m_baseStats.SetU8(F::kMorale, 10);
  // 21. A deathmatch brings the member back where its variable says.
  if (deathmatch && party && game != nullptr) {
    char name[40];
    std::snprintf(name, sizeof name, "DEATHMATCH_RESURRECT%d", int(game->GetPortraitIndex(c.m_id)) + 1);
    CGameVariable* point = c.m_pLocalVariables != nullptr ? c.m_pLocalVariables->FindVariable(name) : nullptr;
    if (point == nullptr && c.m_pArea != nullptr) point = c.m_pArea->m_variables.FindVariable(name);
    if (point == nullptr) point = game->m_variables.FindVariable(name);
    if (point != nullptr && point->m_intValue != -1) {
      c.AddEffect(vortan::detail::MakeEffect(32, 0, 0, CActiveEffect::kTimingPermanent, 0, c.m_pos, c.m_id,
                                             m_targetPoint, -1),
                  1, false, true);
      CScriptAction back(110, CPoint(int32_t(point->m_dwValue), int32_t(point->m_floatValue)), RandomRange(16), 0);
      c.PostMessage(std::make_unique<CNetMessageAddAction>(c.m_id, back));
    }
  }
  return 1;
}

void CNetMessageReplayDeath::Marshal(std::vector<uint8_t>& payload) const {
  payload = vortan::payload::WriteRefDword(m_targetId, m_nKind);
}

bool CNetMessageReplayDeath::Unmarshal(std::span<const uint8_t> packet) {
  return vortan::payload::ReadRefDword(packet, vortan::payload::TargetRule::kRequired, m_targetId, m_nKind);
}

void CNetMessageReplayDeath::Run() {
  CGameSprite* creature = vortan::ResolveCreature(m_targetId);
  if (creature == nullptr) return;
  std::unique_ptr<CActiveEffect> death(
      vortan::detail::MakeEffect(13, 0, m_nKind, CActiveEffect::kTimingPermanent, 0, creature->m_pos, m_callerId,
                                 CPoint(-1, -1), -1));
  if (death != nullptr) death->ApplyEffect(*creature);
}

void CNetMessageReplayRemoval::Marshal(std::vector<uint8_t>& payload) const {
  payload = vortan::payload::WriteRefByte(m_targetId, m_nSelector, false);
}

bool CNetMessageReplayRemoval::Unmarshal(std::span<const uint8_t> packet) {
  return vortan::payload::ReadRefByte(packet, vortan::payload::TargetRule::kRequired, m_targetId, m_nSelector);
}

void CNetMessageReplayRemoval::Run() {
  CGameSprite* creature = vortan::ResolveCreature(m_targetId);
  if (creature == nullptr) return;
  std::unique_ptr<CActiveEffect> removal(
      vortan::detail::MakeEffect(m_nSelector == 1 ? 134 : 43, 0, 0, CActiveEffect::kTimingPermanent, 0,
                                 creature->m_pos, m_callerId, CPoint(-1, -1), -1));
  if (removal != nullptr) removal->ApplyEffect(*creature);
}
