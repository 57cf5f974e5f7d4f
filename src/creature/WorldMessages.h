// What the creature core asks of the world screen: its message box lines, the current dialog session and the action bar's state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/CString.h"

class CGameSprite;

namespace vortan {

// The world screen's current dialog session as a creature's conversation
// break reads it: the dialog file's flags (0x1 hostile, 0x2 and 0x4 the
// other reactions) and its speaker's object ID.
struct WorldDialogSession {
  uint32_t flags = 0;
  int32_t speakerId = -1;
};

// The conversation in progress as the dialog engine answers it (false:
// none); the engine installs it when the game starts.
using RunningDialogQuery = bool (*)(WorldDialogSession& out);
inline RunningDialogQuery& RunningDialogQuerySlot() {
  static RunningDialogQuery query = nullptr;
  return query;
}

// The world screen's dialog start as the dialog engine does it until the
// world screen opens its own panel (false: no dialog opened).
using WorldDialogStarter = bool (*)(CGameSprite* playerCharacter, CGameSprite* other, uint8_t byOther,
                                    uint8_t alternate, const CString& name, int32_t sessionArg, int32_t talkerValue);
inline WorldDialogStarter& WorldDialogStarterSlot() {
  static WorldDialogStarter starter = nullptr;
  return starter;
}

// Header only, so the creature core reaches the world screen without
// linking the screens. Until the world screen installs itself this default
// keeps every line ("name: text", or the text alone), the session a caller
// sets, how often a dialog was ended, and the action bar's restores.
class IWorldMessages {
 public:
  virtual ~IWorldMessages() = default;
  virtual void DisplayText(const CString& name, const CString& text) { Keep(name, text); }
  // `flag` is 1 for a chosen reply whose talker another machine controls
  // (the message box takes it and draws the line alike).
  virtual void DisplayTextColored(const CString& name, const CString& text, uint32_t nameColour, uint32_t textColour,
                                  int32_t marker, int32_t flag = 0) {
    (void)nameColour, (void)textColour, (void)marker, (void)flag;
    Keep(name, text);
  }
  // The world screen keeps whether the reply last shown was chosen on
  // another machine (1) or here (0).
  virtual void SetReplyShownFromElsewhere(int32_t flag) { m_nReplyShownFromElsewhere = flag; }
  int32_t m_nReplyShownFromElsewhere = 0;
  // Null without a current session: a session a caller set, else the
  // dialog engine's conversation in progress.
  virtual const WorldDialogSession* CurrentDialog() const {
    if (m_bHasSession) return &m_session;
    RunningDialogQuery query = RunningDialogQuerySlot();
    return query != nullptr && query(m_running) ? &m_running : nullptr;
  }
  // Opens a dialog between a player character and another creature.
  virtual bool StartDialog(CGameSprite* playerCharacter, CGameSprite* other, uint8_t byOther, uint8_t alternate,
                           const CString& name, int32_t sessionArg, int32_t talkerValue) {
    ++m_nDialogsStarted;
    WorldDialogStarter starter = WorldDialogStarterSlot();
    return starter != nullptr &&
           starter(playerCharacter, other, byOther, alternate, name, sessionArg, talkerValue);
  }
  // The owners a conversation passed through keep their dialog mark until
  // it ends; the stand-in keeps their IDs.
  virtual void AddDialogParticipant(int32_t id) { m_dialogParticipants.push_back(id); }
  virtual void ReleaseDialogParticipants(int32_t keep) {
    (void)keep;
    m_dialogParticipants.clear();
  }
  virtual void EndDialog(int32_t a, int32_t b) {
    (void)a, (void)b;
    ++m_nDialogsEnded;
    m_bHasSession = false;
  }
  // The action bar goes back to the state it had before.
  virtual void RestorePreviousActionBarState() { ++m_nActionBarRestores; }
  // The dialog panel's portrait of the speaker; the stand-in keeps the name.
  virtual void SetDialogPortrait(const CString& portrait) { m_dialogPortrait = static_cast<const char*>(portrait); }
  std::string m_dialogPortrait;

  std::vector<std::string> m_lines;
  bool m_bHasSession = false;
  WorldDialogSession m_session;
  int32_t m_nDialogsEnded = 0;
  int32_t m_nDialogsStarted = 0;
  int32_t m_nActionBarRestores = 0;
  std::vector<int32_t> m_dialogParticipants;

 private:
  mutable WorldDialogSession m_running;
  void Keep(const CString& name, const CString& text) {
    std::string line = name.IsEmpty() ? std::string() : std::string(static_cast<const char*>(name)) + ": ";
    m_lines.push_back(line + static_cast<const char*>(text));
  }
};

namespace detail {
inline IWorldMessages*& WorldMessagesSlot() {
  static IWorldMessages* installed = nullptr;
  return installed;
}
}  // namespace detail

inline IWorldMessages& WorldMessages() {
  static IWorldMessages standIn;
  IWorldMessages* w = detail::WorldMessagesSlot();
  return w ? *w : standIn;
}
// Installs the world screen's side (null: back to the default); not owned.
inline void SetWorldMessages(IWorldMessages* messages) { detail::WorldMessagesSlot() = messages; }

}  // namespace vortan
