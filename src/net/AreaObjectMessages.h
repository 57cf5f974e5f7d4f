// The game messages the area objects send (doors, containers, regions, sounds, texts, shakes, visual effects), as plain records.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "net/NetMessages.h"

// Each message carries the fields its sender fills; the queue keeps it and
// delivers it by its category. The wire layouts belong to the multiplayer
// subsystem; the messages with a receiver run here, the others are records
// that tests read. Categories: 1 runs here
// and goes to the other players, 3 and 5 go to the other players only.
namespace vortan::netmsg {
inline constexpr char kAreaObjectKind = 'A';
inline constexpr int32_t kRunAndSend = 1, kSendOnlyRunThere = 3, kSendOnly = 5;
}  // namespace vortan::netmsg

// A door's state after a local open, close or trap change.
class CNetMessageDoorState : public CLandedNetMessage {
 public:
  static constexpr uint8_t kSubtype = 17;
  CNetMessageDoorState(int32_t door, uint8_t open, uint32_t flags, uint16_t trapped, uint16_t detected)
      : CLandedNetMessage(vortan::netmsg::kAreaObjectKind, kSubtype, vortan::netmsg::kSendOnly),
        m_door(door), m_open(open), m_flags(flags), m_trapped(trapped), m_detected(detected) {}
  int32_t m_door;
  uint8_t m_open;
  uint32_t m_flags;
  uint16_t m_trapped, m_detected;
};

class CNetMessageSetDoorOpen : public CLandedNetMessage {
 public:
  static constexpr uint8_t kSubtype = 18;
  CNetMessageSetDoorOpen(int32_t door, int32_t actor, uint8_t open)
      : CLandedNetMessage(vortan::netmsg::kAreaObjectKind, kSubtype, vortan::netmsg::kRunAndSend),
        m_door(door), m_actor(actor), m_open(open) {}
  int32_t m_door, m_actor;
  uint8_t m_open;
};

// A door's or a container's flags word.
class CNetMessageSetObjectFlags : public CLandedNetMessage {
 public:
  static constexpr uint8_t kSubtype = 63;
  CNetMessageSetObjectFlags(int32_t object, uint32_t flags)
      : CLandedNetMessage(vortan::netmsg::kAreaObjectKind, kSubtype, vortan::netmsg::kRunAndSend),
        m_object(object), m_flags(flags) {}
  int32_t m_object;
  uint32_t m_flags;
};

class CNetMessageHighlightTimer : public CLandedNetMessage {
 public:
  static constexpr uint8_t kSubtype = 42;
  CNetMessageHighlightTimer(int32_t object, int16_t countdown)
      : CLandedNetMessage(vortan::netmsg::kAreaObjectKind, kSubtype, vortan::netmsg::kSendOnly),
        m_target(object), m_caller(object), m_countdown(countdown) {}
  int32_t m_target, m_caller;
  int16_t m_countdown;
};

// A script trigger for a target: the trigger's id and first number, the
// object it names (its ID, -1 for anyone), and who sent it. Running it
// raises the trigger on the target through the receiver the game installs
// (net does not know scripted objects); without one it does nothing.
class CNetMessageAddTrigger : public CLandedNetMessage {
 public:
  static constexpr uint8_t kSubtype = 52;
  using Receiver = void (*)(const CNetMessageAddTrigger& message);
  CNetMessageAddTrigger(int32_t target, int32_t source, int16_t trigger, int32_t number, int32_t object)
      : CLandedNetMessage(vortan::netmsg::kAreaObjectKind, kSubtype, vortan::netmsg::kRunAndSend),
        m_target(target), m_source(source), m_trigger(trigger), m_number(number), m_object(object) {}
  void Run() override {
    if (Installed() != nullptr) Installed()(*this);
  }
  static Receiver& Installed() {
    static Receiver receiver = nullptr;
    return receiver;
  }
  int32_t m_target, m_source;
  int16_t m_trigger;
  int32_t m_number;
  int32_t m_object;
};

// A script level of an object changed: the other machines load the same
// script by its name (empty: the level is emptied).
class CNetMessageSetScript : public CLandedNetMessage {
 public:
  static constexpr uint8_t kSubtype = 122;
  CNetMessageSetScript(int32_t target, int32_t source, const CResRef& script, int16_t level)
      : CLandedNetMessage(vortan::netmsg::kAreaObjectKind, kSubtype, vortan::netmsg::kSendOnlyRunThere),
        m_target(target), m_source(source), m_script(script), m_level(level) {}
  int32_t m_target, m_source;
  CResRef m_script;
  int16_t m_level;
};

