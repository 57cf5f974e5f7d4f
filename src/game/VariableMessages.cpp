// The set-variable and variable-record messages: the set-variable wire form, and both runs on the table their scope names.
#include <strings.h>
#include <cstring>

#include <memory>
#include <string>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/AchievementReport.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "game/MessagePayload.h"
#include "game/ObjectRegistrySeam.h"
#include "game/VariableRecordMessage.h"
#include "net/NetMessageSetVariable.h"

namespace {

// Carries variable changes between machines: Marshal writes a message's fields, Unmarshal reads
// them back in the same order, and Run applies them to the table that ScopeTable finds. One
// message sets or adds to an integer value, the other stores a whole record. Run does nothing when
// the scope leads to no table, for instance because the creature is gone or the area is not
// loaded.
bool Is(const std::string& scope, const char* name) { return strcasecmp(scope.c_str(), name) == 0; }

// The table a scope names, in any letter case: "GLOBAL" the game's,
// "LOCALS" the target creature's, "MYAREA" the target's area's, any other
// name the loaded area of that name. Null when there is none.
CGameVariableTable* ScopeTable(const std::string& scope, int32_t targetId) {
  CMerGame* game = vortan::GetGame();
  if (Is(scope, "GLOBAL")) return game != nullptr ? &game->m_variables : nullptr;
  if (Is(scope, "LOCALS")) {
    CGameSprite* creature = vortan::ResolveCreature(targetId);
    if (creature == nullptr) return nullptr;
    // A creature gets its local table on first use, so a message can set a local on one that has
    // had none.
    if (!creature->m_pLocalVariables) creature->m_pLocalVariables = std::make_unique<CGameVariableTable>(32);
    return creature->m_pLocalVariables.get();
  }
  if (game == nullptr) return nullptr;
  CResRef areaName(scope.c_str());
  if (Is(scope, "MYAREA")) {
    const CAreaObject* target = vortan::ResolveObject(targetId);
    if (target == nullptr || target->m_pArea == nullptr) return nullptr;
    // The target's area is turned into its name, so this case goes through the same loaded-area
    // lookup as a scope that names an area.
    areaName = target->m_pArea->m_resRef;
  }
  CGameArea* area = game->GetLoadedArea(areaName);
  return area != nullptr ? &area->m_variables : nullptr;
}

}  // namespace

void CNetMessageSetVariable::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  vortan::payload::Writer w;
  // The payload was cleared first, so a target that cannot be referenced leaves it empty instead
  // of half written.
  if (!w.Reference(m_targetId)) return;
  w.StringText(CString(m_name.c_str()));
  w.StringText(CString(m_scope.c_str()));
  w.I32(m_value);
  w.U8(m_flag);
  payload = w.Take();
}

bool CNetMessageSetVariable::Unmarshal(std::span<const uint8_t> packet) {
  vortan::payload::Reader in(packet);
  int32_t target = -1;
  CString name, scope;
  // The order must match Marshal. The value and flag are read straight into the members, while
  // names and IDs are assigned only after the whole read succeeds.
  if (!in.Optional(target) || !in.StringText(name) || !in.StringText(scope) || !in.I32(m_value) || !in.U8(m_flag))
    return false;
  m_name = name.GetString();
  m_scope = scope.GetString();
  m_targetId = m_target = target;
  // The caller is not part of the wire form, so the receiver marks it as none with -1.
  m_callerId = m_source = -1;
  return true;
}

void CNetMessageSetVariable::Run() {
  CGameVariableTable* table = ScopeTable(m_scope, m_targetId);
  if (table == nullptr) return;
  CGameVariable* found = table->FindVariable(m_name);
  if (found == nullptr) {
    // Adding to a missing variable makes it with the added value.
    CGameVariable record;
    record.SetName(m_name);
    record.m_intValue = m_value;
    table->SetVariable(record);
    return;
  }
  CMerGame* game = vortan::GetGame();
  // Only a global that already existed gets this far, and its achievement is looked up before the
  // value changes. An empty ID or "NONE" means there is nothing to report.
  if (Is(m_scope, "GLOBAL") && game != nullptr) {
    CString id;
    game->m_rules.GetAchievementId(id, CString(m_name.c_str()));
    vortan::LogInfo("sAchieveID=%s,m_sGlobalName=%s,m_nValue=%d", id.GetString(), m_name.c_str(), int(m_value));
    if (!id.IsEmpty() && id != "NONE") vortan::ReportAchievement(m_name.c_str());
  }
  // Flag 1 adds and other flags replace: with 5 stored and 3 sent, the result is 8 or 3. The sum
  // is done unsigned because signed overflow is undefined in C++; 2147483647 plus 1 becomes
  // -2147483648.
  if (m_flag == 1)  // wraps like the 32-bit value it is
    found->m_intValue = int32_t(uint32_t(found->m_intValue) + uint32_t(m_value));
  else
    found->m_intValue = m_value;
}

void CNetMessageSetVariableRecord::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  vortan::payload::Writer w;
  if (!w.Reference(m_targetId)) return;
  w.StringText(CString(m_scope.c_str()));
  const CGameVariable& v = m_record;
  // The name arrays go out at their full size without a length, so both ends must agree on the
  // size of m_name and m_name2.
  w.Bytes(v.m_name, sizeof v.m_name);
  w.U16(v.m_type);
  w.U16(v.m_reference);
  w.U32(v.m_dwValue);
  w.I32(v.m_intValue);
  uint64_t bits = 0;
  static_assert(sizeof bits == sizeof v.m_floatValue);
  // The floating-point value travels as its raw bits, low half first, so it arrives exactly. As an
  // IEEE double, 1.0 is sent as 0 and then 0x3FF00000.
  std::memcpy(&bits, &v.m_floatValue, sizeof bits);
  w.U32(uint32_t(bits));
  w.U32(uint32_t(bits >> 32));
  w.Bytes(v.m_name2, sizeof v.m_name2);
  payload = w.Take();
}

bool CNetMessageSetVariableRecord::Unmarshal(std::span<const uint8_t> packet) {
  vortan::payload::Reader in(packet);
  int32_t target = -1;
  CString scope;
  CGameVariable v;
  uint32_t lo = 0, hi = 0;
  if (!in.Optional(target) || !in.StringText(scope) || !in.Bytes(v.m_name, sizeof v.m_name) || !in.U16(v.m_type) ||
      !in.U16(v.m_reference) || !in.U32(v.m_dwValue) || !in.I32(v.m_intValue) || !in.U32(lo) || !in.U32(hi) ||
      !in.Bytes(v.m_name2, sizeof v.m_name2))
    return false;
  // Each half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  const uint64_t bits = uint64_t(lo) | (uint64_t(hi) << 32);
  std::memcpy(&v.m_floatValue, &bits, sizeof bits);
  m_scope = scope.GetString();
  // The record is filled in a local and stored only now, so a short packet leaves the message's
  // own record untouched.
  m_record = v;
  m_targetId = target;
  m_callerId = -1;
  return true;
}

void CNetMessageSetVariableRecord::Run() {
  CGameVariableTable* table = ScopeTable(m_scope, m_targetId);
  if (table == nullptr) return;
  CGameVariable record = m_record;
  table->SetVariable(record);
}
