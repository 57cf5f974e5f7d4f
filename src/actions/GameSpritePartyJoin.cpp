// Joining and leaving the party: allegiance, scripts, dialogs, gold, the overflow array and its promotion, a dying body and story items handed to the leader.
#include <cstring>
#include <memory>
#include <vector>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "creature/PartyMemberHooks.h"
#include "creature/RefreshMessages.h"
#include "framework/core/Log.h"
#include "framework/resources/KeyFile.h"
#include "game/FeedbackMessages.h"
#include "game/GameServices.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/PartyMessages.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageSetDialog.h"
#include "rules/records/CItemInstance.h"

namespace {

// Both are script status values: JoinParty hands kDone or kFailed back as the result of the
// action.
constexpr uint16_t kDone = CScriptedObject::kStatusDone;
constexpr uint16_t kFailed = CScriptedObject::kStatusFailed;
// Tested against m_nState; the 0x800 that JoinParty tests in m_dwFlags is a bit of another field.
constexpr uint32_t kDead = 0x800;
constexpr int32_t kFist = 10;
// Both ends are inclusive, so the range spans 16 slots.
constexpr int32_t kBackpackFirst = 18, kBackpackLast = 33;
constexpr size_t kJoinReputation = 0x80, kLeaveReputation = 0x81;

// The field is copied as 32 raw bytes into a zeroed buffer of 33, so a name that fills all 32
// still ends in a null.
CString ScriptName(const CGameSprite& c) {
  char name[33] = {};
  std::memcpy(name, c.m_scriptName, 32);
  return CString(name);
}

// The EA byte of the live specifier and of both stored copies.
void SetAllegiance(CGameSprite& c, uint8_t ea) {
  // The change is made on a copy of the whole specifier, so its other fields go back unchanged.
  // The two stored copies are written directly; if one were left out, later reads of it would
  // still see the old allegiance.
  CScriptObjectSpec spec = c.GetAIType();
  spec.m_EnemyAlly = ea;
  c.SetObjectSpecs(spec, true, true);
  c.m_liveTypeAI.m_EnemyAlly = ea;
  c.m_fileSpec.m_EnemyAlly = ea;
}

// Each call makes a new object, so no two script levels share one. The raw pointer is meant to go
// straight to SetScript.
CScript* NamedScript(const CString& name) {
  if (name.IsEmpty()) return new CScript(CResRef(""));
  return new CScript(CResRef(name.GetString()), false);
}

// The join dialog of the script name; "MULTIG" when the table has no cell.
CString JoinDialog(const CMerGame& game, const CGameSprite& c) {
  // A missing cell shows up as the table's default text, so a cell that really holds that text is
  // treated as missing too.
  const CString dialog = game.m_rules.GetJoinDialogFile(ScriptName(c));
  return dialog == game.m_rules.Table(RuleTable::PDIALOG).m_default ? CString("MULTIG") : dialog;
}

// A large portrait "…L" that does not exist while "…M" does takes that name.
void FixLargePortrait(CGameSprite& c) {
  CString large = c.m_baseStats.ResRef(CCreatureFileHeader::kPortraitLarge);
  const int32_t n = large.GetLength();
  // The length is tested first, because an empty name has no last character to index.
  if (n == 0 || (large[n - 1] != 'L' && large[n - 1] != 'l')) return;
  if (dimmHasResource(large.GetString(), 1)) return;
  std::string medium = large.GetString();
  // Only the last letter changes, so "ABCL" is looked up as "ABCM" and the length stays the same.
  medium.back() = 'M';
  if (!dimmHasResource(medium.c_str(), 1)) return;
  CResRef name(medium.c_str());
  uint8_t bytes[8] = {};
  name.CopyTo(bytes);
  // All eight bytes of the field are written, so no character of the former name stays behind a
  // shorter one.
  for (int i = 0; i < 8; ++i) c.m_baseStats.SetU8(CCreatureFileHeader::kPortraitLarge + size_t(i), bytes[i]);
}

// "HasBeenInParty" of the creature's own variables becomes 1.
void MarkBeenInParty(CGameSprite& c) {
  // The table is made on first use; a creature that already has one keeps its other variables.
  if (!c.m_pLocalVariables) c.m_pLocalVariables = std::make_unique<CGameVariableTable>(16);
  CGameVariable v;
  v.SetName("HasBeenInParty");
  v.m_intValue = 1;
  c.m_pLocalVariables->SetVariable(v);
}

void ChangeReputationBy(CMerGame& game, const CGameSprite& c, size_t field) {
  // The byte is read as signed: 0xFE lowers the reputation by 2, and 0 makes no call at all.
  const auto change = int8_t(c.m_baseStats.U8(field));
  if (change != 0) game.ChangeReputation(change, 0);
}

// The party's slots and waiting characters to the other players (a client's
// go to the host, which announces its own).
void SendPartyComposition() {
  const vortan::GameServices services = vortan::CurrentGameServices();
  if (!vortan::SessionActive(services) || services.handler == nullptr) return;
  services.handler->SubmitPartyLists();
}

// The host's character slot of a creature that joined (change 11, taken)
// or left (change 12, free); a join tells every player.
void UpdateCharacterSlot(CMerGame& game, int32_t slot, bool joined) {
  const vortan::GameServices services = vortan::CurrentGameServices();
  // Only the host of a running session goes on. The range test also turns away a negative index
  // for a creature without a portrait place.
  if (!vortan::SessionActive(services) || !vortan::SessionHost(services) || slot < 0 || slot > 5) return;
  CSessionSettings& settings = game.m_sessionSettings;
  settings.SetCharacterSlotOwner(slot, 0);
  settings.ChangeCharacterSlot(slot, joined ? 11 : 12, 1, 0);
  settings.SetCharacterSlotState(slot, joined ? 1 : 0, joined ? 0 : 1);
  if (joined && services.handler != nullptr) services.handler->SendSessionSettings();
}

// The three quick-item buttons from what slots 15..17 now hold.
void RebuildQuickItems(CGameSprite& c) {
  for (int32_t slot = 15; slot <= 17; ++slot) {
    std::unique_ptr<std::vector<CButtonData>> list = c.GetItemButtonList(slot, 3, 0);
    // A missing or empty list, or a first entry with neither a valid resource nor a count, blanks
    // the button. Slot 16, for example, drives button 1.
    if (list == nullptr || list->empty() || (!list->front().m_resource.IsValid() && list->front().m_count == 0))
      c.SetQuickItemButton(slot - 15, CButtonData());
    else
      c.m_quickItems[slot - 15] = list->front();
  }
}

// The class abilities taken off and put on again for every level.
void ReapplyClassAbilities(CGameSprite& c) {
  CCreatureStats previous = c.GetLiveStats();
  // Only the copy loses its levels; the live stats keep theirs. With both at zero, the two calls
  // see no level as already counted.
  previous.m_nLevel1 = 0;
  previous.m_nLevel2 = 0;
  c.RemoveClassAbilitiesForLevels(previous);
  c.AddClassAbilitiesForLevels(previous, false);
}

}  // namespace

