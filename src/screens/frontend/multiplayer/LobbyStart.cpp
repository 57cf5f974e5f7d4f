// The lobby's game start (save, hand out, reload on every machine) and its per-tick logic step.
#include <filesystem>
#include <string>
#include <vector>

#include "area/GameArea.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "framework/core/AppHost.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Clock.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/Random.h"
#include "framework/core/ReplacingFile.h"
#include "framework/core/SharedHelpers.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceSources.h"
#include "game/FeedbackMessages.h"
#include "game/GameServices.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TransitionsSession.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/SessionSettings.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenWorld.h"
#include "screens/ingame/InGameSteps.h"
#include "ui/MenuInput.h"

namespace {

constexpr uint32_t kStrHostWaiting = 0xF001F6;
constexpr uint32_t kStrClientWaiting = 0xF001F7;
constexpr uint32_t kStrAwaitingSettings = 0xF004D1;
constexpr uint32_t kStrArbitrationOn = 0xF0044A;
constexpr uint32_t kStrJoinSynchronising = 0xF003B1;
constexpr uint32_t kStrJoined = 0xF0035E;
constexpr uint32_t kStrTouchHostStarted = 0xF00536;
// Resource type numbers for RequestResource and the resource lookup; the host's game file must be
// looked up under the same number it was requested with.
constexpr uint32_t kOverrideStringsType = 1011;
constexpr uint32_t kGameFileType = 1013;
constexpr uint32_t kWorldMapType = 1015;
// Host and client both use this save name, and each start deletes the save it left before, so
// nothing a player wants to keep belongs under it.
constexpr const char* kStartSave = "default";
// Used to round game time down to a full hour by integer division: 10000 / 4500 is 2, which gives
// 9000.
constexpr uint32_t kTicksPerHour = 4500;
constexpr uint32_t kPollMs = 5;
// A serving pass rests less: the passes are counted, and a client whose
// next request is already on its way should not find the serving over.
constexpr uint32_t kServePassMs = 1;

const vortan::ScreenBaseLinks& Links() { return vortan::GetScreenBaseLinks(); }
CMerGame* Game() {
  CMerGame* g = vortan::CurrentGameServices().game;
  return g != nullptr ? g : Links().game;
}
// Anything that pumps the network can end the session, so the functions below ask again after
// waiting instead of relying on a pointer they took earlier.
CMultiplayerSession* Session() {
  CMultiplayerSession* s = vortan::CurrentGameServices().session;
  return s != nullptr && s->m_bSessionActive ? s : nullptr;
}
CNetMessageHandler* Handler() { return vortan::CurrentGameServices().handler; }
CPlayerProgressTable* Progress() { return vortan::CurrentGameServices().progress; }

// The local player is counted too, so callers interested in the others subtract one.
int32_t ConnectedPlayers(const CMultiplayerSession& s) {
  int32_t n = 0;
  for (int32_t slot = 0; slot < CMultiplayerSession::kSlots; ++slot) n += s.GetPlayerId(slot) != 0 ? 1 : 0;
  return n;
}

void ShowInMessageBox(uint32_t strref) {
  if (CScreenWorld* world = Links().world) world->DisplayText(CString(), GetStrrefText(strref));
}

// One pass of a blocking wait: the music and whatever the application runs
// while it waits, then a short rest so that the wait does not spin a core.
void WaitTick(CNetMessageHandler& h, uint32_t restMs = kPollMs) {
  // The callback is optional; without it the pass is only the rest.
  if (h.m_waitTick) h.m_waitTick();
  vortan::ClockSleep(restMs);
}

// The progress records the other players sent, taken in.
void TakeProgressRecords(CMultiplayerSession& s, CNetMessageHandler& h) {
  std::vector<uint8_t> p;
  for (int32_t slot = 0; slot < CMultiplayerSession::kSlots; ++slot) {
    if (s.GetPlayerId(slot) == 0 || s.GetPlayerId(slot) == s.m_nLocalPlayerId) continue;
    const std::string name = s.GetPlayerName(slot);
    // At most 16 records are taken from each player per call, so one busy sender cannot hold up
    // the waiting loop. Of 20 queued records, 4 are left for a later call.
    for (int n = 0; n < 16 && s.ReceiveMessageFrom(name, 'B', 'S', p); ++n) h.Dispatch(slot, p.data(), p.size());
  }
}

}  // namespace

