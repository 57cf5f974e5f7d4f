// CGameTrigger: the region record, construction and placement, the proximity test, hit test, clicks, cursor, effects, dump and writer.
#include "game/ButtonArray.h"
#include "area/objects/GameTrigger.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "area/AreaDrawSeam.h"
#include "area/AreaRecordBlocks.h"
#include "area/GameArea.h"
#include "area/objects/AreaFloatingText.h"
#include "area/objects/AreaObjectOrders.h"
#include "area/objects/GameDoor.h"
#include "area/objects/ObjectDebugReport.h"
#include "area/objects/ObjectServices.h"
#include "effects/CActiveEffect.h"
#include "framework/core/ByteReader.h"
#include "game/CursorSeam.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "render/image/PolygonFill.h"

namespace {
IAreaObjectServices& Services() { return vortan::AreaObjectServices(); }

// Counts up to the first zero byte but never past size, since a full field has no terminator: a
// 32-byte name without a zero gives 32.
size_t FieldLength(const uint8_t* field, size_t size) {
  size_t n = 0;
  while (n < size && field[n] != 0) ++n;
  return n;
}
CString FieldText(const uint8_t* field, size_t size) {
  return CString(std::string(reinterpret_cast<const char*>(field), FieldLength(field, size)).c_str());
}
CScriptObjectSpec SpecOf(int32_t id) {
  CScriptObjectSpec spec;
  spec.m_Instance = id;
  return spec;
}
// Both 0 and 0xFFFFFFFF count as no text.
bool HasText(uint32_t strref) { return strref != 0 && strref != 0xFFFFFFFF; }
void ClearOrderPoint(CMerGame& game) { game.m_lastClick[0] = game.m_lastClick[1] = game.m_lastClick[2] = 0xFFFFFFFF; }
}  // namespace

// --- The record.

bool RegionRecord::Read(std::span<const uint8_t> bytes) {
  // Short input is turned away before any parsing. Bytes beyond kSize are ignored.
  if (bytes.size() < kSize) return false;
  vortan::ByteReader r(bytes);
  // Parsing fills a local copy, so a failed read leaves this record as it was.
  RegionRecord d;
  r.bytes(d.name, 32);
  r.u16le(d.type);
  for (uint16_t& v : d.box) r.u16le(v);
  r.u16le(d.vertexCount);
  r.u32le(d.firstVertex);
  // These four bytes are not kept. Write puts zeros in their place.
  r.skip(4);
  r.i32le(d.cursor);
  r.bytes(d.destArea, 8);
  r.bytes(d.entryName, 32);
  r.u32le(d.flags);
  r.u32le(d.infoText);
  r.u16le(d.trapDetect);
  r.u16le(d.trapRemove);
  r.u16le(d.trapped);
  r.u16le(d.detected);
  r.u16le(d.launchX);
  r.u16le(d.launchY);
  r.bytes(d.key, 8);
  r.bytes(d.script, 8);
  r.u16le(d.pointX);
  r.u16le(d.pointY);
  // The fields above add up to 136 bytes, so this catches both a failed read and a field list that
  // no longer matches the layout.
  if (!r.ok() || r.pos() != kZero88) return false;
  *this = d;
  return true;
}

// Must list the fields in the same order and widths as Read. The two together define the layout.
std::array<uint8_t, RegionRecord::kSize> RegionRecord::Write() const {
  vortan::ByteWriter w;
  w.reserve(kSize);
  w.bytes(name, 32);
  w.u16le(type);
  for (uint16_t v : box) w.u16le(v);
  w.u16le(vertexCount);
  w.u32le(firstVertex);
  w.zeros(4);
  w.i32le(cursor);
  w.bytes(destArea, 8);
  w.bytes(entryName, 32);
  w.u32le(flags);
  w.u32le(infoText);
  w.u16le(trapDetect);
  w.u16le(trapRemove);
  w.u16le(trapped);
  w.u16le(detected);
  w.u16le(launchX);
  w.u16le(launchY);
  w.bytes(key, 8);
  w.bytes(script, 8);
  w.u16le(pointX);
  w.u16le(pointY);
  // Pads the record to kSize, which the fixed-size copy below relies on.
  w.zeros(kSize - kZero88);
  std::array<uint8_t, kSize> out{};
  std::memcpy(out.data(), w.buffer().data(), kSize);
  return out;
}

// --- Construction.