// A creature's reaction base is renewed (posted to the object itself).
class CNetMessageSetReactionBase : public CLandedNetMessage {
 public:
  static constexpr uint8_t kSubtype = 44;
  using Receiver = void (*)(const CNetMessageSetReactionBase& message);
  CNetMessageSetReactionBase(int32_t target, int32_t source, uint8_t value)
      : CLandedNetMessage(vortan::netmsg::kAreaObjectKind, kSubtype, vortan::netmsg::kRunAndSend),
        m_target(target), m_source(source), m_value(value) {}
  void Run() override {
    if (Installed() != nullptr) Installed()(*this);
  }
  static Receiver& Installed() {
    static Receiver receiver = nullptr;
    return receiver;
  }
  int32_t m_target, m_source;
  uint8_t m_value;
};
using CNetMessageSetReputationReaction = CNetMessageSetReactionBase;

// A sound at an object for the other players only: the sender plays its
// own copy, so the message has no run on this machine.
class CNetMessagePlaySound : public CLandedNetMessage {
 public:
  static constexpr uint8_t kSubtype = 19;
  CNetMessagePlaySound(const CResRef& sound, int32_t object, int32_t channel)
      : CLandedNetMessage(vortan::netmsg::kAreaObjectKind, kSubtype, vortan::netmsg::kSendOnly),
        m_sound(sound), m_target(object), m_caller(object), m_channel(channel) {}
  CResRef m_sound;
  int32_t m_target, m_caller;
  int32_t m_channel;
};

// A line of the speaker's name and a talk-table text, each in its colour.
// Its run shows the line through the receiver the game installs.
class CNetMessageDisplayTextRef : public CLandedNetMessage {
 public:
  static constexpr uint8_t kSubtype = 69;
  using Receiver = void (*)(const CNetMessageDisplayTextRef& message);
  CNetMessageDisplayTextRef(uint32_t speaker, uint32_t text, uint32_t speakerColour, uint32_t textColour,
                            int32_t speakerObject, int32_t target, uint8_t subtype = kSubtype)
      : CLandedNetMessage(vortan::netmsg::kAreaObjectKind, subtype, vortan::netmsg::kRunAndSend),
        m_speaker(speaker), m_text(text), m_speakerColour(speakerColour), m_textColour(textColour),
        m_speakerObject(speakerObject), m_target(target) {}
  // Shows the line here: the speaker's name (none for -1) and the text,
  // both from the talk table, in the world screen's message box; a text
  // strref of -1, or one without text, shows nothing.
  void Run() override;
  uint32_t m_speaker, m_text;
  uint32_t m_speakerColour, m_textColour;
  int32_t m_speakerObject, m_target;
  int32_t m_marker = -1;
  // Shown in every interaction mode, the text's sound played, floated over
  // the target.
  uint8_t m_flags[3] = {};
};

// The same text, shown over the object when asked.
class CNetMessageDisplayTextRefAtObject : public CNetMessageDisplayTextRef {
 public:
  static constexpr uint8_t kSubtype = 70;
  CNetMessageDisplayTextRefAtObject(uint32_t text, uint32_t colour, int32_t object, bool overObject)
      : CNetMessageDisplayTextRef(0xFFFFFFFFu, text, colour, colour, object, object, kSubtype),
        m_bOverObject(overObject) {}
  // Shown over the object by the world screen's own run, not as a line.
  void Run() override {}
  bool m_bOverObject;
};

class CNetMessageUseUpItem : public CLandedNetMessage {
 public:
  static constexpr uint8_t kSubtype = 88;
  CNetMessageUseUpItem(int32_t target, int32_t caller, int16_t slot, int16_t count)
      : CLandedNetMessage(vortan::netmsg::kAreaObjectKind, kSubtype, vortan::netmsg::kRunAndSend),
        m_target(target), m_caller(caller), m_slot(slot), m_count(count) {}
  int32_t m_target, m_caller;
  int16_t m_slot, m_count;
};

