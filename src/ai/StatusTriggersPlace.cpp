// The status triggers that ask where objects are: existence, sight, distance, regions, "between", the screen and the area.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ai/CScript.h"
#include "ai/DialogSession.h"
#include "ai/ScriptResolve.h"
#include "ai/ScriptWorld.h"
#include "ai/ScriptedObject.h"
#include "ai/StatusTriggers.h"
#include "area/GameArea.h"
#include "area/objects/GameTrigger.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"

namespace {

using vortan::TriggerLookup;

constexpr uint8_t kTypeGameRunner = 0x71;
constexpr uint32_t kInvisible = 0x10;
constexpr uint32_t kNotWatchable = 0x80101FEF;  // states in which 0x40A8 does not count a member
constexpr int16_t kPartySightCountdown = 8;

using vortan::CellDistanceSquared;

// Always from the other object to the observer, with the observer's own
// terrain table and sight radius.
bool LineIsClear(const CScriptedObject& self, const CAreaObject& other) {
  if (self.m_pArea == nullptr) return false;
  return self.m_pArea->CheckLineOfSight(other.GetPosition(), self.GetPosition(), self.GetVisibleTerrainTable(), 0,
                                        self.GetSightRadius()) != 0;
}

bool IsPartyMember(int32_t id) {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr && game->GetCharacterSlot(id) != -1;
}

// The radius squared as a signed 16-bit radius: cells against pixels, so in
// practice the line-of-sight test bounds the reach.
int64_t SightRadiusSquared(const CScriptedObject& self) {
  const int64_t r = int16_t(self.GetSightRadius());
  return r * r;
}

// The nearest object in sight that matches the specifier, searched from
// the observer (by ID when it sits in the draw list of kind 0, else from
// its position); -1 for none.
int32_t NearestInSight(CScriptedObject& self, const CScriptObjectSpec& spec, bool seesInvisible) {
  const CGameArea& area = *self.m_pArea;
  const int16_t radius = self.GetSightRadius();
  const uint8_t* table = self.GetVisibleTerrainTable();
  if (self.GetDrawListKind() == 0)
    return area.GetNthNearestObject(self.m_id, spec, radius, table, 1, seesInvisible ? 1 : 0, 0, 0, 0);
  const CPoint p = self.GetPosition();
  return area.GetNthNearestObjectVariant(p.x, p.y, spec, radius, table, 1, seesInvisible ? 1 : 0, 0);
}

// 0x401C and 0x4074: whether this object sees the named object; what it
// saw becomes its recorded object 18, and a party member seen keeps the
// observer from its daily schedule for a while.
int32_t Sees(CScriptedObject& self, const CScriptTrigger& t, bool countInvisible) {
  if (self.m_pArea == nullptr) return 0;
  const CScriptObjectSpec spec = vortan::ResolveTriggerObject(self, t);
  if (spec.m_Instance == -1) {
    const int32_t found = NearestInSight(self, spec, countInvisible || self.CanSeeInvisible());
    if (found == -1) return 0;
    // Every sighting of a party member counts, even of the one recorded.
    if (IsPartyMember(found)) self.m_revealCountdown = kPartySightCountdown;
    if (self.m_recordedObject18.m_Instance != found)
      self.m_recordedObject18 = CScriptObjectSpec(0, 0, 0, 0, 0, 0, 0, found);
    return 1;
  }
  CAreaObject* o = vortan::FindNearest(spec, self, false);
  if (o == nullptr) return 0;
  bool seen = o->m_pArea == self.m_pArea &&
              CellDistanceSquared(o->GetPosition(), self.GetPosition()) <= SightRadiusSquared(self) &&
              LineIsClear(self, *o);
  if (const auto* c = dynamic_cast<const CGameSprite*>(o)) {
    seen = seen && c->IsPresentHere();
    if (!countInvisible && (c->GetLiveStats().m_nState & kInvisible) != 0) seen = seen && self.CanSeeInvisible();
  }
  if (seen && !o->GetObjectSpec().IsSameIdentity(self.m_recordedObject18)) {
    if (IsPartyMember(o->m_id)) self.m_revealCountdown = kPartySightCountdown;
    self.m_recordedObject18 = o->GetObjectSpec();
  }
  return seen ? 1 : 0;
}

// The objects matching the trigger's specifier (as a pattern, unresolved)
// in sight of this object.
int32_t CountInSight(const CScriptedObject& self, const CScriptTrigger& t) {
  if (self.m_pArea == nullptr) return 0;
  CObjectIdList ids(10);
  self.m_pArea->GetObjectsInRangeAll(self.GetPosition(), t.m_object, self.GetSightRadius(),
                                     self.GetVisibleTerrainTable(), ids, 1, 0);
  return ids.GetCount();
}

// Half a body each, in 8 bits, lowered by one when not zero.
int32_t EdgeAllowance(const CScriptedObject& self, const CAreaObject& other) {
  uint8_t r = 0;
  if (const auto* c = dynamic_cast<const CGameSprite*>(&other)) r = uint8_t(r + ((c->GetPersonalSpace() - 1) >> 1));
  if (const auto* c = dynamic_cast<const CGameSprite*>(&self)) r = uint8_t(r + ((c->GetPersonalSpace() - 1) >> 1));
  if (r != 0) --r;
  return r;
}

// 0x40E4: the point held in a variable as x in the high and y in the low
// 16 bits; without the variable a creature's remembered destination.
bool PointFromVariable(CScriptedObject& self, const CScriptTrigger& t, const CAreaObject& o, CPoint& out) {
  const vortan::TriggerVariable v = vortan::ReadJoinedVariable(self, t.m_string1);
  if (v.variable != nullptr) {
    const uint32_t packed = uint32_t(v.variable->m_intValue);
    out = CPoint(int32_t(packed >> 16), int32_t(packed & 0xFFFF));
    return true;
  }
  if (const auto* c = dynamic_cast<const CGameSprite*>(&o)) {
    out = c->m_ptRememberedDestination;
    return true;
  }
  return false;
}

// 0x4092: A lies between this object and B when it is no farther than B,
// A and B are no farther apart than B is, and the angle between the two
// directions is below 30 degrees. Products in double, the cosine clamped,
// so collinear points hold; standing on A or B leaves no angle.
bool Between(const CPoint& self, const CPoint& a, const CPoint& b) {
  auto d2 = [](const CPoint& p, const CPoint& q) {
    const double dx = double(p.x) - q.x, dy = double(p.y) - q.y;
    return dx * dx + dy * dy;
  };
  const double sa = d2(self, a), sb = d2(self, b), ab = d2(a, b);
  if (sa > sb || ab > sb) return false;
  if (sa == 0 || sb == 0) return false;
  const double cosine = std::clamp((sa + sb - ab) / (2.0 * std::sqrt(sa) * std::sqrt(sb)), -1.0, 1.0);
  return std::acos(cosine) * 180.0 / M_PI < 30.0;
}

// The area a question about "this area" reads: the game script runner
// stands in none and answers for the visible area.
CGameArea* AreaOf(const CScriptedObject& self) {
  if (self.GetObjectType() == kTypeGameRunner) {
    const CMerGame* game = vortan::GetGame();
    return game != nullptr ? game->GetVisibleArea() : nullptr;
  }
  return self.m_pArea;
}

bool SameName(const CResRef& name, const CString& text) { return name.ToString().CompareNoCase(text) == 0; }

CAreaObject* Object(CScriptedObject& self, const CScriptTrigger& t) {
  return vortan::FindTriggerObject(self, t, TriggerLookup::NamedObject);
}

}  // namespace

