// IAreaObjectServices: what doors, trigger regions and tiled objects ask of the party, options, sound, messages and effects; a recording null form.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"

class CActiveEffect;
class CAreaObject;
class CGameArea;
class CScriptObjectSpec;
class CScriptedObject;

// The neighbours an area object reaches while it opens, fires a trap, shows
// a text or handles an effect: the party's items, the game options, the
// door's sound, the messages to the other players (sent to the object
// itself outside a session), the world screen's message box and the effect
// system's summoning and casting. The real services implement it as those
// subsystems land; this base answers "nobody carries anything, every option
// at its default", posts the door, region, lock, highlight and container
// messages through the object's queue and, with m_bRecord on, keeps one line
// per call so tests can compare what happened.
class IAreaObjectServices {
 public:
  virtual ~IAreaObjectServices() = default;

  // --- Options ("Game Options" unless said otherwise).
  virtual bool ExpireTrapHighlights() { return true; }
  virtual int32_t TutorialState() { return 0; }
  virtual bool ShowTriggersOnTab() { return true; }
  virtual bool DuplicateFloatingText() { return false; }
  virtual uint32_t EffectTextLevel() { return 0xFFFFFFFF; }
  virtual uint32_t AutoPauseState() { return 0; }

  // --- The party and the opener.
  virtual bool PartyHasItem(const CResRef& item);
  // A creature's inventory slot (or -1 inside one of its containers) that
  // holds the item; false when it holds none.
  virtual bool CreatureHoldsItem(int32_t creatureId, const CResRef& item, int32_t& slot);
  // Takes one item from the first party member that holds it.
  virtual bool TakePartyItem(const CResRef& item);
  // The selection group's leader can be ordered (the hit tests' gate).
  virtual bool GroupHasControllableLeader();
  virtual CPoint ListenerPosition() { return CPoint(0, 0); }
  // A script action for every member of the selection group, aimed at an
  // object (-1 none) or a point ((-1, -1) none).
  virtual void AddActionToMembers(uint16_t action, int32_t targetId, const CPoint& point);
  // The game's pending targeting applied to the object; true when it took.
  virtual bool ApplyTargetingToObject(int32_t objectId);

  // --- Messages (the session's queue; applied here outside a session).
  virtual void DisplayTextRefAtObject(int32_t target, int32_t second, int32_t speaker, uint32_t strref,
                                      uint32_t colour1, uint32_t colour2);
  virtual void DisplayTextRef(uint32_t strref, uint32_t colour);
  virtual void UseUpItem(int32_t slot, int32_t count, int32_t targetId, int32_t openerId);
  virtual void PlaySound(const CResRef& sound, int32_t channel, int32_t priority, const CPoint& at, int32_t z);
  virtual void SendDoorState(int32_t doorId, uint8_t open, uint32_t flags, uint16_t trapped, uint16_t detected);
  virtual void SendRegionState(int32_t regionId, uint32_t flags, uint16_t trapped, uint16_t detected);
  virtual void SendObjectFlags(int32_t objectId, uint32_t flags);
  virtual void SendSetDoorOpen(int32_t doorId, int32_t actorId, uint8_t open);
  virtual void SendHighlightTimer(int32_t objectId, int16_t value);
  // True while the application applies a message another player sent (the
  // received highlight countdown's run sets m_bApplyingHighlightTimer).
  virtual bool ApplyingReceivedMessage() { return m_bApplyingHighlightTimer; }
  virtual void AddTrigger(int32_t targetId, uint16_t trigger, const CScriptObjectSpec& object);
  virtual void SendScreenShake(int32_t objectId, uint16_t duration, const CPoint& amplitude, uint8_t forced);
  virtual void RequestPause(uint32_t strref, int32_t objectId);
  // Containers: state, an item for a slot (0x7FFF appends; the message
  // adds it where it runs, with its wear; an empty item empties the slot),
  // the whole item list, and the active screen's
  // notice that a container's contents changed (index -1: the whole list;
  // `second` the list's second notice without arguments).
  virtual void SendContainerState(int32_t containerId, uint32_t flags, uint16_t trapped, uint16_t detected);
  virtual void SendContainerSetItem(int32_t containerId, const CResRef& item, const uint16_t charges[3],
                                    uint16_t wear, uint32_t flags, int16_t slot, uint8_t flag);
  virtual void SendContainerUpdate(int32_t containerId);
  virtual void NotifyContainerChanged(int32_t containerId, int32_t index, bool second);
  // The world screen's highlight key is held; "Graphics" "Use Sprite Outlines".
  virtual bool HighlightRequested();
  virtual bool UseSpriteOutlines();
  // The game's show-regions toggle (info and travel regions outlined).
  virtual bool ShowRegions();

