// The game messages the area objects send (doors, containers, regions, sounds, texts, shakes, visual effects), as plain records.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "net/NetMessages.h"

// Each message carries the fields its sender fills; the queue routes it by
// its category (see net/messages). The wire layouts and runs of the door,
// container, region, lock and highlight messages live with the area
// objects (area/objects/AreaObjectMessageRuns.cpp), since net does not see
// them.

// A door's state after a local open, close or trap change.
class CNetMessageDoorState : public CGameMessage<19, 4> {
 public:
  CNetMessageDoorState() = default;
  CNetMessageDoorState(int32_t door, uint8_t open, uint32_t flags, uint16_t trapped, uint16_t detected)
      : CGameMessage(door, door),
        m_door(door), m_open(open), m_flags(flags), m_trapped(trapped), m_detected(detected) {}
  // Target reference (gives up when unknown), u8 open, u32 flags, u16
  // trapped, u16 trap detected.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  // The door takes the open state, then the whole flags word and both trap
  // words.
  void Run() override;
  int32_t m_door = 0;
  uint8_t m_open = 0;
  uint32_t m_flags = 0;
  uint16_t m_trapped = 0, m_detected = 0;
};

class CNetMessageDoorToggle : public CGameMessage<18, 1> {
 public:
  CNetMessageDoorToggle() = default;
  CNetMessageDoorToggle(int32_t door, int32_t actor, uint8_t open)
      : CGameMessage(actor, door),
        m_door(door), m_actor(actor), m_open(open) {}
  // The door's and the opener's references ((0, -1) when unknown), u8 the
  // wanted state (1 open).
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  // Opens or closes the door for the opener where the door is controlled;
  // a door already in the wanted state, or an opener this machine does not
  // know, is left alone.
  void Run() override;
  int32_t m_door = 0, m_actor = 0;
  uint8_t m_open = 0;
};
using CNetMessageSetDoorOpen = CNetMessageDoorToggle;

// A door's or a container's flags word.
class CNetMessageSetLockFlags : public CGameMessage<63, 1> {
 public:
  CNetMessageSetLockFlags() = default;
  CNetMessageSetLockFlags(int32_t object, uint32_t flags)
      : CGameMessage(object, object),
        m_object(object), m_flags(flags) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  // A door or a container takes the flags and announces its whole state
  // (the door-state or container-state message) from this machine.
  void Run() override;
  int32_t m_object = 0;
  uint32_t m_flags = 0;
};
using CNetMessageSetObjectFlags = CNetMessageSetLockFlags;

class CNetMessageSetHighlightTimer : public CGameMessage<42, 5> {
 public:
  CNetMessageSetHighlightTimer() = default;
  CNetMessageSetHighlightTimer(int32_t object, int16_t countdown)
      : CGameMessage(object, object),
        m_target(object), m_caller(object), m_countdown(countdown) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  // A door, a container or a trigger region takes the countdown under the
  // object services' received-highlight guard, so it posts nothing back.
  void Run() override;
  int32_t m_target = 0, m_caller = 0;
  int16_t m_countdown = 0;
};
using CNetMessageHighlightTimer = CNetMessageSetHighlightTimer;

// A script trigger for a target: the trigger's id and first number, the
// object it names (its ID, -1 for anyone), and who sent it. Running it
// raises the trigger on the target through the receiver the game installs
// (net does not know scripted objects); without one it does nothing.
class CNetMessageAddTrigger : public CGameMessage<52, 1> {
 public:
  CNetMessageAddTrigger() = default;
  using Receiver = void (*)(const CNetMessageAddTrigger& message);
  CNetMessageAddTrigger(int32_t target, int32_t source, int16_t trigger, int32_t number, int32_t object)
      : CGameMessage(source, target),
        m_target(target), m_source(source), m_trigger(trigger), m_number(number), m_object(object) {}
  CNetMessageAddTrigger(int32_t target, int32_t source, int16_t trigger, int32_t number, int32_t object,
                        const CString& string1)
      : CNetMessageAddTrigger(target, source, trigger, number, object) {
    m_string1 = string1;
  }
  // The target (required) and the trigger record: u16 id, u32 number, the
  // object's specifier record, u32 flags, u32 second and third numbers and
  // two strings (the flags, the two numbers and the second string are sent
  // as 0 and empty: the message keeps none of them).
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override {
    if (Installed() != nullptr) Installed()(*this);
  }
  static Receiver& Installed() {
    static Receiver receiver = nullptr;
    return receiver;
  }
  int32_t m_target = -1, m_source = -1;
  int16_t m_trigger = 0;
  int32_t m_number = 0;
  int32_t m_object = -1;
  CString m_string1;  // the trigger's first string (an item's name, say)
};

