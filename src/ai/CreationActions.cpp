// Making creatures for scripts: from the creature file, on a free spot of the search map, into the acting object's (or the target's) area, with the arrival visual and the script name registered.
#include "ai/CreationActions.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "ai/ScriptedObject.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/GameContainer.h"
#include "area/effects/VEFComposite.h"
#include "creature/CreatureFile.h"
#include "creature/CreatureMessages.h"
#include "creature/GameSprite.h"
#include "creature/RefreshMessages.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectRecords.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"

namespace vortan::creation {
namespace {

constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE, kRunning = 0, kWaiting = 1;
constexpr int32_t kCreatureType = 1009;
constexpr int32_t kCellW = 16, kCellH = 12;
constexpr uint16_t kOpcodeArrival = 271;
constexpr uint32_t kArrivalTicks = 45;
constexpr uint32_t kDeadState = 0x800;
constexpr int32_t kLargestPersonalSpace = 32;

uint32_t GameTime() {
  const CMerGame* game = GetGame();
  return game != nullptr ? game->m_worldTimer.m_gameTime : 0;
}

void Post(CScriptedObject& self, std::unique_ptr<CNetMessage> message) {
  if (auto* c = dynamic_cast<CGameSprite*>(&self)) c->PostMessage(std::move(message));
  else self.PostObjectMessage(std::move(message));
}

// A point from outside data (a variable, a script's point or offset) held
// inside the area, so the free-cell search starts from a cell the map has.
CPoint ClampToArea(const CGameArea& area, const CPoint& p) {
  return CPoint(std::clamp(p.x, 0, std::max(area.m_nAreaWidth - 1, 0)),
                std::clamp(p.y, 0, std::max(area.m_nAreaHeight - 1, 0)));
}

CPoint LaunchPoint(const CScriptedObject& self) {
  CPoint p = self.m_pos;
  CProjectileBase::GetLaunchPoint(self.m_id, p, true);
  return p;
}

// Shown here; `announce` tells the other players too. False when no
// resource has the name.
bool ShowVisual(CScriptedObject& self, CGameArea* area, const CResRef& name, const CPoint& p, bool announce) {
  if (area == nullptr || !name.IsValid()) return false;
  const std::string text = name.ToString().GetString();
  if (CVEFComposite::Create(text, area, p, self.m_id, p, 0, 0, -1) < 0) return false;
  if (announce)
    Post(self, std::make_unique<CNetMessageCreateVisualEffect>(name, area->m_resRef, p.x, p.y, p.x, p.y, 0, self.m_id,
                                                               self.m_id));
  return true;
}

// The creature of the file, registered and named, its scripts loaded; null
// when the file is missing or the creature cannot be registered.
CGameSprite* Build(const CResRef& name, const CPoint& p, int32_t facing) {
  if (!name.IsValid()) return nullptr;
  CResourceHolder<kCreatureType> holder;
  holder.SetResRef(name);
  const uint8_t* image = holder.GetData();
  if (image == nullptr) {
    LogInfo("Creation: no creature file %s", name.ToString().GetString());
    return nullptr;
  }
  const std::string resource = name.ToString().GetString();
  auto* c = new CGameSprite(image, holder.GetDataSize(), 0, 0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, p.x, p.y,
                            int16_t(((facing % 16) + 16) % 16), true, resource.c_str());
  if (c->m_id == -1 || ResolveObject(c->m_id) != c) {
    delete c;
    return nullptr;
  }
  c->SetResRef(name);
  return c;
}

void Discard(CGameSprite* c) {
  if (c != nullptr && CObjectRegistry::Remove(c->m_id) == CObjectRegistry::kFound) delete c;
}

bool FileExists(const CResRef& name) {
  return name.IsValid() && dimmHasResource(name.ToString().GetString(), kCreatureType);
}

CPoint NearestOpenCell(const CScriptedObject& self, const CGameArea& area, const CPoint& cell, int32_t size) {
  return area.m_searchMap.FindNearestOpenPoint(cell.x, cell.y, self.GetTerrainTable(), size, 0xFFFF);
}

void GiveArrivalEffect(CGameSprite& c) {
  ItemEffectRecord record;
  InitItemEffectRecord(record, kOpcodeArrival);
  record.SetTimingWord(CActiveEffect::kTimingAbsolute);
  record.duration = GameTime() + kArrivalTicks;
  record.param2 = 1;
  CActiveEffect* effect =
      CActiveEffect::CreateFromRecord(record, EffectSourcePoint(c.m_pos), c.m_id, EffectTargetPoint(CPoint(-1, -1)), -1);
  if (effect != nullptr) c.TakeEffect(effect, 1, true, true);
}

// Into the area at the cell's point (lying in list 1 when the file makes it
// dead and it can lie), then known by its script name there; an earlier
// creature of that name loses the name.
void AddAndRegister(CGameSprite& c, CGameArea& area, const CPoint& cell) {
  const bool dead = (c.m_baseStats.U32(CCreatureFileHeader::kState) & kDeadState) != 0;
  uint8_t list = c.m_pAnimation != nullptr ? c.m_pAnimation->GetListType() : 0;
  if (dead && c.m_pAnimation != nullptr && c.m_pAnimation->CanLieDown()) list = 1;
  c.AddToArea(&area, CPoint(cell.x * kCellW, cell.y * kCellH), 0, list);
  const size_t length = strnlen(reinterpret_cast<const char*>(c.m_scriptName), sizeof c.m_scriptName);
  if (length == 0) return;
  CGameVariable v;
  v.SetName(std::string_view(reinterpret_cast<const char*>(c.m_scriptName), length));
  v.m_intValue = c.m_id;
  area.m_scriptNames.SetVariable(v);
}

bool IsSpawningContainer(const CScriptedObject& self) {
  if (self.m_objectType != CAreaObject::kTypeContainer) return false;
  const auto* container = dynamic_cast<const CGameContainer*>(&self);
  if (container == nullptr) return false;
  const char* name = container->m_scriptName.GetString();
  return name != nullptr && std::strlen(name) >= 5 && std::toupper(uint8_t(name[0])) == 'A' &&
         std::toupper(uint8_t(name[1])) == 'C' && std::toupper(uint8_t(name[2])) == 'T' &&
         std::isdigit(uint8_t(name[3])) && std::isdigit(uint8_t(name[4]));
}

// The area's view rectangle in area coordinates: the viewport's size at
// the view position, each coordinate of the position at least 0.
CRect ViewRect(const CGameArea& area) {
  if (area.m_pViewport == nullptr) return CRect(0, 0, area.m_nViewWidth, area.m_nViewHeight);
  int32_t vx = 0, vy = 0;
  area.m_pViewport->GetViewPosition(vx, vy);
  vx = std::max(vx, 0), vy = std::max(vy, 0);
  CRect port = area.m_pViewport->GetViewportRect();
  if (port.IsRectEmpty()) port = CRect(0, 0, area.m_nViewWidth, area.m_nViewHeight);
  return CRect(vx, vy, vx + (port.right - port.left), vy + (port.bottom - port.top));
}

// An edge spot of the view the player does not see, where the creature's
// footprint fits (233: with a straight path to P).
bool FindUnseenSpot(const CScriptedObject& self, const CGameArea& area, const CRect& view, int32_t size, bool needPath,
                    CPoint& p) {
  const int32_t w = view.right - view.left, h = view.bottom - view.top, l = std::max(w, h);
  if (l <= 0) return false;
  const int32_t r = int32_t((int64_t(Rand15() & 0x7FFF) * l) >> 15);
  int32_t side = int32_t((int64_t(Rand15() & 0x7FFF) * 4) >> 15);
  const CAreaVisionMap& vision = area.m_visionMap;
  auto usable = [&](const CPoint& c) {
    const int32_t col = c.x / 32, row = c.y / 32;
    const bool outside = c.x < 0 || c.y < 0 || col >= vision.m_nWidth || row >= vision.m_nHeight;
    if (!outside && (vision.GetCell(vision.GetCellIndex(c)) & 0x7FFF) != 0) return false;
    uint16_t terrain = 0;
    if (area.m_searchMap.GetFootprintCost(CPoint(c.x / kCellW, c.y / kCellH), self.GetTerrainTable(), size, terrain,
                                          false) == 255)
      return false;
    return !needPath || area.IsStraightPathClear(c, p, self.GetVisibleTerrainTable(), size, 0) != 0;
  };
  auto tryOffset = [&](int32_t i) {
    for (int32_t n = 0; n < 4; ++n) {
      const int32_t s = side;
      side = (side + 1) % 4;
      CPoint c;
      if (s == 0 && i < w) c = CPoint(view.left + i, view.top);
      else if (s == 1 && i < w) c = CPoint(view.left + i, view.bottom);
      else if (s == 2 && i < h) c = CPoint(view.left, view.top + i);
      else if (s == 3 && i < h) c = CPoint(view.right, view.top + i);
      else continue;
      if (usable(c)) {
        p = c;
        return true;
      }
    }
    return false;
  };
  for (int32_t d = 0; d < l; d += 10)
    if (tryOffset((r + d) % l)) return true;
  for (int32_t d = 0; d < r; d += 10)
    if (tryOffset(d)) return true;
  return false;
}

// Actions 250 and 295: the new creature looks like the target creature.
void TakeLooks(CGameSprite& c, const CGameSprite& model) {
  c.UnequipAllItems(true);
  c.m_baseStats.SetU16(CCreatureFileHeader::kAnimationID, model.m_baseStats.U16(CCreatureFileHeader::kAnimationID));
  std::copy(std::begin(model.m_colors), std::end(model.m_colors), std::begin(c.m_colors));
  c.m_nDirection = model.m_nDirection;
  c.ReplaceAnimation();
  c.m_sName = model.m_sName;
  const uint32_t longName = model.m_baseStats.U32(CCreatureFileHeader::kLongName);
  c.m_baseStats.SetU32(CCreatureFileHeader::kLongName, longName);
  c.m_baseStats.SetU32(CCreatureFileHeader::kShortName, longName);
  c.EquipAllItems(true);
}

}  // namespace

uint16_t CreateCreatureAtPoint(CScriptedObject& self, CAreaObject*) {
  CScriptAction& a = self.m_curAction;
  const uint16_t id = a.m_id;
  CGameArea* area = self.m_pArea;
  if (area == nullptr) return kFailed;
  CResRef name(a.m_string1);
  CPoint p = a.m_point;
  if (id == 246) {
    name = CResRef(a.m_string2);
    const CString& joined = a.m_string1;
    const int32_t split = std::min<int32_t>(6, joined.GetLength());
    CString scope = joined.Left(split), variable = joined.Mid(split);
    scope.MakeUpper();
    const CGameVariable* v = self.FindVariable(scope, variable);
    const uint32_t value = v != nullptr ? uint32_t(v->m_intValue) : 0;
    p = ClampToArea(*area, CPoint(int32_t(value >> 16), int32_t(value & 0xFFFF)));
  }
  if (p == CPoint(-1, -1)) p = LaunchPoint(self);
  // Any script point, not only a variable's, is held inside the area: a
  // creature must stand on a cell of its area's map.
  p = ClampToArea(*area, p);

  if (id == 231) {
    if (self.m_nActionRunCount == 0) ShowVisual(self, area, CResRef(kArrivalVisual), p, true);
  } else if (id != 246 && !a.m_string2.IsEmpty()) {
    ShowVisual(self, area, CResRef(a.m_string2), p, true);
  }

  if (!FileExists(name)) return kFailed;
  CGameSprite* c = Build(name, p, a.m_number1);
  if (c == nullptr) return kFailed;

  const int32_t size = c->GetPersonalSpace();
  CPoint cell(std::max(p.x, 0) / kCellW, std::max(p.y, 0) / kCellH);
  if (id == 228) {
    if (area->m_searchMap.GetOccupancyCost(cell, self.GetTerrainTable(), size, false) == 255)
      cell = NearestOpenCell(self, *area, cell, size);
  } else if (id != 323) {
    cell = NearestOpenCell(self, *area, cell, size);
  }
  if (id == 231) GiveArrivalEffect(*c);
  AddAndRegister(*c, *area, cell);
  if (IsSpawningContainer(self)) c->m_nRemovalTime = GameTime() + kContainerSpawnLifetime;
  return kDone;
}

uint16_t CreateCreatureAtObject(CScriptedObject& self, CAreaObject* target) {
  CScriptAction& a = self.m_curAction;
  const uint16_t id = a.m_id;
  if (id == 238 && self.m_nActionRunCount % 20 != 0) return kRunning;
  if ((id == 250 || id == 295) && target == nullptr) return kFailed;

  CGameArea* area = nullptr;
  CPoint p;
  if (target != nullptr) {
    area = target->m_pArea;
    p = target->m_pos;
  } else if (id == 238) {
    CMerGame* game = GetGame();
    area = game != nullptr ? game->GetVisibleArea() : nullptr;
    if (area != nullptr) {
      const CRect view = ViewRect(*area);
      p = CPoint(view.left + (view.right - view.left) / 2, view.top + (view.bottom - view.top) / 2);
    }
  } else {
    return kFailed;
  }
  if (p == CPoint(-1, -1)) p = LaunchPoint(self);
  if (id == 252) p = CPoint(p.x + a.m_point.x, p.y + a.m_point.y);
  if (id == 295) p = a.m_point;
  if (area == nullptr) return kFailed;
  p = ClampToArea(*area, p);

  const CResRef name(a.m_string1);
  if (id == 233 || id == 238) {
    const CRect view = ViewRect(*area);
    // Number 2 caches the creature's size between tries; a script's value
    // outside the sizes a creature has is no cache (it would only make the
    // footprint tests as large as it asks), so the size is measured anew.
    if (a.m_number2 <= 0 || a.m_number2 > kLargestPersonalSpace) {
      CGameSprite* probe = FileExists(name) ? Build(name, p, 0) : nullptr;
      if (probe == nullptr) return kFailed;
      a.m_number2 = probe->GetPersonalSpace();
      Discard(probe);
    }
    const bool inView = p.x >= view.left && p.x < view.right && p.y >= view.top && p.y < view.bottom;
    if (!inView || !FindUnseenSpot(self, *area, view, a.m_number2, id == 233, p)) {
      if (id == 238) return kWaiting;
    }
  }

  if (id == 232 && self.m_nActionRunCount == 0) {
    const CPoint c = NearestOpenCell(self, *area, CPoint(std::max(p.x, 0) / kCellW, std::max(p.y, 0) / kCellH), 3);
    ShowVisual(self, area, CResRef(kArrivalVisual), CPoint(c.x * kCellW, c.y * kCellH), true);
  }

  if (!FileExists(name)) return kFailed;
  CGameSprite* c = Build(name, p, a.m_number1);
  if (c == nullptr) return kFailed;
  const auto* model = (id == 250 || id == 295) ? dynamic_cast<const CGameSprite*>(target) : nullptr;
  if (model != nullptr) TakeLooks(*c, *model);

  const CPoint cell = NearestOpenCell(self, *area, CPoint(std::max(p.x, 0) / kCellW, std::max(p.y, 0) / kCellH),
                                      c->GetPersonalSpace());
  if (id == 232) GiveArrivalEffect(*c);
  AddAndRegister(*c, *area, cell);
  if (model != nullptr && SessionActive(CurrentGameServices())) {
    Post(self, std::make_unique<CNetMessageSpriteAnimation>(c->m_id, c->m_baseStats.U16(CCreatureFileHeader::kAnimationID)));
    Post(self, std::make_unique<CNetMessageSpriteColors>(c->m_id, model->m_colors, true));
  }
  if (!a.m_string2.IsEmpty()) ShowVisual(self, area, CResRef(a.m_string2), c->m_pos, false);
  return kDone;
}

}  // namespace vortan::creation
