// The party roster: joining and leaving, the two arrays, portraits, the leader and the member questions.
#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "creature/PartyMemberHooks.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "area/GameArea.h"
#include "game/PartyMessages.h"
#include "game/WorldScreenSeam.h"

namespace {

// The pointer lists hold ids, not addresses: the value is only stored and compared, and must not
// be dereferenced. PtrId turns it back, and -1 survives the trip.
void* IdPtr(int32_t id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }

constexpr uint32_t kStateDead = 0x800;
// Statistic numbers of the live statistics the criteria compare.
constexpr uint32_t kStatMaxHitPoints = 1;
constexpr uint32_t kStatArmourClass = 2;

const CCreatureStats& Stats(const CGameSprite& c) { return c.GetLiveStats(); }
bool IsDead(const CGameSprite& c) { return (Stats(c).m_nState & kStateDead) != 0; }
int16_t Level(const CGameSprite& c) { return static_cast<int16_t>(Stats(c).m_nLevel1); }

// Takes out the first match only and returns false when the id is not listed, so callers can use
// it without asking first.
bool RemoveFirst(CPtrList& list, int32_t id) {
  POSITION pos = list.Find(IdPtr(id));
  if (pos == nullptr) return false;
  list.RemoveAt(pos);
  return true;
}

int32_t PtrId(void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }

ICreaturePartyHooks& Hooks() { return vortan::CreaturePartyHooks(); }

// The length is bounded by the field because a name that fills it has no terminator.
CString ScriptNameOf(const CGameSprite& c) {
  const char* name = reinterpret_cast<const char*>(c.m_scriptName);
  return CString(name, static_cast<int>(strnlen(name, sizeof c.m_scriptName)));
}

// The game's own queue goes before the one of the current services. The result may be null, which
// Post checks.
CNetMessageQueue* PartyQueue(const CMerGame& game) {
  if (game.m_pPartyMessageQueue != nullptr) return game.m_pPartyMessageQueue;
  return vortan::CurrentGameServices().queue;
}

// Takes the message over. Without a queue it is destroyed unsent, and the caller is not told.
void Post(const CMerGame& game, std::unique_ptr<CNetMessage> message) {
  if (CNetMessageQueue* q = PartyQueue(game)) q->Add(std::move(message));
}

// Changes one field in a copy of the whole specification and sets it back, so class, gender and
// the rest stay as they were.
void SetAllegiance(CGameSprite& c, uint8_t allegiance) {
  CScriptObjectSpec spec = c.GetAIType();
  spec.m_EnemyAlly = allegiance;
  c.SetObjectSpec(spec, 0);
}

// A presence count of 255 means "not established"; 0 and 255 stay.
void LowerPresence(CGameSprite& c) {
  if (c.m_pArea != nullptr && c.m_pArea->m_nPartyPresence != 0 && c.m_pArea->m_nPartyPresence != 255)
    --c.m_pArea->m_nPartyPresence;
}

// From "not established" the count starts at 1; a plain increment would wrap 255 round to 0.
void RaisePresence(CGameSprite& c) {
  if (c.m_pArea == nullptr) return;
  uint8_t& n = c.m_pArea->m_nPartyPresence;
  n = n == 255 ? 1 : static_cast<uint8_t>(n + 1);
}

}  // namespace

// Every party member hears that a creature wants to join (4) or left (5).
void CMerGame::PostTriggerToParty(int32_t trigger, int32_t named) const {
  for (int32_t i = 0; i < m_nPartySize && i < kPartySlots; ++i)
    if (m_portraitOrder[i] != -1)
      Post(*this, std::make_unique<CNetMessageAddTrigger>(m_portraitOrder[i], m_portraitOrder[i], int16_t(trigger), 0, named));
}

// A creature that leaves the party for good: no longer allied, the party
// told, a dead one's items left where it fell.
void CMerGame::ApplyLeaveSteps(CGameSprite& c) {
  SetAllegiance(c, 128);
  // The allegiance changes on every machine that runs this, but only the one controlling the
  // creature goes on, so the trigger is not posted and the items are not dropped once per machine.
  if (!c.IsControlledHere()) return;
  // The composition code calls this after RemoveFromParty, so a departed member is no longer in
  // the portrait order and gets no trigger about itself.
  PostTriggerToParty(vortan::party::kLeftPartyTrigger, c.m_id);
  if ((c.GetLiveStats().m_nState & kStateDead) != 0) Hooks().DropInventory(c, m_worldTimer.m_gameTime);
}

