// CMerGame::SaveGame: the running game written into one fresh save folder (game file, areas, stores, world map, archive).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "area/GameArea.h"
#include "audio/ProcessSoundMixer.h"
#include "creature/GameSprite.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/ScreenMetrics.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"
#include "audio/SoundMixer.h"
#include "framework/core/AppHost.h"
#include "framework/resources/TalkTableResources.h"
#include "framework/core/Options.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/ReplacingFolder.h"
#include "framework/resources/MappedFile.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/ResourceZip.h"
#include "framework/resources/SaveArchive.h"
#include "game/GameMessages_local.h"
#include "game/GameServices.h"
#include "game/LoadProgress.h"
#include "game/MerGame.h"
#include "game/SaveFolders.h"
#include "game/TransitionRecords.h"
#include "net/AreaObjectMessages.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "game/WorldScreenSeam.h"
#include "rules/tables/CStoreData.h"
#include "ui/MenuDraw.h"

namespace {

constexpr int32_t kGameFileType = 1013;
constexpr int32_t kBitmapType = 1;
constexpr uint32_t kSaveStep = 312500;
constexpr uint32_t kStrSaveFailed = 0xF00513;

void KeepMusicPlaying() {
  if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) mixer->UpdateMusic();
}

constexpr uint32_t kWaitingForPlayersText = 0xF001F4;
constexpr uint64_t kAskAgainMs = 60000;

// The inventory and the store screens are left for the world screen
// before a session's save holds the game.
void LeaveInventoryAndStore(const vortan::GameServices& s) {
  if (s.world == nullptr || s.screens == nullptr) return;
  const vortan::ScreenKind active = vortan::GetAppHost().ActiveScreenKind();
  if (active == vortan::ScreenKind::Inventory || active == vortan::ScreenKind::Store) s.screens->SelectWorldScreen();
}

// Before a save in a session: the game is held and closed to joining
// players, the characters other players control are collected, every
// member's data goes to the others and the host asks each client to
// confirm the save.
void BeginSessionSave(const vortan::GameServices& s, const CSessionSettings& settings, bool showWaiting) {
  LeaveInventoryAndStore(s);
  CNetMessageHandler* handler = s.handler;
  // The world screen closes the session to joining players, tells every
  // player and pauses a running game.
  if (s.world != nullptr) s.world->StartSave(settings.GetListenToJoin());
  if (handler == nullptr) return;
  handler->SendCharacter(true, 0, showWaiting);
  handler->TakeOverLeftPlayers();
  handler->SendPartyCharacters(true, 0, showWaiting);
  if (vortan::SessionHost(s)) handler->SendSaveRequest('1');
}

}  // namespace

// After a session's save is written: the hold lasts until every player has
// confirmed; the host asks the silent ones again every minute. False when
// the session ended meanwhile.
bool CMerGame::WaitForSessionSave(const vortan::GameServices& s) {
  ISessionWaits& waits = vortan::SessionWaits();
  m_nProgressWaitingText = kWaitingForPlayersText;
  m_bProgressWaiting = 1;
  const bool host = vortan::SessionHost(s);
  uint64_t asked = waits.Now();
  auto lasts = [&] { return vortan::SessionActive(s) && waits.SessionLasts(); };
  while (s.world != nullptr && s.world->m_bHardPaused != 0 && lasts()) {
    if (waits.PlayersSignalled('S', '1')) {
      const bool listen = s.world->ResumeAfterTextScreen();
      m_sessionSettings.SetListenToJoin(listen, false);
    }
    waits.ServiceBlockingRequests();
    if (host && waits.Now() - asked >= kAskAgainMs) {
      asked = waits.Now();
      waits.CheckPlayersReplied('S', '1');
      if (s.handler != nullptr) s.handler->TakeOverLeftPlayers();
    }
    m_bProgressRedrawRequest = 1;
    waits.Pump();
  }
  if (!lasts()) return false;
  m_bProgressWaiting = 0;
  ++m_nProgressScreenResets;
  return true;
}

