// CScriptedObject: the base of every area object that runs scripts (queue, triggers, timers, script slots, recorded objects).
#pragma once

#include <cstdint>
#include <memory>

#include "ai/CScript.h"
#include "area/AreaObject.h"
#include "audio/Sound.h"

class CActiveEffect;
class CProjectileBase;
class CSpellRef;
class CItemInstance;
struct CSpellCastModifiers;
struct CGameVariable;
class CGameSprite;
class CNetMessage;
class CNetMessageQueue;

// One script timer: the units left and the id the expiry trigger carries.
struct CScriptTimer {
  int32_t m_nRemaining = 0;
  uint8_t m_nId = 0;
};

// An area object that runs scripts: doors, containers, regions, creatures
// and the two script runners. It owns its seven script levels and the
// trigger-less slot, the queue of actions waiting to run and the current
// action, the pending event triggers and the script timers; it records the
// objects that event triggers name, which the object functions of the
// script language read. The per-update scheduling (when scripts are
// evaluated and actions run) drives all of it; the action handlers and the
// status triggers are their own files'.
class CScriptedObject : public CAreaObject {
 public:
  static constexpr int kRememberedObjects = 13;
  static constexpr int kScriptSlots = 8;
  // Slots 0..6 hold levels 0, 1, 2, 4, 5, 6, 7; slot 7 the script that is
  // evaluated without triggers.
  static constexpr int kTriggerlessSlot = 7;
  // Pending triggers kept per object: a pass that never queues a response
  // would otherwise collect every trigger raised on the object for the
  // whole game. The oldest goes first.
  static constexpr size_t kMaxPendingTriggers = 4096;
  // Event triggers this base raises or records.
  static constexpr uint16_t kTriggerAttacked = 0x0002, kTriggerHit = 0x0020, kTriggerTimerExpired = 0x0022,
                            kTriggerCreated = 0x0036;
  // Flag bits of a trigger record kept here: already recorded.
  static constexpr int32_t kTriggerRecorded = 0x4;
  // Action flag bit: handed over through another object's actor override.
  static constexpr int32_t kActionForwarded = 0x1;
  // Action status codes.
  static constexpr uint16_t kStatusDone = 0xFFFF, kStatusFailed = 0xFFFE, kStatusEnded = 0xFFFD,
                            kStatusRunning = 0, kStatusYielding = 1;

  explicit CScriptedObject(uint8_t type = kTypeAnyScripted);
  ~CScriptedObject() override;
  CScriptedObject(const CScriptedObject&) = delete;
  CScriptedObject& operator=(const CScriptedObject&) = delete;

  // The shared no-action record (id 0, match-all specifiers).
  static const CScriptAction& NoAction();
  // The slot of a script level; -1 for level 3 and levels outside 0..7.
  static int ScriptSlotOfLevel(int level);

  // --- Area-object operations the scripted object answers.
  // A scripted object allows a rest or a save (-1); creatures and other
  // kinds that may refuse answer for themselves.
  bool CanSaveGame(uint32_t& outStrref, uint8_t, uint8_t) override {
    outStrref = 0xFFFFFFFF;
    return true;
  }
  bool GetHoverText(uint32_t& outStrref, uint8_t forRest, uint8_t checkBattles) {
    return CanSaveGame(outStrref, forRest, checkBattles);
  }
  // The script timers lose ticks / 15 units; the floating text is
  // forgotten; the object stays.
  bool AdvanceTime(uint32_t ticks) override;
  // Off the area; then, unless it is the game script runner (which outlives
  // area changes), out of the registry and, when that worked, deleted. The
  // caller must not touch the object afterwards.
  void RemoveFromArea() override;

