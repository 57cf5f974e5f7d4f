// The command-line start into a session: hosting at once, or connecting step by step and then making the player.
#include "framework/app/CommandLineStart.h"

#include <cstdlib>

#include "framework/core/Log.h"
#include "net/MultiplayerSession.h"
#include "net/transport/SessionList.h"

namespace vortan {

namespace {

// About a minute of logic steps for the host to answer; it may still be
// starting when this program is.
constexpr int32_t kConnectSteps = 1800;
constexpr int32_t kTcpIpProviderType = 8;

// Text of nothing but blanks gives an empty string, which Begin takes as "not given". For " ab "
// the first kept index is 1 and the last 2, so 2 - 1 + 1 = 2 characters are kept.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

// Only stores what Step will need; no session call is made here. When both a host and a connect
// request are set, hosting wins.
void CCommandLineStart::Begin(const GameCommandLine& line, const std::string& optionName) {
  m_state = kIdle;
  m_bPending = line.hostRequested || line.connectRequested;
  if (!m_bPending) return;
  m_bHosting = line.hostRequested;
  // The option's name counts only when the command line gave none at all; a name of blanks is
  // trimmed away and ends in the fixed name below.
  m_sPlayerName = Trimmed(line.playerName.empty() ? optionName : line.playerName);
  if (m_sPlayerName.empty()) m_sPlayerName = m_bHosting ? "Host" : "Player";
  m_sPassword = line.password;
  if (m_bHosting) {
    m_sSessionName = Trimmed(line.hostOrPort);
    if (m_sSessionName.empty()) m_sSessionName = m_sPlayerName;
    return;
  }
  m_sAddress = Trimmed(line.connectAddress);
  m_nPort = 47630;
  if (!line.hostOrPort.empty()) {
    char* end = nullptr;
    const long port = std::strtol(line.hostOrPort.c_str(), &end, 10);
    // Three ways to fail: no digits read (end still at the start), text left over ("80a" stops at
    // 'a'), or a value outside 1 to 65535, which also catches numbers too big for long. The
    // default port set above then stays.
    if (end == line.hostOrPort.c_str() || *end != 0 || port < 1 || port > 65535) {
      LogError("Command-line start: \"%s\" is no port; connecting to %d", line.hostOrPort.c_str(), int(m_nPort));
    } else {
      m_nPort = int32_t(port);
    }
  }
}

bool CCommandLineStart::SelectTcpIp(CMultiplayerSession& session) {
  session.EnumerateProviders();
  for (int32_t i = 0; i < session.m_nProviderCount; ++i) {
    int32_t type = 0;
    if (session.GetProviderType(i, type) && type == kTcpIpProviderType) return session.SelectProvider(i);
  }
  return false;
}

// Ends the attempt for good: with m_bPending cleared, Step does no further work. The session is
// closed only if it was joined or active.
void CCommandLineStart::Fail(CMultiplayerSession& session, const char* why) {
  LogError("Command-line start: %s", why);
  m_bPending = false;
  m_state = kFailed;
  if (session.m_bJoined || session.m_bSessionActive) session.Close();
}

// Runs within a single step: the state goes from kIdle straight to kInSession or kFailed.
void CCommandLineStart::Host(CMultiplayerSession& session) {
  session.m_sLocalPlayerName = m_sPlayerName;
  session.m_sSessionName = m_sSessionName;
  session.m_sSessionPassword = m_sPassword;
  session.m_bNameKnown = 1;
  if (!session.Join(true) || !session.HostSession()) {
    Fail(session, "the session could not be hosted");
    return;
  }
  MakePlayer(session);
}

void CCommandLineStart::Connect(CMultiplayerSession& session) {
  // Only the first call adds the list entry and joins; the counter is raised below, so later calls
  // go straight to asking the host.
  if (m_nSteps == 0) {
    const int32_t entry = 1 + sessions::Length();
    sessions::NewEntry(entry);
    sessions::SetString(entry, "name", m_sAddress + ":" + std::to_string(m_nPort));
    sessions::SetString(entry, "password", m_sPassword);
    sessions::SetInt(entry, "port", m_nPort);
    session.m_sLocalPlayerName = m_sPlayerName;
    session.SelectSession(entry, m_sPassword);
    if (!session.Join(false)) {
      Fail(session, "the session layer cannot join");
      return;
    }
    LogInfo("Command-line start: connecting to %s:%d as %s", m_sAddress.c_str(), int(m_nPort), m_sPlayerName.c_str());
  }
  // kWaitingForList goes on with this same counter, so both waits share the 1800 steps: if
  // connecting took 1000, 800 are left for the list.
  if (++m_nSteps > kConnectSteps) {
    Fail(session, "no answer from the host");
    return;
  }
  int32_t error = 0;
  if (session.ConnectSession(error)) {
    m_state = kWaitingForList;
    return;
  }
  // While the answer is still pending nothing is done here; the next step asks again.
  if (error == CMultiplayerSession::kConnectWrongPassword) {
    Fail(session, "the host refused the password");
  } else if (error != CMultiplayerSession::kConnectPending) {
    // The host may not listen yet: ask again.
    session.Join(false);
  }
}

void CCommandLineStart::MakePlayer(CMultiplayerSession& session) {
  session.m_bCreatePlayerWanted = 1;
  int32_t result = 0;
  if (!session.CreateLocalPlayer(result)) {
    Fail(session, "the local player could not be made");
    return;
  }
  m_bPending = false;
  m_state = kInSession;
  LogInfo("Command-line start: %s \"%s\" as %s, player %d", m_bHosting ? "hosting" : "joined",
          session.m_sSessionName.c_str(), m_sPlayerName.c_str(), int(session.m_nLocalPlayerId));
}

// Compares the joined names with the last logged text, so an unchanged list stays silent. An
// inactive session counts as empty and is logged once as "(none)" if names were logged before.
void CCommandLineStart::LogPlayers(const CMultiplayerSession& session) {
  std::string list;
  if (session.m_bSessionActive) {
    for (int32_t slot = 0; slot < CMultiplayerSession::kSlots; ++slot) {
      const std::string name = session.GetPlayerName(slot);
      if (name.empty()) continue;
      if (!list.empty()) list += ", ";
      list += name;
    }
  }
  if (list == m_sLastPlayers) return;
  m_sLastPlayers = list;
  LogInfo("Session players: %s", list.empty() ? "(none)" : list.c_str());
}

void CCommandLineStart::Step(CMultiplayerSession& session) {
  // Comes before the m_bPending test because MakePlayer clears that flag, and player changes are
  // still to be logged afterwards.
  if (m_state == kInSession || m_state == kWaitingForList) LogPlayers(session);
  if (!m_bPending) return;
  switch (m_state) {
    case kIdle:
      if (!SelectTcpIp(session)) {
        Fail(session, "no TCP/IP provider");
        return;
      }
      if (m_bHosting) {
        Host(session);
      } else {
        m_state = kConnecting;
        Connect(session);
      }
      return;
    case kConnecting:
      Connect(session);
      return;
    case kWaitingForList:
      if (!session.m_bSessionActive) {
        Fail(session, "the host closed the session");
      } else if (!session.GetHostPlayerName().empty()) {
        MakePlayer(session);
      } else if (++m_nSteps > kConnectSteps) {
        Fail(session, "the host's player list never came");
      }
      return;
    // kInSession and kFailed are both set together with clearing m_bPending, so neither gets this
    // far.
    default:
      return;
  }
}

}  // namespace vortan