// A creature that asks to join: allied, given its join dialog (a shared
// one when the table has none for it), the party told.
void CMerGame::ApplyJoinSteps(CGameSprite& c) {
  SetAllegiance(c, 2);
  CString dialog = m_rules.GetJoinDialogFile(ScriptNameOf(c));
  // The lookup answers with the table's default when it has no entry, so equality with that
  // default is how a missing dialog is recognised.
  if (dialog == m_rules.Table(RuleTable::PDIALOG).m_default) dialog = "MULTIG";
  Hooks().SetDialog(c, dialog);
  if (c.IsControlledHere()) PostTriggerToParty(vortan::party::kJoinRequestTrigger, c.m_id);
}

void CMerGame::NotifyAllScreens(int32_t position, int32_t flag) {
  vortan::ScreenHooks(vortan::CurrentGameServices()).NotifyPortraitAllScreens(position, flag);
}

// Keeps two arrays: m_portraitOrder holds the members packed in shown order, m_characterSlots may
// have gaps marked -1. Returns false for a member already in, a full party or an id that does not
// resolve.
bool CMerGame::AddCharacterToParty(int32_t id, int16_t position) {
  if (GetCharacterSlot(id) != -1 || m_nPartySize >= kPartySlots) return false;
  // A creature belongs to the party or to one of the NPC lists, not to both, so it leaves those
  // and the kept list on joining.
  if (IsInNpcListA(id)) RemoveFromNpcListA(id);
  if (IsInFollowingList(id)) RemoveFromNpcListB(id);
  RemoveFirst(m_keptCreatures, id);
  if (vortan::ResolveCreature(id) == nullptr) return false;
  // Any position outside 0..5 means "at the end": with three members, -1 gives index 3.
  int32_t p = (position == -1 || position > 5 || position < 0) ? m_nPartySize : position;
  m_portraitOrder[p] = id;
  // The character slot is the first free one and need not have the same index as the portrait
  // position.
  for (int32_t& slot : m_characterSlots)
    if (slot == -1) {
      slot = id;
      break;
    }
  CGameSprite& c = *vortan::ResolveCreature(id);
  // The game file keeps a member; its area's file must not hold it too, or
  // a loaded game would meet it twice.
  c.m_bKeptByGame = 1;
  Hooks().RefreshNameStrRef(c);
  Hooks().SetPartySoundChannels(c, true);
  CString dialog;
  m_rules.GetInteractionDialogFile(dialog, ScriptNameOf(c));
  Hooks().SetInteractionDialog(c, dialog);
  NotifyAllScreens(p, 1);
  ++m_nPartySize;
  return true;
}

// Looks in the party first and in the overflow characters after that; wasOverflow tells the caller
// which one it was. The keep flag matters only for a party member. False means that the id was in
// neither or did not resolve.
bool CMerGame::RemoveFromParty(int32_t id, bool& wasOverflow, uint32_t keep) {
  wasOverflow = false;
  int32_t p = GetCharacterSlot(id);
  if (id != -1 && p != -1) {
    for (int32_t& slot : m_characterSlots)
      if (slot == id) slot = -1;
    CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr) return false;
    m_selectionGroup.DetachSprite(*c);
    Hooks().SetPartySoundChannels(*c, false);
    // Closes the span of party time that StartPartyTime opens in RebuildPartyList.
    c->m_characterStats.StopPartyTime(m_worldTimer.m_gameTime);
    // Moves the later members down to close the gap. Taking B out of A B C D leaves A C D D, and
    // the entry past the new size is then set to -1. The size must not be lowered before this
    // loop, or the last member would not move.
    for (int32_t i = p; i + 1 < m_nPartySize; ++i) {
      m_portraitOrder[i] = m_portraitOrder[i + 1];
      if (CGameSprite* moved = vortan::ResolveCreature(m_portraitOrder[i])) Hooks().RefreshNameStrRef(*moved);
    }
    if (keep != 0) m_keptCreatures.AddHead(IdPtr(id));
    // One that stays in the game file's kept list is still written there;
    // one that stays behind belongs to its area's file again.
    c->m_bKeptByGame = keep != 0 ? 1 : 0;
    --m_nPartySize;
    m_portraitOrder[m_nPartySize] = -1;
    // The size is already lowered here, so the position reported as empty is the one the last
    // member moved out of.
    NotifyAllScreens(m_nPartySize, 0);
    return true;
  }
  for (int i = 0; i < m_overflowCharacters.GetSize(); ++i) {
    if (m_overflowCharacters[i] != IdPtr(id)) continue;
    if (vortan::ResolveCreature(id) == nullptr) return false;
    wasOverflow = true;
    m_overflowCharacters.RemoveAt(i);
    return true;
  }
  return false;
}