// ---- the start condition ----

bool CScreenMultiPlayer::IsDoneButtonClickable() const {
  // In mode 2 the button merely returns to the world, so no start condition applies.
  if (m_nMode == 2) return true;
  if (m_nMode != 1) return false;
  const CMerGame* g = Game();
  const CMultiplayerSession* session = Session();
  if (g == nullptr) return false;
  const CSessionSettings& s = g->m_sessionSettings;
  if (s.m_bAwaitingSettings != 0) return false;
  if (session != nullptr) {
    // One connected player who has not reported as loaded holds back everyone; UpdateLobby and
    // RunJoinSynchronisation make that report for this machine.
    for (int32_t slot = 0; slot < kSlots; ++slot) {
      const int32_t player = session->GetPlayerId(slot);
      if (player != 0 && !s.IsPlayerLoaded(player)) return false;
    }
    // A client waits until the in-game mark is gone. The host clears it in StartAsHost, which is
    // what lets clients follow.
    if (session->m_bHosting == 0 && s.m_bFromInGame != 0) return false;
  }
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    if (s.GetCharacterSlotStatus(slot) == 2) return false;
    if (g->GetPortraitId(slot) != -1 && s.GetCharacterSlotState(slot) == 0) return false;
  }
  // Slot 0 must be filled, since FinishStart selects that character as the leader.
  return g->GetPortraitId(0) != -1;
}

// ---- the game start ----

void CScreenMultiPlayer::OnMainDoneButtonClick(int32_t difficulty) {
  CMerGame* g = Game();
  if (g == nullptr) return;
  // UpdateLogic passes 0 when a client follows the host, which skips this call.
  if (difficulty > 0) g->m_options.GetDifficultyLabel(difficulty, true);
  if (!IsDoneButtonClickable()) return;
  if (m_nMode == 2) {
    if (CScreenWorld* world = Links().world) SwitchToEngine(world);
    return;
  }
  CMultiplayerSession* session = Session();
  // A game without a session takes the host's path, where the signals and waits fall through.
  const bool host = session == nullptr || session->m_bHosting != 0;
  // The start's own save replaces the one it made last time.
  g->m_saveName = kStartSave;
  if (g->SaveFolderHasGame(CString(kStartSave), 0)) g->DeleteSave(CString(kStartSave));
  // The remainder keeps the picture number between 0 and 15 in engine mode 2, and between 0 and 5
  // otherwise.
  const int32_t pictures = vortan::EngineMode() == 2 ? 16 : 6;
  g->m_nLoadingPicture = uint8_t(vortan::Rand15() % pictures);
  m_bStartingGame = 1;
  // Must be set before the first SetStartProgress, which copies it into the progress record as the
  // full amount. The host's total covers two loads and three saves, the client's one load and two
  // saves.
  m_nStartTotal = host ? 2 * kLoadWeight + 3 * kSaveWeight : kLoadWeight + 2 * kSaveWeight;
  SetStartProgress(0, host ? kStrHostWaiting : kStrClientWaiting, 0);
  // Read before the start, because loading the save may change the flag and FinishStart needs the
  // value from before.
  const uint8_t wasNewGame = g->m_bNewGame;
  const bool started = host ? StartAsHost() : StartAsClient();
  FinishStart(started, wasNewGame != 0, session != nullptr);
}

// Only fills the local record. The other machines learn of it when SendStartProgress is called.
void CScreenMultiPlayer::SetStartProgress(uint32_t done, uint32_t strref, uint8_t waiting) {
  CPlayerProgressTable* p = Progress();
  if (p == nullptr) return;
  p->m_a = int32_t(done);
  p->m_b = int32_t(m_nStartTotal);
  p->m_c = 1;
  p->m_d = int32_t(strref);
  p->m_e = waiting;
}

void CScreenMultiPlayer::SendStartProgress() {
  CPlayerProgressTable* p = Progress();
  CNetMessageHandler* h = Handler();
  if (p != nullptr && h != nullptr && Session() != nullptr) h->SendProgress(*p);
}

