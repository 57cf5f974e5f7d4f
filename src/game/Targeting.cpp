// Targeting: collecting the points and objects a pending ability needs and giving the leader its action.
#include <lua.hpp>

#include <vector>

#include "game/ButtonArray.h"
#include "ai/CScript.h"
#include "creature/CreatureOrders.h"
#include "creature/GameSprite.h"
#include "framework/core/ProcessContext.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/WorldScreenSeam.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// Picked object ids are kept as pointer values in a pointer list, so these two casts are the way
// in and the way out. Such a pointer is a number in disguise and must not be dereferenced.
// Widening keeps the sign, so -1 comes back as -1.
void* IdPtr(int32_t id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }
int32_t PtrId(void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }

// The action ids of each ability kind: point target, object target.
void ActionIds(int16_t kind, uint16_t& atPoint, uint16_t& atObject) {
  // The default covers each kind not listed. Kind 5 does not get this far, because both callers
  // cast it at once and return first.
  switch (kind) {
    case 2: atPoint = 97, atObject = 34; break;
    case 3: atPoint = 192, atObject = 191; break;
    case 4: atPoint = 114, atObject = 113; break;
    default: atPoint = 95, atObject = 31; break;
  }
}

}  // namespace

// Mode 0 ends targeting: the count becomes -1 whatever was passed in, and both pick lists are
// emptied. Other modes only set how many picks are still wanted.
void CMerGame::SetInputMode(uint16_t mode, int32_t targets) {
  m_nInputMode = mode;
  m_nTargetsRemaining = mode == 0 ? -1 : targets;
  if (mode == 0) {
    m_targetPoints.clear();
    m_pickedTargetIds.RemoveAll();
  }
}

// Returns 0 while more points are wanted or nobody is selected, and 1 once collecting is over,
// whether or not an action was given. The point (-1, -1) is no target but the signal to finish
// early.
int32_t CMerGame::AddTargetPoint(int32_t x, int32_t y) {
  if (m_selectionGroup.m_members.IsEmpty()) return 0;
  bool finishing = x == -1 && y == -1;
  if (!finishing) {
    m_targetPoints.push_back({x, y});
    --m_nTargetsRemaining;
    if (m_nTargetsRemaining > 0) return 0;
  } else if (m_targetPoints.empty()) {
    // Finishing with nothing picked ends the collecting without touching the leader.
    return 1;
  }
  // A finished list short of what the ability wants repeats its first point.
  if (m_nTargetsRemaining > 0) {
    // With three points wanted and one picked, the count stands at 2, so two copies are added and
    // the list has three again. The first point is copied out before the list grows, since
    // push_back may move the elements.
    CPoint first = m_targetPoints.front();
    for (int32_t i = 0; i < m_nTargetsRemaining; ++i) m_targetPoints.push_back(first);
    m_nTargetsRemaining = 0;
  }
  CGameSprite* leader = vortan::ResolveCreature(m_selectionGroup.GetFirstId());
  if (leader == nullptr) return 1;
  m_lastClick[0] = m_lastClick[1] = m_lastClick[2] = 0xFFFFFFFF;
  ICreatureOrders& o = vortan::CreatureOrders();
  ICreatureOrders::ChosenAbility ability = o.GetChosenAbility(*leader);
  CPoint target = m_targetPoints.front();
  // Kind 5 bypasses the action queue. The -1 stands where the object version passes an id, just as
  // that version passes (-1, -1) for the point.
  if (ability.kind == 5) {
    o.CastAtOnce(*leader, ability.resource, target, -1);
    m_targetPoints.clear();
    return 1;
  }
  uint16_t atPoint = 0, atObject = 0;
  ActionIds(ability.kind, atPoint, atObject);
  // Kind 2 identifies its ability by two numbers, the others by the resource name put into the
  // action's string.
  CScriptAction action(atPoint, target, ability.kind == 2 ? ability.number1 : 0, ability.kind == 2 ? ability.number2 : 0);
  if (ability.kind != 2) action.m_string1 = ability.resource.ToString();
  if (ability.kind == 3) o.ClearSpellSlot(*leader);
  // The action itself carries only the first point. The full list reaches the leader here, and for
  // kinds 3 and 4 the further points are dropped.
  if (ability.kind != 3 && ability.kind != 4) o.SetAbilityTargets(*leader, m_targetPoints, {});
  m_targetPoints.clear();
  // The old actions go before the new one is inserted, so that clearing cannot take the new order
  // with it.
  o.ClearActions(*leader);
  o.SetCommandPause(*leader, 75);
  o.SetTravelRegion(*leader, -1);
  o.InsertActionAtFront(*leader, action);
  o.SetPlayerCommand(*leader, 1);
  return 1;
}