  // --- The world screen.
  virtual void DisplayText(const CString& line);
  virtual void DisplayTextColored(const CString& text, uint32_t colour1, uint32_t colour2);
  virtual CString LookupText(uint32_t strref);

  // --- Floating texts: the "FLOATTXT" font's measures and drawing. With
  // no such font resource the measures are 8 pixels a character and 14 a
  // line, and drawing is only noted.
  virtual int32_t FloatingTextLineHeight();
  // The width of the text laid out within `limit` pixels, and its height.
  virtual int32_t MeasureFloatingText(const CString& text, int32_t limit, int32_t& height);
  virtual int32_t ViewWidth(CGameArea* area) {
    (void)area;
    return 1024;
  }
  virtual void DrawFloatingText(const CString& text, const CRect& screen, uint32_t colour);
  // Every object within the region's sight gets the trigger.
  virtual void TriggerObjectsInSight(CGameArea* area, const CPoint& p, uint16_t trigger, int32_t objectId);
  // A party member or a creature the party controls.
  virtual bool IsPartyOrControlled(int32_t creatureId);
  // Passed over by the proximity test (action state 28 in a session).
  virtual bool SkipInProximity(int32_t creatureId) {
    (void)creatureId;
    return false;
  }
  // The creature's last position as the proximity tests remembered it
  // ((-1, -1) at first); the creature keeps it once it carries the field.
  virtual CPoint& RememberedPosition(int32_t creatureId);

  // --- Effects that doors and regions route.
  // A new effect built from the effect resource of that name (owned by the
  // caller), or null when there is none.
  virtual CActiveEffect* LoadEffectResource(const CResRef& name);
  virtual void CastSpellMessage(int32_t casterId, const CResRef& spell, int32_t targetId);
  virtual void QueueSpellAction(int32_t casterId, uint16_t action, const CResRef& spell, int32_t targetId,
                                const CPoint& target);
  virtual void CastSpellAtPoint(int32_t casterId, const CResRef& spell, const CPoint& from, const CPoint& to);
  // Opcode 127 handed to the object: creatures from the summoning table at
  // the effect's target point (the effect is consumed in place).
  virtual void SummonCreaturesFromTable(CActiveEffect& effect, CScriptedObject& object);
  // Opcode 67 handed to the object: the effect's creature at the open cell
  // nearest `at`, with its arrival visual.
  virtual void CreateCreatureAt(CActiveEffect& effect, CScriptedObject& object, const CPoint& at);
  virtual void SendAreaEffectMessage(const CResRef& area, const CResRef& resource);

  bool m_bRecord = false;
  bool m_bApplyingHighlightTimer = false;
  std::map<int32_t, CPoint> m_remembered;
  std::vector<std::string> m_events;

 protected:
  void Record(const std::string& line) {
    if (m_bRecord) m_events.push_back(line);
  }
};

namespace vortan {
IAreaObjectServices& AreaObjectServices();
// Null puts the stand-in back.
void SetAreaObjectServices(IAreaObjectServices* services);
// The show-regions toggle the world screen's hot key flips; the stand-in
// services answer it.
bool RegionsShown();
void SetRegionsShown(bool on);

// How deep opcode-177 effects may nest: an effect naming itself would
// otherwise recurse without end.
inline constexpr int kMaxNestedEffects = 8;
// The effect an opcode-177 effect names, loaded by its resource and given
// the outer effect's source, target, points, timing and duration (the caller
// owns it); null when the outer effect's first parameter is not 0, when
// `nesting` has reached the limit or when there is no such resource.
CActiveEffect* LoadNestedEffect(IAreaObjectServices& services, const CActiveEffect& outer, int nesting);

// A left click with the targeting cursor on a lockable, trappable object (a
// door or a container): 12 picks the lock when `canPickLock`, 36 disarms a
// found trap or else opens a lock, 20 applies the targeting; any other use
// clicks as a plain area object. Answers whether an order went out (the
// object then ends targeting).
bool ClickLockableWithCursor(CAreaObject& object, IAreaObjectServices& services, uint8_t cursor, const CPoint& point,
                             bool canPickLock, bool locked, bool trapDetected);
}  // namespace vortan