bool CMerGame::ClearPortraitSlot(int32_t slot) {
  if (slot < 0 || slot >= kPartySlots) return false;
  int32_t id = m_characterSlots[slot];
  if (id == -1 || id == -2) return false;
  m_characterSlots[slot] = -1;
  bool wasOverflow = false;
  RemoveFromParty(id, wasOverflow, 1);
  // A removal with keep set puts the id on the kept list. It is taken off again here, so
  // MoveKeptCreatures will not send the cleared creature to another area.
  RemoveFirst(m_keptCreatures, id);
  CGameSprite* c = vortan::ResolveCreature(id);
  if (c == nullptr) return false;
  if (c->m_pArea != nullptr) {
    // Its sight leaves the vision map with it and its slot is free again;
    // the largest radius covers every block its bit can be in.
    c->m_pArea->m_visionMap.ClearObserverBits(c->m_pos, id, CAreaVisionMap::kMaxRadius, true);
    // Follows the rule of LowerPresence: 0 and 255 stay. The count and the vision map are dealt
    // with before RemoveFromArea, while the creature still has its area.
    uint8_t& presence = c->m_pArea->m_nPartyPresence;
    if (presence >= 1 && presence <= 254) --presence;
    c->RemoveFromArea();
  }
  if (lua_State* L = vortan::LuaState()) {
    // The script function is optional. Whatever the global holds, each branch leaves the Lua stack
    // as it found it: the call consumes the function and its arguments, and a failed call leaves
    // one message to pop.
    lua_getglobal(L, "clearCharacterSlot");
    if (lua_isfunction(L, -1)) {
      // Lua gets the slot counted from one: slot 0 is passed as 1.
      lua_pushinteger(L, slot + 1);
      lua_pushboolean(L, vortan::SessionHost(vortan::CurrentGameServices()) ? 1 : 0);
      if (lua_pcall(L, 2, 0, 0) != LUA_OK) {
        vortan::LogWarn("clearCharacterSlot: %s", lua_tostring(L, -1));
        lua_pop(L, 1);
      }
    } else {
      lua_pop(L, 1);
    }
  }
  return true;
}

// Deletes the creatures from a portrait position to the end, so pointers to them must not be used
// afterwards. With position 2, members 0 and 1 stay. Both arrays are cleared from the same index,
// which relies on them being in the same order, as RebuildPartyList leaves them.
void CMerGame::RemovePartyFrom(int32_t position) {
  if (position < 0) position = 0;
  for (int32_t i = position; i < kPartySlots; ++i) {
    NotifyAllScreens(i, 0);
    int32_t id = m_portraitOrder[i];
    if (id != -1) {
      if (CGameSprite* c = vortan::ResolveCreature(id)) {
        m_selectionGroup.DetachSprite(*c);
        c->m_bDeleteOnRemove = 0;  // deleted here, after it left
        if (c->m_pArea != nullptr) c->RemoveFromArea();
        // The registry entry goes before the object is deleted, so that no lookup by id can return
        // a freed creature.
        CObjectRegistry::Remove(id);
        delete c;
      }
    }
    m_portraitOrder[i] = -1;
    m_characterSlots[i] = -1;
  }
  // Holds the size to the slot count when the position lies beyond it. The protagonist is reset
  // only when the whole party went.
  m_nPartySize = static_cast<int16_t>(position > kPartySlots ? kPartySlots : position);
  if (position == 0) m_nProtagonist = -1;
}

