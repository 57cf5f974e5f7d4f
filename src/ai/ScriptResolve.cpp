// Object functions: resolving a specifier for a scripted object, and finding the object a pattern names.
#include "ai/ScriptResolve.h"

#include <iterator>

#include "ai/ScriptWorld.h"
#include "ai/ScriptedObject.h"
#include "area/GameArea.h"
#include "game/GameVariables.h"
#include "game/ObjectRegistrySeam.h"

// --- The default world.

namespace {
// Resolves a script specifier, given by name or by a chain of object functions, to the identity of
// an object for the scripted object that asks. Resolve binds the name, then applies the functions
// in order, each working on the result and current object the one before it left. Searches and
// party questions go through the script world in use, which can be replaced; the default one
// searches the area itself but records party questions and answers that it knows nobody. A name or
// function that fails turns the specifier into NOONE.
CScriptWorld g_defaultWorld;

// Keeps the last questions only: a long run asks without end.
void Record(std::vector<std::string>& asked, std::string what) {
  // The oldest entry goes before the new one is added, so the list never grows past 64 through
  // this function.
  if (asked.size() >= 64) asked.erase(asked.begin());
  asked.push_back(std::move(what));
}

CScriptWorld* g_world = nullptr;
}  // namespace

CScriptWorld& vortan::GetScriptWorld() { return g_world != nullptr ? *g_world : g_defaultWorld; }
CScriptWorld* vortan::SetScriptWorld(CScriptWorld* world) {
  // The answer is null when the default world was in use; handing it back to this function
  // restores that. The world is held by pointer and must outlive its use.
  CScriptWorld* before = g_world;
  g_world = world;
  return before;
}

CAreaObject* CScriptWorld::LookupObject(int32_t id) { return vortan::ResolveObject(id); }

bool CScriptWorld::FindAreaNamedObject(CGameArea& area, const CString& name, int32_t& id) {
  // The area keeps a named object's ID as the integer value of a variable. On a miss, id stays as
  // the caller set it.
  const CGameVariable* v = area.m_scriptNames.FindVariable(name.GetString());
  if (v == nullptr) return false;
  id = v->m_intValue;
  return true;
}

bool CScriptWorld::FindGameNamedObject(const CString& name, int32_t&) {
  Record(asked, std::string("game named object ") + name.GetString());
  return false;
}

int32_t CScriptWorld::GetCharacterSlotId(int32_t position) {
  Record(asked, "portrait position " + std::to_string(position));
  return -1;
}

int32_t CScriptWorld::GetPartyMemberId(int32_t index) {
  Record(asked, "party member " + std::to_string(index));
  return -1;
}

int32_t CScriptWorld::GetGroupLeaderId() {
  Record(asked, "leader");
  return -1;
}

int32_t CScriptWorld::GetPartyMemberByCriterion(int32_t criterion) {
  Record(asked, "criterion " + std::to_string(criterion));
  return -1;
}

int32_t CScriptWorld::GetSecondListFirstId() {
  Record(asked, "second list");
  return -1;
}

int32_t CScriptWorld::GetPortraitId() {
  Record(asked, "stored portrait");
  return -1;
}

int32_t CScriptWorld::GetNthNearestObject(CGameArea& area, int32_t searcher, const CScriptObjectSpec& pattern,
                                          int16_t range, const uint8_t* table, uint8_t n) {
  // A null table selects the default terrain table, and the flag after it tells the area whether
  // the caller supplied its own.
  return area.GetNthNearestObject(searcher, pattern, range, table ? table : CGameArea::kDefaultTerrainTable,
                                  table != nullptr, 0, 0, n, 0);
}

int32_t CScriptWorld::GetNthNearestObjectVariant(CGameArea& area, const CPoint& from,
                                                 const CScriptObjectSpec& pattern, int16_t range,
                                                 const uint8_t* table, uint8_t n) {
  return area.GetNthNearestObjectVariant(from.x, from.y, pattern, range,
                                         table ? table : CGameArea::kDefaultTerrainTable, table != nullptr, 0, n);
}

int32_t CScriptWorld::GetNthNearestInDrawList(CGameArea& area, int32_t searcher, const CScriptObjectSpec& pattern,
                                              int16_t range, const uint8_t* table, uint8_t n) {
  return area.GetNthNearestInDrawList(searcher, pattern, range, table ? table : CGameArea::kDefaultTerrainTable,
                                      table != nullptr, 0, 0, n, 0);
}

