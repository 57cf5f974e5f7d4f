// The recording null form of the area objects' services.
#include "area/objects/ObjectServices.h"

#include <algorithm>
#include <cstdio>

#include "ai/ScriptObjectSpec.h"
#include "ai/ScriptedObject.h"
#include "area/objects/AreaObject.h"
#include "area/GameContainer.h"
#include "effects/CActiveEffect.h"
#include "effects/CEffectRef.h"
#include "effects/Summoning.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "framework/core/AppHost.h"
#include "framework/core/Options.h"
#include "game/FeedbackMessages.h"
#include "game/GameServices.h"
#include "game/WorldScreenSeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageContainerUpdate.h"
#include "net/messages/NetMessageQueue.h"
#include "render/font/CVidFont.h"

namespace {
IAreaObjectServices* g_services = nullptr;

// The object's message goes through its own queue (its area's, else the
// game's): outside a session that queue runs it here.
void Post(int32_t objectId, std::unique_ptr<CNetMessage> message) {
  // An id that resolves to nothing and an object that is not scripted both give null from the
  // cast, and both take the game queue below.
  if (auto* o = dynamic_cast<CScriptedObject*>(vortan::ResolveObject(objectId))) {
    o->PostObjectMessage(std::move(message));
    return;
  }
  // With no queue either, the message is destroyed unsent when this function returns.
  if (CNetMessageQueue* q = vortan::CurrentGameServices().queue) q->Add(std::move(message));
}

std::string Name(const CResRef& r) { return std::string(static_cast<const char*>(r.ToString())); }
// Every argument is widened to long long, so each conversion in the format has to be %lld or %llX;
// a plain %d would not match. A uint32_t of 0xFFFFFFFF stays positive and prints as 0xFFFFFFFF.
// Text past 159 characters is cut off.
std::string Fmt(const char* f, long long a = 0, long long b = 0, long long c = 0, long long d = 0, long long e = 0,
                long long g = 0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, f, a, b, c, d, e, g);
  return buf;
}
}  // namespace

namespace vortan {
IAreaObjectServices& AreaObjectServices() {
  // Made on the first call and never deleted, so it can still be used while other statics are
  // destroyed at exit. Callers get a reference: one held across SetAreaObjectServices keeps naming
  // the earlier services.
  static IAreaObjectServices* fallback = new IAreaObjectServices;
  return g_services ? *g_services : *fallback;
}
void SetAreaObjectServices(IAreaObjectServices* services) { g_services = services; }
namespace {
// Kept apart from the services object, so installing other services leaves the toggle as it was.
bool g_regionsShown = false;
}
bool RegionsShown() { return g_regionsShown; }
void SetRegionsShown(bool on) { g_regionsShown = on; }
}  // namespace vortan