// Packs the character slots and makes the portrait order equal to them. Slots A, -1, B become A,
// B, -1 with a party size of 2. Any order set by SwapPortraits is lost.
void CMerGame::RebuildPartyList() {
  vortan::GameServices services = vortan::CurrentGameServices();
  bool session = vortan::SessionActive(services);
  bool host = vortan::SessionHost(services);
  int32_t slots[kPartySlots];
  // The loop below writes packed entries into the arrays it reads from, so slots, statuses and
  // owners are all copied first.
  for (int i = 0; i < kPartySlots; ++i) slots[i] = m_characterSlots[i];
  CSessionSettings* settings = &m_sessionSettings;
  int32_t status[kPartySlots], owner[kPartySlots];
  for (int i = 0; i < kPartySlots; ++i) {
    status[i] = settings != nullptr ? settings->GetCharacterSlotStatus(i) : 1;
    owner[i] = settings != nullptr ? settings->GetCharacterSlotOwner(i) : 0;
  }
  int16_t count = 0;
  for (int i = 0; i < kPartySlots; ++i) {
    int32_t id = slots[i];
    if (id == -1) continue;
    // During a session only slots with status 1 count; outside one the status is not looked at.
    if (session && status[i] != 1) continue;
    // A slot whose ID no longer resolves is passed over: stopping here
    // would leave the unpacked tail, where one ID could stand in two slots.
    CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr) continue;
    m_characterSlots[count] = id;
    m_portraitOrder[count] = id;
    if (host && settings != nullptr) {
      // The owner moves with its character to the packed index. Only the host writes the settings;
      // other machines just pack their own arrays.
      settings->SetCharacterSlotOwner(count, owner[i]);
      settings->ChangeCharacterSlot(count, status[i] == 1 ? 11 : 12, 1, 0);
      settings->SetCharacterSlotState(count, 1, 0);
    }
    c->m_characterStats.StartPartyTime(m_worldTimer.m_gameTime);
    NotifyAllScreens(count, 1);
    Hooks().RefreshNameStrRef(*c);
    ++count;
  }
  for (int i = count; i < kPartySlots; ++i) {
    m_characterSlots[i] = -1;
    m_portraitOrder[i] = -1;
    if (host && settings != nullptr) {
      settings->SetCharacterSlotOwner(i, 0);
      settings->ChangeCharacterSlot(i, 12, 1, 0);
      settings->SetCharacterSlotState(i, 0, 0);
    }
  }
  m_nPartySize = count;
  // Sent last, once the slots, the freed tail and the size are final.
  if (host && services.handler != nullptr) services.handler->SendSessionSettings();
}

// Does not look for a duplicate: ApplyPartyComposition checks that the id is new before it calls
// this.
bool CMerGame::AddCharacterToOverflow(int32_t id) {
  m_overflowCharacters.Add(IdPtr(id));
  ++m_nOverflowCount;
  return true;
}

// Changes the shown order only. The character slots stay, so outside engine mode 2 the group
// leader, who is taken from slot 0, does not change.
void CMerGame::SwapPortraits(int32_t a, int32_t b) {
  if (a < 0 || a >= kPartySlots || b < 0 || b >= kPartySlots) return;
  int32_t t = m_portraitOrder[a];
  m_portraitOrder[a] = m_portraitOrder[b];
  m_portraitOrder[b] = t;
  if (CGameSprite* atB = vortan::ResolveCreature(m_portraitOrder[b])) {
    Hooks().FetchSoundSetStrings(*atB);
    Hooks().RefreshNameStrRef(*atB);
    if (CGameSprite* atA = vortan::ResolveCreature(m_portraitOrder[a])) {
      Hooks().FetchSoundSetStrings(*atA);
      Hooks().RefreshNameStrRef(*atA);
    }
  }
  // When the first position took part in the swap, its new holder gets a portrait sound message.
  if (a == 0 || b == 0) {
    CNetMessageQueue* q = m_pPartyMessageQueue;
    if (q == nullptr) q = vortan::CurrentGameServices().queue;
    if (q != nullptr) q->Add(std::make_unique<CNetMessagePortraitSound>(m_portraitOrder[0], 7));
  }
}

// Despite its name this works on the character slots, not on the portrait order. Moving C to the
// front of A B C D gives C A B D, with the others keeping their order. An id not found is put in
// front and the last slot's entry drops out.
void CMerGame::MovePortraitToFront(int32_t id) {
  if (m_characterSlots[0] == id) return;
  int32_t k = kPartySlots - 1;
  for (int32_t i = 0; i < kPartySlots; ++i)
    if (m_characterSlots[i] == id) {
      k = i;
      break;
    }
  for (int32_t i = k; i > 0; --i) m_characterSlots[i] = m_characterSlots[i - 1];
  m_characterSlots[0] = id;
  if (id != -1 && vortan::ResolveCreature(id) != nullptr) SetProtagonist(id);
}

// Fills a free slot and refuses a taken one. The portrait order and the party size are not
// touched; RebuildPartyList derives them from the slots.
bool CMerGame::SetPortraitId(int32_t slot, int32_t id) {
  if (slot < 0 || slot >= kPartySlots || m_characterSlots[slot] != -1) return false;
  m_characterSlots[slot] = id;
  return true;
}

// An id that does not resolve is ignored and the earlier protagonist stays. The quests table is
// built for the new one before the field changes.
void CMerGame::SetProtagonist(int32_t id) {
  if (id == -1 || vortan::ResolveCreature(id) == nullptr) return;
  BuildQuestsTable(id);
  m_nProtagonist = id;
}