CString CMerGame::GetLastSaveKey() const {
  if (m_bCampaignSet) return CString(("Last Save " + m_activeCampaignName).c_str());
  switch (vortan::EngineMode()) {
    case 2:
      return CString(m_bExpansion ? "Last Save FEN" : "Last Save KMR");
    case 1:
      if (m_bExpansion) return CString("Last Save CRX");
      return CString(m_bArenaCampaign ? "Last Save TPX" : "Last Save MRV");
    default:
      break;
  }
  return CString(m_bArenaCampaign ? "Last Save TPX" : "Last Save");
}

int32_t CMerGame::SaveGame(uint8_t progress, uint8_t sessionStart, uint8_t pictures, uint8_t exportCopy) {
  if (m_saveName.IsEmpty()) return 0;
  // The name becomes a folder that is deleted first: it must be one path
  // component and nothing else.
  if (!vortan::IsValidSaveName(m_saveName.GetString())) {
    vortan::LogError("Save game: \"%s\" is no save name; nothing written", m_saveName.GetString());
    return 0;
  }
  const bool showProgress = progress != 0 || sessionStart != 0;
  auto advance = [&](uint32_t units) {
    KeepMusicPlaying();
    if (showProgress) vortan::AddGameLoadProgress(units);
  };
  if (progress != 0 && sessionStart == 0) {
    m_nLoadProgressTarget = 5000000;
    m_bProgressSaveFlag = 1;
  }
  if (m_pMasterArea != nullptr)
    for (CPtrList& list : m_pendingMoves) FoldPendingMovesIntoArea(list, *m_pMasterArea);
  advance(0);
  const vortan::GameServices services = vortan::CurrentGameServices();
  const bool session = vortan::SessionActive(services);
  const bool handshake = session && !vortan::detail::LobbyStartingGame();
  if (handshake) BeginSessionSave(services, m_sessionSettings, showProgress);
  ++m_nProgressScreenResets;
  if (sessionStart != 0) advance(kSaveStep);
  advance(progress != 0 ? kSaveStep : 0);

  // The new save is written into a folder of its own beside the old one
  // and takes the old one's place only once every file of it is written
  // and on disk: a save that fails on the way (a full disk, a size limit)
  // removes its folder and leaves the previous save as it was.
  const CString folder = GetCurrentSavePath();
  vortan::ReplacingFolder work;
  auto fail = [&](const char* what) {
    work.Abandon();
    // Nothing is left for the next frame to finish: its pictures would go
    // into the old save, or make a folder of pictures under a new name.
    m_bPendingSave = 0;
    m_pendingSaveName = CString();
    vortan::LogError("Save game \"%s\" failed: %s; the previous save is kept as it was", m_saveName.GetString(),
                     what);
    // The player is told on the screen: a save that failed must not pass
    // for one that was made.
    vortan::ui::ShowPopupInfo(0, kStrSaveFailed);
    // No confirmation will come for a save that was never written: the
    // hold ends here, or the game would stay paused and closed to joining.
    if (handshake && services.world != nullptr && services.world->m_bHardPaused != 0) {
      const bool listen = services.world->ResumeAfterTextScreen();
      m_sessionSettings.SetListenToJoin(listen, false);
    }
    return 0;
  };
  dimmCreateDirectories(GetSaveFolder(0).GetString());
  if (!work.Open(dimmResolvedPath(folder.GetString()))) return fail("the save folder cannot be made");
  const std::string written = work.Path();

  for (CStoreData* store : m_stores)
    if (store != nullptr) store->Write();

  uint8_t* image = nullptr;
  uint32_t size = 0;
  if (!WriteGameFile(&image, &size, showProgress) || image == nullptr) return fail("the game file could not be made");
  const bool gameFileWritten = dimmWriteResourceFile(written.c_str(), "VORTAN", kGameFileType, image, size);
  delete[] image;
  if (!gameFileWritten || !dimmFolderHasFiles((written + "/VORTAN.gam").c_str()))
    return fail("the game file was not written");

  // The area file header's flags word says whether an area is ever saved
  // (bit 0 set: never); the area type's outdoor bit has no say in it.
  for (CGameArea* area : m_gameAreas)
    if (area != nullptr && (area->m_header[CGameArea::kHeaderAreaFlags] & 0x01) == 0) area->SaveAreaFile();
  // Both become resources of the save slot, which the archive packs.
  m_worldMap.Write();
  if (CTalkTable* talk = vortan::ApplicationTalkTable()) vortan::BuildOverrideTable(*talk);
  if (!dimmWriteSaveArchive((written + "/VORTAN.SAV").c_str()) ||
      !dimmFolderHasFiles((written + "/VORTAN.SAV").c_str()))
    return fail("the save archive was not written");

  m_pendingSaveName = CString();
  if (pictures != 0) {
    // Every save carries its preview picture from the start; the
    // pending-save step takes it again after the next drawn frame (except
    // for the auto-save, whose picture is the one taken here).
    if (const CGameArea* visible = GetVisibleArea()) m_pendingSaveName = visible->m_resRef.ToString();
    if (!CaptureSaveScreenshot(GetLoadedArea(CResRef(m_pendingSaveName)), written) ||
        !CaptureSavePortraits(written))
      return fail("a picture was not written");
  }
  if (!work.Commit()) return fail("the new save folder could not replace the old one");
  if (pictures != 0) m_bPendingSave = 1;
  advance(kSaveStep);
  m_bProgressRedrawRequest = 1;
  advance(kSaveStep);
  WriteOptions();
  if (handshake && !WaitForSessionSave(services)) return 1;
  advance(1250000);
  if (progress != 0 && sessionStart == 0) {
    m_bProgressSaveFlag = 1;
    m_bProgressRedrawRequest = 1;
  }
  if (!session) SetOptionString("Game Options", GetLastSaveKey().GetString(), m_saveName.GetString());
  for (CPtrList& list : m_pendingMoves) ClearPendingMoveMarks(list);
  if (exportCopy != 0 && IsTouchUI()) MakeZippedCopy(folder, session);
  return 1;
}