CGameTrigger::CGameTrigger(const RegionRecord& rec, std::span<const uint8_t> vertices, uint16_t vertexCount)
    : CScriptedObject(kTypeTrigger) {
  std::memcpy(m_name, rec.name, 32);
  m_triggerType = rec.type;
  // The record's right and bottom are inclusive, while m_bounds excludes them: a box from 10 to 99
  // becomes 10 to 100. MakeRecord subtracts the 1 again.
  m_bounds = CRect(rec.box[0], rec.box[1], int32_t(rec.box[2]) + 1, int32_t(rec.box[3]) + 1);
  // Cursor 30 is replaced by 42 on load, and MakeRecord then writes 42. Render tests for 42 when
  // it places the marker.
  m_cursor = rec.cursor == 30 ? 42 : rec.cursor;
  // The raw bytes are kept beside the parsed name so that MakeRecord can write back exactly what
  // was read.
  std::memcpy(m_destAreaRaw, rec.destArea, 8);
  m_destArea = CResRef(rec.destArea);
  std::memcpy(m_entryName, rec.entryName, 32);
  m_destEntrance = FieldText(rec.entryName, 32);
  m_bTargetSet = m_destArea.IsValid() ? 1 : 0;
  m_triggerFlags = rec.flags;
  m_infoText = rec.infoText;
  std::memcpy(m_scriptName, rec.script, 8);
  m_trapDetect = rec.trapDetect;
  m_trapRemove = rec.trapRemove;
  m_trapped = rec.trapped;
  m_detected = rec.detected;
  m_launch = {rec.launchX, rec.launchY};
  std::memcpy(m_key, rec.key, 8);
  m_altPoint = {rec.pointX, rec.pointY};
  // A range past the vertex list is empty (checked by subtraction).
  const uint16_t total = uint16_t(std::min<size_t>(vertexCount, vertices.size() / 4));
  // With 10 vertices, first 8 and count 3 fails because 3 > 10 - 8. The first test has to come
  // first: it keeps the unsigned subtraction from wrapping.
  if (rec.firstVertex <= total && rec.vertexCount <= total - rec.firstVertex) {
    std::vector<CPoint> points;
    vortan::ByteReader r(vertices);
    r.seek(size_t(rec.firstVertex) * 4);
    for (uint16_t i = 0; i < rec.vertexCount; ++i) {
      uint16_t x = 0, y = 0;
      if (!r.u16le(x) || !r.u16le(y)) break;
      points.push_back({x, y});
    }
    // Compacting may drop points, so the vertex count written later can be smaller than the one
    // read.
    m_outline = CGameDoor::CompactOutline(points);
  }
  // Signed arithmetic lets a reversed box give a negative size, which the outer max below turns
  // into radius 0.
  const int32_t width = int32_t(rec.box[2]) - rec.box[0], height = int32_t(rec.box[3]) - rec.box[1];
  // Reach of the proximity test in SpringOnEntrants: the larger of two thirds of the height and
  // half the width. A box 300 wide and 300 high gives max(200, 150) = 200.
  m_radius = uint16_t(std::max(std::max((height * 2) / 3, width / 2), 0));
  if (rec.script[0] != 0) m_scripts[0] = new CScript(CResRef(rec.script), false);
  m_objectSpec.m_name = FieldText(m_name, 32);
}

// Registers the region first, then places it on the area and enters its name. Returns null for a
// null area or when the registry gives no id, and in the second case the new object is deleted
// here.
CGameTrigger* CGameTrigger::Create(CGameArea* area, const RegionRecord& rec, std::span<const uint8_t> vertices,
                                   uint16_t vertexCount) {
  if (area == nullptr) return nullptr;
  auto* t = new CGameTrigger(rec, vertices, vertexCount);
  // -1 stands for "no id" and must be set before Add, because the test below looks for it.
  int32_t id = -1;
  CObjectRegistry::Add(id, t);
  if (id == -1) {
    delete t;
    return nullptr;
  }
  t->m_id = id;
  // Middle of the record's inclusive box: left 100 and right 301 give x = 200. The sum is done in
  // 32 bits.
  const CPoint centre((int32_t(rec.box[0]) + rec.box[2]) / 2, (int32_t(rec.box[1]) + rec.box[3]) / 2);
  // Only a travel region with kUseAltPoint stands at its alternative point. An info region with
  // that flag still stands at the centre and uses the point for the orders given on a click.
  if (rec.type == kProximity)
    t->AddToArea(area, centre, 0, 0);
  else if (rec.type == kTravel && (rec.flags & kUseAltPoint))
    t->AddToArea(area, t->m_altPoint, 0, 1);
  else
    t->AddToArea(area, centre, 0, 1);
  CGameVariable var;
  // The smaller of the two sizes bounds the copy, so neither buffer is overrun.
  std::memcpy(var.m_name, t->m_name, std::min(sizeof var.m_name, sizeof t->m_name));
  var.m_intValue = id;
  // A region without a name gets no entry in the area's table.
  if (var.m_name[0] != 0) area->m_scriptNames.SetVariable(var);
  return t;
}