// Answers the other machines' resource requests until each has had two on average, or the passes
// run out. With three players the goal is 2 * (3 - 1) = 4 answers; a lone player gives 0 and ends
// the loop at once.
int32_t CScreenMultiPlayer::ServeResourceRequests() {
  CMultiplayerSession* session = Session();
  if (session == nullptr) return 0;
  int32_t served = 0;
  int32_t passes = 0;
  for (; passes < kServePasses; ++passes) {
    if (Session() == nullptr) break;
    // Worked out anew on each pass, so a player who leaves lowers the goal and the host does not
    // wait for requests that will not come.
    const int32_t wanted = 2 * (ConnectedPlayers(*session) - 1);
    if (served >= wanted) break;
    session->Update();
    if (vortan::AnswerResourceRequest(*session)) ++served;
    if (CNetMessageHandler* h = Handler()) WaitTick(*h, kServePassMs);
  }
  m_nServedRequests = served;
  m_nServePasses = passes;
  return served;
}

// Blocks until the signal made of kind and step has arrived. True means the start may go on, which
// includes a game without handler or session; false means the session ended, the wait failed, or a
// client ran out of time.
bool CScreenMultiPlayer::WaitForStartSignal(uint8_t kind, uint8_t step) {
  CNetMessageHandler* h = Handler();
  CMultiplayerSession* session = Session();
  if (h == nullptr || session == nullptr) return true;
  const bool host = session->m_bHosting != 0;
  const uint64_t start = vortan::ClockMilliseconds();
  // The time-out is kept in seconds and widened before the multiplication, so the product in
  // milliseconds is worked out in 64 bits.
  const uint64_t limit = uint64_t(h->m_nClientTimeout) * 1000;
  int32_t shownSeconds = -1;
  uint64_t lastDrop = 0;
  for (;;) {
    // Compares pointers, so a session that was replaced during the wait ends it just as a closed
    // one does.
    if (Session() != session) return false;
    const uint8_t r = h->WaitForPlayersSync(kind, step);
    if (r == 1) return true;
    if (r == 255) return false;
    TakeProgressRecords(*session, *h);
    // Clients still request resources while the host waits here: StartAsClient asks for the
    // override strings just before it sends the signal the host is waiting for.
    if (host) vortan::AnswerResourceRequest(*session);
    h->ServiceBlockingRequests();
    const uint64_t waited = vortan::ClockMilliseconds() - start;
    if (waited >= limit) {
      // A host lets the message handler drop the silent players and goes on
      // with those left; a client gives up. A player the drop could not
      // remove holds the host no longer than a second time-out.
      if (!host) {
        vortan::LogWarn("multiplayer lobby: the host sent no %c %c within %d s", kind, step, h->m_nClientTimeout);
        return false;
      }
      // With a time-out of 60 s the host starts checking for silent players after 60 s and goes on
      // without them after 120 s.
      if (waited >= 2 * limit) {
        vortan::LogWarn("multiplayer lobby: players still silent after %d s; the game starts without them",
                        2 * h->m_nClientTimeout);
        return true;
      }
      // The loop turns many times a second, so the check is tied to whole seconds and made at most
      // once in each.
      if (waited / 1000 != lastDrop) {
        lastDrop = waited / 1000;
        h->CheckPlayersReplied(kind, step);
      }
    } else if (host && m_bSynchronising != 0) {
      const int32_t left = int32_t((limit - waited) / 1000);
      // The countdown is sent only when the number of seconds changes, not on every pass, which
      // keeps the wait from flooding the other players.
      if (left != shownSeconds) {
        shownSeconds = left;
        if (CPlayerProgressTable* p = Progress()) p->m_f = left;
        SendStartProgress();
      }
    }
    WaitTick(*h);
  }
}