// Takes the creature into the party, or into the overflow array when no place is free; both end in
// kDone. Allegiance, scripts, dialog and reputation are handled in either case, while steps under
// "joined" need a real place. For a waiting creature, CompletePartyJoin later does the vision,
// join time, slot and selection part.
uint16_t CGameSprite::JoinParty(int32_t makeGameHeld) {
  CMerGame* game = vortan::GetGame();
  // 1.
  if (m_pArea == nullptr || game == nullptr) return kFailed;
  // 2.
  if (game->GetCharacterSlot(m_id) != -1) {
    // A creature that already has a place only gets its join dialog again, so its reputation
    // change and triggers are not repeated.
    SetDialogResRef(JoinDialog(*game, *this));
    return kFailed;
  }
  // 3.
  if (!m_bGlobal) MakeGlobal(makeGameHeld != 0);
  m_bGlobal = 1;
  // 4.
  vortan::CreaturePartyHooks().SortSpellLists(*this);
  // The bit is set in the live flags and in the base stats so that the two agree.
  m_dwFlags |= 0x8000;
  m_baseStats.SetU32(CCreatureFileHeader::kFlags, m_baseStats.U32(CCreatureFileHeader::kFlags) | 0x8000);
  m_bJoinedPartyOnce = 1;
  // 5.
  const int32_t id = m_id;
  // This result steers the rest of the method: false means waiting, and the ID goes to the
  // overflow array for LeaveParty to promote.
  const bool joined = game->AddCharacterToParty(id, -1);
  if (!joined) game->AddCharacterToOverflow(id);
  // 6. / 7.1.
  ClearActionQueue();
  ClearPath();
  m_nPartyJoinTime = game->m_worldTimer.m_gameTime;
  // This is the same byte that Rest clears.
  m_baseStats.SetU8(0x6B, 0);
  if (joined) {
    m_baseStats.SetU8(0x44, 100);
    // The amount is read before the field is cleared. With 250 gold, the message carries 250 and
    // the creature is left with 0, so the sum is not held twice.
    const uint32_t gold = m_baseStats.U32(CCreatureFileHeader::kGold);
    if (gold != 0) PostMessage(std::make_unique<CNetMessagePartyGold>(int32_t(gold), 1, 1));
    m_baseStats.SetU32(CCreatureFileHeader::kGold, 0);
    FixLargePortrait(*this);
    m_characterStats.m_nJoinTime = game->m_worldTimer.m_gameTime;
    m_characterStats.m_bInParty = 1;
    PostMessage(std::make_unique<CNetMessageSetVisionObserver>(id, 1));
  }
  // 7.2.
  SetAllegiance(*this, 2);
  // 7.3: levels 1, 2, 5 empty, 4 the party AI script, 6 empty, 7 the player script.
  CString ai = game->m_rules.Table(RuleTable::PARTYAI).GetAt(CString("AI_SCRIPT"), ScriptName(*this));
  // An empty cell and the table's default both lead to the script "DEFAULT".
  if (ai.IsEmpty() || ai == game->m_rules.Table(RuleTable::PARTYAI).m_default) ai = "DEFAULT";
  for (int16_t level : {1, 2, 5, 6}) SetScript(level, NamedScript(CString()));
  SetScript(4, NamedScript(ai));
  SetScript(7, NamedScript((m_dwFlags & 0x800) != 0 ? CString("DPLAYER3") : CString("DPLAYER2")));
  // 7.4, 7.5.
  SetDialogResRef(JoinDialog(*game, *this));
  // Sent after SetDialogResRef, so the message carries the new dialog; outside a session nothing
  // is sent.
  if (vortan::SessionActive(vortan::CurrentGameServices()))
    PostMessage(std::make_unique<CNetMessageSetDialogResRef>(id, m_dialogResRef));
  LoadDreamScript();
  // 8.
  if (joined) RebuildQuickItems(*this);
  // 9, 10.
  game->PostTriggerToParty(vortan::party::kJoinRequestTrigger, id);
  SendPartyComposition();
  // 11.
  if (joined) {
    // The index is asked for here, after AddCharacterToParty has given the creature its place.
    UpdateCharacterSlot(*game, game->GetPortraitIndex(id), true);
    Select();
    game->UpdateActionBarForSelection();
  }
  // 12, 13.
  m_bInPartyFlag = 1;
  MarkBeenInParty(*this);
  ChangeReputationBy(*game, *this, kJoinReputation);
  // 14.
  ReapplyClassAbilities(*this);
  return kDone;
}

