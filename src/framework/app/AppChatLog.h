// The multiplayer chat log of the application: the last lines said, flushed into the world screen's chat.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/CString.h"

class CMultiplayerSession;
class CScreenWorld;

// The lines players said in a session, kept as sender and text so that the
// world screen can colour each by the sender's player slot. Only the last
// kMaxLines are kept; the counts of lines added and shown let each tick show
// only what arrived since the last one.
class CMultiplayerChatLog {
 public:
  static constexpr int32_t kMaxLines = 30;

  void AddLine(const CString& name, const CString& text);
  void Clear();
  // Appends the lines not shown yet, coloured, to the world screen's chat.
  void FlushToWorldScreen(const CMultiplayerSession& session, CScreenWorld& world);

  // The colour code of a player slot (-1: none).
  static const char* SlotColour(int32_t slot);

  std::vector<std::unique_ptr<CString>> m_names;
  std::vector<std::unique_ptr<CString>> m_texts;
  uint32_t m_nAdded = 0;
  uint32_t m_nShown = 0;
};