// Refuses an id that is in the party or on either NPC list, which keeps the three exclusive. An id
// that does not resolve is still listed, but the result is false.
bool CMerGame::AddToNpcListA(int32_t id) {
  if (GetCharacterSlot(id) != -1 || IsInNpcListA(id) || IsInFollowingList(id)) return false;
  m_controlledCreatures.AddTail(IdPtr(id));
  CGameSprite* c = vortan::ResolveCreature(id);
  if (c != nullptr) Hooks().SortSpellLists(*c);
  return c != nullptr;
}

bool CMerGame::AddToNpcListB(int32_t id) {
  if (GetCharacterSlot(id) != -1 || IsInNpcListA(id) || IsInFollowingList(id)) return false;
  m_followingCreatures.AddTail(IdPtr(id));
  CGameSprite* c = vortan::ResolveCreature(id);
  if (c != nullptr) Hooks().SortSpellLists(*c);
  return c != nullptr;
}

bool CMerGame::RemoveFromNpcListA(int32_t id) { return RemoveFirst(m_controlledCreatures, id); }
bool CMerGame::RemoveFromNpcListB(int32_t id) { return RemoveFirst(m_followingCreatures, id); }
bool CMerGame::IsInNpcListA(int32_t id) const { return m_controlledCreatures.Find(IdPtr(id)) != nullptr; }
bool CMerGame::IsInFollowingList(int32_t id) const { return m_followingCreatures.Find(IdPtr(id)) != nullptr; }

// Reads the packed portrait order, so every index from the party size on gives -1.
int32_t CMerGame::GetPartyMemberId(int32_t index) const {
  return (index < 0 || index >= m_nPartySize || index >= kPartySlots) ? -1 : m_portraitOrder[index];
}

int32_t CMerGame::GetCharacterSlotId(int32_t slot) const {
  return (slot < 0 || slot >= kPartySlots) ? -1 : m_characterSlots[slot];
}

int16_t CMerGame::GetPortraitIndex(int32_t id) const {
  // Free slots hold -1, so without this check asking for -1 would find one of them.
  if (id == -1) return -1;
  for (int16_t i = 0; i < kPartySlots; ++i)
    if (m_characterSlots[i] == id) return i;
  return -1;
}

// Unlike GetPortraitIndex this does not turn -1 away: asked for -1, it returns the first free
// slot.
int32_t CMerGame::GetPortraitSlot(int32_t id) const {
  for (int32_t i = 0; i < kPartySlots; ++i)
    if (m_characterSlots[i] == id) return i;
  return -1;
}

// Outside engine mode 2 the leader is simply slot 0, dead or not. In mode 2 it is the living
// protagonist, or else the first living member in slot order, who then becomes the protagonist.
// The call can therefore change state and rebuild the quests table.
int32_t CMerGame::GetGroupLeaderId() {
  if (vortan::EngineMode() != 2) return m_characterSlots[0];
  if (CGameSprite* c = vortan::ResolveCreature(m_nProtagonist); c != nullptr && !IsDead(*c)) return m_nProtagonist;
  for (int32_t id : m_characterSlots) {
    if (id == -1) continue;
    CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr || IsDead(*c)) continue;
    if (id != m_nProtagonist) SetProtagonist(id);
    return id;
  }
  return -1;
}