int32_t CScriptWorld::GetNthNearestDoor(CGameArea& area, int32_t searcher, int16_t range, const uint8_t* table,
                                        uint8_t n) {
  return area.GetNthNearestDoor(searcher, range, table ? table : CGameArea::kDefaultTerrainTable, 0x83, n, 0);
}

int32_t CScriptWorld::GetFirstObjectInRange(CGameArea& area, const CPoint& from, const CScriptObjectSpec& pattern,
                                            int16_t range, const uint8_t* table) {
  CObjectIdList list(10);
  area.GetObjectsInRange(from, pattern, range, table ? table : CGameArea::kDefaultTerrainTable, list,
                         table != nullptr, 0, 0);
  // The answer is the head of the list as the area filled it, or -1 for an empty list.
  return list.IsEmpty() ? -1 : list.GetHead();
}

// --- Finding.

CAreaObject* vortan::FindNearest(const CScriptObjectSpec& spec, CScriptedObject& observer, bool anyMatch) {
  if (spec.IsSameIdentity(CScriptObjectSpec::NOONE)) return nullptr;
  CScriptWorld& world = vortan::GetScriptWorld();
  int32_t candidate = -1;
  // An ID already in the specifier skips the search, so it works without an area and ignores range
  // and terrain.
  if (spec.m_Instance >= 0) {
    candidate = spec.m_Instance;
  } else if (observer.m_pArea != nullptr) {
    CGameArea& area = *observer.m_pArea;
    const int16_t range = observer.GetVisualRange();
    const uint8_t* table = observer.GetVisibleTerrainTable();
    // Draw list kind 0 searches by the observer's ID, the other kinds from its position. The last
    // argument 0 asks for the nearest.
    candidate = observer.GetDrawListKind() == 0
                    ? world.GetNthNearestObject(area, observer.m_id, spec, range, table, 0)
                    : world.GetNthNearestObjectVariant(area, observer.GetPosition(), spec, range, table, 0);
    // The wider range search is a second try, made when the nearest search finds nothing and the
    // caller allows it.
    if (candidate == -1 && anyMatch)
      candidate = world.GetFirstObjectInRange(area, observer.GetPosition(), spec, range, table);
  }
  CAreaObject* found = world.LookupObject(candidate);
  if (found == nullptr) return nullptr;
  // Needed for an object taken by ID, since no pattern was matched on that path: a General of 3 in
  // the specifier rejects a found object whose General is 1.
  if (spec.m_General != 0 && found->GetObjectSpec().m_General != spec.m_General) return nullptr;
  return found;
}

CAreaObject* vortan::FindNearestOfType(const CScriptObjectSpec& spec, CScriptedObject& observer, uint8_t type,
                                       bool anyMatch) {
  CAreaObject* found = FindNearest(spec, observer, anyMatch);
  if (found == nullptr || type == 0) return found;
  const uint8_t have = found->GetObjectType();
  // Type 1 is a bit test, so a type of 0x31 passes. Other nonzero types must be equal, and 0 was
  // let through above.
  if (type == 1) return (have & 0x01) ? found : nullptr;
  return have == type ? found : nullptr;
}

// --- Resolving.

namespace {

// The running state of one resolution: R and the current object P.
struct Resolution {
  CScriptedObject& observer;
  CScriptWorld& world;
  // Serves both as the answer so far and as the pattern for the next search, so a step that
  // changes it narrows or redirects what follows.
  CScriptObjectSpec result;
  CScriptedObject* current = nullptr;

