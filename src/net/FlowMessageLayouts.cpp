// The wire forms of the game-flow messages: the cut-scene mode, the screen fade, the view's shake and the save.
#include "game/MessagePayload.h"
#include "net/AreaObjectMessages.h"
#include "net/messages/PendingMessages.h"

using vortan::payload::Reader;
using vortan::payload::Writer;

void CNetMessageCutsceneMode::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  Writer w;
  // The payload was cleared first, so an unresolved target leaves it empty rather than half
  // written.
  if (!w.Reference(m_targetId)) return;
  w.U8(m_flag);
  payload = w.Take();
}

bool CNetMessageCutsceneMode::Unmarshal(std::span<const uint8_t> packet) {
  // The run serves the whole game: the reference is skipped, not looked up.
  Reader r(packet);
  // These eight bytes must still be consumed, or the flag would be read from the reference.
  uint8_t reference[8] = {};
  return r.Bytes(reference, sizeof reference) && r.U8(m_flag) && r.AtEnd();
}

void CNetMessageScreenFade::Marshal(std::vector<uint8_t>& payload) const {
  Writer w;
  w.U8(m_direction);
  w.U8(m_x);
  w.U8(m_y);
  w.U8(m_number);
  payload = w.Take();
}

// Reads in the order Marshal writes; a short packet or trailing bytes fail.
bool CNetMessageScreenFade::Unmarshal(std::span<const uint8_t> packet) {
  Reader r(packet);
  return r.U8(m_direction) && r.U8(m_x) && r.U8(m_y) && r.U8(m_number) && r.AtEnd();
}

void CNetMessageScrollView::Marshal(std::vector<uint8_t>& payload) const {
  Writer w;
  w.U16(m_duration);
  // Each amplitude travels as one signed byte, so it must lie in -128 to 127: -3 goes out as 253
  // and Unmarshal's int8_t cast turns it back into -3.
  w.U8(uint8_t(int8_t(m_amplitudeX)));
  w.U8(uint8_t(int8_t(m_amplitudeY)));
  w.U8(m_forced);
  payload = w.Take();
}

bool CNetMessageScrollView::Unmarshal(std::span<const uint8_t> packet) {
  Reader r(packet);
  uint8_t x = 0, y = 0;
  if (!r.U16(m_duration) || !r.U8(x) || !r.U8(y) || !r.U8(m_forced) || !r.AtEnd()) return false;
  m_amplitudeX = int8_t(x);
  m_amplitudeY = int8_t(y);
  // Neither id is on the wire, so both are set to -1 instead of keeping old values.
  m_target = m_caller = -1;
  return true;
}

void CNetMessageSaveGame::Marshal(std::vector<uint8_t>& payload) const {
  Writer w;
  w.U8(m_slot);
  payload = w.Take();
}

bool CNetMessageSaveGame::Unmarshal(std::span<const uint8_t> packet) {
  Reader r(packet);
  return r.U8(m_slot) && r.AtEnd();
}