// Picks a living member: 1 lowest level, 2 highest level, 3 most and 4 fewest missing hit points,
// 5 highest level of gender 1 with classes 2, 6 and 12 first, 6 highest and 7 lowest armour class
// number. Returns -1 for another criterion or when nobody qualifies.
int32_t CMerGame::GetPartyMemberByCriterion(int16_t criterion) const {
  auto special = [](uint8_t cls) { return cls == 2 || cls == 6 || cls == 12; };
  int32_t best = -1;
  int32_t bestValue = 0;
  bool bestSpecial = false;
  switch (criterion) {
    case 1: case 4: bestValue = 0x7FFF; break;
    // The starting values are limits as well, because a member has to beat them strictly. With
    // criterion 7 an armour class of 20 is not taken, and with criterion 3 a party without wounds
    // gives -1.
    case 6: bestValue = -20; break;
    case 7: bestValue = 20; break;
    case 2: case 3: case 5: bestValue = 0; break;
    default: return -1;
  }
  for (int32_t i = 0; i < m_nPartySize && i < kPartySlots; ++i) {
    CGameSprite* c = vortan::ResolveCreature(m_portraitOrder[i]);
    if (c == nullptr || IsDead(*c)) continue;
    const CCreatureStats& s = Stats(*c);
    int16_t level = Level(*c);
    // Maximum less current hit points: 40 and 25 give 15 missing. The current value is read from
    // the file fields as a signed 16-bit number.
    int16_t missing = static_cast<int16_t>(s.GetStat(kStatMaxHitPoints) - int16_t(c->m_baseStats.U16(CCreatureFileHeader::kHitPoints)));
    int16_t ac = static_cast<int16_t>(s.GetStat(kStatArmourClass));
    uint8_t cls = c->GetAIType().m_Class;
    bool take = false;
    switch (criterion) {
      // At equal levels criterion 1 lets an ordinary class replace a special one, and criterion 2
      // does the reverse. The test of best keeps a tie with the starting value from counting. Any
      // other tie leaves the earlier member in place.
      case 1: take = level < bestValue || (level == bestValue && best != -1 && bestSpecial && !special(cls)); break;
      case 2: take = level > bestValue || (level == bestValue && best != -1 && !bestSpecial && special(cls)); break;
      // From here on level carries whatever the criterion measures, since the common step below
      // stores it as the value to beat.
      case 3: take = missing > bestValue; if (take) level = missing; break;
      case 4: take = missing < bestValue; if (take) level = missing; break;
      case 5: {
        if (c->GetAIType().m_Gender != 1) break;
        const CScriptObjectSpec& spec = c->GetAIType();
        bool isSpecial = spec.IsClass(2) || spec.IsClass(6) || spec.IsClass(12);
        // The first special member wins whatever the level, so a special one at level 3 replaces
        // another at level 9. After that only a special one of higher level can take over.
        take = bestSpecial ? (isSpecial && level > bestValue) : (isSpecial || level > bestValue);
        // IsClass may accept a class number other than the three listed, so cls is rewritten to
        // make the common step record the same answer as isSpecial.
        if (take) cls = isSpecial ? 2 : 0;
        break;
      }
      case 6: take = ac > bestValue; if (take) level = ac; break;
      case 7: take = ac < bestValue; if (take) level = ac; break;
      default: break;
    }
    if (take) {
      best = m_portraitOrder[i];
      bestValue = level;
      bestSpecial = special(cls);
    }
  }
  return best;
}

// An empty party gives 1, which also avoids dividing by zero. The division drops the fraction:
// levels 7 and 8 average 7.
uint8_t CMerGame::GetPartyAverageLevel() const {
  if (m_nPartySize <= 0) return 1;
  uint32_t sum = 0;
  for (int32_t i = 0; i < m_nPartySize && i < kPartySlots; ++i)
    if (CGameSprite* c = vortan::ResolveCreature(m_portraitOrder[i])) {
      uint8_t cls = c->GetAIType().m_Class;
      uint16_t l = Stats(*c).GetClassLevel(cls, cls);
      // A class level of 0 means there is none to use for that class, and the first level field
      // stands in for it.
      sum += l != 0 ? l : Stats(*c).m_nLevel1;
    }
  return static_cast<uint8_t>(sum / static_cast<uint32_t>(m_nPartySize));
}

// Counts controlled creatures of gender 6 or 9 that stand in an area; those outside any area do
// not count.
uint32_t CMerGame::CountSummonedCreatures() const {
  uint32_t n = 0;
  for (POSITION pos = m_controlledCreatures.GetHeadPosition(); pos != nullptr;) {
    // GetNext moves the position on before the id is looked at, so skipping an entry with continue
    // cannot stall the loop.
    int32_t id = static_cast<int32_t>(reinterpret_cast<intptr_t>(m_controlledCreatures.GetNext(pos)));
    CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr) continue;
    uint8_t g = c->GetAIType().m_Gender;
    if ((g == 6 || g == 9) && c->m_pArea != nullptr) ++n;
  }
  return n;
}

uint32_t CMerGame::GetPartyKillCount() const {
  uint32_t n = 0;
  for (int32_t i = 0; i < m_nPartySize && i < kPartySlots; ++i)
    if (CGameSprite* c = vortan::ResolveCreature(m_portraitOrder[i])) n += c->m_characterStats.m_nGameKills;
  return n;
}

// Needs gender 5 and one of two animation ids. Unlike CountSummonedCreatures it does not ask
// whether the creature is in an area.
uint32_t CMerGame::CountSummonedCelestials() const {
  uint32_t n = 0;
  for (POSITION pos = m_controlledCreatures.GetHeadPosition(); pos != nullptr;) {
    CGameSprite* c = vortan::ResolveCreature(PtrId(m_controlledCreatures.GetNext(pos)));
    if (c == nullptr || c->GetAIType().m_Gender != 5) continue;
    // The creature's animation ID as its file gave it.
    uint16_t animation = c->m_baseStats.U16(CCreatureFileHeader::kAnimationID);
    if (animation == 0x7F3B || animation == 0x7F3C) ++n;
  }
  return n;
}