// Places the party, saves, signals, loads that same save, signals again, then waits for the
// clients before releasing them. The order of the signals has to match the waits in StartAsClient.
bool CScreenMultiPlayer::StartAsHost() {
  CMerGame* g = Game();
  CSessionSettings& settings = g->m_sessionSettings;
  CNetMessageHandler* h = Handler();
  // Listening is switched off for the length of the start, and this value restores it once the
  // clients have been released.
  const bool listening = settings.GetListenToJoin();
  // Taken before LoadGame, which may change the flag; the gold step at the end depends on the
  // earlier value.
  const bool newGame = g->m_bNewGame != 0;
  g->RebuildPartyList();
  settings.SetListenToJoin(false, false);
  settings.SetFromInGame(0);
  // Has to come before the save, so that the file the clients receive holds the party where it
  // starts.
  PlacePartyForStart(*g);
  // Everyone starts from the same moment: the clock stops and the members'
  // stamps go back to the start of the hour.
  g->m_worldTimer.StopTime();
  // At game time 10000 the hour starts at 9000: a join stamp of 9500 is lowered to 9000, while one
  // of 8000 stays.
  const uint32_t hour = g->m_worldTimer.m_gameTime / kTicksPerHour * kTicksPerHour;
  for (int32_t slot = 0; slot < kSlots; ++slot)
    if (CGameSprite* c = vortan::ResolveCreature(g->GetPortraitId(slot)))
      if (c->m_characterStats.m_nJoinTime > hour) c->m_characterStats.m_nJoinTime = hour;
  for (CGameArea* area : g->m_gameAreas)
    if (area != nullptr) area->SortObjectsByY();
  g->m_saveName = kStartSave;
  if (g->SaveGame(1, 1, 0, 0) != 1) vortan::LogWarn("multiplayer lobby: the start's save was not written whole");
  SetStartProgress(kSaveWeight, kStrHostWaiting, 1);

  vortan::ui::ClearMenuFocus();
  // Tells the clients that the save exists. They ask for the game file and then the world map, the
  // two requests per player that the next call serves.
  if (h != nullptr) h->SendSyncSignal('C', '@');
  ServeResourceRequests();
  SetStartProgress(kSaveWeight + kLoadWeight, kStrHostWaiting, 0);
  // The load tears the world down itself once the save checks out; a save
  // that does not leaves the running world as it is.
  g->m_saveName = kStartSave;
  if (!g->LoadGame(1, 0)) vortan::LogError("multiplayer lobby: the start's save \"%s\" did not load", kStartSave);
  // Sent after the host's own load. A client waits for it once it has loaded, then requests the
  // override strings.
  if (h != nullptr) h->SendSyncSignal('C', 'C');
  ServeResourceRequests();

  SetStartProgress(m_nStartTotal, kStrHostWaiting, 0);
  // Switches on the countdown in WaitForStartSignal, which is sent to the other players during
  // this wait only.
  m_bSynchronising = 1;
  if (h != nullptr) {
    if (CPlayerProgressTable* p = Progress()) p->m_f = h->m_nClientTimeout;
  }
  SendStartProgress();
  const bool waited = WaitForStartSignal('S', 'A');
  m_bSynchronising = 0;
  // Releases the clients, whose last wait is for this signal.
  if (h != nullptr && Session() != nullptr) h->SendSyncSignal('C', 'B');
  settings.SetListenToJoin(listening, false);
  // A failed wait alone does not stop the host; the start counts as failed only when the session
  // is gone too.
  if (!waited && Session() == nullptr) return false;

  for (int32_t slot = 0; slot < kSlots; ++slot) {
    CGameSprite* c = vortan::ResolveCreature(g->GetPortraitId(slot));
    if (c == nullptr) continue;
    // The amount is read into the message before the purse is set to 0 below, so a new game's gold
    // goes to the party instead of being lost.
    if (newGame && g->m_bArenaCampaign == 0)
      c->PostMessage(std::make_unique<CNetMessagePartyGold>(int32_t(c->m_baseStats.U32(CCreatureFileHeader::kGold)),
                                                            uint8_t(1), uint8_t(1)));
    c->m_baseStats.SetU32(CCreatureFileHeader::kGold, 0);
    c->m_characterStats.m_nTimeInParty = 0;
  }
  return true;
}

// Without a campaign the party is placed, and moved on to the expansion if that is set. A new
// campaign game also has its world set up and, if the first character carries nothing, starting
// equipment handed out.
void CScreenMultiPlayer::PlacePartyForStart(CMerGame& g) {
  const bool campaign = g.m_bCampaignSet != 0 && !g.m_activeCampaignName.empty();
  if (!campaign) {
    g.PlacePartyAtStart(0);
    if (g.m_bExpansion != 0) g.TransitionToExpansion(1, 0, 0);
    return;
  }
  // Copied before the placing call, so whatever that does to the field does not change the name
  // used further down.
  const std::string name = g.m_activeCampaignName;
  g.PlacePartyAtStart(0);
  if (g.m_bNewGame == 0) return;
  g.SetUpCampaignWorld(CString(name.c_str()));
  CGameSprite* first = vortan::ResolveCreature(g.GetPortraitId(0));
  // A first character who already carries something means nobody gets starting equipment; a
  // variable in that character's area is set to 1 instead, and created if it is not there.
  if (first != nullptr && first->GetInventoryWeight() > 0 && first->m_pArea != nullptr) {
    CGameVariableTable& variables = first->m_pArea->m_variables;
    if (CGameVariable* v = variables.FindVariable("WQ_TURNOFF_GEARSCRIPT")) {
      v->m_intValue = 1;
    } else {
      CGameVariable record;
      record.SetName("WQ_TURNOFF_GEARSCRIPT");
      record.m_intValue = 1;
      variables.SetVariable(record);
    }
    return;
  }
  for (int32_t slot = 0; slot < kSlots; ++slot)
    if (CGameSprite* c = vortan::ResolveCreature(g.GetPortraitId(slot))) g.m_rules.GiveStartingEquipment(*c, false);
}