  // The find step: R becomes the found object's identity with its ID, and
  // the found object becomes current.
  bool Find(bool anyMatch, bool rejectGeneral3 = false) {
    CAreaObject* x = vortan::FindNearestOfType(result, observer, 1, anyMatch);
    if (x == nullptr) return false;
    if (rejectGeneral3 && x->GetObjectSpec().m_General == 3) return false;
    result = x->GetObjectSpec();
    result.m_Instance = x->m_id;
    // Becomes null when the found object is not scripted; Resolve checks for that before the next
    // function.
    current = dynamic_cast<CScriptedObject*>(x);
    return true;
  }
  bool FindId(int32_t id) {
    if (id == -1) return false;
    // The ANYONE bytes leave General at 0, so Find accepts the object whatever its identity.
    result = CScriptObjectSpec::ANYONE;
    result.m_Instance = id;
    return Find(false);
  }
  // The N-th nearest search from the observer, its answer written as R's
  // instance id.
  bool Nth(uint8_t n) {
    CGameArea* area = observer.m_pArea;
    if (area == nullptr) return false;
    const int16_t range = observer.GetVisualRange();
    const uint8_t* table = observer.GetVisibleTerrainTable();
    result.m_Instance = observer.GetDrawListKind() == 0
                            ? world.GetNthNearestObject(*area, observer.m_id, result, range, table, n)
                            : world.GetNthNearestObjectVariant(*area, observer.GetPosition(), result, range, table, n);
    // True means that a search ran, not that it found something. After an answer of -1, the Find
    // that follows searches again with the same pattern.
    return true;
  }
  // The whole side of an EA: enemy or own; false for a neutral EA.
  bool SidePattern(bool enemy) {
    const uint8_t ea = result.m_EnemyAlly;
    if (ea > 30 && ea < 200) return false;
    const bool good = ea <= 30;
    result = CScriptObjectSpec::ANYONE;
    // The side is judged from the result's EA, not the observer's. For EA 2, enemy gives 200 and
    // own gives 30; for EA 255, enemy gives 30 and own gives 200.
    result.m_EnemyAlly = (good == enemy) ? 200 : 30;
    return true;
  }
  // An object taken as R with its own ID, current unchanged.
  bool Take(int32_t id) {
    // Unlike Find, this leaves current alone, so a following function still asks the earlier
    // object what it remembers.
    CAreaObject* x = world.LookupObject(id);
    if (x == nullptr) return false;
    result = x->GetObjectSpec();
    result.m_Instance = x->m_id;
    return true;
  }

  bool Apply(uint8_t fn);
};

bool Resolution::Apply(uint8_t fn) {
  CScriptedObject& o = observer;
  // The position in this list selects the remembered object: function 10 is first and reads number
  // 1, function 13 reads number 2. Reordering the entries would change what scripts get.
  static constexpr int kRemembered[] = {10, 13, 8, 9, 11, 15, 16, 17, 18, 19, 20, 49, 94};
  static_assert(std::size(kRemembered) == CScriptedObject::kRememberedObjects);
  for (int k = 0; k < CScriptedObject::kRememberedObjects; ++k)
    if (kRemembered[k] == fn) {
      // The one place that reads through current, which is why Resolve must ensure it is not null
      // before calling Apply.
      result = current->RememberedObject(k + 1);
      return Find(false);
    }
  if (fn == 1) {
    result = o.GetObjectSpec();
    result.m_Instance = o.m_id;
    return true;
  }
  if (fn == 2 || fn == 21) return FindId(world.GetCharacterSlotId(0));
  // Functions 22 to 26 map to positions 1 to 5; position 0 belongs to 2 and 21 above.
  if (fn >= 22 && fn <= 26) return FindId(world.GetCharacterSlotId(fn - 21));
  // Functions 4 to 7 ask for criteria 1 to 4 and 28 for 5; the next line continues with 47 as 6
  // and 48 as 7.
  if ((fn >= 4 && fn <= 7) || fn == 28) return FindId(world.GetPartyMemberByCriterion(fn == 28 ? 5 : fn - 3));
  if (fn == 47 || fn == 48) return FindId(world.GetPartyMemberByCriterion(fn - 41));
  if (fn == 27) return FindId(world.GetGroupLeaderId());
  if (fn == 12) return SidePattern(true) && Find(true, true);
  // Index 0 is the nearest, so 29 asks for index 1, the second nearest, and 37 for index 9. The
  // nearest itself is function 12.
  if (fn >= 29 && fn <= 37) return SidePattern(true) && Nth(uint8_t(fn - 28)) && Find(true, true);
  if (fn >= 38 && fn <= 46) return Nth(uint8_t(fn - 37)) && Find(true);
  if (fn >= 50 && fn <= 59) {
    // Here the observer's own EA decides, and just the EA of the result is replaced; its other
    // bytes still restrict the search. An EA from 31 to 199 fails.
    const uint8_t ea = o.GetObjectSpec().m_EnemyAlly;
    if (ea == 2 || ea == 4)
      result.m_EnemyAlly = 255;
    else if (ea <= 30)
      result.m_EnemyAlly = 200;
    else if (ea >= 200)
      result.m_EnemyAlly = 30;
    else
      return false;
    return Nth(uint8_t(fn - 50)) && Find(true);
  }
  if (fn >= 60 && fn <= 69) {
    result.m_Specifics = o.GetObjectSpec().m_Specifics;
    return Nth(uint8_t(fn - 60)) && Find(true);
  }
  if (fn >= 70 && fn <= 75) {
    int wanted = fn - 69;
    for (int32_t pos = 0; pos < 6; ++pos) {
      const int32_t id = world.GetCharacterSlotId(pos);
      // Empty positions are not counted. With positions 0, 2 and 3 filled, function 71 wants the
      // second and takes position 2.
      if (id != -1 && --wanted == 0) return FindId(id);
    }
    return false;
  }
  if (fn >= 76 && fn <= 85) {
    if (o.m_pArea == nullptr) return false;
    // Stops at the door's ID without a Find, so the identity bytes and current stay as they were,
    // and an answer of -1 is still a success.
    result.m_Instance =
        world.GetNthNearestDoor(*o.m_pArea, o.m_id, o.GetVisualRange(), o.GetVisibleTerrainTable(), uint8_t(fn - 76));
    return true;
  }
  if (fn >= 86 && fn <= 91) return FindId(world.GetPartyMemberId(fn - 86));
  if (fn == 92) return Take(world.GetSecondListFirstId());
  // The second list serves just as a condition here: with no first entry the function fails
  // without asking for the portrait.
  if (fn == 93) return world.GetSecondListFirstId() != -1 && Take(world.GetPortraitId());
  if (fn >= 95 && fn <= 104) return SidePattern(false) && Nth(uint8_t(fn - 95)) && Find(true);
  if (fn >= 105 && fn <= 114) {
    if (o.m_pArea == nullptr || !SidePattern(true)) return false;
    result.m_Instance = world.GetNthNearestInDrawList(*o.m_pArea, o.m_id, result, o.GetVisualRange(),
                                                      o.GetVisibleTerrainTable(), uint8_t(fn - 105));
    return Find(true, true);
  }
  // 3, 14 and every id without a function of its own: the observer's own
  // identity as it stands.
  result = o.GetObjectSpec();
  return true;
}

}  // namespace