bool IAreaObjectServices::PartyHasItem(const CResRef& item) {
  (void)item;
  return false;
}
bool IAreaObjectServices::CreatureHoldsItem(int32_t creatureId, const CResRef& item, int32_t& slot) {
  (void)creatureId, (void)item;
  // -1 is also the answer for an item inside one of the creature's containers, so a caller has to
  // test the returned bool, not the slot.
  slot = -1;
  return false;
}
bool IAreaObjectServices::TakePartyItem(const CResRef& item) {
  Record("take-party-item " + Name(item));
  return false;
}
bool IAreaObjectServices::GroupHasControllableLeader() {
  CMerGame* game = vortan::GetGame();
  // A non-empty selection is enough here; without a game the answer is false, so the hit tests
  // that ask find nobody to order.
  return game != nullptr && game->m_selectionGroup.GetCount() > 0;
}
void IAreaObjectServices::AddActionToMembers(uint16_t action, int32_t targetId, const CPoint& point) {
  // The target is noted only as -1 (none) or 1 (some object), which keeps the line the same
  // whatever id the object got: action 148 on object 57 with no point reads "action 148 target 1
  // point -1 -1".
  Record(Fmt("action %lld target %lld point %lld %lld", action, targetId == -1 ? -1 : 1, point.x, point.y));
}
bool IAreaObjectServices::ApplyTargetingToObject(int32_t objectId) {
  (void)objectId;
  Record("apply-targeting");
  return false;
}
void IAreaObjectServices::DisplayTextRefAtObject(int32_t target, int32_t second, int32_t speaker, uint32_t strref,
                                                 uint32_t colour1, uint32_t colour2) {
  (void)second;
  Record(Fmt("text-at-object speaker %lld strref 0x%llX colours 0x%llX 0x%llX", speaker, strref, colour1, colour2));
  // The line, its sound and the floating text reach every machine through
  // the string-with-sound message, run where the object is controlled.
  Post(target, std::make_unique<CNetMessageDisplayStringSound>(uint32_t(speaker), strref, colour1, colour2, target));
}
void IAreaObjectServices::DisplayTextRef(uint32_t strref, uint32_t colour) {
  Record(Fmt("text 0x%llX colour 0x%llX", strref, colour));
}
void IAreaObjectServices::UseUpItem(int32_t slot, int32_t count, int32_t targetId, int32_t openerId) {
  (void)targetId, (void)openerId;
  Record(Fmt("use-up-item slot %lld count %lld", slot, count));
}
void IAreaObjectServices::PlaySound(const CResRef& sound, int32_t channel, int32_t priority, const CPoint& at,
                                    int32_t z) {
  (void)at, (void)z;
  Record("sound " + Name(sound) + Fmt(" channel %lld priority %lld", channel, priority));
}
void IAreaObjectServices::SendDoorState(int32_t doorId, uint8_t open, uint32_t flags, uint16_t trapped,
                                        uint16_t detected) {
  // Recorded before it is posted: outside a session the post can run the message at once, and
  // whatever that records then follows this line. The other senders keep the same order.
  Record(Fmt("door-state open %lld flags 0x%llX trapped %lld detected %lld", open, flags, trapped, detected));
  Post(doorId, std::make_unique<CNetMessageDoorState>(doorId, open, flags, trapped, detected));
}
void IAreaObjectServices::SendRegionState(int32_t regionId, uint32_t flags, uint16_t trapped, uint16_t detected) {
  Record(Fmt("region-state flags 0x%llX trapped %lld detected %lld", flags, trapped, detected));
  Post(regionId, std::make_unique<CNetMessageRegionState>(regionId, flags, trapped, detected));
}
void IAreaObjectServices::SendObjectFlags(int32_t objectId, uint32_t flags) {
  Record(Fmt("object-flags 0x%llX", flags));
  Post(objectId, std::make_unique<CNetMessageSetLockFlags>(objectId, flags));
}
void IAreaObjectServices::SendSetDoorOpen(int32_t doorId, int32_t actorId, uint8_t open) {
  Record(Fmt("set-door-open %lld", open));
  Post(doorId, std::make_unique<CNetMessageDoorToggle>(doorId, actorId, open));
}
void IAreaObjectServices::SendHighlightTimer(int32_t objectId, int16_t value) {
  Record(Fmt("highlight-timer %lld", value));
  Post(objectId, std::make_unique<CNetMessageSetHighlightTimer>(objectId, value));
}
void IAreaObjectServices::AddTrigger(int32_t targetId, uint16_t trigger, const CScriptObjectSpec& object) {
  (void)targetId;
  // Only the trigger's number and the object's instance id are noted; the base delivers no trigger
  // to the target.
  Record(Fmt("trigger 0x%llX object %lld", trigger, object.m_Instance));
}
void IAreaObjectServices::SendScreenShake(int32_t objectId, uint16_t duration, const CPoint& amplitude,
                                          uint8_t forced) {
  (void)objectId;
  Record(Fmt("screen-shake duration %lld amplitude %lld %lld forced %lld", duration, amplitude.x, amplitude.y,
             forced));
}
void IAreaObjectServices::RequestPause(uint32_t strref, int32_t objectId) {
  (void)objectId;
  Record(Fmt("pause 0x%llX", strref));
}
void IAreaObjectServices::SendContainerState(int32_t containerId, uint32_t flags, uint16_t trapped,
                                             uint16_t detected) {
  Record(Fmt("container-state flags 0x%llX trapped %lld detected %lld", flags, trapped, detected));
  Post(containerId, std::make_unique<CNetMessageContainerState>(containerId, flags, trapped, detected));
}
void IAreaObjectServices::SendContainerSetItem(int32_t containerId, const CResRef& item, const uint16_t charges[3],
                                               uint16_t wear, uint32_t flags, int16_t slot, uint8_t flag) {
  // Of the three charge counts only the first reaches the recorded line; all three go into the
  // item made below.
  Record("container-set-item " + Name(item) + Fmt(" %lld slot %lld flag %lld", charges[0], slot, flag));
  // The message runs here as well as on the other machines: the item goes
  // into the slot (0x7FFF appends); an empty item empties the slot.
  CAreaObject* obj = vortan::ResolveObject(containerId);
  // The id may no longer resolve, or may belong to another kind of object. The type test is what
  // makes the static_cast below valid.
  if (obj == nullptr || obj->GetObjectType() != CAreaObject::kTypeContainer) return;
  auto* container = static_cast<CGameContainer*>(obj);
  if (!item.IsValid()) {
    // Emptying a slot never grows the list: with three items slot 2 is cleared, while slot 3 or a
    // negative slot is ignored.
    if (slot >= 0 && size_t(slot) < container->m_items.size()) container->SetItem(slot, nullptr);
    return;
  }
  // Appending means writing at the index one past the last item: with three items 0x7FFF becomes
  // 3. The size is capped before it is narrowed, so the index cannot wrap to a negative int16_t.
  const int16_t index = slot == 0x7FFF ? int16_t(std::min<size_t>(container->m_items.size(), 0x7FFF)) : slot;
  container->SetItem(index, new CItemInstance(item, charges[0], charges[1], charges[2], wear, flags));
}
void IAreaObjectServices::SendContainerUpdate(int32_t containerId) {
  Record("container-update");
  Post(containerId, std::make_unique<CNetMessageContainerUpdate>(containerId));
}
void IAreaObjectServices::NotifyContainerChanged(int32_t containerId, int32_t index, bool second) {
  // Index 2 with the second notice reads "container-changed 2 notice". The host is then called
  // directly, without a message through the object's queue.
  Record(Fmt("container-changed %lld", index) + (second ? " notice" : ""));
  vortan::GetAppHost().OnContainerChanged(containerId, index, second);
}
bool IAreaObjectServices::HighlightRequested() {
  const vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  // With no world screen the key counts as not held.
  return world != nullptr && world->m_nHighlightRequest > 0;
}
bool IAreaObjectServices::ShowRegions() { return vortan::RegionsShown(); }
bool IAreaObjectServices::UseSpriteOutlines() { return GetOptionInt("Graphics", "Use Sprite Outlines", 0) != 0; }
void IAreaObjectServices::DisplayText(const CString& line) { Record("line " + std::string(static_cast<const char*>(line))); }
void IAreaObjectServices::DisplayTextColored(const CString& text, uint32_t colour1, uint32_t colour2) {
  Record("message " + std::string(static_cast<const char*>(text)) + Fmt(" 0x%llX 0x%llX", colour1, colour2));
}
// Stands in for the text with its number in decimal, so strref 0x1F4 gives "<500>".
CString IAreaObjectServices::LookupText(uint32_t strref) { return CString(Fmt("<%lld>", strref).c_str()); }
CActiveEffect* IAreaObjectServices::LoadEffectResource(const CResRef& name) {
  Record("load-effect " + Name(name));
  CEffectRef ref(name);
  return ref.CreateEffect();
}
void IAreaObjectServices::CastSpellMessage(int32_t casterId, const CResRef& spell, int32_t targetId) {
  (void)casterId, (void)targetId;
  Record("cast-message " + Name(spell));
}
void IAreaObjectServices::QueueSpellAction(int32_t casterId, uint16_t action, const CResRef& spell, int32_t targetId,
                                           const CPoint& target) {
  (void)casterId, (void)targetId, (void)target;
  Record(Fmt("spell-action %lld ", action) + Name(spell));
}
void IAreaObjectServices::CastSpellAtPoint(int32_t casterId, const CResRef& spell, const CPoint& from,
                                           const CPoint& to) {
  (void)casterId, (void)from;
  Record("cast-at-point " + Name(spell) + Fmt(" %lld %lld", to.x, to.y));
}
void IAreaObjectServices::SummonCreaturesFromTable(CActiveEffect& effect, CScriptedObject& object) {
  Record("summon-from-table " + Name(effect.m_resource));
  vortan::SummonCreaturesFromTable(effect, object);
}
void IAreaObjectServices::CreateCreatureAt(CActiveEffect& effect, CScriptedObject& object, const CPoint& at) {
  Record("create-creature " + Name(effect.m_resource) + Fmt(" %lld %lld", at.x, at.y));
  vortan::CreateSummonedCreatureAt(effect, object, at);
}
void IAreaObjectServices::SendAreaEffectMessage(const CResRef& area, const CResRef& resource) {
  Record("area-effect " + Name(area) + " " + Name(resource));
}
namespace {
// The floating texts' font, or null while there is no "FLOATTXT" TrueType
// resource (the measures then fall back).
CVidFont* FloatFont() {
  // One font is shared by all the measures and drawing. It is kept even when it has no TrueType
  // face, and the face is asked for again on each call, so callers must handle null every time.
  static CVidFont* font = nullptr;
  if (font == nullptr) {
    font = new CVidFont;
    font->SetResRef(CResRef("FLOATTXT"));
  }
  return font->TrueTypeFont() != nullptr ? font : nullptr;
}
}  // namespace