// --- Per frame.

void CGameTrigger::Update() {
  if (Services().ExpireTrapHighlights() && m_highlight > 0) --m_highlight;
  AIUpdate();
}

bool CGameTrigger::CanSaveGame(uint32_t& outStrref, uint8_t forRest, uint8_t checkBattles) {
  (void)forRest, (void)checkBattles;
  // Regions never hold up a save, so the reason is set to "no text".
  outStrref = 0xFFFFFFFF;
  return true;
}

bool CGameTrigger::AdvanceTime(uint32_t ticks) {
  // Forgets the floating text, so the next click on an info region makes a new one.
  m_nFloatingTextId = -1;
  // Takes all elapsed ticks off at once, in 64 bits and clamped: a highlight of 400 after 1000
  // ticks becomes 0, not -600.
  if (m_triggerType == kProximity && Services().ExpireTrapHighlights())
    m_highlight = int16_t(std::max<int64_t>(0, int64_t(m_highlight) - int64_t(ticks)));
  return true;
}

// The rectangle, with right and bottom excluded, is a quick first rejection. Without an outline
// the rectangle itself is the region.
bool CGameTrigger::IsPointInRegion(const CPoint& p) const {
  if (p.x < m_bounds.left || p.x >= m_bounds.right || p.y < m_bounds.top || p.y >= m_bounds.bottom) return false;
  if (m_outline.empty()) return true;
  // The polygon test takes a 16-bit signed count, hence the cap at 32767 points.
  return IsPointInPolygon(m_outline.data(), int16_t(std::min<size_t>(m_outline.size(), 0x7FFF)), p);
}

// Looks for one creature that has stepped from outside the region to inside since its remembered
// position, and springs the trap for it. Returns true when that happened.
bool CGameTrigger::SpringOnEntrants() const {
  // The caller is a const query, yet springing a trap may clear m_trapped.
  auto* self = const_cast<CGameTrigger*>(this);
  IAreaObjectServices& s = Services();
  // Compared with squared distances, so no root is needed. 64 bits keep the products from
  // overflowing.
  const int64_t reach = int64_t(m_radius) * m_radius;
  // The ids are collected before any is handled, so the loop below does not depend on list
  // positions while it calls out to the services.
  std::vector<int32_t> ids;
  for (const CObjectIdList& layer : m_pArea->m_layers)
    for (POSITION p = layer.GetHeadPosition(); p != nullptr;) ids.push_back(layer.GetNext(p));
  for (int32_t id : ids) {
    CAreaObject* obj = vortan::ResolveObject(id);
    if (obj == nullptr || obj->GetObjectType() != kTypeCreature || obj->m_pArea != m_pArea) continue;
    const int64_t dx = int64_t(obj->m_pos.x) - m_pos.x, dy = int64_t(obj->m_pos.y) - m_pos.y;
    if (dx * dx + dy * dy > reach) continue;
    if (!(m_triggerFlags & kAnyCreature) && !s.IsPartyOrControlled(id)) continue;
    if (s.SkipInProximity(id)) continue;
    // A reference: the assignment two lines down updates the stored position itself. Creatures
    // skipped by the tests above keep their old one.
    CPoint& last = s.RememberedPosition(id);
    // Must be worked out before the remembered position is overwritten. A creature already inside
    // on the last test does not count again until it has been seen outside.
    const bool stepIn = IsPointInRegion(obj->m_pos) && !IsPointInRegion(last);
    last = obj->m_pos;
    if (!stepIn) continue;
    s.AddTrigger(m_id, kTriggerEntered, SpecOf(id));
    // Without kTrapResets the trap works once. With m_trapped at 0, CanUpdateThisFrame no longer
    // calls this test.
    if (!(m_triggerFlags & kTrapResets)) self->m_trapped = 0;
    s.TriggerObjectsInSight(m_pArea, m_pos, kTriggerSeen, id);
    // One entrant per call. Creatures later in the list keep their old remembered positions, so
    // their step can still be noticed next time.
    return true;
  }
  return false;
}