int32_t vortan::EvaluatePlaceTrigger(CScriptedObject& self, const CScriptTrigger& t) {
  const uint16_t id = t.m_id;
  switch (id) {
    case 0x400D: return Object(self, t) != nullptr ? 1 : 0;
    case 0x4013:
    case 0x4018: {
      const CAreaObject* o = Object(self, t);
      if (o == nullptr) return 0;
      const int64_t reach = int64_t(t.m_param1) + 1;
      if (CellDistanceSquared(o->GetPosition(), self.GetPosition()) > reach * reach) return 0;
      // 0x4018 reaches through walls, within the same area.
      return (id == 0x4013 ? LineIsClear(self, *o) : o->m_pArea == self.m_pArea && o->m_pArea != nullptr) ? 1 : 0;
    }
    case 0x40B3: {
      const CAreaObject* o = Object(self, t);
      if (o == nullptr) return 0;
      return vortan::ChebyshevCellDistance(o->GetPosition(), self.GetPosition()) <= int64_t(EdgeAllowance(self, *o)) + t.m_param1
                 ? 1
                 : 0;
    }
    case 0x40E3: {
      if (t.m_param1 <= 0 || t.m_param2 <= 0) return 0;
      const CAreaObject* o = Object(self, t);
      if (o == nullptr) return 0;
      const int64_t reach = int64_t(t.m_param3) + 1;
      return CellDistanceSquared(o->GetPosition(), CPoint(t.m_param1, t.m_param2)) <= reach * reach ? 1 : 0;
    }
    case 0x40E4: {
      const CAreaObject* o = Object(self, t);
      CPoint p;
      if (o == nullptr || !PointFromVariable(self, t, *o, p) || p.x <= 0 || p.y <= 0) return 0;
      return CellDistanceSquared(o->GetPosition(), p) <= int64_t(t.m_param1) * t.m_param1 ? 1 : 0;
    }
    case 0x40CB: {
      const CAreaObject* o = Object(self, t);
      return o != nullptr && o->m_pArea != nullptr && o->m_pArea == self.m_pArea ? 1 : 0;
    }
    case 0x40A0:
    case 0x409F: {
      const CMerGame* game = GetGame();
      const CAreaObject* o = id == 0x40A0 ? Object(self, t) : FindTriggerObject(self, t, TriggerLookup::NearestMatch);
      if (game == nullptr || o == nullptr || o->m_pArea == nullptr || o->m_pArea != game->GetVisibleArea()) return 0;
      if (id == 0x40A0) return 1;
      const IAreaViewport* view = o->m_pArea->m_pViewport;
      if (view == nullptr) return 0;
      int32_t x = 0, y = 0;
      view->GetViewPosition(x, y);
      const CRect r = view->GetViewportRect();
      const CPoint p = o->GetPosition();
      return p.x >= r.left + x && p.x < r.right + x && p.y >= r.top + y && p.y < r.bottom + y ? 1 : 0;
    }
    case 0x401C: return Sees(self, t, false);
    case 0x4074: return Sees(self, t, true);
    case 0x4028: return CountInSight(self, t) == t.m_param1 ? 1 : 0;
    case 0x402A: return CountInSight(self, t) > t.m_param1 ? 1 : 0;
    case 0x4029: return CountInSight(self, t) < t.m_param1 ? 1 : 0;
    case 0x4080:
    case 0x4081:
    case 0x4082: {
      const CMerGame* game = GetGame();
      const int32_t n = CountInSight(self, t) - (game != nullptr ? game->m_nPartySize : 0);
      const int offset = id == 0x4080 ? 0 : id == 0x4082 ? 1 : 2;
      return CompareTriggerValue(offset, n, t.m_param1) ? 1 : 0;
    }
    case 0x407D: {
      auto* region = dynamic_cast<CGameTrigger*>(&self);
      if (region == nullptr || region->m_pArea == nullptr) return 0;
      const CScriptObjectSpec spec = ResolveTriggerObject(self, t);
      CAreaObject* o = spec.m_Instance == -1 ? GetScriptWorld().LookupObject(NearestInSight(self, spec, true))
                                             : FindNearest(spec, self, false);
      if (o == nullptr || o->m_pArea != region->m_pArea || !region->ContainsPoint(o->GetPosition())) return 0;
      region->m_recordedObject17 = o->GetObjectSpec();
      return 1;
    }
    case 0x4092: {
      const CAreaObject* a = FindTriggerObject(self, t, TriggerLookup::NearestMatch);
      CScriptObjectSpec named(0, 0, 0, 0, 0, 0, 0, -1);
      named.m_name = t.m_string1;
      Resolve(named, self);
      const CAreaObject* b = FindNearest(named, self, false);
      if (a == nullptr || b == nullptr) return 0;
      return Between(self.GetPosition(), a->GetPosition(), b->GetPosition()) ? 1 : 0;
    }
    case 0x40A8: {
      const CGameSprite* c = dynamic_cast<CGameSprite*>(FindTriggerObject(self, t, TriggerLookup::NamedCreature));
      if (c == nullptr || c->m_pArea == nullptr || c->m_pArea != self.m_pArea) return 0;
      if ((c->m_derivedStats.m_nState & kNotWatchable) != 0) return 0;
      if (CellDistanceSquared(c->GetPosition(), self.GetPosition()) > SightRadiusSquared(self)) return 0;
      return IsPartyMember(c->m_id) ? 1 : 0;
    }
    case 0x40DC: {
      (void)ResolveTriggerObject(self, t);
      if (self.m_pArea == nullptr) return 0;
      CScriptObjectSpec pattern = CScriptObjectSpec::ANYONE;
      pattern.m_EnemyAlly = uint8_t(t.m_param1);
      CObjectIdList ids(10);
      self.m_pArea->GetAllMatchingObjects(pattern, ids, 0);
      return ids.IsEmpty() ? 0 : 1;
    }
    case 0x40BC: {
      const CAreaObject* o = Object(self, t);
      const CDialogSession* dialog = RunningDialogSession();
      return o != nullptr && dialog != nullptr && dialog->m_talkerId == o->m_id ? 1 : 0;
    }
    case 0x407E: {
      const CGameArea* area = AreaOf(self);
      return SameName(area != nullptr ? area->m_resRef : CResRef(), t.m_string1) ? 1 : 0;
    }
    case 0x40D4: {
      if (t.m_string1.IsEmpty()) return 0;
      const auto* c = dynamic_cast<CGameSprite*>(FindTriggerObject(self, t, TriggerLookup::NamedCreatureByType));
      if (c == nullptr) return 0;
      const CResRef name = c->m_pArea != nullptr ? c->m_pArea->m_resRef : c->m_currentArea;
      return name.IsValid() && SameName(name, t.m_string1) ? 1 : 0;
    }
    case 0x40DB: {
      const CGameArea* area = AreaOf(self);
      return area != nullptr && area->m_resRef.HasPrefix("AR30") ? 1 : 0;
    }
    case 0x4086: {
      const CGameArea* area = AreaOf(self);
      return area != nullptr ? int32_t(area->m_nAreaTypeFlags & uint16_t(t.m_param1)) : 0;
    }
    default: return EvaluateItemTrigger(self, t);
  }
}
