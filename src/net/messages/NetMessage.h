// The base of every game message: its two object IDs and seven operations.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// One change of shared game state, made into an object. Game logic builds
// one and hands it to the message queue, which runs it here, sends it to the
// machine that controls its target, or broadcasts it; a received packet is
// rebuilt into one by the dispatcher and run there.
//
// Construction: a class takes its payload values, then the caller ID and the
// target ID (a few classes order them otherwise, see MessageFactory.h). A
// default-constructed message is the empty state the dispatcher creates
// before Unmarshal fills it: both IDs 0, every payload field zero or empty.
//
// The seven operations, in this order: the destructor (releases whatever
// the class still owns), the delivery category (1..6, see
// CNetMessageQueue), the kind letter, the subtype, Marshal, Unmarshal and
// Run. The base answers -1, 0xFF, 0xFF, an empty payload, failure, and runs
// nothing.
class CNetMessage {
 public:
  // Header of every game packet: marker, kind, subtype, then the payload.
  static constexpr uint8_t kMarker = 0xFF;
  static constexpr uint8_t kGameKind = 'C';
  static constexpr uint32_t kHeaderSize = 3;
  static constexpr uint32_t kMarkerOffset = 0;
  static constexpr uint32_t kKindOffset = 1;
  static constexpr uint32_t kSubtypeOffset = 2;

  CNetMessage() = default;
  CNetMessage(int32_t caller, int32_t target) : m_targetId(target), m_callerId(caller) {}
  CNetMessage(const CNetMessage&) = delete;
  CNetMessage& operator=(const CNetMessage&) = delete;

  virtual ~CNetMessage() = default;
  virtual int32_t GetCategory() const { return -1; }
  virtual uint8_t GetKind() const { return 0xFF; }
  virtual uint8_t GetSubtype() const { return 0xFF; }
  // The payload only (the sender adds the three header bytes). Left empty
  // when the class gives up (its target is gone): nothing is sent then.
  virtual void Marshal(std::vector<uint8_t>& payload) const { payload.clear(); }
  // Reads the fields from the whole packet, header included (the payload
  // starts at kHeaderSize). True only when every field was read and every
  // object the class needs was found; on false the message is not run.
  virtual bool Unmarshal(std::span<const uint8_t> packet) {
    (void)packet;
    return false;
  }
  // Applies the change on this machine, to the target as the object
  // registry holds it now.
  virtual void Run() {}

  int32_t m_targetId = 0;  // this machine's ID of the object changed; -1 none
  int32_t m_callerId = 0;  // on whose behalf; -1 none
};

// A class of the subtype table: kind 'C', one subtype and one category.
// The two classes whose category depends on their state override
// GetCategory themselves.
// A family of classes may share a base of its own below CNetMessage.
template <uint8_t Subtype, int32_t Category, class Base = CNetMessage>
class CGameMessage : public Base {
 public:
  static constexpr char kKind = 'C';
  static constexpr uint8_t kSubtype = Subtype;
  static constexpr int32_t kCategory = Category;
  using Base::Base;
  int32_t GetCategory() const override { return Category; }
  uint8_t GetKind() const override { return kKind; }
  uint8_t GetSubtype() const override { return Subtype; }
};
