// Turning to stone (opcode 134) and back (opcode 43), on this machine and, through the stone message, on the others.
#include <cstring>
#include <memory>
#include <string>

#include "ai/CScript.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/DeathMessages.h"
#include "effects/EffectBodies_local.h"
#include "effects/EffectShared_local.h"
#include "game/GameServices.h"
#include "game/WorldScreenSeam.h"
#include "game/NewGameMessages.h"
#include "game/TimerWorld.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageSetDialog.h"
#include "net/NetMessageSetVariable.h"
#include "creature/RefreshMessages.h"

namespace {

using F = CCreatureFileHeader;

// Turns a creature to stone and back, as two one-shot effects that mirror each other. Both write
// the stone bit to the base and the derived state word, and in multiplayer the controlling machine
// posts the stone message for the others. CEffect134 also takes the hit points to 0, changes the
// General, removes a party member where the rules ask for it and halts the creature. CEffect43
// puts back colours and General from copies that the stone left alone, and gives 1 hit point.
constexpr uint32_t kStone = 0x80;
constexpr uint8_t kGrey = 72, kGeneralStone = 6;
constexpr uint16_t kOpcodeDeath = 13;
constexpr int16_t kSequenceReady = 7;

bool Multiplayer() { return vortan::SessionActive(vortan::CurrentGameServices()); }
bool Host() { return vortan::SessionHost(vortan::CurrentGameServices()); }

CString NameField(const CGameSprite& c) {
  // The 32-byte field may be full and have no terminator; the extra zeroed byte supplies one.
  char name[33] = {};
  std::memcpy(name, c.m_scriptName, 32);
  return CString(name);
}

// The derived word makes the change count now, while the base word keeps it for later rebuilds.
void SetBothStateWords(CGameSprite& c, uint32_t bits, bool on) {
  uint32_t base = c.m_baseStats.U32(F::kState);
  base = on ? (base | bits) : (base & ~bits);
  c.m_baseStats.SetU32(F::kState, base);
  if (on) c.m_derivedStats.m_nState |= bits;
  else c.m_derivedStats.m_nState &= ~bits;
}

// Leaving the party sets the allegiance in every identity copy from the
// one in use, which would carry the stone General into the live copy that
// the way back restores from.
void LeaveKeepingGeneral(CGameSprite& c) {
  const uint8_t general = c.m_liveSpec.m_General;
  c.LeaveParty();
  c.m_liveSpec.m_General = general;
}

}  // namespace