// The object counterpart of AddTargetPoint, with the same return values; here the id -1 is the
// signal to finish.
int32_t CMerGame::AddTargetObject(int32_t id) {
  if (m_selectionGroup.m_members.IsEmpty()) return 0;
  bool finishing = id == -1;
  if (!finishing) {
    m_pickedTargetIds.AddTail(IdPtr(id));
    --m_nTargetsRemaining;
    if (m_nTargetsRemaining > 0) return 0;
  } else if (m_pickedTargetIds.IsEmpty()) {
    return 1;
  }
  if (m_nTargetsRemaining > 0) {
    void* first = m_pickedTargetIds.GetHead();
    for (int32_t i = 0; i < m_nTargetsRemaining; ++i) m_pickedTargetIds.AddTail(first);
    m_nTargetsRemaining = 0;
  }
  std::vector<int32_t> ids;
  for (POSITION pos = m_pickedTargetIds.GetHeadPosition(); pos != nullptr;)
    ids.push_back(PtrId(m_pickedTargetIds.GetNext(pos)));
  // The ids are copied out and the list emptied before the leader is resolved, so the early
  // returns below leave no picks behind for the next ability.
  m_pickedTargetIds.RemoveAll();
  CGameSprite* leader = vortan::ResolveCreature(m_selectionGroup.GetFirstId());
  if (leader == nullptr) return 1;
  m_lastClick[0] = m_lastClick[1] = m_lastClick[2] = 0xFFFFFFFF;
  ICreatureOrders& o = vortan::CreatureOrders();
  ICreatureOrders::ChosenAbility ability = o.GetChosenAbility(*leader);
  if (ability.kind == 5) {
    // The object may have gone since it was picked. Then nothing is cast, yet the targeting still
    // counts as finished.
    if (vortan::ResolveObject(ids.front()) != nullptr) o.CastAtOnce(*leader, ability.resource, CPoint{-1, -1}, ids.front());
    return 1;
  }
  uint16_t atPoint = 0, atObject = 0;
  ActionIds(ability.kind, atPoint, atObject);
  CScriptObjectSpec target;
  target.m_Instance = ids.front();
  CScriptAction action(atObject, target, ability.kind == 2 ? ability.number1 : 0,
                       ability.kind == 2 ? ability.number2 : 0, 0);
  if (ability.kind != 2) action.m_string1 = ability.resource.ToString();
  if (ability.kind == 3) o.ClearSpellSlot(*leader);
  if (ability.kind != 3 && ability.kind != 4) o.SetAbilityTargets(*leader, {}, ids);
  o.ClearActions(*leader);
  o.SetCommandPause(*leader, 75);
  o.SetTravelRegion(*leader, -1);
  o.InsertActionAtFront(*leader, action);
  o.SetPlayerCommand(*leader, 1);
  return 1;
}

// The result tells whether the id names a known, resolvable character, not whether the selection
// changed. Without shift, choosing a member again takes it out of the group.
bool CMerGame::SelectCharacter(int32_t id, bool sound) {
  if (GetCharacterSlot(id) == -1 && !IsInNpcListA(id) && !IsInFollowingList(id)) return false;
  CGameSprite* c = vortan::ResolveCreature(id);
  if (c == nullptr) return false;
  ICreatureOrders& o = vortan::CreatureOrders();
  vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  bool shift = world != nullptr && world->GetShiftKeyState();
  if (m_selectionGroup.IsMember(id) && !shift) {
    DeselectMember(*c);
  } else if (!(c->m_pArea != GetVisibleArea() && m_selectionGroup.GetCount() > 0) && c->CanBeControlled(0) &&
             c->m_pArea != nullptr) {
    // A creature elsewhere joins only an empty group, and its area becomes
    // the visible one.
    SwitchVisibleAreaTo(*c->m_pArea);
    SelectMember(*c);
  }
  // The sound is tied to control, not to the outcome above, so it also plays when the creature was
  // just deselected.
  if (sound && c->CanBeControlled(0)) o.PlaySoundSetEvent(*c, 20);
  return true;
}

void CMerGame::UpdateActionBarForSelection() {
  // Changing the bar abandons any targeting in progress, including the points and objects gathered
  // so far.
  SetInputMode(0, 0);
  int32_t state = 0;
  if (m_selectionGroup.GetCount() >= 2) {
    // Two or more members share one state. A single member gets a state from its class, and an
    // empty group or a member that no longer resolves keeps 0.
    state = 109;
  } else if (m_selectionGroup.GetCount() == 1) {
    if (CGameSprite* c = vortan::ResolveCreature(m_selectionGroup.GetFirstId())) {
      uint8_t first = 0, second = 0;
      const CScriptObjectSpec& spec = c->GetAIType();
      int32_t cls = spec.m_Class;
      spec.GetClassPair(first, second);
      // A dual-classed creature that does not yet count as its second class is shown by its first.
      if (c->IsDualClassed() && second != 0 && !spec.IsClass(second)) cls = first;
      // Most classes are their own state: class 5 gives state 5. Class 19 shares state 1, class
      // 210 gives 0, and something like class 50 falls through to 112.
      if ((cls >= 1 && cls <= 18) || cls == 20 || cls == 21) state = cls;
      else if (cls == 19) state = 1;
      else if (cls == 210) state = 0;
      else state = 112;
    }
  }
  m_buttonArray->SetState(state);
}

uint8_t CMerGame::ToggleAI() {
  m_bPartyAI = m_bPartyAI ? 0 : 1;
  if (lua_State* L = vortan::LuaState()) {
    // Lua receives the number 0 or 1, not a boolean. Since 0 is true in Lua, a script has to
    // compare the value. lua_setglobal pops what was pushed, so the stack stays level.
    lua_pushinteger(L, m_bPartyAI);
    lua_setglobal(L, "aiButtonToggle");
  }
  return m_bPartyAI;
}

void CMerGame::UnselectAll() {
  // The flags on the creatures are cleared while the group still lists them. Ids that no longer
  // resolve are skipped here but leave the group all the same.
  for (int32_t id : m_selectionGroup.GetIdArray())
    if (CGameSprite* c = vortan::ResolveCreature(id)) vortan::CreatureOrders().SetSelected(*c, false);
  m_selectionGroup.RemoveAll();
}