// More than a query: for an armed proximity region this is where entrants are tested and the trap
// is sprung, before Update runs.
bool CGameTrigger::CanUpdateThisFrame(bool timeRunning, uint32_t frameCounter) const {
  if (!CAreaObject::CanUpdateThisFrame(timeRunning, frameCounter)) return false;
  if (IsInactive()) return false;
  if (m_triggerType == kProximity && IsControlledHere() && m_pArea != nullptr) {
    if ((m_triggerFlags & kTutorial) && Services().TutorialState() == 0) return false;
    // A sprung trap forces an update this frame even when the region has no script.
    if (m_trapped != 0 && SpringOnEntrants()) return true;
  }
  // In all other cases only a region with a script name is updated.
  return m_scriptName[0] != 0;
}

// --- The pointer.

bool CGameTrigger::IsOver(const CPoint& point) const {
  if (IsInactive()) return false;
  if (m_triggerType == kProximity) {
    const CMerGame* game = vortan::GetGame();
    // A proximity region ignores the pointer unless its trap is detected and the player is
    // targeting (mode 2) with cursor 36, the same case that OnLeftButtonClick and SetCursor
    // handle.
    if (!IsTrapDetected() || game == nullptr || game->m_nInputMode != 2 || game->m_nTargetingCursor != 36)
      return false;
  }
  if (point.x < m_bounds.left || point.x >= m_bounds.right || point.y < m_bounds.top || point.y >= m_bounds.bottom)
    return false;
  if (!Services().GroupHasControllableLeader()) return false;
  if (m_outline.empty()) return true;
  return IsPointInPolygon(m_outline.data(), int16_t(std::min<size_t>(m_outline.size(), 0x7FFF)), point);
}

void CGameTrigger::OnLeftButtonClick(const CPoint& point) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  const int mode = game->m_nInputMode;
  // In these two states the region gives no orders of its own: no clicked trigger is sent and the
  // base class handles the click.
  if (game->GetButtonArray().m_nState == 0 || mode == 3) {
    ClearOrderPoint(*game);
    CAreaObject::OnLeftButtonClick(point);
    return;
  }
  IAreaObjectServices& s = Services();
  const std::vector<int32_t> members = game->m_selectionGroup.GetIdArray();
  // Sent before the mode is looked at, so it also goes out for targeting clicks. The first
  // selected member is named as the clicker.
  if (!members.empty()) s.AddTrigger(m_id, kTriggerClicked, SpecOf(members.front()));
  if (mode == 0) {
    ClearOrderPoint(*game);
    if (members.empty()) return;
    if (m_triggerType == kTravel) {
      // Each member gets two actions in this order: 93 carries the region's id, then 23 carries
      // the region's position with -1 as the id.
      s.AddActionToMembers(93, m_id, CPoint(-1, -1));
      s.AddActionToMembers(23, -1, m_pos);
      game->m_selectionGroup.SetTravelRegion(m_id);
      if (HasText(m_infoText)) s.DisplayTextColored(s.LookupText(m_infoText), 0xBED7D7, 0xFFB4B4);
    } else if (m_triggerType == kInfo) {
      if (m_infoText != 0xFFFFFFFF) {
        const CString text = s.LookupText(m_infoText);
        if (s.DuplicateFloatingText()) s.DisplayTextColored(text, 0, 0xFFB4B4);
        // An earlier text is reused if its id still resolves. The cast below also covers an id
        // that now belongs to another kind of object; either way a new text is then created.
        CAreaObject* shown = m_nFloatingTextId != -1 ? vortan::ResolveObject(m_nFloatingTextId) : nullptr;
        auto* floating = dynamic_cast<CAreaFloatingText*>(shown);
        if (floating != nullptr)
          floating->SetText(m_pos, m_posZ, 20, 7, text, false);
        else if (CAreaFloatingText* made = CAreaFloatingText::Create(m_pArea, m_pos, m_posZ, 20, 7, text, false,
                                                                     nullptr))
          m_nFloatingTextId = made->m_id;
      }
      // Independent of the text: a region without one still sends the group to the alternative
      // point.
      if (m_triggerFlags & kUseAltPoint) {
        s.AddActionToMembers(329, m_id, CPoint(-1, -1));
        s.AddActionToMembers(23, -1, m_altPoint);
      }
    } else {
      CAreaObject::OnLeftButtonClick(point);
    }
    return;
  }
  if (mode != 2) return;
  ClearOrderPoint(*game);
  switch (game->m_nTargetingCursor) {
    case 36:
      // Orders action 28 on the trap, then leaves targeting by resetting the input mode to 0. With
      // no detected trap the base class decides.
      if (m_triggerType == kProximity && IsTrapDetected()) {
        s.AddActionToMembers(28, m_id, CPoint(-1, -1));
        vortan::AreaObjectOrders().SetInputMode(0, 0);
        vortan::AreaObjectOrders().SetPressedButtonAndRefresh(100);
      } else {
        CAreaObject::OnLeftButtonClick(point);
      }
      break;
    case 12:
    case 18:
    case 20:
    case 40:
    case 255: CAreaObject::OnLeftButtonClick(point); break;
    default: break;
  }
}