  // --- The scripted object's own operations, in the order of their slots.
  // Nonzero when the status trigger holds for this object: the base's
  // cases (ScriptedObjectTriggers.cpp) over 0x400A..0x410C; an id without a
  // case answers 0. The negation flag is the evaluator's.
  virtual int32_t EvaluateStatusTrigger(const CScriptTrigger& trigger);
  int32_t TestStatusTrigger(const CScriptTrigger& trigger) { return EvaluateStatusTrigger(trigger); }
  // Empties the queue; with keepForwarded only the actions handed over by
  // other objects stay, in their order. The running response is forgotten.
  virtual void ClearActions(int32_t keepForwarded);
  // Every object lookup reports its answer here (null: none).
  virtual void SetTargetMarker(CAreaObject* object) { (void)object; }
  virtual void InsertActionAtFront(const CScriptAction& action);
  // A plain scripted object carries no effects: the effect is deleted.
  virtual void TakeEffect(CActiveEffect* effect, uint8_t list, bool force, bool immediate);
  // Queue and triggers cleared, the no-action record current. The flag is
  // the creature's.
  virtual void StopAll(int32_t flag);
  virtual void RunCurrentAction();
  // Runs the current action's handler and stores (and answers) its status
  // (the base action table, ActionDispatch.cpp).
  virtual uint16_t DispatchAction();
  virtual void AppendAction(const CScriptAction& action);
  // One AI step.
  virtual void AIUpdate();
  virtual void SetCurrentAction(const CScriptAction& action);
  // Levels 0, 1, 2 go to slots 0..2 and 4..7 to slots 3..6 (the slot's
  // script deleted); level 3 and other levels change nothing. The object
  // owns the script from here on (null empties the slot). Outside a
  // session, or when this machine controls the object, the other machines
  // are told.
  virtual void SetScript(int16_t level, CScript* script);
  // Deletes the script held in the slot (0..7) and keeps the new one, with
  // nothing told to other machines (the area-script message's run).
  void ReplaceScript(int32_t slot, CScript* script) {
    if (slot < 0 || slot >= kScriptSlots) {
      delete script;
      return;
    }
    delete m_scripts[slot];
    m_scripts[slot] = script;
  }
  // Sight radius in pixels.
  virtual int16_t GetSightRadius() const { return int16_t(m_nSightRadius * 32); }
  // The radius units times "Game Options" "Visual Range" (32) or "Audible
  // Range" (48), read at every call.
  virtual int16_t GetVisualRange() const;
  virtual const uint8_t* GetVisibleTerrainTable() const { return kVisibleTerrainTable; }
  virtual const uint8_t* GetTerrainTable() const { return kTerrainTable; }
  // The nearest creature matching the specifier, resolved in this object's
  // context; none when it has the identity every plain area object starts
  // with. Answers 0.
  virtual int32_t GetSpecifiedCreature(const CScriptObjectSpec& spec, CGameSprite*& out);
  virtual int16_t GetAudibleRange() const;
  // Records the objects of the pending triggers not yet recorded.
  virtual void RecordTriggerObjects();
  // An auto-pause reason raised on the object (2 when it is attacked, 4
  // when it is hit); creatures answer it.
  virtual void OnAutoPause(uint32_t reason) { (void)reason; }
  void RequestAutoPause(uint32_t reason) { OnAutoPause(reason); }
  // The effects' name for the same notice: the event texts of an item
  // taken (1), low health (8), death (16) and a kill (32) are its reasons.
  void DisplayEventText(uint32_t kind) { OnAutoPause(kind); }
  virtual bool CanSeeInvisible() const { return true; }
  // The current action was replaced before it ended.
  virtual void OnActionInterrupted(const CScriptAction& action) { (void)action; }
  // Doors, containers and regions answer their bounding rectangle; other
  // kinds are never asked (false, out untouched).
  virtual bool GetBoundingRect(CRect& out) const {
    (void)out;
    return false;
  }

  // --- Scheduling (ScriptScheduling.cpp).
  void ProcessScripts(int32_t levelZeroOnly);
  void QueueResponse(const CScriptResponse& response, int32_t checkSame, int32_t clearFirst);
  CScriptAction& GetNextAction(CScriptAction& out);
  int32_t RunInstantActions();
  void SyncTriggerObjects();

  // --- Triggers and timers.
  // A copy joins the pending triggers and its object is recorded once.
  void AddTrigger(const CScriptTrigger& trigger);
  // Records the pending triggers' objects, then deletes them all.
  void ClearTriggers();
  // Every timer loses n units; one at 0 or below raises trigger 0x0022
  // with its id and goes.
  void UpdateTimers(int32_t n);

  // --- Lookups. Each reports its answer to SetTargetMarker.
  CAreaObject* FindObject(const CScriptObjectSpec& spec);
  CAreaObject* GetActionTarget();
  // Type 0 any object, 1 any scripted kind, else exactly that type.
  CAreaObject* GetObjectOfType(const CScriptObjectSpec& spec, uint8_t type);
  CAreaObject* GetActionTargetOfType(uint8_t type);