// A script level of an object changed: the other machines load the same
// script by its name (empty: the level is emptied).
class CNetMessageSetScript : public CGameMessage<122, 3> {
 public:
  CNetMessageSetScript() = default;
  CNetMessageSetScript(int32_t target, int32_t source, const CResRef& script, int16_t level)
      : CGameMessage(source, target),
        m_target(target), m_source(source), m_script(script), m_level(level) {}
  // The target (required), the raw script name, the u16 level.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  // A scripted target loads the script into that level (the old one of the
  // level goes; a level without a slot changes nothing); the script
  // engine's run (ai/ScriptMessageLayouts.cpp).
  void Run() override;
  int32_t m_target = -1, m_source = -1;
  CResRef m_script;
  int16_t m_level = 0;
};

// A creature's reaction base is renewed (posted to the object itself).
class CNetMessageSetReputationReaction : public CGameMessage<44, 1> {
 public:
  CNetMessageSetReputationReaction() = default;
  using Receiver = void (*)(const CNetMessageSetReputationReaction& message);
  CNetMessageSetReputationReaction(int32_t target, int32_t source, uint16_t value)
      : CGameMessage(source, target),
        m_target(target), m_source(source), m_value(value) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override {
    if (Installed() != nullptr) Installed()(*this);
  }
  static Receiver& Installed() {
    static Receiver receiver = nullptr;
    return receiver;
  }
  int32_t m_target = 0, m_source = 0;
  uint16_t m_value = 0;
};
using CNetMessageSetReactionBase = CNetMessageSetReputationReaction;

// A sound at an object. The sender plays its own copy unless the play-here
// flag is set, so without it the message has no run on this machine.
class CNetMessagePlaySound : public CGameMessage<33, 4> {
 public:
  CNetMessagePlaySound() = default;
  CNetMessagePlaySound(const CResRef& sound, int32_t object, int32_t channel)
      : CGameMessage(object, object),
        m_sound(sound), m_target(object), m_caller(object), m_channel(channel) {}
  // Played on the posting machine as well (4) or only on the others (5).
  int32_t GetCategory() const override { return m_bPlayHere != 0 ? 4 : 5; }
  // Target reference ((0, -1) when unknown), the sound's name text, the
  // channel byte and the second byte.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  // At the object on its channel in the object's area; for an object not
  // known here, unpositioned on channel 14 of the current area.
  void Run() override;
  CResRef m_sound;
  int32_t m_target = -1, m_caller = -1;
  int32_t m_channel = 14;
  uint8_t m_second = 1;
  uint8_t m_bPlayHere = 0;
};

// A line of the speaker's name and a talk-table text, each in its colour,
// with the text's sound and a floating text over the target. The runs of
// the text messages belong to the game, which installs them with the game
// object (game/TextMessageRuns.cpp); without them this run only writes the
// line to the world screen's message box.
class CNetMessageDisplayTextRef : public CGameMessage<17, 4> {
 public:
  CNetMessageDisplayTextRef() = default;
  using Receiver = void (*)(const CNetMessageDisplayTextRef& message);
  CNetMessageDisplayTextRef(uint32_t speaker, uint32_t text, uint32_t speakerColour, uint32_t textColour,
                            int32_t speakerObject, int32_t target)
      : CGameMessage(speakerObject, target),
        m_speaker(speaker), m_text(text), m_speakerColour(speakerColour), m_textColour(textColour),
        m_speakerObject(speakerObject), m_target(target) {}
  // The table's order: the marker, then caller and target.
  CNetMessageDisplayTextRef(uint32_t speaker, uint32_t text, uint32_t speakerColour, uint32_t textColour,
                            int32_t marker, int32_t caller, int32_t target)
      : CNetMessageDisplayTextRef(speaker, text, speakerColour, textColour, caller, target) {
    m_marker = marker;
  }
  // Target reference ((0, -1) when unknown), the name and text strrefs, the
  // two colours, the marker, then the window argument, the floating mode,
  // the sound flag and the dialog flag.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  static Receiver& Installed() {
    static Receiver receiver = nullptr;
    return receiver;
  }
  uint32_t m_speaker = 0, m_text = 0;
  uint32_t m_speakerColour = 0, m_textColour = 0;
  int32_t m_speakerObject = 0, m_target = 0;
  int32_t m_marker = -1;
  uint8_t m_windowArg = 0;
  // 0 the message box only, 1 a floating text over the target and a line,
  // 2 the floating text only.
  uint8_t m_mode = 0;
  // The text's sound is played with it.
  uint8_t m_bSound = 1;
  // The line is shown while this machine's player is in a dialog too.
  uint8_t m_bDialog = 0;
};