// The counterpart of StartAsHost: wait for the save, fetch it and its world map, load, wait for
// the host's load, report ready, and wait for the release. Any missed step leaves the session.
bool CScreenMultiPlayer::StartAsClient() {
  CMerGame* g = Game();
  CNetMessageHandler* h = Handler();
  vortan::ui::ClearMenuFocus();
  if (g->m_bGameLoaded != 0) g->DestroyGameWorld();
  SetStartProgress(0, kStrClientWaiting, 1);
  if (h == nullptr) return false;
  if (!WaitForStartSignal('C', '@')) return LeaveAfterFailedStart();
  // The host's game file becomes this machine's start save, so that the
  // game loads from it as from any save.
  bool arrived = h->RequestResource("VORTAN", kGameFileType, true, true);
  if (arrived) arrived = WriteReceivedGameFile(*g);
  if (arrived) {
    g->m_saveName = kStartSave;
    // The map's name is read from the save that was just written, so the game file has to be on
    // disk and m_saveName set before this request.
    const CString map = g->GetSaveWorldMapName();
    arrived = h->RequestResource(map.GetString(), kWorldMapType, true, true);
  }
  SetStartProgress(kSaveWeight, kStrClientWaiting, 0);
  if (!arrived) {
    vortan::LogWarn("multiplayer lobby: the host's game file or world map did not arrive; leaving the session");
    return LeaveAfterFailedStart();
  }
  g->m_saveName = kStartSave;
  if (!g->LoadGame(1, 0)) vortan::LogError("multiplayer lobby: the host's game did not load");
  if (!WaitForStartSignal('C', 'C')) return LeaveAfterFailedStart();
  h->RequestResource("DEFAULT", kOverrideStringsType, true, true);
  // One unit short of full, because the host's release is still to come.
  SetStartProgress(m_nStartTotal - 1, kStrClientWaiting, 0);
  SendStartProgress();
  // Answers the host's wait. It goes out after the last resource request, so the host is still
  // serving when that request arrives.
  h->SendSyncSignal('S', 'A');
  m_bSynchronising = 1;
  const bool begun = WaitForStartSignal('C', 'B');
  m_bSynchronising = 0;
  return begun || LeaveAfterFailedStart();
}

// The result is false in every case, so callers can return it directly as the outcome of the
// start.
bool CScreenMultiPlayer::LeaveAfterFailedStart() {
  if (CMultiplayerSession* s = Session()) s->Leave(false);
  return false;
}

// Copies the received resource into the start save's folder, and refuses one that is missing or
// empty before touching the disk.
bool CScreenMultiPlayer::WriteReceivedGameFile(CMerGame& g) {
  const CResource* r = dimmFindResource(CResRef("VORTAN"), int32_t(kGameFileType), false);
  if (r == nullptr || r->m_data == nullptr || r->m_size == 0) return false;
  g.m_saveName = kStartSave;
  const std::filesystem::path folder(dimmResolvedPath(g.GetCurrentSavePath().GetString()));
  // With an error code the call does not throw; if the folder could not be made, opening the file
  // below fails and is logged.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Written beside the previous game file and renamed over it once whole:
  // a failed write keeps the one that was there.
  vortan::ReplacingFile out;
  if (!out.Open((folder / "VORTAN.gam").string()) || !out.Write(r->m_data, r->m_size) || !out.Commit()) {
    vortan::LogError("multiplayer lobby: %s/VORTAN.gam cannot be written", folder.c_str());
    return false;
  }
  return true;
}