// Finishes the join of a creature promoted from the overflow array. It must already have its party
// place, since the portrait index is read here. Allegiance, scripts and dialog were set by
// JoinParty when it began to wait, so they are not touched again. The join time counts from the
// promotion, not from the request.
void CGameSprite::CompletePartyJoin() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  PostMessage(std::make_unique<CNetMessageSetVisionObserver>(m_id, 1));
  m_bJoinedPartyOnce = 1;
  m_characterStats.m_nJoinTime = game->m_worldTimer.m_gameTime;
  m_characterStats.m_bInParty = 1;
  SendPartyComposition();
  UpdateCharacterSlot(*game, game->GetPortraitIndex(m_id), true);
  Select();
  game->UpdateActionBarForSelection();
}

// Takes the creature out of the party, first moving a dying body to the leader. A creature that
// was no member only leaves the two NPC lists and changes allegiance. A member also frees its
// slot, makes room for waiting creatures and hands over story items. The leave reputation applies
// on both paths.
void CGameSprite::LeaveParty() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  const int32_t id = m_id;
  // 1.
  const int32_t portraitSlot = game->GetPortraitIndex(id);
  // 2. A dying body goes next to the group leader with its items dropped.
  const auto hp = int16_t(m_baseStats.U16(CCreatureFileHeader::kHitPoints));
  const uint32_t state = GetLiveStats().m_nState;
  CGameSprite* leader = vortan::ResolveCreature(game->GetGroupLeaderId());
  // Hit points from -9 to 0 count as dying: -4 passes, while -10 and 1 do not. Either of the two
  // state bits rules the move out, and so does being the leader oneself.
  if (hp >= -9 && hp <= 0 && (state & (0x80 | 0x40)) == 0 && leader != nullptr && leader != this &&
      leader->m_pArea != nullptr) {
    CGameArea& area = *leader->m_pArea;
    // Positions are divided into search map cells of 16 by 12. A leader at (330, 250) stands in
    // cell (20, 20); if that cell is returned, the body is placed at its centre, (328, 246).
    const CPoint open = area.m_searchMap.FindNearestOpenPoint(leader->m_pos.x / 16, leader->m_pos.y / 12,
                                                              GetTerrainTable(), GetPersonalSpace(), 0xFFFF);
    vortan::CreaturePartyHooks().DropInventory(*this, game->m_worldTimer.m_gameTime);
    if (m_pArea != nullptr) {
      const int32_t keep = m_bDeleteOnRemove;
      // The flag is set aside so that taking the body out of its old area does not count as its
      // deletion; it gets its former value back before the body enters the new area.
      m_bDeleteOnRemove = 0;
      RemoveFromArea();
      // The ID is looked up again before any member is touched; if it no longer leads to this
      // object, the method ends at once.
      if (vortan::ResolveCreature(id) != this) return;
      m_bDeleteOnRemove = keep;
    }
    const bool lies = m_pAnimation != nullptr && m_pAnimation->CanLieDown();
    AddToArea(&area, CPoint(open.x * 16 + 8, open.y * 12 + 6), 0, lies ? 1 : 0);
    SetSequence(9);
    // Turned only after AddToArea, since the direction depends on where the body now lies.
    SetFacing(GetDirectionTo(leader->m_pos));
  }
  // 3.
  bool waiting = false;
  const bool wasMember = game->RemoveFromParty(id, waiting, 1);
  // Signed -3 is the byte 253. It has to be read before SetAllegiance overwrites m_fileSpec below.
  const bool startedHostile = int8_t(m_fileSpec.m_EnemyAlly) == -3;
  if (!wasMember) {
    game->RemoveFromNpcListA(id);
    game->RemoveFromNpcListB(id);
    SetAllegiance(*this, startedHostile ? 255 : 128);
  } else {
    // 4.1.
    if (!waiting && m_pArea != nullptr) {
      PostMessage(std::make_unique<CNetMessageSetVisionObserver>(id, 0));
      // Only a member with a real place is taken off the area's count. The values 0 and 255 are
      // left alone, so the counter cannot wrap below zero.
      if (m_pArea->m_nPartyPresence != 0 && m_pArea->m_nPartyPresence != 255) --m_pArea->m_nPartyPresence;
    }
    m_characterStats.m_bInParty = 0;
    // 4.2.
    if (startedHostile) {
      // A creature that started hostile changes only its allegiance here; its dialog and scripts
      // stay as they are.
      SetAllegiance(*this, 255);
    } else {
      SetAllegiance(*this, 128);
      const CString post = game->m_rules.GetPostDialogFile(ScriptName(*this));
      SetDialogResRef(post == game->m_rules.Table(RuleTable::PDIALOG).m_default ? CString("MULTIJ") : post);
      for (int16_t level : {1, 2, 4, 5}) SetScript(level, NamedScript(CString()));
      SetScript(6, NamedScript("WTASIGHT"));
    }
    // 4.3, 4.4.
    game->PostTriggerToParty(vortan::party::kLeftPartyTrigger, id);
    if ((GetLiveStats().m_nState & kDead) != 0 && (m_dwFlags & 0x02) != 0) m_nRemovalTime = game->m_worldTimer.m_gameTime;
    // 4.5.
    SendPartyComposition();
    UpdateCharacterSlot(*game, portraitSlot, false);
    // 4.6. Promotion: an ID that no longer resolves is passed over.
    while (game->m_overflowCharacters.GetSize() > 0) {
      // The array stores IDs in pointer-sized entries, so they are cast back to numbers and are
      // not addresses to follow.
      const auto next = static_cast<int32_t>(reinterpret_cast<intptr_t>(game->m_overflowCharacters[0]));
      game->m_overflowCharacters.RemoveAt(0);
      CGameSprite* promoted = vortan::ResolveCreature(next);
      if (promoted == nullptr) continue;
      if (!game->AddCharacterToParty(next, -1)) {
        // A refused ID goes back so that it is not lost. The break is needed too: without it the
        // loop would keep trying the same IDs against a full party.
        game->m_overflowCharacters.Add(reinterpret_cast<void*>(static_cast<intptr_t>(next)));
        break;
      }
      promoted->CompletePartyJoin();
    }
    // 4.7. Story items go to the group leader's backpack; the fist stays.
    CGameSprite* to = vortan::ResolveCreature(game->GetGroupLeaderId());
    for (int32_t slot = 0; slot < 39 && to != nullptr && to != this; ++slot) {
      if (slot == kFist || !m_equipment[slot] || (m_equipment[slot]->GetItemFlags() & 0x0001) == 0) continue;
      int32_t free = -1;
      for (int32_t b = kBackpackFirst; b <= kBackpackLast && free < 0; ++b)
        if (!to->m_equipment[b]) free = b;
      if (free < 0) {
        vortan::LogWarn("LeaveParty: no room for a story item in the leader's backpack");
        // A full backpack ends the whole transfer, so the remaining story items stay with the
        // leaving creature.
        break;
      }
      // Unequipping comes first, while the slot still holds the item. The move then makes the
      // leader the owner and leaves this slot empty.
      UnequipItem(slot, false);
      to->m_equipment[free] = std::move(m_equipment[slot]);
      PostMessage(std::make_unique<CNetMessageRemoveItem>(id, -1, int16_t(slot)));
    }
    // 4.8.
    m_bInPartyFlag = 0;
  }
  // 5.
  if (m_pArea != nullptr && m_pArea->m_nPartyPresence == 0) {
    game->SelectCharacter(game->GetGroupLeaderId(), false);
    game->UpdateActionBarForSelection();
  }
  // 6.
  ChangeReputationBy(*game, *this, kLeaveReputation);
}
