// The area, world-screen and world-map state messages: their wire layouts and their runs on this machine.
#include "game/AreaStateMessages.h"

#include <type_traits>

#include "ai/ScriptedObject.h"
#include "area/GameArea.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/MessagePayload.h"
#include "game/ObjectRegistrySeam.h"
#include "game/WorldScreenSeam.h"

using vortan::payload::Reader;
using vortan::payload::TargetRule;
using vortan::payload::Writer;

// Carries changes of area, world-screen and world-map state as payloads and applies them to this
// machine's game. The single-value messages share the wire code of one template and differ only in
// Run; the others lay out their own fields, which Marshal and Unmarshal must keep in the same
// order. Unmarshal fills locals first and assigns members once the whole read has succeeded, so a
// refused packet changes nothing in the message. Run finds its area, game or world screen at the
// time it is called, and skips the direct state change when that is absent.
template <uint8_t Subtype, typename Value>
void CNetMessageTargetValue<Subtype, Value>::Marshal(std::vector<uint8_t>& payload) const {
  // Chosen at compile time from Value. Any type other than uint8_t takes the dword path, so a new
  // value type needs its own branch unless it fits a dword.
  if constexpr (std::is_same_v<Value, uint8_t>)
    payload = vortan::payload::WriteRefByte(this->m_targetId, m_value, false);
  else
    payload = vortan::payload::WriteRefDword(this->m_targetId, m_value);
}

template <uint8_t Subtype, typename Value>
bool CNetMessageTargetValue<Subtype, Value>::Unmarshal(std::span<const uint8_t> packet) {
  int32_t target = -1;
  Value value = 0;
  bool ok = false;
  if constexpr (std::is_same_v<Value, uint8_t>)
    ok = vortan::payload::ReadRefByte(packet, TargetRule::kRequired, target, value);
  else
    ok = vortan::payload::ReadRefDword(packet, TargetRule::kRequired, target, value);
  if (!ok) return false;
  this->m_targetId = target, m_value = value;
  return true;
}

// The template's bodies live in this .cpp, so other sources can link only against the pairs listed
// here. A new subtype or value type needs its own line.
template class CNetMessageTargetValue<104, uint32_t>;
template class CNetMessageTargetValue<105, uint8_t>;
template class CNetMessageTargetValue<106, uint32_t>;
template class CNetMessageTargetValue<107, uint8_t>;
template class CNetMessageTargetValue<123, uint8_t>;

namespace {

// May be null, so the callers test the result before they write through it.
vortan::WorldScreenSeam* World() { return vortan::CurrentGameServices().world; }

// A count carried in 32 bits held to the countdown's signed range.
int32_t Countdown(uint32_t value) { return value > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(value); }

CGameArea* LoadedArea(const CResRef& name) {
  CMerGame* game = vortan::GetGame();
  return game != nullptr ? game->GetLoadedArea(name) : nullptr;
}

}  // namespace

void CNetMessageAreaCommentTimer::Run() {
  // Clamped rather than cast: 0xFFFFFFFF is stored as 2147483647, where a plain cast would give -1
  // and a countdown below zero.
  if (vortan::WorldScreenSeam* w = World()) w->m_nAreaCommentCounter = Countdown(m_value);
}

void CNetMessageAreaCommentBlock::Run() {
  if (vortan::WorldScreenSeam* w = World()) w->m_bAreaCommentBlock = m_value;
}

void CNetMessageSetWorldScreenCountdown::Run() {
  if (vortan::WorldScreenSeam* w = World()) w->m_nScriptHoldCountdown = Countdown(m_value);
}

void CNetMessageSetWorldScreenByte::Run() {
  if (vortan::WorldScreenSeam* w = World()) w->m_bScriptHoldFlag = m_value;
}

void CNetMessageCutsceneModeEx::Run() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  if (m_value == 0) {
    // Leaving acts only when this very mode is active, so a late or repeated 0 does not throw the
    // game out of some other mode.
    if (game->m_nInteractionMode == CMerGame::kModeCutscene2) game->SetInteractionMode(CMerGame::kModeNormal);
    return;
  }
  // Any non-zero value enters, not just 1.
  game->SetInteractionMode(CMerGame::kModeCutscene2);
  game->m_nCursorOverride = 4;
  // A missing visible area skips only this line; the mode, the cursor and the switch of screen do
  // not depend on it.
  if (CGameArea* visible = game->GetVisibleArea()) visible->m_nScrollDirection = 0;
  vortan::ScreenHooks(vortan::CurrentGameServices()).SwitchToWorldScreen();
}