// Brings this machine's party in line with the lists it is given: overflow characters first, then
// the slots one by one. A creature that does not resolve, or a join or removal that fails, ends
// the work at that point, before the slots are copied and the lists sent.
void CMerGame::ApplyPartyComposition(const int32_t slots[kPartySlots], int16_t overflowCount,
                                     const int32_t* overflow) {
  vortan::GameServices services = vortan::CurrentGameServices();
  const bool host = vortan::SessionHost(services);
  CSessionSettings* settings = host ? &m_sessionSettings : nullptr;
  std::vector<int32_t> wanted;
  for (int16_t i = 0; i < overflowCount && overflow != nullptr; ++i) wanted.push_back(overflow[i]);
  auto inWanted = [&](int32_t id) { return std::find(wanted.begin(), wanted.end(), id) != wanted.end(); };
  auto inSlots = [&](int32_t id) { return std::find(slots, slots + kPartySlots, id) != slots + kPartySlots; };
  // 1. Overflow characters the host no longer lists leave.
  std::vector<int32_t> present;
  // The ids are copied because RemoveFromParty takes entries out of the overflow array while they
  // are being gone through.
  for (int i = 0; i < m_overflowCharacters.GetSize(); ++i) present.push_back(PtrId(m_overflowCharacters[i]));
  for (int32_t id : present) {
    if (inWanted(id)) continue;
    CGameSprite* c = vortan::ResolveCreature(id);
    bool wasOverflow = false;
    if (c == nullptr || !RemoveFromParty(id, wasOverflow, 1)) return;
    ApplyLeaveSteps(*c);
  }
  // 2. New overflow characters.
  for (int32_t id : wanted) {
    bool known = false;
    for (int i = 0; i < m_overflowCharacters.GetSize() && !known; ++i) known = PtrId(m_overflowCharacters[i]) == id;
    if (known) continue;
    CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr) return;
    AddCharacterToOverflow(id);
    ApplyJoinSteps(*c);
  }
  // 3. Slot by slot. A member that only moved to another character slot
  // (the host packs its slots) stays in the party: removing it where it
  // was, or adding it where it went, would end the composition half done.
  for (int i = 0; i < kPartySlots; ++i) {
    const int32_t old = m_characterSlots[i];
    if (old == slots[i]) continue;
    // The old member leaves before the new one of the same slot joins, which makes room for it in
    // a full party.
    if (old != -1 && !inSlots(old)) {
      CGameSprite* c = vortan::ResolveCreature(old);
      bool wasOverflow = false;
      if (c == nullptr || !RemoveFromParty(old, wasOverflow, 1)) return;
      // Either way the area's presence count goes down for a party member. The membership message
      // is posted only by the machine that controls the creature.
      if (!c->IsControlledHere()) {
        if (!wasOverflow) LowerPresence(*c);
      } else if (!wasOverflow) {
        Post(*this, std::make_unique<CNetMessagePartyMembership>(old, 0));
        LowerPresence(*c);
      }
      ApplyLeaveSteps(*c);
      if (settings != nullptr) {
        settings->SetCharacterSlotOwner(i, 0);
        settings->ChangeCharacterSlot(i, 12, 1, 0);
        settings->SetCharacterSlotState(i, 0, 0);
      }
    }
    const int32_t id = slots[i];
    if (id != -1 && GetCharacterSlot(id) == -1) {
      CGameSprite* c = vortan::ResolveCreature(id);
      // Position -1 appends the portrait, and the character goes to the first free slot, which
      // need not be slot i. Step 4 settles the slots afterwards.
      if (c == nullptr || !AddCharacterToParty(id, -1)) return;
      if (c->IsControlledHere()) Post(*this, std::make_unique<CNetMessagePartyMembership>(id, 1));
      RaisePresence(*c);
      ApplyJoinSteps(*c);
      if (settings != nullptr) {
        settings->SetCharacterSlotOwner(i, 0);
        settings->ChangeCharacterSlot(i, 11, 1, 0);
        settings->SetCharacterSlotState(i, 1, 0);
      }
    }
  }
  // 4. The slots as the host has them.
  for (int i = 0; i < kPartySlots; ++i) m_characterSlots[i] = slots[i];
  // The settings, then the lists, to everybody.
  if (host && services.handler != nullptr) services.handler->SendPartyLists();
}