// A talk-table text floated over an object at a point (an area script
// runner's texts stand at the point itself). Its run is the game's.
class CNetMessageFloatingTextRef : public CGameMessage<135, 4> {
 public:
  CNetMessageFloatingTextRef() = default;
  using Receiver = void (*)(const CNetMessageFloatingTextRef& message);
  CNetMessageFloatingTextRef(uint32_t text, uint32_t colour, int32_t object, bool overObject)
      : CGameMessage(object, object), m_text(text), m_colour(colour), m_target(object),
        m_bOverObject(overObject) {}
  // Target reference ((0, -1) when unknown), u32 text strref, u32 colour,
  // u32 x, u32 y.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override {
    if (Installed() != nullptr) Installed()(*this);
  }
  static Receiver& Installed() {
    static Receiver receiver = nullptr;
    return receiver;
  }
  uint32_t m_text = 0;
  uint32_t m_colour = 0;  // carried, not drawn
  int32_t m_target = -1;
  // The poster's wish (not sent): over the object rather than at a point.
  bool m_bOverObject = false;
  CPoint m_point{-1, -1};
};
using CNetMessageDisplayTextRefAtObject = CNetMessageFloatingTextRef;

class CNetMessageUseItemCharges : public CGameMessage<88, 1> {
 public:
  CNetMessageUseItemCharges() = default;
  CNetMessageUseItemCharges(int32_t target, int32_t caller, int16_t slot, int16_t count, uint16_t ability = 0)
      : CGameMessage(caller, target),
        m_target(target), m_caller(caller), m_slot(slot), m_count(count), m_ability(ability) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  // Takes the charges from the slot's item (never below 0), then the
  // creature states its equipment.
  void Run() override;
  int32_t m_target = 0, m_caller = 0;
  int16_t m_slot = 0, m_count = 0;
  uint16_t m_ability = 0;
};
using CNetMessageUseUpItem = CNetMessageUseItemCharges;

// An item into a container's slot (0x7FFF appends): the item's resource,
// its charges and flags.
class CNetMessageContainerSetItem : public CGameMessage<12, 1> {
 public:
  CNetMessageContainerSetItem() = default;
  static constexpr int16_t kAppend = 0x7FFF;
  CNetMessageContainerSetItem(int32_t container, const CResRef& item, const uint16_t charges[3], uint32_t itemFlags,
                              int16_t slot, uint8_t flag)
      : CGameMessage(container, container),
        m_container(container), m_item(item), m_itemFlags(itemFlags), m_slot(slot), m_flag(flag) {
    for (int i = 0; i < 3; ++i) m_charges[i] = charges != nullptr ? charges[i] : 0;
  }
  // Target reference (gives up when unknown), u16 slot, u8 compact flag,
  // the item record (an empty name: no item).
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  // The container's slot takes a new copy of the item (or is emptied); then
  // the container compacts (flag 1) or sends its whole list.
  void Run() override;
  int32_t m_container = 0;
  CResRef m_item;
  uint16_t m_charges[3] = {};
  uint32_t m_itemFlags = 0;
  int16_t m_slot = 0;
  uint8_t m_flag = 0;
  uint16_t m_wear = 0;
};

class CNetMessageContainerState : public CGameMessage<14, 4> {
 public:
  CNetMessageContainerState() = default;
  CNetMessageContainerState(int32_t container, uint32_t flags, uint16_t trapped, uint16_t detected)
      : CGameMessage(container, container),
        m_container(container), m_flags(flags), m_trapped(trapped), m_detected(detected) {}
  // Target reference (gives up when unknown), u32 flags, u16 trapped, u16
  // trap detected.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  // A known container takes the flags, then the trapped and detected words.
  void Run() override;
  int32_t m_container = 0;
  uint32_t m_flags = 0;
  uint16_t m_trapped = 0, m_detected = 0;
};

