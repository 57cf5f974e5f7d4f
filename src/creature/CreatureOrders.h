// What group orders and selection ask of a creature: facing, load, its action queue, voice and markers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ai/CScript.h"
#include "framework/core/CResRef.h"
#include "framework/core/Geometry.h"

class CGameSprite;
class CAreaSearchMap;

// The creature's side of selection and group orders: its facing, load
// state, personal space, the action queue and the flags an order sets, the
// command voice and feedback, the formation marker and its search-map
// footprint. The creature's own mouse and selection work replaces the
// recording stand-in (CRecordingCreatureOrders) by installing itself; the
// queue operations of both are the creature's own queue and current action.
class ICreatureOrders {
 public:
  // The creature's chosen ability as targeting reads it.
  struct ChosenAbility {
    int16_t kind = 0;
    int16_t number1 = 0;
    int16_t number2 = 0;
    CResRef resource;
  };
  virtual ~ICreatureOrders() = default;
  virtual uint8_t GetFacing(const CGameSprite& c) const = 0;
  // 0 free, 1 burdened (feedback 14, goes on), 2 overloaded (feedback 15).
  virtual int16_t GetLoadState(const CGameSprite& c) const = 0;
  virtual int32_t GetPersonalSpace(const CGameSprite& c) const = 0;
  // The id of the current action; -1 without one.
  virtual int32_t GetCurrentActionId(const CGameSprite& c) const = 0;
  virtual void InsertActionAtFront(CGameSprite& c, const CScriptAction& a) = 0;
  virtual void AppendAction(CGameSprite& c, const CScriptAction& a) = 0;
  // The current action's record and the one at the head of the queue;
  // false (out unchanged) when there is none.
  virtual bool GetCurrentAction(const CGameSprite& c, CScriptAction& out) const = 0;
  virtual bool GetQueueHead(const CGameSprite& c, CScriptAction& out) const = 0;
  // Takes the head of the queue off and makes it the current action; false
  // when the queue is empty.
  virtual bool TakeNextAction(CGameSprite& c) = 0;
  // Empties the queue and drops the current action.
  virtual void ClearActions(CGameSprite& c) = 0;
  // Removes the queued actions whose flag word lacks bit 0 (the mark an
  // appended travel action carries); the marked ones and the current
  // action stay.
  virtual void ClearUnmarkedActions(CGameSprite& c) = 0;
  virtual void ClearPath(CGameSprite& c) = 0;
  virtual void SetInterruptRequest(CGameSprite& c) = 0;
  virtual void SetCommandPause(CGameSprite& c, int32_t pause) = 0;
  virtual void SetTravelRegion(CGameSprite& c, int32_t region) = 0;
  virtual void SetPlayerCommand(CGameSprite& c, uint8_t flag) = 0;
  virtual void PlaySoundSetEvent(CGameSprite& c, int32_t event) = 0;
  virtual void ShowFeedback(CGameSprite& c, int32_t feedback) = 0;
  // The formation preview marker; (-1, -1) and off clears it.
  virtual void SetFormationMarker(CGameSprite& c, const CPoint& p, bool on) = 0;
  virtual void RemoveFromSearchMap(CGameSprite& c) = 0;
  virtual void AddToSearchMap(CGameSprite& c) = 0;
  virtual void SetSelected(CGameSprite& c, bool on) = 0;
  virtual ChosenAbility GetChosenAbility(const CGameSprite& c) const = 0;
  // The picked targets move into the creature's own target lists.
  virtual void SetAbilityTargets(CGameSprite& c, const std::vector<CPoint>& points,
                                 const std::vector<int32_t>& objects) = 0;
  // Kind 5: the spell is cast at once at the point or on the object.
  virtual void CastAtOnce(CGameSprite& c, const CResRef& spell, const CPoint& point, int32_t objectId) = 0;
  virtual void ClearSpellSlot(CGameSprite& c) = 0;
};