  // --- Variables by scope (ScriptedObjectTriggers.cpp).
  // The variable of a scope ("GLOBAL", "LOCALS" of a creature, "MYAREA" or
  // a loaded area's name; exact case) and name; null when the scope names
  // no table or the table has no such variable. The Ref form takes the
  // own area for "MYAREA" even when the game does not list it as loaded.
  CGameVariable* FindVariable(const CString& scope, const CString& name);
  CGameVariable* FindVariableRef(const CString& scope, const CString& name);

  // --- Reactions, spells, the party, keys.
  uint8_t GetReaction(const CGameSprite& creature) const;
  bool IsValidSpellTarget(const CResRef& spell, CAreaObject* object) const;
  // Hands a copy of the effect to every party member; the effect stays the
  // caller's.
  void GiveEffectToParty(const CActiveEffect& effect);
  bool UseKeyCharge(const CResRef& item, int16_t count, int16_t ability);

  // --- Casting (ScriptedObjectCasting.cpp). The ability the caster level
  // reaches (a creature's own level, 1 for other casters, scaled by the
  // modifiers) is launched at the target or point: its effects stamped and
  // handed out by target type, the projectile fired, feedback 5 and the
  // casting visuals for a creature, the spell-cast triggers raised. 0xFFFE
  // for no target (at an object), no spell, no ability, or out of range
  // with the range check on (a creature shows the strref when given).
  uint16_t CastSpellOnObject(const CResRef& spell, CAreaObject* target, bool checkRange, int32_t outOfRangeStrref,
                             const CSpellCastModifiers* modifiers, bool feedback, bool noVisuals);
  uint16_t CastSpellAtPoint(const CResRef& spell, const CPoint& point, bool checkRange, int32_t outOfRangeStrref,
                            const CSpellCastModifiers* modifiers, bool feedback, bool noVisuals);
  // One ability effect by its target type (owned from here): the caster,
  // the projectile, the party or groups of the area's objects; an effect
  // that reaches nobody (type 7 at a point, unknown types) is deleted.
  // With `screenCases` (the cast operation at an object), an effect meant
  // for the caster while the character record or character creation screen
  // is active takes hold at once, so those screens show it.
  void HandOutSpellEffect(CActiveEffect* effect, CProjectileBase* projectile, CAreaObject* target, bool atPoint,
                          const CSpellCastModifiers* modifiers, bool screenCases = false);
  // The spell-cast trigger to every object within hearing and the area's
  // script runner (and the game's when asked), the cast-on-me trigger to
  // the target when there is one.
  void RaiseSpellCastTriggers(CSpellRef& spell, CAreaObject* target, bool gameRunner);
  // --- Item use (ScriptedObjectCasting.cpp): one ability of a held item
  // released at an object or a point, the last step of a creature's item
  // use (the caller has chosen the item, walked, spent the charge). The
  // ability's projectile (type 1 for an unlimited range) carries or hands
  // out its stamped effects, marked by the item's identified bit, and is
  // launched. 0xFFFE for no target (at an object) or no such ability.
  uint16_t UseItemOnObject(CItemInstance& item, int32_t abilityIndex, CAreaObject* target);
  uint16_t UseItemAtPoint(CItemInstance& item, int32_t abilityIndex, const CPoint& point);
  // The release itself with the projectile type chosen by the caller (a
  // creature's item actions choose it by the ability's target kind); no
  // target means the point.
  uint16_t ReleaseItemAbility(CItemInstance& item, int32_t abilityIndex, CAreaObject* target, const CPoint& point,
                              uint16_t projectileType);
  // Actions 113, 181, 240 and 114, 337 (SpellActions.cpp).
  uint16_t CastSpellActionAtObject(CAreaObject* target);
  uint16_t CastSpellActionAtPoint();

  // The remembered object 1..13 in field order (the object functions 10,
  // 13, 8, 9, 11, 15, 16, 17, 18, 19, 20, 49 and 94); out-of-range numbers
  // give a scratch NOONE.
  CScriptObjectSpec& RememberedObject(int number);
  CScriptObjectSpec& SentObject(int number);