uint32_t CEffect134::ApplyEffect(CGameSprite& c) {
  CMerGame* game = vortan::GetGame();
  const bool multiplayer = Multiplayer();
  const bool controlled = c.IsControlledHere();
  // True in single player and on the machine that controls the creature, so the steps guarded by
  // it run in one place.
  const bool local = !multiplayer || controlled;
  // Read once up front: the creature may leave the party below, and the later tests still need to
  // know that it was a member.
  const bool party = c.IsPartyMember();
  const bool arena = game != nullptr && game->m_bArenaCampaign != 0;
  if (party)
    if (vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world) {
      const char* name = reinterpret_cast<const char*>(c.m_scriptName);
      world->StartDeathReactions(CString(std::string(name, strnlen(name, sizeof c.m_scriptName)).c_str()));
    }
  // Only the first party member triggers the cutscene: in multiplayer on the host, in single
  // player outside the arena campaign.
  if (game != nullptr && party && game->GetPartyMemberId(0) == c.m_id && (multiplayer ? Host() : !arena))
    game->StartCutsceneMode();
  if (multiplayer && controlled) c.PostMessage(std::make_unique<CNetMessageStoneState>(1, c.m_id, c.m_id));
  vortan::AnnounceDeath(c, m_sourceId, 0);
  SetBothStateWords(c, kStone, true);
  c.m_baseStats.SetU16(F::kHitPoints, 0);
  c.m_bDropFlag = 0;
  if (local) {
    if (party && (c.m_baseStats.U32(F::kFlags) & 0x800) != 0) {
      c.SetDialogResRef(CString("MULTIJ"));
      c.PostMessage(std::make_unique<CNetMessageSetDialogResRef>(c.m_id, CString("MULTIJ")));
    }
    if (c.m_pAnimation != nullptr && c.m_pAnimation->IsFalseColor()) {
      c.m_bColoursChanged = 1;
      for (uint8_t range = 0; range < 7; ++range) {
        c.m_derivedStats.m_byteEntries.push_back(CByteEntry{range, kGrey});
        c.m_pAnimation->SetColorRange(range, kGrey);
      }
    }
  }
  // A copy is changed and handed over, and m_liveSpec is not assigned here, because CEffect43
  // takes the General back from the live copy.
  CScriptObjectSpec spec = c.m_liveTypeAI;
  spec.m_General = kGeneralStone;
  c.SetObjectSpecs(spec, false, false);
  c.m_fileSpec.m_General = kGeneralStone;
  const int32_t leader = game != nullptr ? game->GetGroupLeaderId() : -1;
  // Without a game the leader is -1, so any creature with another id comes in here; the group
  // leader does so only in the arena campaign.
  if (c.m_id != leader || arena) {
    c.SetScript(7, new CScript(CResRef()));
    c.PostMessage(std::make_unique<CNetMessageSetVariable>("LOCALS", "KickedOut", 1, 0, c.m_id, c.m_id));
    if (party && game != nullptr) {
      const CString post = game->m_rules.GetPostDialogFile(NameField(c));
      // When the table has only its default for this name, the common dialog is used instead.
      c.SetDialogResRef(post == game->m_rules.Table(RuleTable::PDIALOG).m_default ? CString("MULTIJ") : post);
      // A machine that does not control the creature posts an action to it rather than taking it
      // out of the party directly.
      if (multiplayer && !controlled)
        c.PostMessage(std::make_unique<CNetMessageAddAction>(c.m_id, CScriptAction(21, CPoint(-1, -1), 0, -1)));
      else
        LeaveKeepingGeneral(c);
    }
  }
  // Uses the membership read at the start, so a member who has just left gets no time of death.
  if (!party && (c.m_baseStats.U32(F::kFlags) & 0x2) != 0) c.m_nTimeOfDeath = vortan::GetWorldTimer().m_gameTime;
  if (c.m_pArea != nullptr && c.m_pArea->m_visionMap.IsObserver(c.m_id) && local)
    c.PostMessage(std::make_unique<CNetMessageSpriteObserver>(c.m_id, 0));
  c.StopAll(0);
  c.SetCurrentAction(CScriptAction());
  c.ClearPath();
  if (local) c.m_bStoneDone = 1;
  m_bSpent = true;
  // The creature is out of play: nothing behind this effect in its list
  // applies in this pass.
  return 0;
}

uint32_t CEffect43::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  const CMerGame* game = vortan::GetGame();
  if (game != nullptr && game->m_bDeathmatch != 0) {
    // In a deathmatch nobody is turned back: a death effect with the same source and creator is
    // added, and nothing below runs.
    CActiveEffect* death = vortan::detail::MakeEffect(kOpcodeDeath, 0, 4, kTimingSeconds, 0, m_sourcePoint,
                                                      m_sourceId, CPoint(-1, -1), m_creatorId);
    if (death != nullptr) c.AddEffect(death, 1, true, true);
    return 1;
  }
  const bool multiplayer = Multiplayer();
  const bool controlled = c.IsControlledHere();
  if (multiplayer && !controlled) c.m_bDropFlag = 1;
  // The bit in either word is enough to go on. Stopping before the message and the hit points
  // keeps a creature that is not stone from being set to 1 hit point.
  if (((c.m_derivedStats.m_nState | c.m_baseStats.U32(F::kState)) & kStone) == 0) return 1;
  if (multiplayer && controlled) c.PostMessage(std::make_unique<CNetMessageStoneState>(0, c.m_id, c.m_id));
  c.m_bTintRefresh = 1;
  if (c.m_pAnimation != nullptr)
    for (uint8_t range = 0; range < 7; ++range) c.m_pAnimation->SetColorRange(range, c.m_baseStats.U8(F::kColors + range));
  SetBothStateWords(c, kStone, false);
  c.CopyLiveGeneral();
  // The stone overwrote the hit points with 0, so the earlier number is gone and the creature
  // returns with 1.
  c.m_baseStats.SetU16(F::kHitPoints, 1);
  c.SetSequence(kSequenceReady);
  c.ClearPath();
  vortan::AnnounceDeath(c, m_sourceId, 1);
  return 1;
}