// The recording stand-in: every creature's order state but its actions kept
// by object ID, readable by tests and the automation mode. The queue
// operations go to the creature's own queue and current action.
class CRecordingCreatureOrders : public ICreatureOrders {
 public:
  struct State {
    uint8_t facing = 0;
    int16_t loadState = 0;
    int32_t personalSpace = 3;
    bool interrupt = false;
    int32_t commandPause = 0;
    int32_t travelRegion = -1;
    uint8_t playerCommand = 0;
    std::vector<int32_t> voices;
    std::vector<int32_t> feedback;
    CPoint marker{-1, -1};
    bool markerOn = false;
    int32_t pathClears = 0;
    int32_t footprintsOff = 0;
    bool selected = false;
    ChosenAbility ability;
    std::vector<CPoint> targetPoints;
    std::vector<int32_t> targetObjects;
    int32_t castsAtOnce = 0;
    int32_t spellSlot = 0;
  };
  State& Of(const CGameSprite& c);
  State& OfId(int32_t id) { return states_[id]; }
  void Reset() { states_.clear(); }

  uint8_t GetFacing(const CGameSprite& c) const override;
  int16_t GetLoadState(const CGameSprite& c) const override;
  int32_t GetPersonalSpace(const CGameSprite& c) const override;
  int32_t GetCurrentActionId(const CGameSprite& c) const override;
  void InsertActionAtFront(CGameSprite& c, const CScriptAction& a) override;
  void AppendAction(CGameSprite& c, const CScriptAction& a) override;
  bool GetCurrentAction(const CGameSprite& c, CScriptAction& out) const override;
  bool GetQueueHead(const CGameSprite& c, CScriptAction& out) const override;
  bool TakeNextAction(CGameSprite& c) override;
  void ClearActions(CGameSprite& c) override;
  void ClearUnmarkedActions(CGameSprite& c) override;
  void ClearPath(CGameSprite& c) override { ++Of(c).pathClears; }
  void SetInterruptRequest(CGameSprite& c) override { Of(c).interrupt = true; }
  void SetCommandPause(CGameSprite& c, int32_t pause) override { Of(c).commandPause = pause; }
  void SetTravelRegion(CGameSprite& c, int32_t region) override { Of(c).travelRegion = region; }
  void SetPlayerCommand(CGameSprite& c, uint8_t flag) override { Of(c).playerCommand = flag; }
  // Recorded, then spoken by the creature (its sound set).
  void PlaySoundSetEvent(CGameSprite& c, int32_t event) override;
  void ShowFeedback(CGameSprite& c, int32_t feedback) override { Of(c).feedback.push_back(feedback); }
  void SetFormationMarker(CGameSprite& c, const CPoint& p, bool on) override;
  void RemoveFromSearchMap(CGameSprite& c) override { ++Of(c).footprintsOff; }
  void AddToSearchMap(CGameSprite& c) override { --Of(c).footprintsOff; }
  // Recorded, then the creature's own Select or Deselect.
  void SetSelected(CGameSprite& c, bool on) override;
  ChosenAbility GetChosenAbility(const CGameSprite& c) const override;
  // Recorded, then the creature's extra target and point lists.
  void SetAbilityTargets(CGameSprite& c, const std::vector<CPoint>& points,
                         const std::vector<int32_t>& objects) override;
  // Recorded, then cast on the object (when it resolves) or at the point.
  void CastAtOnce(CGameSprite& c, const CResRef& spell, const CPoint& point, int32_t objectId) override;
  void ClearSpellSlot(CGameSprite& c) override { Of(c).spellSlot = -1; }

 private:
  mutable std::map<int32_t, State> states_;
};

namespace vortan {

// The installed creature orders; the process's recording stand-in when
// none is installed.
ICreatureOrders& CreatureOrders();
CRecordingCreatureOrders& RecordingCreatureOrders();
// Null puts the recording stand-in back.
void SetCreatureOrders(ICreatureOrders* orders);

}  // namespace vortan
