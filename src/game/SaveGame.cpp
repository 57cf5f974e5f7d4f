// CMerGame::SaveGame: the running game written into one fresh save folder (game file, areas, stores, world map, archive).
#include <cstring>
#include <string>

#include "area/GameArea.h"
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

void CMerGame::ProcessPendingSave() {
  if (m_bPendingSave != 0) {
    if (GetLoadedArea(CResRef(m_pendingSaveName)) == nullptr) {
      if (const CGameArea* visible = GetVisibleArea()) m_pendingSaveName = visible->m_resRef.ToString();
    }
    m_bPendingSave = 0;
    // The screenshot and portraits are taken here once the screens can
    // render the area off-screen for them.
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