// Follows the same cases as OnLeftButtonClick, so the pointer shows what a click would do. Keep
// the two in step.
void CGameTrigger::SetCursor(int32_t hoverTime) {
  CMerGame* game = vortan::GetGame();
  vortan::CursorSeam* cursor = vortan::CurrentGameServices().cursor;
  if (game == nullptr || cursor == nullptr) return;
  if (game->GetButtonArray().m_nState == 0 || IsInactive()) {
    CAreaObject::SetCursor(hoverTime);
    return;
  }
  const uint8_t target = game->m_nTargetingCursor;
  switch (game->m_nInputMode) {
    case 0:
      // With nobody selected a click would order no one, so the plain cursor 0 is shown in place
      // of the region's own.
      if (game->m_selectionGroup.GetCount() == 0)
        cursor->SetCursor(0, false, -1);
      else if (m_triggerType != kProximity)
        cursor->SetCursor(m_cursor, false, -1);
      else
        CAreaObject::SetCursor(hoverTime);
      break;
    case 1:
    case 3: CAreaObject::SetCursor(hoverTime); break;
    case 2:
      if (target == 12 || target == 18 || target == 20 || target == 40 || target == 255)
        CAreaObject::SetCursor(hoverTime);
      else if (target == 36 && m_triggerType == kProximity && IsTrapDetected())
        cursor->SetCursor(38, false, -1);
      else if (target == 36)
        CAreaObject::SetCursor(hoverTime);
      break;
    default: break;
  }
}

// --- Effects, highlight, dump and writer.

void CGameTrigger::SetHighlightTimer(int16_t value) {
  // Sent only on a real change, and not while a received message is being applied, which would
  // otherwise be echoed back.
  if (value != m_highlight && !Services().ApplyingReceivedMessage()) Services().SendHighlightTimer(m_id, value);
  m_highlight = value;
}

