// The display-text messages: the wire form of the plain line, and their runs on this machine (the line into the world screen's message box).
#include "net/NetMessageDisplayText.h"

#include "game/MessagePayload.h"

#include "framework/core/AppHost.h"
#include "framework/core/CTalkTable.h"
#include "net/AreaObjectMessages.h"

// Turns text messages into payloads and back, and shows the lines on this machine. Each Unmarshal
// reads the fields in the order its Marshal wrote them and refuses leftover bytes, so the pairs
// must change together. The two Run methods hand the message to an installed receiver, or else
// send plain text to the world screen.
void CNetMessageDisplayText::Marshal(std::vector<uint8_t>& payload) const {
  vortan::payload::Writer w;
  w.ReferenceOrNone(m_targetId);
  w.StringText(CString(m_name.c_str()));
  w.StringText(CString(m_text.c_str()));
  w.U32(m_nameColour);
  w.U32(m_textColour);
  w.U32(uint32_t(m_speaker));
  for (uint8_t flag : m_flags) w.U8(flag);
  payload = w.Take();
}

bool CNetMessageDisplayText::Unmarshal(std::span<const uint8_t> packet) {
  vortan::payload::Reader r(packet);
  CString name, text;
  uint32_t marker = 0;
  // Numbers are read straight into the members, so a refused packet may leave some of them
  // changed, while the name and text keep their old values.
  if (!r.Optional(m_targetId) || !r.StringText(name) || !r.StringText(text) || !r.U32(m_nameColour) ||
      !r.U32(m_textColour) || !r.U32(marker) || !r.Bytes(m_flags, sizeof m_flags) || !r.AtEnd())
    return false;
  m_name = name.GetString();
  m_text = text.GetString();
  m_speaker = int32_t(marker);
  // m_target repeats the base class's m_targetId and must be kept equal to it by hand.
  m_target = m_targetId;
  // The caller does not travel, so a received message has none.
  m_caller = m_callerId = -1;
  return true;
}

void CNetMessageDisplayText::Run() {
  if (Installed() != nullptr) {
    Installed()(*this);
    return;
  }
  // This fallback uses only the name, the text and the dialog flag; colours, marker and target
  // have no effect.
  vortan::GetAppHost().DisplayWorldText(m_name.c_str(), m_text.c_str(), m_flags[kDialog]);
}

void CNetMessageDisplayTextRef::Marshal(std::vector<uint8_t>& payload) const {
  vortan::payload::Writer w;
  w.ReferenceOrNone(m_targetId);
  w.U32(m_speaker);
  w.U32(m_text);
  w.U32(m_speakerColour);
  w.U32(m_textColour);
  w.U32(uint32_t(m_marker));
  w.U8(m_windowArg);
  w.U8(m_mode);
  w.U8(m_bSound);
  w.U8(m_bDialog);
  payload = w.Take();
}

bool CNetMessageDisplayTextRef::Unmarshal(std::span<const uint8_t> packet) {
  vortan::payload::Reader r(packet);
  uint32_t marker = 0;
  if (!r.Optional(m_targetId) || !r.U32(m_speaker) || !r.U32(m_text) || !r.U32(m_speakerColour) ||
      !r.U32(m_textColour) || !r.U32(marker) || !r.U8(m_windowArg) || !r.U8(m_mode) || !r.U8(m_bSound) ||
      !r.U8(m_bDialog) || !r.AtEnd())
    return false;
  m_target = m_targetId;
  // Neither of these is in the payload.
  m_speakerObject = m_callerId = -1;
  m_marker = int32_t(marker);
  return true;
}

void CNetMessageFloatingTextRef::Marshal(std::vector<uint8_t>& payload) const {
  vortan::payload::Writer w;
  w.ReferenceOrNone(m_targetId);
  w.U32(m_text);
  w.U32(m_colour);
  w.U32(uint32_t(m_point.x));
  w.U32(uint32_t(m_point.y));
  payload = w.Take();
}

bool CNetMessageFloatingTextRef::Unmarshal(std::span<const uint8_t> packet) {
  vortan::payload::Reader r(packet);
  uint32_t x = 0, y = 0;
  if (!r.Optional(m_targetId) || !r.U32(m_text) || !r.U32(m_colour) || !r.U32(x) || !r.U32(y) || !r.AtEnd())
    return false;
  m_target = m_targetId;
  m_callerId = -1;
  // The casts bring negative coordinates back: -5 travels as 0xFFFFFFFB and returns as -5.
  m_point = CPoint(int32_t(x), int32_t(y));
  return true;
}

void CNetMessageDisplayTextRef::Run() {
  if (Installed() != nullptr) {
    Installed()(*this);
    return;
  }
  // 0xFFFFFFFF means no text, so nothing is shown.
  if (m_text == 0xFFFFFFFFu) return;
  CString text = ::GetStrrefText(m_text);
  text.TrimLeft();
  text.TrimRight();
  // Tested after trimming, so a line of blanks is dropped too.
  if (text.IsEmpty()) return;
  // A line without a speaker is still shown, with an empty name.
  const CString speaker = m_speaker == 0xFFFFFFFFu ? CString() : ::GetStrrefText(m_speaker);
  vortan::GetAppHost().DisplayWorldText(speaker.GetString(), text.GetString(), 0);
}
