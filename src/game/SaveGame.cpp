// CMerGame::SaveGame: the running game written into one fresh save folder (game file, areas, stores, world map, archive).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/app/Kestra.h"
#include "render/draw/Video.h"
#include "audio/SoundMixer.h"
#include "framework/app/Engine.h"
#include "framework/app/Startup.h"
#include "framework/app/Options.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/resources/MappedFile.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/ResourceZip.h"
#include "framework/resources/SaveArchive.h"
#include "game/GameServices.h"
#include "game/LoadProgress.h"
#include "game/MerGame.h"
#include "game/SaveFolders.h"
#include "rules/tables/CStoreData.h"

namespace {

constexpr int32_t kGameFileType = 1013;
constexpr int32_t kBitmapType = 1;
constexpr uint32_t kSaveStep = 312500;

void KeepMusicPlaying() {
  if (CWarp::s_pSoundMixer != nullptr) CWarp::s_pSoundMixer->UpdateMusic();
}

}  // namespace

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
  (void)exportCopy;  // the zipped copy belongs to the touch interface alone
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
  if (sessionStart != 0) advance(kSaveStep);
  advance(progress != 0 ? kSaveStep : 0);

  auto fail = [&](const char* what) {
    vortan::LogError("Save game: %s; the save \"%s\" is not complete", what, m_saveName.GetString());
    return 0;
  };
  const CString folder = GetCurrentSavePath();
  dimmDeleteFolder(folder.GetString());
  dimmCreateDirectories(folder.GetString());
  if (!dimmFolderHasSubfolders(folder.GetString())) return fail("the save folder cannot be made");

  for (CStoreData* store : m_stores)
    if (store != nullptr) store->Write();

  uint8_t* image = nullptr;
  uint32_t size = 0;
  if (WriteGameFile(&image, &size, showProgress)) {
    dimmWriteResourceFile(folder.GetString(), "VORTAN", kGameFileType, image, size);
    delete[] image;
  }
  if (!dimmFolderHasFiles((folder + "/VORTAN.gam").GetString())) return fail("the game file was not written");

  // An area whose header flags bit 0 is never saved.
  for (CGameArea* area : m_gameAreas)
    if (area != nullptr && (area->m_areaFlags & 1) == 0) area->SaveAreaFile();
  m_worldMap.Write();
  if (CTalkTable* talk = vortan::ApplicationTalkTable()) talk->BuildOverrideTable();
  if (!dimmWriteSaveArchive((folder + "/VORTAN.SAV").GetString()) ||
      !dimmFolderHasFiles((folder + "/VORTAN.SAV").GetString()))
    return fail("the save archive was not written");

  m_pendingSaveName = CString();
  if (pictures != 0) {
    // The pictures come after the next drawn frame (ProcessPendingSave).
    m_bPendingSave = 1;
    if (const CGameArea* visible = GetVisibleArea()) m_pendingSaveName = visible->m_resRef.ToString();
  }
  advance(kSaveStep);
  m_bProgressRedrawRequest = 1;
  advance(kSaveStep);
  WriteOptions();
  advance(1250000);
  if (progress != 0 && sessionStart == 0) {
    m_bProgressSaveFlag = 1;
    m_bProgressRedrawRequest = 1;
  }
  if (!vortan::SessionActive(vortan::CurrentGameServices()))
    SetOptionString("Game Options", GetLastSaveKey().GetString(), m_saveName.GetString());
  for (CPtrList& list : m_pendingMoves) ClearPendingMoveMarks(list);
  return 1;
}

void CMerGame::CapturePictures(CGameArea* area) {
  CVideo* video = g_pKestra != nullptr ? g_pKestra->m_pVideo : nullptr;
  if (video == nullptr || !vortan::IsValidSaveName(m_saveName.GetString())) return;
  const std::string folder = GetCurrentSavePath().GetString();
  auto write = [&](const char* name, const std::vector<uint8_t>& image, uint32_t size) {
    if (!dimmWriteResourceFile(folder.c_str(), name, kBitmapType, image.data(), size))
      vortan::LogError("Save game: the picture %s was not written", name);
  };
  std::vector<uint8_t> image;
  uint32_t size = 0;
  // The screenshot: the area drawn for it, then its middle 510 x 384
  // virtual pixels, reduced.
  if (area != nullptr) {
    area->m_pVideo = video;
    area->Render(video);
    const float ratio = video->GetHeightRatio();
    const int32_t left = int32_t(float(g_nVirtualWidth / 2 - 255) * ratio);
    const int32_t top = int32_t(float(g_nVirtualHeight / 2 - 192) * ratio);
    const CRect rect(left, top, int32_t(float(left) + 510.0f * ratio), int32_t(float(top) + 384.0f * ratio));
    if (video->CaptureScreen(image, rect, size, rect.right - rect.left < 400 ? 2 : 3)) write("VORTAN", image, size);
  }
  // The portraits, numbered in the order they were taken: a member whose
  // capture fails takes no number.
  int32_t written = 0;
  for (int32_t i = 0; i < kPartySlots; ++i) {
    CGameSprite* c = vortan::ResolveCreature(m_portraitOrder[i]);
    if (c == nullptr) continue;
    c->RenderPortrait(CPoint(0, 100), CPoint(64, 90), false, false, CRect(0, 100, 64, 190), false);
    if (!video->CaptureScreen(image, CRect(5, 103, 59, 187), size, 1)) continue;
    if (written == 0 && m_bExpansion) write("CRXTEMP", image, size);
    char name[16];
    std::snprintf(name, sizeof name, "PORTRT%d", int(written++));
    write(name, image, size);
  }
}

void CMerGame::ProcessPendingSave() {
  if (m_bPendingSave != 0) {
    if (GetLoadedArea(CResRef(m_pendingSaveName)) == nullptr) {
      if (const CGameArea* visible = GetVisibleArea()) m_pendingSaveName = visible->m_resRef.ToString();
    }
    m_bPendingSave = 0;
    CapturePictures(GetLoadedArea(CResRef(m_pendingSaveName)));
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