// Rewrites spec in place. Without a name that binds or a first function, it is left as it is and
// can still serve as a pattern.
void vortan::Resolve(CScriptObjectSpec& spec, CScriptedObject& object) {
  CScriptWorld& world = vortan::GetScriptWorld();
  bool isBound = false;
  CScriptedObject* bound = nullptr;
  CScriptObjectSpec binding;
  if (!spec.m_name.IsEmpty() && spec.m_Instance == -1) {
    const CString name = vortan::NormalizeScriptName(spec.m_name.GetString());
    int32_t id = -1;
    // The area's names come first, so a name known to both the area and the game gives the area's
    // object.
    bool found = object.m_pArea != nullptr && world.FindAreaNamedObject(*object.m_pArea, name, id);
    if (!found) found = world.FindGameNamedObject(name, id);
    if (!found) {
      spec = CScriptObjectSpec::NOONE;
      return;
    }
    // A name found with a negative ID binds nothing, and the rest runs as if the specifier had no
    // name.
    if (id >= 0) {
      CAreaObject* x = world.LookupObject(id);
      if (x == nullptr) {
        spec = CScriptObjectSpec::NOONE;
        return;
      }
      isBound = true;
      bound = dynamic_cast<CScriptedObject*>(x);
      binding = x->GetObjectSpec();
      binding.m_name = name;
    }
  }
  if (spec.m_Identifiers[0] == 0) {
    if (isBound) spec = binding;
    return;
  }
  CScriptedObject* current = bound;
  if (!isBound) {
    // Without a bound name the chain starts from the object itself, which must still be found
    // under its own ID and be scripted.
    current = dynamic_cast<CScriptedObject*>(world.LookupObject(object.m_id));
    if (current == nullptr) {
      spec = CScriptObjectSpec::NOONE;
      return;
    }
  }
  // A specifier that already has an ID is kept unchanged, and its object functions are not
  // applied.
  if (spec.m_Instance >= 0) return;
  Resolution r{object, world, spec, current};
  // The chain starts with the asking object's ID even when a name was bound; the bound object
  // enters just as current.
  r.result.m_Instance = object.m_id;
  // Cleared in the result so that the answer has no functions left to apply. The loop reads them
  // from spec, which stays intact until the end.
  r.result.SetIdentifiers(0, 0, 0, 0, 0);
  for (int k = 0; k < 5; ++k) {
    // Tested before the 0 that ends the chain, so a chain of fewer than five functions that ends
    // on an unscripted object gives NOONE too.
    if (r.current == nullptr) {
      spec = CScriptObjectSpec::NOONE;
      return;
    }
    // The first 0 ends the chain: with 38, 0, 12 just function 38 is applied.
    if (spec.m_Identifiers[k] == 0) {
      spec = r.result;
      return;
    }
    if (!r.Apply(spec.m_Identifiers[k])) {
      spec = CScriptObjectSpec::NOONE;
      return;
    }
  }
  spec = r.result;
}