void CNetMessageSetAreaScriptWord::Marshal(std::vector<uint8_t>& payload) const {
  Writer w;
  // The target must be writable even though Run works by area name alone, because the reader
  // refuses a packet without it.
  if (!w.Reference(m_targetId)) {
    payload.clear();
    return;
  }
  w.RawResName(m_area);
  w.U8(m_selector);
  w.U8(m_value);
  payload = w.Take();
}

bool CNetMessageSetAreaScriptWord::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t target = -1;
  CResRef area;
  uint8_t selector = 0, value = 0;
  if (!in.Required(target) || !in.RawResName(area) || !in.U8(selector) || !in.U8(value)) return false;
  m_targetId = target, m_area = area, m_selector = selector, m_value = value;
  return true;
}

void CNetMessageSetAreaScriptWord::Run() {
  // The selector becomes a bool here, so 2 picks the same chance as 1.
  if (CGameArea* area = LoadedArea(m_area)) area->SetRestEncounterChance(m_selector != 0, m_value);
}

void CNetMessageWorldMapTravel::Marshal(std::vector<uint8_t>& payload) const {
  Writer w;
  // No target is written, so reading this message leaves m_targetId as it was.
  w.RawResName(m_area);
  w.StringText(m_entry);
  payload = w.Take();
}

bool CNetMessageWorldMapTravel::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  CResRef area;
  CString entry;
  if (!in.RawResName(area) || !in.StringText(entry)) return false;
  m_area = area, m_entry = entry;
  return true;
}

void CNetMessageWorldMapTravel::Run() {
  vortan::ScreenHooks(vortan::CurrentGameServices()).SetTravelOverride(m_area, m_entry);
}

void CNetMessageSetAreaSong::Marshal(std::vector<uint8_t>& payload) const {
  Writer w;
  w.RawResName(m_area);
  w.U32(m_song);
  w.U8(m_type);
  payload = w.Take();
}

bool CNetMessageSetAreaSong::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  CResRef area;
  uint32_t song = 0;
  uint8_t type = 0;
  if (!in.RawResName(area) || !in.U32(song) || !in.U8(type)) return false;
  m_area = area, m_song = song, m_type = type;
  return true;
}

void CNetMessageSetAreaSong::Run() {
  // The song travels unsigned and is turned back into a signed number here: 0xFFFFFFFF arrives as
  // -1.
  if (CGameArea* area = LoadedArea(m_area)) area->SetSongForType(m_type, int32_t(m_song));
}

void CNetMessageAreaFlags::Marshal(std::vector<uint8_t>& payload) const {
  payload = vortan::payload::WriteRefDwordByte(m_targetId, m_bits, m_mode);
}

bool CNetMessageAreaFlags::Unmarshal(std::span<const uint8_t> packet) {
  int32_t target = -1;
  uint32_t bits = 0;
  uint8_t mode = 0;
  if (!vortan::payload::ReadRefDwordByte(packet, TargetRule::kRequired, target, bits, mode)) return false;
  m_targetId = target, m_bits = bits, m_mode = mode;
  return true;
}

void CNetMessageAreaFlags::Run() {
  CScriptedObject* target = vortan::ResolveScripted(m_targetId);
  // The target serves only to find its area, so an object that stands in none has no word to
  // change.
  if (target == nullptr || target->m_pArea == nullptr) return;
  uint32_t& word = target->m_pArea->m_nAreaStateWord;
  // With a word of 5 and bits of 3, mode 1 gives 7 and any other mode gives 4. Bits outside m_bits
  // keep their state either way.
  word = m_mode == 1 ? (word | m_bits) : (word & ~m_bits);
}

void CNetMessageSetVisibleAreaSong::Marshal(std::vector<uint8_t>& payload) const {
  Writer w;
  w.U32(m_mode);
  w.U8(m_type);
  // Eight zero bytes that close the payload. Unmarshal reads and drops the same number, so the two
  // sizes must change together or packets will be refused.
  static constexpr uint8_t kReserved[8] = {};
  w.Bytes(kReserved, sizeof kReserved);
  payload = w.Take();
}

bool CNetMessageSetVisibleAreaSong::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  uint32_t mode = 0;
  uint8_t type = 0;
  uint8_t reserved[8];
  // The reserved bytes must be present, but their values are not checked.
  if (!in.U32(mode) || !in.U8(type) || !in.Bytes(reserved, sizeof reserved)) return false;
  m_mode = mode, m_type = type;
  return true;
}

void CNetMessageSetVisibleAreaSong::Run() {
  CMerGame* game = vortan::GetGame();
  if (CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr) area->SetSong(m_type, int32_t(m_mode), 1);
}
