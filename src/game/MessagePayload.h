// The wire pieces of game-message payloads: object references, counted texts, item, specifier and action records, the shared layouts.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "framework/core/ByteReader.h"
#include "framework/core/CResRef.h"
#include "framework/core/CString.h"

class CItemInstance;
class CScriptAction;
class CScriptObjectSpec;

namespace vortan::payload {

// Sizes of the fixed parts.
inline constexpr uint32_t kReferenceSize = 8;
inline constexpr uint32_t kSpecifierFixedSize = 22;  // plus the name's length
inline constexpr uint32_t kActionFixedSize = 92;     // plus the five texts' lengths
inline constexpr uint32_t kItemFixedSize = 13;       // plus the name's length
inline constexpr uint32_t kMaxResNameText = 8;
// Payloads start after the packet's marker, kind and subtype.
inline constexpr uint32_t kPacketHeader = 3;

// The pair that stands for "no object".
inline constexpr uint32_t kNoOwner = 0;
inline constexpr int32_t kNoRemote = -1;

// Writes the pieces of one payload. An object reference is looked up in the
// object registry: the owner player and remote ID of the object found. A
// giving-up writer answers false for an unknown object, and its caller
// sends nothing; the other form writes (0, -1).
class Writer {
 public:
  void Reserve(size_t n) { m_out.reserve(n); }
  bool Reference(int32_t objectId);  // false when unknown (nothing written)
  void ReferenceOrNone(int32_t objectId);
  void None() {
    m_out.u32le(kNoOwner);
    m_out.i32le(kNoRemote);
  }
  void U8(uint8_t v) { m_out.u8(v); }
  void U16(uint16_t v) { m_out.u16le(v); }
  void U32(uint32_t v) { m_out.u32le(v); }
  void I32(int32_t v) { m_out.i32le(v); }
  void Bytes(const void* p, size_t n) { m_out.bytes(p, n); }
  // u8 n, then the name's characters (at most 8), no terminator.
  void ResNameText(const CResRef& name);
  // u16 n, then the characters (cut at 65535).
  void StringText(const CString& text);
  // The eight bytes of the name as held.
  void RawResName(const CResRef& name);
  void Item(const CItemInstance& item);
  // The instance reference is written as (0, -1) when it is unknown.
  void Specifier(const CScriptObjectSpec& spec);
  void Action(const CScriptAction& action);
  size_t Size() const { return m_out.size(); }
  std::vector<uint8_t> Take() { return m_out.take(); }

 private:
  ByteWriter m_out;
};

// Reads the pieces of one payload, bounded by the received packet. Every
// read fails (sticky) past the end; a counted field running past the end
// and a resource-name text longer than 8 fail it too. Object references
// come in three forms: required (an unknown pair fails), optional (an
// unknown pair gives -1) and "none or known" ((0, -1) gives -1, any other
// unknown pair fails).
class Reader {
 public:
  // Over the whole packet, header included: reading starts at offset 3.
  explicit Reader(std::span<const uint8_t> packet);
  bool Ok() const { return m_ok && m_in.ok(); }
  bool AtEnd() const { return m_in.remaining() == 0; }
  size_t Remaining() const { return m_in.remaining(); }

  bool Required(int32_t& localId);
  bool Optional(int32_t& localId);
  bool NoneOrKnown(int32_t& localId);
  bool U8(uint8_t& v) { return Check(m_in.u8(v)); }
  bool U16(uint16_t& v) { return Check(m_in.u16le(v)); }
  bool U32(uint32_t& v) { return Check(m_in.u32le(v)); }
  bool I32(int32_t& v) { return Check(m_in.i32le(v)); }
  bool Bytes(void* out, size_t n) { return Check(m_in.bytes(out, n)); }
  bool ResNameText(CResRef& name);
  bool StringText(CString& text);
  bool RawResName(CResRef& name);
  bool Item(CItemInstance*& out);  // a new item the caller owns; null on failure
  bool Specifier(CScriptObjectSpec& spec);
  bool Action(CScriptAction& action);
  bool Fail() { return m_ok = false; }

 private:
  bool Check(bool r) {
    if (!r) m_ok = false;
    return Ok();
  }
  bool Pair(uint32_t& owner, int32_t& remote) { return U32(owner) && I32(remote); }

  ByteReader m_in;
  bool m_ok = true;
};

// The local ID of a pair through the game's remote-object map; false when
// the pair is unknown (or no game is there).
bool FindLocal(uint32_t owner, int32_t remote, int32_t& localId);

// The shared layouts. Each writer answers an empty payload when it gives
// up; `orNone` picks the (0, -1) form for the layouts where the class
// chooses. Each reader answers false when the payload is short, its counted
// fields run past the end, or (with `required`) the target is unknown.
enum class TargetRule { kRequired, kOptional };
std::vector<uint8_t> WriteRefOnly(int32_t target, bool orNone);
std::vector<uint8_t> WriteRefByte(int32_t target, uint8_t value, bool orNone);
std::vector<uint8_t> WriteRefWord(int32_t target, uint16_t value);
std::vector<uint8_t> WriteRefDword(int32_t target, uint32_t value);
std::vector<uint8_t> WriteRefDwordByte(int32_t target, uint32_t value, uint8_t value2);
std::vector<uint8_t> WriteRefTwoDwords(int32_t target, uint32_t first, uint32_t second);
std::vector<uint8_t> WriteRefResName(int32_t target, const CResRef& name);
std::vector<uint8_t> WriteRefStringRef(int32_t target, const CString& text, int32_t second);

bool ReadRefOnly(std::span<const uint8_t> packet, TargetRule rule, int32_t& target);
bool ReadRefByte(std::span<const uint8_t> packet, TargetRule rule, int32_t& target, uint8_t& value);
bool ReadRefWord(std::span<const uint8_t> packet, TargetRule rule, int32_t& target, uint16_t& value);
bool ReadRefDword(std::span<const uint8_t> packet, TargetRule rule, int32_t& target, uint32_t& value);
bool ReadRefDwordByte(std::span<const uint8_t> packet, TargetRule rule, int32_t& target, uint32_t& value,
                      uint8_t& value2);
bool ReadRefTwoDwords(std::span<const uint8_t> packet, TargetRule rule, int32_t& target, uint32_t& first,
                      uint32_t& second);
bool ReadRefResName(std::span<const uint8_t> packet, TargetRule rule, int32_t& target, CResRef& name);
// The second reference is "none or known".
bool ReadRefStringRef(std::span<const uint8_t> packet, TargetRule rule, int32_t& target, CString& text,
                      int32_t& second);

}  // namespace vortan::payload