// Takes in the last progress records and clears the start marks first, so they are reset on the
// failure path as well.
void CScreenMultiPlayer::FinishStart(bool started, bool wasNewGame, bool hadSession) {
  CMerGame* g = Game();
  CNetMessageHandler* h = Handler();
  CMultiplayerSession* session = Session();
  if (session != nullptr && h != nullptr) TakeProgressRecords(*session, *h);
  m_bSynchronising = 0;
  m_bStartingGame = 0;
  m_bGameFileRequested = 0;
  // hadSession separates a game played alone, where a null session is normal, from one whose
  // session vanished during the start.
  if (!started || (hadSession && Session() == nullptr)) {
    SessionLostDuringStart();
    return;
  }
  CScreenWorld* world = Links().world;
  if (wasNewGame && world != nullptr) world->m_bGameStarting = 1;
  if (world != nullptr) SwitchToEngine(world);
  const int32_t leader = g->GetPortraitId(0);
  if (leader != -1) {
    g->SelectCharacter(leader, false);
    g->UpdateActionBarForSelection();
  }
  vortan::LogInfo("multiplayer lobby: the game started (%s)",
                  session == nullptr || session->m_bHosting ? "host" : "client");
  if (session == nullptr) return;
  if (session->m_bHosting != 0) {
    if (vortan::GetAppHost().IsTouchUI()) ShowInMessageBox(kStrTouchHostStarted);
    return;
  }
  // A client looks at its own first character.
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    // Only the first slot owned by this player counts. If its character or area is missing the
    // loop ends and the view falls back to the start area below.
    if (g->m_sessionSettings.GetCharacterSlotOwner(slot) != session->m_nLocalPlayerId) continue;
    CGameSprite* c = vortan::ResolveCreature(g->GetPortraitId(slot));
    if (c == nullptr || c->m_pArea == nullptr || world == nullptr) break;
    world->m_bViewCentreRequest = 1;
    world->m_viewCentreRequest = c->m_pos;
    return;
  }
  CGameArea* shown = g->GetVisibleArea();
  if (world == nullptr || shown == nullptr || shown->m_pViewport == nullptr) return;
  int32_t x = 0, y = 0;
  shown->m_pViewport->GetViewPosition(x, y);
  // A view position other than 0,0 means the view has already been placed somewhere, and it is
  // left there.
  if (x != 0 || y != 0) return;
  CResRef area;
  CPoint at{0, 0};
  g->GetModeStartArea(area, at);
  world->m_bViewCentreRequest = 1;
  world->m_viewCentreRequest = at;
}

void CScreenMultiPlayer::SessionLostDuringStart() {
  CMerGame* g = Game();
  // Read before Logout, which may change the settings; the message further down depends on the
  // earlier value.
  const bool awaited = g != nullptr && g->m_sessionSettings.m_bAwaitingSettings != 0;
  vortan::LogWarn("multiplayer lobby: the session was lost during the game start");
  Logout();
  m_nMode = 0;
  if (awaited) ShowInMessageBox(kStrAwaitingSettings);
  if (CScreenConnection* connection = Links().connection) {
    SwitchToEngine(connection);
    connection->ShowNetworkErrorPopup(1);
  }
  if (g != nullptr && g->m_bGameLoaded != 0) g->DestroyGameWorld();
}

// ---- the join synchronisation ----

bool CScreenMultiPlayer::FetchSlotFromHost(int32_t slot) {
  CNetMessageHandler* h = Handler();
  for (int32_t attempt = 0; attempt < kCharacterTries; ++attempt) {
    CMultiplayerSession* session = Session();
    if (h == nullptr || session == nullptr) return false;
    // The host's name and slot are looked up again for each try instead of being carried over from
    // the last one.
    const std::string host = session->GetHostPlayerName();
    const int32_t hostSlot = session->FindPlayerByName(host);
    if (host.empty() || !h->RequestCharacterSlot(slot, false, hostSlot)) return false;
    const uint64_t start = vortan::ClockMilliseconds();
    std::vector<uint8_t> answer;
    while (vortan::ClockMilliseconds() - start < kCharacterWaitMs) {
      if (Session() != session || session->FindPlayerByName(host) < 0) return false;
      session->Update();
      if (session->ReceiveMessageFrom(host, 'P', 'd', answer)) {
        // The answer is handed to the message handler here, so the slot's data has been passed on
        // by the time true is returned.
        h->OnCharacterSlot(hostSlot, answer.data(), answer.size());
        return true;
      }
      h->ServiceBlockingRequests();
      WaitTick(*h);
    }
    vortan::LogWarn("multiplayer lobby: no answer for character slot %d (try %d of %d)", slot, attempt + 1,
                    kCharacterTries);
  }
  return false;
}