// The touch interface's copy of the save: the folder zipped into a file
// beside it, named for the game it belongs to.
CString CMerGame::GetZippedCopyName(const CString& folder, bool session) const {
  const char* prefix = session ? "mp" : "";
  const char* format = nullptr;
  switch (vortan::EngineMode()) {
    case 0:
      format = m_bArenaCampaign ? "%s.vn1%spxsave" : !m_activeCampaignName.empty() ? "%s.trn%ssave" : "%s.vn1%ssave";
      break;
    case 2:
      format = "%s.kmr%ssave";
      break;
    default:
      format = m_bArenaCampaign ? "%s.vn2%spxsave" : "%s.vn2%ssave";
      break;
  }
  CString name;
  name.Format(format, folder.GetString(), prefix);
  return name;
}

void CMerGame::MakeZippedCopy(const CString& folder, bool session) {
  vortan::detail::ShareZippedCopy(dimmResolvedPath(folder.GetString()),
                                  dimmResolvedPath(GetZippedCopyName(folder, session).GetString()), nullptr);
}

namespace {

bool WriteSavePicture(const std::string& folder, const char* name, const std::vector<uint8_t>& image, uint32_t size) {
  if (dimmWriteResourceFile(folder.c_str(), name, kBitmapType, image.data(), size)) return true;
  vortan::LogError("Save game: the picture %s was not written into %s", name, folder.c_str());
  return false;
}

CVideo* SaveVideo() { return vortan::ProcessVideo(); }

}  // namespace

void CMerGame::CapturePictures(CGameArea* area) {
  const std::string folder = GetCurrentSavePath().GetString();
  CaptureSaveScreenshot(area, folder);
  CaptureSavePortraits(folder);
}