int32_t IAreaObjectServices::FloatingTextLineHeight() {
  if (CVidFont* font = FloatFont()) return font->GetLineHeight();
  return 14;
}

int32_t IAreaObjectServices::MeasureFloatingText(const CString& text, int32_t limit, int32_t& height) {
  if (CVidFont* font = FloatFont()) {
    // A negative limit counts as 0, and the width never exceeds the limit: a text 260 wide within
    // 200 answers 200.
    const int32_t width = std::min(font->GetStringWidth(text, std::max(limit, 0)), std::max(limit, 0));
    // The height depends on the width just found. When that is 0, as with a limit of 0, the text
    // is laid out at the limit or at least 1 pixel, so the font is never given a zero width.
    height = font->GetTextHeight(text, width > 0 ? width : std::max(limit, 1));
    return width;
  }
  // Without the font: 8 pixels a character, one line per line break.
  int32_t lines = 1, longest = 0, run = 0;
  // "ab", a line break and "cdef" give two lines and a longest run of 4: 32 wide and 28 high at 14
  // a line. Nothing wraps, so a limit of 20 cuts the width to 20 and leaves the height at 28. An
  // empty text is still one line high.
  for (const char* c = text; *c != 0; ++c) {
    if (*c == '\n') {
      ++lines;
      run = 0;
    } else {
      // The longest run is updated at each character, so a last line without a line break counts
      // too.
      longest = std::max(longest, ++run);
    }
  }
  height = lines * FloatingTextLineHeight();
  return std::min(longest * 8, std::max(limit, 0));
}
void IAreaObjectServices::DrawFloatingText(const CString& text, const CRect& screen, uint32_t colour) {
  if (CVidFont* font = FloatFont()) {
    font->SetColor(colour);
    // The font takes a corner and a size, so the edges are turned into a width and height: left
    // 100 and right 180 give 80.
    font->RenderText(text, screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top, screen, 0, 0,
                     true, false);
  }
  // Reached with or without the font, so a drawn text is recorded as well.
  Record("draw-text " + std::string(static_cast<const char*>(text)) +
         Fmt(" %lld %lld %lld %lld 0x%llX", screen.left, screen.top, screen.right, screen.bottom, colour));
}
void IAreaObjectServices::TriggerObjectsInSight(CGameArea* area, const CPoint& p, uint16_t trigger, int32_t objectId) {
  (void)area, (void)p;
  Record(Fmt("trigger-in-sight 0x%llX object %lld", trigger, objectId));
}
bool IAreaObjectServices::IsPartyOrControlled(int32_t creatureId) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return false;
  // The portrait order serves as the party list; an id that is not in it answers false.
  for (int32_t id : game->m_portraitOrder)
    if (id == creatureId) return true;
  return false;
}
CPoint& IAreaObjectServices::RememberedPosition(int32_t creatureId) {
  // Inserts only when the creature has no entry, so a stored position survives later calls. The
  // caller updates it through the reference, which stays valid while other creatures are added,
  // since map nodes do not move.
  return m_remembered.try_emplace(creatureId, CPoint(-1, -1)).first->second;
}

