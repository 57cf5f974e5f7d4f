// The program's start from the command line into a session: "+host" makes one, "+connect" joins one, over TCP/IP.
#pragma once

#include <cstdint>
#include <string>

#include "framework/app/Kestra.h"

class CMultiplayerSession;

namespace vortan {

// Runs a "+host" or "+connect" start once, one step per logic step, until
// this machine's player is in the session or the attempt failed. Hosting
// makes the session (named by the "+host" value) on the TCP/IP provider and
// its local player at once; connecting asks the host at "+connect"'s
// address (port 47630 unless one follows a ':') and makes the local player
// once the host's list has arrived. The player's name is "+name", else the
// "Player Name" option. Each outcome is a log line, and so is each change of
// the session's player list. The connection screen's own menus take this
// over once they exist; until then this is the program's one way in.
class CCommandLineStart {
 public:
  enum State : int32_t { kIdle = 0, kConnecting, kWaitingForList, kInSession, kFailed };

  // Takes the parsed command line; nothing happens without "+host" or
  // "+connect".
  void Begin(const GameCommandLine& line, const std::string& optionName);
  // One step; `session` is the application's.
  void Step(CMultiplayerSession& session);
  State GetState() const { return m_state; }

 private:
  bool SelectTcpIp(CMultiplayerSession& session);
  void Host(CMultiplayerSession& session);
  void Connect(CMultiplayerSession& session);
  void MakePlayer(CMultiplayerSession& session);
  void Fail(CMultiplayerSession& session, const char* why);
  void LogPlayers(const CMultiplayerSession& session);

  State m_state = kIdle;
  bool m_bPending = false, m_bHosting = false;
  std::string m_sSessionName, m_sAddress, m_sPlayerName, m_sPassword;
  int32_t m_nPort = 47630;
  int32_t m_nSteps = 0;
  std::string m_sLastPlayers;
};

}  // namespace vortan