class CNetMessageRemoveItem : public CGameMessage<34, 1> {
 public:
  CNetMessageRemoveItem() = default;
  // The creature whose slot empties is the target; the second ID is the
  // caller (-1 from every poster).
  CNetMessageRemoveItem(int32_t creature, int32_t caller, int16_t slot)
      : CGameMessage(caller, creature),
        m_creature(creature), m_caller(caller), m_slot(slot) {}
  // Target reference (gives up when unknown), u16 slot.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  // Empties the creature's slot where the creature is controlled: the
  // receiver is the script actions' (installed by the game object); without
  // one it does nothing.
  using Receiver = void (*)(const CNetMessageRemoveItem& message);
  void Run() override {
    if (Installed() != nullptr) Installed()(*this);
  }
  static Receiver& Installed() {
    static Receiver receiver = nullptr;
    return receiver;
  }
  int32_t m_creature = 0, m_caller = 0;
  int16_t m_slot = 0;
};
using CNetMessageRemoveSlotItem = CNetMessageRemoveItem;

class CNetMessageRegionState : public CGameMessage<62, 4> {
 public:
  CNetMessageRegionState() = default;
  CNetMessageRegionState(int32_t region, uint32_t flags, uint16_t trapped, uint16_t detected)
      : CGameMessage(region, region),
        m_region(region), m_flags(flags), m_trapped(trapped), m_detected(detected) {}
  // Target reference (gives up when unknown), u32 flags, then the detected
  // word before the trapped one (the region's second trap word first).
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  // A known trigger region takes the flags and both trap words.
  void Run() override;
  int32_t m_region = 0;
  uint32_t m_flags = 0;
  uint16_t m_trapped = 0, m_detected = 0;
};

// A shake of the current area's view: duration in ticks (its speed: the
// offsets fall by 1/duration of themselves each step), amplitude (signed
// bytes on the wire, times 1024 in the view), and whether it is forced.
class CNetMessageScrollView : public CGameMessage<89, 4> {
 public:
  CNetMessageScrollView() = default;
  CNetMessageScrollView(int32_t target, int32_t caller, uint16_t duration, int16_t x, int16_t y, uint8_t forced)
      : CGameMessage(caller, target),
        m_target(target), m_caller(caller), m_duration(duration), m_amplitudeX(x), m_amplitudeY(y),
        m_forced(forced) {}
  // u16 duration, i8 x, i8 y, u8 forced; no reference.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  // Shakes the view of the area being shown through the receiver the game
  // installs (net does not know the views); an unforced shake leaves a
  // shake that is already running alone. Without one it does nothing.
  using Receiver = void (*)(const CNetMessageScrollView& message);
  void Run() override {
    if (Installed() != nullptr) Installed()(*this);
  }
  static Receiver& Installed() {
    static Receiver receiver = nullptr;
    return receiver;
  }
  int32_t m_target = -1, m_caller = -1;
  uint16_t m_duration = 0;
  int16_t m_amplitudeX = 0, m_amplitudeY = 0;
  uint8_t m_forced = 0;
};
using CNetMessageScreenShake = CNetMessageScrollView;

// A visual effect for the other players: made on the named area there.
class CNetMessageCreateVisualEffect : public CGameMessage<86, 3> {
 public:
  CNetMessageCreateVisualEffect() = default;
  CNetMessageCreateVisualEffect(const CResRef& effect, const CResRef& area, int32_t x, int32_t y, int32_t targetX,
                                int32_t targetY, int16_t z, int32_t source, int32_t target)
      : CGameMessage(source, target),
        m_effect(effect), m_area(area), m_x(x), m_y(y), m_targetX(targetX), m_targetY(targetY), m_z(z),
        m_source(source), m_target(target) {}
  // Target reference ((0, -1) when gone), the effect's and the area's names
  // as texts, i32 x, y, second x, second y, u16 value.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  CResRef m_effect, m_area;
  int32_t m_x = 0, m_y = 0, m_targetX = 0, m_targetY = 0;
  int16_t m_z = 0;
  int32_t m_source = -1, m_target = -1;
  // The script actions' flag word (0x20: made by a script).
  uint32_t m_flags = 0;
};

// Removing a creature's visual child by name is the detach message of
// game/EffectNetMessages.h (alias CNetMessageRemoveVisualEffect, in
// area/effects/EffectMessages.h).