// Moves nothing itself: it posts one move message for each kept creature standing in the area
// named by from. The names are compared without regard to case, and an empty name on either side
// ends the call.
void CMerGame::MoveKeptCreatures(const CString& from, const CString& to, const CPoint& point, uint32_t value) {
  if (from.IsEmpty() || to.IsEmpty()) return;
  for (POSITION pos = m_keptCreatures.GetHeadPosition(); pos != nullptr;) {
    CGameSprite* c = vortan::ResolveCreature(PtrId(m_keptCreatures.GetNext(pos)));
    if (c == nullptr || c->m_pArea == nullptr) continue;
    if (c->m_pArea->m_resRef.ToString().CompareNoCase(from) != 0) continue;
    // The point (0, 0) stands for "no point given", and each creature then keeps its own
    // coordinates in the new area.
    const CPoint at = (point.x == 0 && point.y == 0) ? c->m_pos : point;
    Post(*this, std::make_unique<CNetMessageMoveToArea>(c->m_id, value, to, at.x, at.y));
  }
}

void CMerGame::SetLastClickedObject(int32_t id, uint32_t time, uint32_t kind) {
  m_lastClick[0] = static_cast<uint32_t>(id);
  m_lastClick[1] = time;
  m_lastClick[2] = kind;
}

// The list owns its records, so the old ones are deleted before the new one is added. Without a
// leader the chosen list is left empty.
void CMerGame::StoreLocations(uint32_t list) {
  CPtrList& chosen = list == 0 ? m_savedLocations1 : m_savedLocations2;
  while (!chosen.IsEmpty()) delete static_cast<SavedLocation*>(chosen.RemoveHead());
  CGameSprite* leader = vortan::ResolveCreature(GetGroupLeaderId());
  if (leader == nullptr) return;
  auto* record = new SavedLocation;
  if (leader->m_pArea != nullptr) {
    leader->m_pArea->m_resRef.CopyTo(record->area);
    record->x = static_cast<uint16_t>(leader->m_pos.x);
    record->y = static_cast<uint16_t>(leader->m_pos.y);
  }
  chosen.AddTail(record);
}

// Replaces the chosen list with one record per member that resolves, all brought to one area, and
// sends the same records to the queue.
void CMerGame::StorePartyLocations(uint32_t list) {
  CPtrList& chosen = list == 0 ? m_savedLocations1 : m_savedLocations2;
  while (!chosen.IsEmpty()) delete static_cast<SavedLocation*>(chosen.RemoveHead());
  uint8_t firstArea[8] = {};
  CPoint firstPoint{0, 0};
  std::vector<CNetMessageSavedLocations::Record> copies;
  for (int32_t i = 0; i < m_nPartySize && i < kPartySlots; ++i) {
    CGameSprite* c = vortan::ResolveCreature(m_portraitOrder[i]);
    if (c == nullptr) continue;
    if (c->m_pArea == nullptr) {
      // A member outside any area is recorded at the leader's place; if there is no leader either,
      // it gets no record.
      c = vortan::ResolveCreature(GetGroupLeaderId());
      if (c == nullptr) continue;
    }
    auto* record = new SavedLocation;
    if (c->m_pArea != nullptr) c->m_pArea->m_resRef.CopyTo(record->area);
    CPoint at = c->m_pArea != nullptr ? c->m_pos : CPoint{0, 0};
    if (i == 0) {
      std::memcpy(firstArea, record->area, 8);
      firstPoint = at;
    }
    // An area name starting with a zero byte is empty. When the first member gave no area, the
    // next record serves as the reference, until one with an area is found.
    if (firstArea[0] == 0) {
      std::memcpy(firstArea, record->area, 8);
      firstPoint = at;
    }
    // The names are fixed fields of eight bytes and are compared as bytes. With the first member
    // in area A at (100, 200), one in area B at (50, 60) is stored as A at (100, 200). A member
    // already in A keeps its own point.
    if (std::memcmp(record->area, firstArea, 8) != 0) {
      std::memcpy(record->area, firstArea, 8);
      at = firstPoint;
    }
    record->x = static_cast<uint16_t>(at.x);
    record->y = static_cast<uint16_t>(at.y);
    chosen.AddTail(record);
    // The message carries copies, since the list keeps and later deletes its own records.
    CNetMessageSavedLocations::Record copy;
    std::memcpy(copy.area, record->area, 8);
    copy.x = record->x;
    copy.y = record->y;
    copies.push_back(copy);
  }
  CNetMessageQueue* q = PartyQueue(*this);
  int32_t first = m_nPartySize > 0 ? m_portraitOrder[0] : -1;
  if (q != nullptr)
    q->Add(std::make_unique<CNetMessageSavedLocations>(list == 0 ? 0 : 1, std::move(copies), first));
}