// Fetches every character slot after joining a running game, and blocks while doing so. On failure
// it leaves the session, returns to the connection screen and destroys a loaded world.
void CScreenMultiPlayer::RunJoinSynchronisation() {
  CMerGame* g = Game();
  CSessionSettings& settings = g->m_sessionSettings;
  // Cleared first because UpdateLogic starts this function on that mark; left set, it would start
  // the fetch again on a later step.
  settings.m_bAwaitingSettings = 0;
  SetLuaNumber("mpErrorState", 1);
  SetLuaText("mpErrorText", GetStrrefText(kStrJoinSynchronising).GetString());
  CGameCursor* cursor = Links().cursor;
  if (cursor != nullptr) cursor->m_bVisible = false;
  bool ok = true;
  // The first slot that fails ends the loop, since a party with a gap is treated as a failed join.
  for (int32_t slot = 0; slot < kSlots && ok; ++slot) ok = FetchSlotFromHost(slot);
  if (cursor != nullptr) cursor->m_bVisible = true;
  CMultiplayerSession* session = Session();
  if (!ok || session == nullptr) {
    vortan::LogWarn("multiplayer lobby: the join synchronisation failed");
    if (session != nullptr) session->Leave(false);
    Logout();
    m_nMode = 0;
    PostSessionNotices(0);
    if (CScreenConnection* connection = Links().connection) {
      SwitchToEngine(connection);
      connection->ShowNetworkErrorPopup(1);
    }
    if (g->m_bGameLoaded != 0) g->DestroyGameWorld();
    return;
  }
  ShowInMessageBox(kStrJoined);
  const CString joined = GetStrrefText(kStrJoined);
  vortan::LogInfo("multiplayer lobby: the party is here: %s", joined.GetString() != nullptr ? joined.GetString() : "");
  session->RefreshPlayers(true);
  // Reported only once all slots are here, because the start condition on each machine takes this
  // mark to mean that the player has the whole party.
  settings.SetPlayerLoaded(session->m_nLocalPlayerId, true, true);
}

// ---- the logic step ----

void CScreenMultiPlayer::UpdateLogic() {
  CMerGame* g = Game();
  CMultiplayerSession* session = Session();
  if (m_nMode == 2) {
    vortan::ingame::RunWorldLogicStep(*this);
  } else if (g != nullptr) {
    CSessionSettings& settings = g->m_sessionSettings;
    const int32_t arbitration = settings.m_nArbitrationState;
    // Announced only on the change from 0 to another value. The record is updated right after, so
    // the text appears once and not on every step.
    if (arbitration != 0 && m_bLastArbitration == 0) ShowInMessageBox(kStrArbitrationOn);
    m_bLastArbitration = arbitration;
    if (session != nullptr && session->m_bHosting == 0 && settings.m_bAwaitingSettings != 0 &&
        settings.m_bFromInGame != 0) {
      RunJoinSynchronisation();
      // A failed synchronisation has already switched screens and may have destroyed the world, so
      // nothing more is done in this step.
      if (Session() == nullptr) return;
    }
  }
  // Nine of every ten steps refresh the view; the tenth leaves the menus a
  // step without a rebuilt table.
  if (vortan::ApplicationFrameCounter() % 10 != 0) UpdateLobby();
  // Fetched again because the work above can end the session.
  session = Session();
  if (session != nullptr && g != nullptr) {
    bool start = false;
    // Decided before the mode change below, so a screen that moves from mode 2 to 1 in this step
    // does not begin a start until a later one.
    if (m_nMode == 1 && session->m_bHosting == 0) start = IsDoneButtonClickable();
    if (m_nMode == 2 && g->m_sessionSettings.m_bFromInGame != 0) {
      if (session->m_bHosting != 0) g->UpdateSessionStartArea();
      m_nMode = 1;
      PostSessionNotices(1);
    }
    // The host turns party forming off as it begins: a client whose view of
    // the party is complete and ready follows into the start by itself.
    if (start) OnMainDoneButtonClick(0);
  }
  SetCursorKind(0);
  if (CGameCursor* cursor = Links().cursor) cursor->Update();
  UpdateLuaSlots();
}