bool CMerGame::CaptureSaveScreenshot(CGameArea* area, const std::string& folder) {
  CVideo* video = SaveVideo();
  if (video == nullptr || area == nullptr || !vortan::IsValidSaveName(m_saveName.GetString())) return true;
  // The area drawn for it, then its middle 510 x 384 virtual pixels,
  // reduced.
  vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  if (world == nullptr || !world->RenderSaveScreenshot(area, video)) {
    area->m_pVideo = video;
    area->Render(video);
  }
  const float ratio = video->GetHeightRatio();
  const int32_t left = int32_t(float(g_nVirtualWidth / 2 - 255) * ratio);
  const int32_t top = int32_t(float(g_nVirtualHeight / 2 - 192) * ratio);
  const CRect rect(left, top, int32_t(float(left) + 510.0f * ratio), int32_t(float(top) + 384.0f * ratio));
  std::vector<uint8_t> image;
  uint32_t size = 0;
  // A capture that gives no image skips the picture; a picture that cannot
  // be written is a failure.
  if (!video->CaptureScreen(image, rect, size, rect.right - rect.left < 400 ? 2 : 3)) return true;
  return WriteSavePicture(folder, "VORTAN", image, size);
}

bool CMerGame::CaptureSavePortraits(const std::string& folder) {
  CVideo* video = SaveVideo();
  if (video == nullptr || !vortan::IsValidSaveName(m_saveName.GetString())) return true;
  std::vector<uint8_t> image;
  uint32_t size = 0;
  // Numbered in the order they were taken: a member whose capture fails
  // takes no number.
  int32_t written = 0;
  for (int32_t i = 0; i < kPartySlots; ++i) {
    CGameSprite* c = vortan::ResolveCreature(m_portraitOrder[i]);
    if (c == nullptr) continue;
    c->RenderPortrait(CPoint(0, 100), CPoint(64, 90), false, false, CRect(0, 100, 64, 190), false);
    if (!video->CaptureScreen(image, CRect(5, 103, 59, 187), size, 1)) continue;
    if (written == 0 && m_bExpansion && !WriteSavePicture(folder, "CRXTEMP", image, size)) return false;
    char name[24];  // room for any int, so the name is never cut
    std::snprintf(name, sizeof name, "PORTRT%d", int(written++));
    if (!WriteSavePicture(folder, name, image, size)) return false;
  }
  return true;
}

void CMerGame::ProcessPendingSave() {
  if (m_bPendingSave != 0) {
    if (GetLoadedArea(CResRef(m_pendingSaveName)) == nullptr) {
      if (const CGameArea* visible = GetVisibleArea()) m_pendingSaveName = visible->m_resRef.ToString();
    }
    m_bPendingSave = 0;
    // Brightness and contrast stay out of the pictures.
    CVideo* video = SaveVideo();
    uint8_t brightness = 0, contrast = 0;
    if (video != nullptr) {
      std::swap(brightness, video->m_nBrightness);
      std::swap(contrast, video->m_nContrast);
    }
    // The auto-save took its screenshot when it was written. A picture that
    // cannot be written here leaves the one the save wrote (the files are
    // replaced whole).
    const std::string folder = GetCurrentSavePath().GetString();
    if (m_saveName.CompareNoCase(GetSaveSlotName(0, 0)) != 0)
      CaptureSaveScreenshot(GetLoadedArea(CResRef(m_pendingSaveName)), folder);
    CaptureSavePortraits(folder);
    if (video != nullptr) {
      video->m_nBrightness = brightness;
      video->m_nContrast = contrast;
    }
    m_pendingSaveName = CString();
    ISaveCloud& cloud = vortan::SaveCloud();
    if (m_options.m_bCloudSaves != 0 && cloud.IsActive() && vortan::IsValidSaveName(m_saveName.GetString())) {
      const CString name = GetCloudSavePrefix() + m_saveName;
      dimmCreateDirectories("home:/cloudsave/");
      const CString path = CString("home:/cloudsave/") + name + ".cloud";
      vortan::LogInfo("Cloud save path: %s", path.GetString());
      dimmZipFolder(dimmResolvedPath(GetCurrentSavePath().GetString()).c_str(),
                    dimmResolvedPath(path.GetString()).c_str());
      cloud.SyncCloudSave(name.GetString());
    }
  }
  DeleteDeferredObjects();
}