CActiveEffect* vortan::LoadNestedEffect(IAreaObjectServices& services, const CActiveEffect& outer, int nesting) {
  // Tested before loading, so a refused effect allocates nothing. With the limit at 8, nesting 7
  // still loads and 8 does not; the limit holds only if callers raise `nesting` at each level.
  if (outer.m_param1 != 0 || nesting >= kMaxNestedEffects) return nullptr;
  CActiveEffect* inner = services.LoadEffectResource(outer.m_resource);
  if (inner == nullptr) return nullptr;
  // From here the inner effect acts for the same source and at the same points as the outer one.
  // Fields not copied keep what its own resource gave them.
  inner->m_sourceId = outer.m_sourceId;
  inner->m_creatorId = outer.m_creatorId;
  inner->m_sourcePoint = outer.m_sourcePoint;
  inner->m_targetPoint = outer.m_targetPoint;
  inner->m_timing = outer.m_timing;
  inner->m_duration = outer.m_duration;
  return inner;
}

bool vortan::ClickLockableWithCursor(CAreaObject& object, IAreaObjectServices& s, uint8_t cursor, const CPoint& point,
                                     bool canPickLock, bool locked, bool trapDetected) {
  // Orders name the object as their target, so the point is the "none" value (-1, -1).
  const CPoint none(-1, -1);
  switch (cursor) {
    case 12:
      if (canPickLock) {
        s.AddActionToMembers(148, object.m_id, none);
        return true;
      }
      // The qualified call runs the base class's click. A virtual call would go to the object's
      // own override, which could lead straight back here.
      object.CAreaObject::OnLeftButtonClick(point);
      return false;
    case 18:
    case 40:
    case 255: object.CAreaObject::OnLeftButtonClick(point); return false;
    // The one case whose answer comes from the services: true only when the targeting took.
    case 20: return s.ApplyTargetingToObject(object.m_id);
    case 36:
      // The trap goes before the lock: an object that is locked and has a found trap gets action
      // 28 only, and the lock's action 145 waits for a click made once `trapDetected` is false.
      // `canPickLock` plays no part with this cursor.
      if (trapDetected) {
        s.AddActionToMembers(28, object.m_id, none);
        return true;
      }
      if (locked) {
        s.AddActionToMembers(145, object.m_id, none);
        return true;
      }
      object.CAreaObject::OnLeftButtonClick(point);
      return false;
    // Other cursor values give no order and do not run the base click either.
    default: return false;
  }
}
