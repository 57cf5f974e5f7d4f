// The visual effect: the factory, placement, the per-frame update of target, movement, cells and components, and the attached-effect operations.
#include "area/effects/VEFComposite.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "area/GameArea.h"
#include "area/effects/EffectWorld.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/ObjectRegistrySeam.h"

// Turns an effect name into a placed composite and then drives it one tick per Update. Create
// picks the resource, registers the composite and hands it either a list of timed components or a
// single cell. Update first settles the target and moves, then lets the cells follow and advance,
// then starts the components that are due, and last checks whether the effect is over. Cells are
// held by registry ID and resolved again at each use, while the tick counter is the clock shared
// by component start times, cell pacing and cell durations.
int32_t EffectDirectionOf(const CPoint& from, const CPoint& to);

namespace {

bool HasResource(const std::string& name, int32_t type) {
  if (name.empty()) return false;
  return dimmFindResource(CResRef(name.c_str()), type, false) != nullptr;
}

CAreaObject* Resolve(int32_t id) {
  CAreaObject* o = nullptr;
  if (id == -1 || CObjectRegistry::Lookup(id, o) != CObjectRegistry::kFound) return nullptr;
  return o;
}

// Composites are built with kTypeNone too, so the type check does not tell a cell from a
// composite. Pass only IDs that PlaceChild stored.
CVEFVidCell* ResolveCell(int32_t id) {
  CAreaObject* o = Resolve(id);
  return o != nullptr && o->GetObjectType() == CAreaObject::kTypeNone ? static_cast<CVEFVidCell*>(o) : nullptr;
}

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

CVEFVidCell* CVEFReference::CreateObject() {
  if (IsEmpty()) return nullptr;
  const uint8_t* data = m_holder.GetData();
  const uint32_t size = m_holder.GetDataSize();
  if (data == nullptr) return nullptr;
  auto record = ReadVVC(std::span(data, size));
  if (!record) return nullptr;
  auto* cell = new CVEFVidCell();
  record->ownName = m_holder.GetResRef().ToString().GetString();
  if (!record->palette.empty()) record->sequenceFlags |= VVCRecord::kSeqPalette;
  cell->LoadFromVVC(*record);
  cell->m_originKind = CVEFVidCell::kOriginVVC;
  return cell;
}

// The depth is stamped on the composite and on its records, because StartNested reads it from the
// component. The result is neither registered nor placed; components start only from Update.
CVEFComposite* CVEFResourceRef::CreateComposite(int32_t depth) {
  if (IsEmpty()) return nullptr;
  const uint8_t* data = m_holder.GetData();
  const uint32_t size = m_holder.GetDataSize();
  if (data == nullptr) return nullptr;
  auto records = ReadVEF(std::span(data, size));
  if (!records) return nullptr;
  auto* c = new CVEFComposite();
  c->m_depth = depth;
  for (auto& r : *records) {
    r.depth = depth;
    c->m_pending.push_back(r);
  }
  return c;
}

CVEFComposite::CVEFComposite() : CAreaObject(kTypeNone) { m_updateMask = kEveryFrame; }

CVEFComposite::~CVEFComposite() {
  if (m_countedAsNested && m_nesting) --m_nesting->alive;
  for (int32_t id : m_children)
    if (CVEFVidCell* cell = ResolveCell(id)) cell->RemoveAndDestroy();
  m_children.clear();
}

int32_t CVEFComposite::Create(std::string name, CGameArea* area, const CPoint& position, int32_t targetId,
                              const CPoint& targetPoint, int32_t z, int32_t follow, int32_t speed, int32_t depth) {
  name = Upper(name);
  // A target of (-1, -1) stands for no target: the effect then aims at its own position and has
  // nowhere to glide.
  const CPoint target = (targetPoint.x == -1 && targetPoint.y == -1) ? position : targetPoint;
  CVEFComposite* c = nullptr;
  CVEFResourceRef vef;
  vef.SetResRef(CResRef(name.c_str()));
  if (!vef.IsEmpty()) {
    // Nested effects are refused before they get here (StartNested logs it).
    if (depth > kMaxDepth) return -1;
    c = vef.CreateComposite(depth);
    if (c == nullptr) return -1;
    c->m_name = name;
    c->m_targetId = targetId;
    c->m_target = target;
    // PlaceInArea has already deleted the composite when it answers false, so it must not be
    // touched here.
    if (!c->PlaceInArea(area, position, z, 0)) return -1;
  } else {
    CVEFVidCell* cell = nullptr;
    CVEFReference vvc;
    vvc.SetResRef(CResRef(name.c_str()));
    if (!vvc.IsEmpty()) {
      cell = vvc.CreateObject();
      if (cell == nullptr) return -1;
    } else if (HasResource(name, 1000)) {
      cell = new CVEFVidCell();
      cell->LoadFromBAM(name);
      cell->m_originKind = CVEFVidCell::kOriginBAM;
    } else {
      return -1;
    }
    c = new CVEFComposite();
    c->m_depth = depth;
    c->m_targetId = targetId;
    c->m_target = target;
    if (!c->PlaceInArea(area, position, z, 0)) {
      // The cell is not yet in the child list, so the composite's destructor could not have freed
      // it.
      delete cell;
      return -1;
    }
    c->PlaceChild(cell);
  }
  if (follow != 0 && targetId != -1) {
    // The flag ends the effect once its target no longer resolves; m_attached makes the target
    // point track the target's position in each Update.
    c->m_flags |= kFollowTarget;
    c->m_attached = 1;
  }
  c->m_speed = speed;
  return c->m_id;
}

bool CVEFComposite::PlaceInArea(CGameArea* area, const CPoint& point, int32_t z, uint8_t list) {
  int32_t id = -1;
  CObjectRegistry::Add(id, this);
  if (id == -1) {
    delete this;
    return false;
  }
  CAreaObject::AddToArea(area, point, z, list);
  SetFixedPosition(point);
  // With the previous point equal to the start, a composite that has not moved yields no direction
  // and its cells keep the one they were loaded with.
  m_previous = point;
  return true;
}

// Fixed point with 10 fraction bits, y stretched by 4/3 so that steps are measured in the same
// scale on both axes. A y of 300 becomes 400 and is stored as 409600.
void CVEFComposite::SetFixedPosition(const CPoint& p) {
  m_pos = p;
  m_fixedX = int64_t(p.x) << 10;
  m_fixedY = (int64_t(p.y) * 4 / 3) << 10;
}

// Needs the composite to be in its area already. The current tick is passed on so that the cell's
// duration counts from now; on failure the cell has deleted itself and nothing is recorded.
bool CVEFComposite::PlaceChild(CVEFVidCell* cell) {
  const CPoint at{int32_t(int64_t(m_pos.x) + cell->m_record.offsetX), int32_t(int64_t(m_pos.y) + cell->m_record.offsetY)};
  if (!cell->PlaceInArea(m_pArea, at, cell->m_record.z, 0, m_tick)) return false;
  m_children.push_back(cell->m_id);
  ShareMasks();
  return true;
}

// Gives the cells one common mask: 0x1 and 0x4 leave both with 0x5. As the union is written back
// into the cells, bits of a removed cell live on in those that remain.
void CVEFComposite::ShareMasks() {
  uint32_t shared = 0;
  for (int32_t id : m_children)
    if (CVEFVidCell* c = ResolveCell(id)) shared |= c->m_sharedMask;
  m_sharedMask = shared;
  for (int32_t id : m_children)
    if (CVEFVidCell* c = ResolveCell(id)) c->m_sharedMask = shared;
}

CVEFVidCell* CVEFComposite::MakeChild(const std::string& name) {
  CVEFReference vvc;
  vvc.SetResRef(CResRef(name.c_str()));
  // A VVC that exists but cannot be read gives null; the BAM of the same name is not tried.
  if (!vvc.IsEmpty()) return vvc.CreateObject();
  if (!HasResource(name, 1000)) return nullptr;
  auto* cell = new CVEFVidCell();
  cell->LoadFromBAM(name);
  cell->m_originKind = CVEFVidCell::kOriginBAM;
  return cell;
}

bool CVEFComposite::AdvanceTime(uint32_t) {
  if (m_flags & kKeepAlive) return true;
  // The object may be gone after this call, so callers must stop using it on false.
  RemoveAndDestroy();
  return false;
}

// Works with MarkChildrenForRemoval: mark all cells, call this for the names still wanted, and
// Update drops those left marked. Answers true when a cell was kept or there is no area, false
// when one was added or could not be made.
bool CVEFComposite::AddOrKeepChild(const std::string& rawName) {
  const std::string name = Upper(rawName);
  for (int32_t id : m_children) {
    CVEFVidCell* c = ResolveCell(id);
    if (c == nullptr) continue;
    const bool match = c->m_record.ownName.empty() ? Upper(c->BamName()) == name : c->m_record.ownName == name;
    if (match) {
      c->m_record.sequenceFlags &= ~VVCRecord::kSeqRemovalMark;
      return true;
    }
  }
  if (m_pArea == nullptr) return true;
  CVEFVidCell* cell = MakeChild(name);
  if (cell == nullptr) return false;
  PlaceChild(cell);
  return false;
}

void CVEFComposite::MarkChildrenForRemoval() {
  for (int32_t id : m_children)
    if (CVEFVidCell* c = ResolveCell(id)) c->m_record.sequenceFlags |= VVCRecord::kSeqRemovalMark;
}

void CVEFComposite::RemoveChildByName(const std::string& rawName, int32_t kind) {
  const std::string name = Upper(rawName);
  for (auto it = m_children.begin(); it != m_children.end(); ++it) {
    CVEFVidCell* c = ResolveCell(*it);
    if (c == nullptr) continue;
    if ((kind == 1 && c->m_record.ownName == name) || (kind == 2 && Upper(c->BamName()) == name)) {
      // Only the first match goes. The ID leaves the list before the cell is destroyed, and the
      // return avoids using the erased iterator.
      m_children.erase(it);
      c->RemoveAndDestroy();
      return;
    }
  }
}

// Starts nothing by itself: Update asks for the next name when a cell finishes, so a cell must
// already be playing. The vector is borrowed and must outlive its use here.
void CVEFComposite::SetNameSequence(const std::vector<std::string>* names) {
  m_names = names;
  m_nameCursor = 0;
  m_namesStarted = false;
}

void CVEFComposite::NextNameInSequence() {
  if (m_names == nullptr || m_names->empty()) return;
  if (!m_namesStarted) {
    m_namesStarted = true;
    m_nameCursor = 0;
  } else {
    // Wraps round: three names play as 0, 1, 2, 0.
    m_nameCursor = (m_nameCursor + 1) % m_names->size();
  }
  const std::string name = Upper((*m_names)[m_nameCursor]);
  if (!HasResource(name, 1000)) return;
  auto* cell = new CVEFVidCell();
  cell->LoadFromBAM(name);
  cell->m_originKind = CVEFVidCell::kOriginBAM;
  cell->m_record.continuous |= 1;
  PlaceChild(cell);
}

void CVEFComposite::MoveTowardTarget(const CPoint& target) {
  // Speed -1 jumps straight to the target; 0 and other negative speeds leave the effect where it
  // is.
  if (m_speed == -1) {
    SetFixedPosition(target);
    return;
  }
  const int64_t dy = int64_t(target.y) * 4 / 3 - int64_t(m_pos.y) * 4 / 3;
  const int64_t dx = int64_t(target.x) - m_pos.x;
  const int64_t speed = m_speed;
  if (speed <= 0) return;
  // Squares and steps in wide arithmetic: positions come from outside data.
  const double fdx = double(dx), fdy = double(dy);
  if (16.0 * fdy * fdy / 9.0 + fdx * fdx <= double(speed + 1) * double(speed + 1)) return;
  const int64_t length = std::llround(std::sqrt(fdx * fdx + fdy * fdy));
  if (length <= 0) return;
  // Adds the unit vector times the speed, in 1/1024 steps. With dx 3, dy 4 and speed 1 the length
  // is 5 and x gains 614, about 0.6 of a pixel; the fraction is kept, so slow effects still move.
  m_fixedX += int64_t(__int128(dx) * 1024 * speed / length);
  m_fixedY += int64_t(__int128(dy) * 1024 * speed / length);
  m_pos.x = int32_t(m_fixedX >> 10);
  m_pos.y = int32_t((m_fixedY * 3 / 4) >> 10);
}

void CVEFComposite::StartComponent(VEFComponentRecord& c) {
  IEffectWorld& w = GetEffectWorld();
  if (c.kind == 1) {
    if (CVEFVidCell* cell = MakeChild(c.resource)) {
      if (c.flags & 1) cell->m_record.continuous |= 1;
      PlaceChild(cell);
    }
  } else if (c.kind == 2) {
    StartNested(c);
  } else if (!w.EffectSoundsOff() && !c.resource.empty()) {
    CSound sound(c.resource.c_str(), 0, 15, 0, 0, 0);
    sound.SetChannel(15, m_pArea != nullptr ? m_pArea->m_nSlot : CSound::kNoArea);
    sound.PlayAt(m_pos.x, m_pos.y, m_posZ, 0);
    w.NoteSound({m_id, c.resource, false, true, m_pos});
  }
}

void CVEFComposite::StartNested(const VEFComponentRecord& c) {
  if (!m_nesting) {
    m_nesting = std::make_shared<Nesting>();
    m_nesting->root = m_name;
  }
  Nesting& n = *m_nesting;
  // The nested effect is one level deeper than the VEF that named it.
  if (c.depth + 1 > kMaxDepth || n.alive >= kMaxNestedAlive) {
    if (!n.reported) {
      n.reported = true;
      vortan::LogWarn("visual effect %s: nested effects go no deeper than %d levels and no further than %d at once; "
                      "%s and the ones after it are not made",
                      n.root.c_str(), kMaxDepth, kMaxNestedAlive, c.resource.c_str());
    }
    return;
  }
  // Speed -1 without following: the nested effect appears here and jumps to the target point on
  // its first unfrozen Update.
  const int32_t id = Create(c.resource, m_pArea, m_pos, m_targetId, m_target, m_posZ, 0, -1, c.depth + 1);
  if (id == -1) return;
  if (CAreaObject* o = Resolve(id)) {
    auto* nested = static_cast<CVEFComposite*>(o);
    nested->m_nesting = m_nesting;
    // Set together with the count, since the destructor takes one off only when this is true.
    nested->m_countedAsNested = true;
    ++n.alive;
  }
  VisualEffectCreateMessage m;
  m.resource = c.resource;
  m.areaName = m_pArea != nullptr ? std::string(m_pArea->m_resRef.ToString().GetString()) : std::string();
  m.position = m_pos;
  m.target = m_target;
  m.z = int16_t(m_posZ);
  m.sourceId = m_id;
  m.targetId = m_targetId;
  GetEffectWorld().PostCreate(m);
}

void CVEFComposite::Update() {
  IEffectWorld& w = GetEffectWorld();
  // A time stop freezes the whole effect, tick included, unless this effect is itself the actor.
  if (w.IsTimeStopActive() && w.GetTimeStopActor() != m_id) return;
  int32_t targetFacing = 0;
  if (CAreaObject* t = Resolve(m_targetId)) {
    const bool creature = t->GetObjectType() == kTypeCreature;
    if (m_attached && creature) {
      const int32_t held = w.GetAttachedEffect(m_targetId);
      // A creature holds one attached effect at a time: the first claims the place and a later one
      // ends itself.
      if (held == -1) {
        w.SetAttachedEffect(m_targetId, m_id);
      } else if (held != m_id) {
        RemoveAndDestroy();
        return;
      }
    }
    if (m_attached) m_target = t->GetPosition();
    if (creature) targetFacing = static_cast<CGameSprite*>(t)->m_nDirection;
  } else if ((m_flags & kFollowTarget) && m_targetId != -1) {
    RemoveAndDestroy();
    return;
  }
  MoveTowardTarget(m_target);

  for (auto it = m_children.begin(); it != m_children.end();) {
    CVEFVidCell* c = ResolveCell(*it);
    if (c == nullptr) {
      ++it;
      continue;
    }
    if (c->IsMarked()) {
      // The message is built from the cell's name and ID, so it has to go out before the cell is
      // destroyed.
      if (c->m_originKind == CVEFVidCell::kOriginVVC || c->m_originKind == CVEFVidCell::kOriginBAM)
        w.PostRemove({m_targetId, c->m_id,
                      c->m_originKind == CVEFVidCell::kOriginVVC ? c->m_record.ownName : c->BamName(),
                      c->m_originKind});
      it = m_children.erase(it);
      c->RemoveAndDestroy();
      continue;
    }
    // The direction comes before the position, because FollowParent may rotate the offset by it.
    c->UpdateDirection(m_pos, m_previous, m_target, targetFacing);
    c->FollowParent(m_pos);
    if ((m_flags & kChildrenFollowHeight) && (c->m_record.sequenceFlags & VVCRecord::kSeqFollowHeight))
      c->m_posZ = m_posZ + c->m_record.z;
    c->AdvanceFrame(m_tick);
    if (c->m_finished) {
      it = m_children.erase(it);
      c->RemoveAndDestroy();
      // This may append to the list being walked; list iterators stay valid through that.
      NextNameInSequence();
      continue;
    }
    ++it;
  }

  // Runs after the cell loop, so a cell started here takes its first AdvanceFrame on the next
  // tick.
  for (auto it = m_pending.begin(); it != m_pending.end();) {
    if (it->startTick > m_tick) {
      ++it;
      continue;
    }
    StartComponent(*it);
    // A repeat whose next start lies past the largest tick never comes.
    if (it->repeatInterval >= 1 && it->startTick <= INT32_MAX - it->repeatInterval) {
      // A start of 10 with an interval of 20 fires at ticks 10, 30 and 50.
      it->startTick += it->repeatInterval;
      ++it;
    } else {
      it = m_pending.erase(it);
    }
  }

  ++m_tick;
  m_previous = m_pos;
  // A duration of 30 ends the effect in its 31st counted Update; the default -1 sets no limit.
  if (m_duration > 0 && m_tick > m_duration) {
    RemoveAndDestroy();
    return;
  }
  if (m_children.empty() && m_pending.empty() && !(m_flags & kKeepAlive)) RemoveAndDestroy();
}