// An item into a container's slot (0x7FFF appends): the item's resource,
// its charges and flags.
class CNetMessageContainerSetItem : public CLandedNetMessage {
 public:
  static constexpr uint8_t kSubtype = 14;
  static constexpr int16_t kAppend = 0x7FFF;
  CNetMessageContainerSetItem(int32_t container, const CResRef& item, const uint16_t charges[3], uint32_t itemFlags,
                              int16_t slot, uint8_t flag)
      : CLandedNetMessage(vortan::netmsg::kAreaObjectKind, kSubtype, vortan::netmsg::kRunAndSend),
        m_container(container), m_item(item), m_itemFlags(itemFlags), m_slot(slot), m_flag(flag) {
    for (int i = 0; i < 3; ++i) m_charges[i] = charges != nullptr ? charges[i] : 0;
  }
  int32_t m_container;
  CResRef m_item;
  uint16_t m_charges[3];
  uint32_t m_itemFlags;
  int16_t m_slot;
  uint8_t m_flag;
};

class CNetMessageContainerState : public CLandedNetMessage {
 public:
  static constexpr uint8_t kSubtype = 15;
  CNetMessageContainerState(int32_t container, uint32_t flags, uint16_t trapped, uint16_t detected)
      : CLandedNetMessage(vortan::netmsg::kAreaObjectKind, kSubtype, vortan::netmsg::kSendOnly),
        m_container(container), m_flags(flags), m_trapped(trapped), m_detected(detected) {}
  int32_t m_container;
  uint32_t m_flags;
  uint16_t m_trapped, m_detected;
};

class CNetMessageRemoveSlotItem : public CLandedNetMessage {
 public:
  static constexpr uint8_t kSubtype = 34;
  CNetMessageRemoveSlotItem(int32_t creature, int32_t container, int16_t slot)
      : CLandedNetMessage(vortan::netmsg::kAreaObjectKind, kSubtype, vortan::netmsg::kRunAndSend),
        m_creature(creature), m_container(container), m_slot(slot) {}
  int32_t m_creature, m_container;
  int16_t m_slot;
};

class CNetMessageRegionState : public CLandedNetMessage {
 public:
  static constexpr uint8_t kSubtype = 16;
  CNetMessageRegionState(int32_t region, uint32_t flags, uint16_t trapped, uint16_t detected)
      : CLandedNetMessage(vortan::netmsg::kAreaObjectKind, kSubtype, vortan::netmsg::kSendOnly),
        m_region(region), m_flags(flags), m_trapped(trapped), m_detected(detected) {}
  int32_t m_region;
  uint32_t m_flags;
  uint16_t m_trapped, m_detected;
};

// A shake of the current area's view: duration in ticks, amplitude in
// pixels, and whether it is forced.
class CNetMessageScreenShake : public CLandedNetMessage {
 public:
  static constexpr uint8_t kSubtype = 20;
  CNetMessageScreenShake(int32_t target, int32_t caller, uint16_t duration, int16_t x, int16_t y, uint8_t forced)
      : CLandedNetMessage(vortan::netmsg::kAreaObjectKind, kSubtype, vortan::netmsg::kRunAndSend),
        m_target(target), m_caller(caller), m_duration(duration), m_amplitudeX(x), m_amplitudeY(y),
        m_forced(forced) {}
  int32_t m_target, m_caller;
  uint16_t m_duration;
  int16_t m_amplitudeX, m_amplitudeY;
  uint8_t m_forced;
};

// A visual effect for the other players: made on the named area there.
class CNetMessageCreateVisualEffect : public CLandedNetMessage {
 public:
  static constexpr uint8_t kSubtype = 83;
  CNetMessageCreateVisualEffect(const CResRef& effect, const CResRef& area, int32_t x, int32_t y, int32_t targetX,
                                int32_t targetY, int16_t z, int32_t source, int32_t target)
      : CLandedNetMessage(vortan::netmsg::kAreaObjectKind, kSubtype, vortan::netmsg::kSendOnlyRunThere),
        m_effect(effect), m_area(area), m_x(x), m_y(y), m_targetX(targetX), m_targetY(targetY), m_z(z),
        m_source(source), m_target(target) {}
  CResRef m_effect, m_area;
  int32_t m_x, m_y, m_targetX, m_targetY;
  int16_t m_z;
  int32_t m_source, m_target;
};

class CNetMessageRemoveVisualEffect : public CLandedNetMessage {
 public:
  static constexpr uint8_t kSubtype = 84;
  CNetMessageRemoveVisualEffect(const CResRef& effect, int32_t originKind, int32_t child, int32_t target)
      : CLandedNetMessage(vortan::netmsg::kAreaObjectKind, kSubtype, vortan::netmsg::kSendOnly),
        m_effect(effect), m_originKind(originKind), m_child(child), m_target(target) {}
  CResRef m_effect;
  int32_t m_originKind, m_child, m_target;
};