  // The message queue this object posts to (its area's, else the game's);
  // null drops the message.
  CNetMessageQueue* ObjectMessageQueue() const;
  void PostObjectMessage(std::unique_ptr<CNetMessage> message) const;

  static const uint8_t kVisibleTerrainTable[16];
  static const uint8_t kTerrainTable[16];

  CScriptObjectSpec m_recordedObject10;
  int32_t m_nLastTriggerValue = 0;
  CScriptObjectSpec m_recordedObject13;
  CScriptObjectSpec m_recordedObject8;
  CScriptObjectSpec m_recordedObject9;
  CScriptObjectSpec m_recordedObject11;
  CScriptObjectSpec m_recordedObject15;
  CScriptObjectSpec m_recordedObject16;
  CScriptObjectSpec m_recordedObject17;
  CScriptObjectSpec m_recordedObject18;
  CScriptObjectSpec m_recordedObject19;
  CScriptObjectSpec m_recordedObject20;
  CScriptObjectSpec m_recordedObject49;
  CScriptObjectSpec m_recordedObject94;
  CScriptObjectSpec m_sentObjects[kRememberedObjects];
  CScript* m_scripts[kScriptSlots] = {};  // owned
  vortan::ScriptList<CScriptAction> m_actionQueue;
  vortan::ScriptList<CScriptTrigger> m_pendingTriggers;
  uint32_t m_nUpdateCount = 0;
  uint32_t m_nUpdateCount2 = 0;
  vortan::ScriptList<CScriptTimer> m_timers;
  int16_t m_nRunningResponse = -1;
  int16_t m_nRunningBlock = -1;
  int16_t m_nRunningSlot = -1;
  int32_t m_bResponseQueued = 0;
  uint16_t m_nActionRunCount = 0;
  int32_t m_bAutoAttack = 0;
  CScriptAction m_curAction;
  uint32_t m_nScriptPassCount = 0;
  uint16_t m_nSkippedPasses = 0;
  int16_t m_nForcedPasses = 0;
  int32_t m_bCutsceneControlled = 0;
  int32_t m_bForcePass = 1;
  int32_t m_bPassRequested = 0;
  int32_t m_nRandom = 0;
  uint8_t m_nReactionBase = 10;
  uint16_t m_nActionStatus = kStatusDone;
  uint8_t m_nSightRadius = 14;
  int32_t m_nFloatingTextId = -1;
  int32_t m_bInDispatch = 0;
  int32_t m_bNewTrigger = 0;
  int32_t m_nForcedResponse = -1;
  int32_t m_bNotInterruptible = 0;
  int32_t m_bScriptsOff = 0;
  CSound m_sound;
  int32_t m_nSyncCount = 0;
  // Set once the pending triggers reached their cap (one log line).
  bool m_bTriggerCapLogged = false;

 private:
  // Step 2 of adding a trigger (and of recording a pending one): the
  // trigger's object by its id; `adding` makes the dead-attacker test and
  // the highlights of regions, doors and containers.
  void RecordTriggerObject(CScriptTrigger& trigger, bool adding);
  uint16_t CastSpell(const CResRef& spell, CAreaObject* target, const CPoint& point, bool checkRange,
                     int32_t outOfRangeStrref, const CSpellCastModifiers* modifiers, bool feedback, bool noVisuals);
};

// Door keys: some party member, in join order, holds the item in its
// inventory or inside a container item of it.
bool FindPartyMemberWithItem(const CResRef& item);

namespace vortan {
// The runs of the messages that raise a trigger on a scripted object and
// renew a creature's reaction base; the game installs them while it lives.
void InstallScriptMessageRuns();
void RemoveScriptMessageRuns();
// The runs of the scheduling's messages (forwarded actions, cut-scene
// control, pass requests, recorded objects); the game installs them.
void InstallSchedulingMessageRuns();
void RemoveSchedulingMessageRuns();
// The scheduling's log: one line for each script pass (run or skipped),
// each chosen response queued and each action's status after it ran (the
// no-action id left out). Off by default, so that play and tests do not
// flood the log; the automation mode's demo switches it on. Answers the
// setting before.
bool SetScriptPassLog(bool on);
bool ScriptPassLog();
// The status line of the action an object just ran, when the log is on;
// the creature's own action loop writes it too.
void LogActionStatus(const CScriptedObject& o);
}  // namespace vortan