// Owns the effect: every case leaves the switch with break, so the delete at the end is reached. A
// return inside a case would leak it.
void CGameTrigger::AddEffect(CActiveEffect* effect, int nesting) {
  if (effect == nullptr) return;
  IAreaObjectServices& s = Services();
  switch (effect->m_opcode) {
    case 177:
      // The inner effect is a separate object that the recursive call deletes. The depth is passed
      // on so that the loader knows how deep the nesting is.
      if (CActiveEffect* inner = vortan::LoadNestedEffect(s, *effect, nesting)) AddEffect(inner, nesting + 1);
      break;
    case 150:
      if (IsInactive() || m_trapped == 0) break;
      // A trap with a detect value of 100 or more, or without kTrapFindable, is not found this
      // way: 99 can be found, 100 cannot.
      if (m_detected == 0 && m_trapDetect < 100 && (m_triggerFlags & kTrapFindable)) {
        s.AddTrigger(effect->m_sourceId, CGameDoor::kTriggerTrapFound, SpecOf(effect->m_sourceId));
        // Set before SendRegionState, so the message carries the new value.
        m_detected = 1;
        if (s.EffectTextLevel() & 0x10) s.DisplayTextRef(CGameDoor::kTrapFoundText, 0xD7C8A0);
        if (s.AutoPauseState() & 0x400) s.RequestPause(CGameDoor::kTrapPauseText, m_id);
        s.SendRegionState(m_id, m_triggerFlags, m_trapped, m_detected);
      }
      // Also reached for a trap found earlier: a repeated effect restarts the 400-tick highlight
      // without a second message or pause.
      if (m_detected != 0) SetHighlightTimer(CGameDoor::kHighlightTicks);
      break;
    case 146:
      // The second parameter picks the route: non-zero sends a cast message, zero queues an action
      // on the source. The next case chooses in the same way, with points in place of the region
      // as target.
      if (effect->m_param2 != 0)
        s.CastSpellMessage(effect->m_sourceId, effect->m_resource, m_id);
      else
        s.QueueSpellAction(effect->m_sourceId, 113, effect->m_resource, m_id, CPoint(-1, -1));
      break;
    case 148:
      if (effect->m_param2 != 0)
        s.CastSpellAtPoint(m_id, effect->m_resource, effect->m_sourcePoint, effect->m_targetPoint);
      else
        s.QueueSpellAction(effect->m_sourceId, 114, effect->m_resource, -1, effect->m_targetPoint);
      break;
    case 127: s.SummonCreaturesFromTable(*effect, *this); break;
    case 67: s.CreateCreatureAt(*effect, *this, effect->m_targetPoint); break;
    case 273:
      if (m_pArea != nullptr) s.SendAreaEffectMessage(m_pArea->m_resRef, effect->m_resource);
      break;
    case 269: {
      // The shake of the current area's view: amplitude from the first
      // parameter's low byte, y negated when the second parameter is 1.
      const int32_t amp = int8_t(uint8_t(effect->m_param1));
      // The low byte is signed: 0x05 gives 5 and 0xFB gives -5. With a second parameter of 1, an
      // amplitude of -5 becomes the point (-5, 5).
      const CPoint amplitude(amp, effect->m_param2 == 1 ? -amp : amp);
      // Multiplied in 64 bits and capped to fit 16: a duration of 4369 gives 65535, and 4370 is
      // held at the same value.
      s.SendScreenShake(m_id, uint16_t(std::min<uint64_t>(uint64_t(effect->m_duration) * 15, 0xFFFF)), amplitude, 1);
      break;
    }
    default: break;
  }
  delete effect;
}

void CGameTrigger::DebugDump(const CString& text, uint8_t show) {
  if (!show) return;
  static const char* const kKinds[] = {"Proximity", "Info", "Travel"};
  // The type indexes kKinds below, so an unknown one has to leave here.
  if (m_triggerType > kTravel) return;
  IAreaObjectServices& s = Services();
  vortan::ObjectDebugReport report(s);
  report.Line("DEBUG DUMP: CGameTrigger - %s", kKinds[m_triggerType]);
  report.Text(text);
  report.Place(m_pArea != nullptr ? &m_pArea->m_resRef : nullptr, m_pos);
  if (m_triggerType == kProximity) {
    report.Trap(m_key, m_trapped != 0, m_detected != 0, m_triggerFlags & kTrapResets, int(m_trapDetect),
                int(m_trapRemove), m_scriptName, m_launch);
  } else if (m_triggerType == kInfo) {
    report.Line("STRREF: %d", int32_t(m_infoText));
    report.Line("Description: %s", static_cast<const char*>(s.LookupText(m_infoText)));
  } else {
    // The raw fields may lack a terminator, so the printed length is limited explicitly.
    report.Line("Target Area: %.*s", int(FieldLength(m_destAreaRaw, 8)), m_destAreaRaw);
    report.Line("Entry Point Name: %.*s", int(FieldLength(m_entryName, 32)), m_entryName);
    report.Line("Party Required: %s", vortan::ObjectDebugReport::YesNo(m_triggerFlags & kPartyRequired));
  }
}

// Turns the live state back into a record, undoing the constructor's changes to the box. The
// first-vertex index is not set here.
RegionRecord CGameTrigger::MakeRecord() const {
  RegionRecord r;
  std::memcpy(r.name, m_name, 32);
  r.type = m_triggerType;
  r.box[0] = uint16_t(m_bounds.left);
  r.box[1] = uint16_t(m_bounds.top);
  r.box[2] = uint16_t(m_bounds.right - 1);
  r.box[3] = uint16_t(m_bounds.bottom - 1);
  r.vertexCount = uint16_t(std::min<size_t>(m_outline.size(), 0xFFFF));
  r.cursor = m_cursor;
  std::memcpy(r.destArea, m_destAreaRaw, 8);
  std::memcpy(r.entryName, m_entryName, 32);
  r.flags = m_triggerFlags;
  r.infoText = m_infoText;
  r.trapDetect = m_trapDetect;
  r.trapRemove = m_trapRemove;
  r.trapped = m_trapped;
  r.detected = m_detected;
  r.launchX = uint16_t(m_launch.x);
  r.launchY = uint16_t(m_launch.y);
  std::memcpy(r.key, m_key, 8);
  std::memcpy(r.script, m_scriptName, 8);
  // The record has one point for two uses. An info region with kUseAltPoint writes its alternative
  // point; others write their position, which for a travel region placed at that point is the same
  // value.
  const CPoint point = (m_triggerType == kInfo && (m_triggerFlags & kUseAltPoint)) ? m_altPoint : m_pos;
  r.pointX = uint16_t(point.x);
  r.pointY = uint16_t(point.y);
  return r;
}

bool CGameTrigger::WriteAreaRecord(CAreaRecordBlocks& out) {
  const auto rec = MakeRecord().Write();
  out.record.assign(rec.begin(), rec.end());
  vortan::ByteWriter w;
  // Block 0 holds the outline at 4 bytes a point, x then y, as the constructor reads it: 3 points
  // make 12 bytes.
  for (const CPoint& p : m_outline) {
    w.u16le(uint16_t(p.x));
    w.u16le(uint16_t(p.y));
  }
  out.blocks[0] = w.take();
  return true;
}

// --- Drawing.

void CGameTrigger::Render(CGameArea* area, void* target) {
  (void)target;
  if (area == nullptr || area->m_pDrawViewport == nullptr) return;
  IAreaDrawViewport& view = *area->m_pDrawViewport;
  IAreaObjectServices& s = Services();
  const CMerGame* game = vortan::GetGame();
  // A missing game counts as mode 0, so the mode == 2 test further down also guarantees that game
  // is not null.
  const int mode = game != nullptr ? game->m_nInputMode : 0;
  const bool hovered = area->m_nHoveredObject == m_id;
  const bool shown = s.ShowRegions();
  const int16_t count = int16_t(std::min<size_t>(m_outline.size(), 0x7FFF));
  if (m_triggerType == kInfo || m_triggerType == kTravel) {
    // The mask requires the hover flag set and both other flags clear, so a deactivated region or
    // one closed by a door gets no hover outline.
    const bool hoverOutline =
        hovered && mode == 0 && (m_triggerFlags & (kDeactivated | kClosedByDoor | kOutlineOnHover)) == kOutlineOnHover;
    if (shown || hoverOutline) view.DrawObjectPolygon(m_outline.data(), count, m_bounds, m_cursor == 2 ? 0xFFFF00 : 0xFF0000);
  } else if (m_triggerType == kProximity) {
    // Targeting wins over the highlight, and the highlight over the show-all setting, so at most
    // one outline is drawn.
    if (IsTrapDetected() && hovered && mode == 2 && game->m_nTargetingCursor == 36)
      view.DrawObjectPolygon(m_outline.data(), count, m_bounds, 0x00FF00);
    else if (m_highlight > 0)
      view.DrawObjectPolygon(m_outline.data(), count, m_bounds, 0x0000FF);
    else if (shown)
      view.DrawObjectPolygon(m_outline.data(), count, m_bounds, 0xFF0000);
  }
  // The marker is separate from the outline above and needs its own conditions, among them that
  // the region's position has been explored.
  if (!s.ShowTriggersOnTab() || !s.HighlightRequested() || !area->IsVisionCellExplored(m_pos) || IsInactive()) return;
  int32_t sequence = IsTrapDetected() ? 38 : m_cursor;
  if ((m_triggerFlags & kTrapFindable) != 0 && m_trapped == 0) return;
  // An undetected trap on a region with cursor 0 gets no marker. With another cursor the region's
  // usual marker is drawn, which does not give the trap away.
  if (m_trapped != 0 && m_detected == 0 && m_cursor == 0) return;
  if (m_triggerType == kProximity && m_trapped == 0) return;
  CPoint centre((m_bounds.left + m_bounds.right) / 2, (m_bounds.top + m_bounds.bottom) / 2);
  // Marker 42 is drawn 30 units below the middle: bounds from 100 to 200 in y put it at 180
  // instead of 150.
  if (sequence == 42) centre.y += 30;
  view.DrawObjectMarker(centre, uint16_t(sequence));
}
