// The game object: construction and destruction in member order, and the operations of the object as a whole.
#include "game/MerGame.h"
#include "ai/InlineGameActions.h"
#include "ai/PartyItemActions.h"

#include "ai/ScriptCompiler.h"
#include "ai/DialogSession.h"
#include "ai/ScriptedObject.h"
#include "framework/core/AppHost.h"
#include "framework/resources/TableResources.h"
#include "game/EffectNetMessages.h"
#include "game/GameTableMessages.h"
#include "game/TextMessageRuns.h"
#include "net/messages/NetMessageQueue.h"
#include "game/ItemStacks_local.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CStoreData.h"
#include "game/GameRulesAccess.h"
#include "game/StoreMessages.h"
#include "game/RestScreensSeam.h"

#include <cstring>
#include <new>

#include "area/AreaObject.h"
#include "area/GameArea.h"
#include "creature/BodyColors.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/Random.h"
#include "game/AreaWorlds.h"
#include "game/GameMenuInputHost.h"
#include "game/ButtonArray.h"
#include "game/GameServices.h"
#include "rules/tables/ItemWorldSeam.h"
#include "net/MultiplayerSession.h"
#include "game/WorldScreenSeam.h"

namespace {
CMerGame* g_pGame = nullptr;

bool SameAreaName(const uint8_t* a, const CResRef& b) {
  CResRef left(reinterpret_cast<const uint8_t(&)[8]>(*a));
  left.Normalize();
  CResRef right = b;
  right.Normalize();
  return left == right;
}

bool ListNames(const CPtrList& list, const CResRef& area) {
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
    const auto* location = static_cast<const SavedLocation*>(list.GetNext(pos));
    if (location != nullptr && SameAreaName(location->area, area)) return true;
  }
  return false;
}

void FreeSavedLocations(CPtrList& list) {
  while (!list.IsEmpty()) delete static_cast<SavedLocation*>(list.RemoveHead());
}

}  // namespace

namespace vortan {

CMerGame* GetGame() { return g_pGame; }

CTimerWorld& GetWorldTimer() {
  static CTimerWorld standing;
  return g_pGame != nullptr ? g_pGame->m_worldTimer : standing;
}

namespace {
// The rules reach the game object's fields, its party checks and its clock
// through their own seams; the game's answers are in place before main, in
// every process that links the game object.
const bool g_gameRulesInstalled = (InstallGameRules(), true);
}  // namespace

}  // namespace vortan

CMerGame::CMerGame() : m_buttonArray(std::make_unique<CMerButtonArray>()) {
  m_rules.SetGame(this);
  vortan::InstallGameItemTint();
  vortan::InstallItemMessageRuns();
  vortan::InstallScriptMessageRuns();
  vortan::inline_actions::InstallGameStateMessageRuns();
  vortan::items::InstallItemActionMessageRuns();
  vortan::InstallSchedulingMessageRuns();
  vortan::InstallViewShakeRun();
  vortan::text_messages::Install();
  vortan::InstallDialogQueries();
  // The table's counters start again with every game object; the remote
  // object map is built after them (its member follows the registry's).
  CObjectRegistry::ResetStatics();
  CObjectRegistry::SetGame(this);
  SetInteractionMode(-1);
  vortan::LoadIds(m_triggerObjects, CResRef("SVTRIOBJ"), true);
  // The path search comes last, once every list it uses exists. Without
  // its node buffer there is no path search at all.
  const size_t nodes = size_t(CPathSearch::kGridWidth) * CPathSearch::kGridHeight;
  m_pPathNodes = new (std::nothrow) uint32_t[nodes]();
  if (m_pPathNodes != nullptr) {
    m_pPathSearch = new CPathSearch(m_pPathNodes, CPathSearch::kGridWidth, CPathSearch::kGridHeight);
  }
  g_pGame = this;
  // The menus reach portraits' party members and the area through it.
  vortan::InstallGameMenuInputHost();
  // Scripts find the party and the game's named objects through it.
  m_pPreviousScriptWorld = vortan::SetScriptWorld(&m_scriptWorld);
  // The body colour choice lists, sorted by hue once for the whole run.
  vortan::SortColorTablesByHue();
  // Every area the game loads asks the game for its ambient sounds, static
  // animations and spawns; party members answer the roster as creatures.
  vortan::InstallGameWorlds(this);
}

void CMerGame::SetButtonArray(std::unique_ptr<CMerButtonArray> bar) {
  if (bar) m_buttonArray = std::move(bar);
}

CMerGame::~CMerGame() {
  vortan::text_messages::Remove();
  // Nothing is searched while the game object goes.
  m_pathQueues.noSearch = true;
  // The areas torn down below meet the stand-ins, not a world that is going.
  vortan::UninstallGameWorlds(this);
  if (m_bGameLoaded) {
    const vortan::GameServices s = vortan::CurrentGameServices();
    // The other players hear that this machine leaves before its world goes.
    if (vortan::SessionActive(s)) s.session->Leave(true);
    CMerGame::DestroyGameWorld();
  }
  m_bShuttingDown = 1;
  // What is still queued is freed with the game object.
  m_pathQueues.Clear();
  delete m_pPathSearch;
  for (CStoreData*& store : m_stores) {
    delete store;
    store = nullptr;
  }
  m_pPathSearch = nullptr;
  delete[] m_pPathNodes;
  m_pPathNodes = nullptr;
  m_controlledCreatures.RemoveAll();
  m_followingCreatures.RemoveAll();

  // What the members' own destructors cannot free: the owned elements of
  // the lists.
  DeleteDeferredObjects();
  for (CPtrList& list : m_pendingMoves)
    while (!list.IsEmpty()) delete static_cast<CPendingMove*>(list.RemoveHead());
  ClearAreaEntrants();
  FreeSavedLocations(m_savedLocations1);
  FreeSavedLocations(m_savedLocations2);
  for (CPtrList& list : m_familiars)
    while (!list.IsEmpty()) delete[] static_cast<uint8_t*>(list.RemoveHead());
  while (!m_pickedTargetRecords.IsEmpty()) delete[] static_cast<uint8_t*>(m_pickedTargetRecords.RemoveHead());
  delete[] m_pTextures;
  m_pTextures = nullptr;
  delete m_pScriptCompiler;
  m_pScriptCompiler = nullptr;

  // The remote object map is destroyed before the registry deletes the
  // objects still registered; the objects must not reach the map then.
  if (CObjectRegistry::GetGame() == this) CObjectRegistry::SetGame(nullptr);
  if (&vortan::GetScriptWorld() == &m_scriptWorld) vortan::SetScriptWorld(m_pPreviousScriptWorld);
  if (g_pGame == this) {
    g_pGame = nullptr;
    // The seams the constructor installed go with the game object.
    vortan::RemoveGameItemTint();
    vortan::RemoveGameMenuInputHost();
  }
}

// The journal opens in engine mode 2 anywhere, otherwise only over the
// world screen or the area map screen.
bool CMerGame::GetJournalOpenable() const {
  if (vortan::EngineMode() == 2) return true;
  const vortan::ScreenKind active = vortan::GetAppHost().ActiveScreenKind();
  return active == vortan::ScreenKind::World || active == vortan::ScreenKind::Map;
}

int32_t CMerGame::GetCharacterSlot(int32_t objectId) const {
  if (objectId == -1) return -1;
  for (int i = 0; i < kPartySlots && i < m_nPartySize; ++i)
    if (m_portraitOrder[i] == objectId) return i;
  return -1;
}

void CMerGame::ApplySoundSettings() { ApplyMixerVolumes(); }

int32_t CMerGame::GetChapter() const {
  const CGameVariable* chapter = const_cast<CGameVariableTable&>(m_variables).FindVariable("CHAPTER");
  return chapter != nullptr ? chapter->m_intValue : 0;
}

const C2DATable* CMerGame::GetCampaignTable() const { return &m_rules.Table(RuleTable::CAMPAIGN); }

// DestroyGameWorld is in LoadGame.cpp with the rest of a game's start and end.

void CMerGame::ResetScreensForGame() {
  vortan::ScreenHooks(vortan::CurrentGameServices()).StartGameAllScreens();
}

CGameArea* CMerGame::GetLoadedArea(const CResRef& name) const {
  CResRef wanted = name;
  wanted.Normalize();
  if (!wanted.IsValid()) return nullptr;
  for (CGameArea* area : m_gameAreas) {
    if (area == nullptr) continue;
    CResRef own = area->m_resRef;
    own.Normalize();
    if (own == wanted) return area;
  }
  return nullptr;
}

CGameArea* CMerGame::GetVisibleArea() const {
  return m_nVisibleArea < kLoadedAreas ? m_gameAreas[m_nVisibleArea] : nullptr;
}

bool CMerGame::AnyLoadedAreaHasFlag() const {
  for (const CGameArea* area : m_gameAreas)
    if (area != nullptr && (area->m_areaFlags & 0x40)) return true;
  return false;
}

bool CMerGame::IsAreaOfPlayerLoaded(uint32_t player) const {
  for (const CGameArea* area : m_gameAreas)
    if (area != nullptr && uint32_t(area->m_nLoadingPlayer) == player) return true;
  return false;
}

bool CMerGame::IsAreaInSavedLocations(const CResRef& area) const {
  if (m_savedLocations1.IsEmpty()) return false;
  return ListNames(m_savedLocations1, area) || ListNames(m_savedLocations2, area);
}

void CMerGame::ClearAreaEntrants() {
  while (!m_areaEntrants.IsEmpty()) {
    auto* entrant = static_cast<AreaEntrant*>(m_areaEntrants.RemoveHead());
    for (uint8_t* block : entrant->blocks) delete[] block;
    delete entrant;
  }
  m_entrantsArea = CString();
  m_entrantsPoint = CPoint(0, 0);
}

uint32_t CMerGame::GetScrollSpeed() const {
  const CGameArea* area = GetVisibleArea();
  if (area != nullptr && area->m_nKeyboardScroll != 0) return uint32_t(m_options.m_nKeyBoardScrollAmount);
  return m_options.m_scrollSpeed;
}

void CMerGame::AddDeferredMessage(CAreaObject* object) {
  if (object != nullptr) m_deferredDeletions.AddTail(object);
}

void CMerGame::RemoveDeferredMessage(CAreaObject* object) {
  if (object == nullptr) return;
  if (POSITION pos = m_deferredDeletions.Find(object)) m_deferredDeletions.RemoveAt(pos);
}

void CMerGame::DeleteDeferredObjects() {
  while (!m_deferredDeletions.IsEmpty()) delete static_cast<CAreaObject*>(m_deferredDeletions.RemoveHead());
  m_deferredItems.clear();
}

int32_t CMerGame::AnswerQuery47() const {
  return GetOptionInt("Game Options", "Environmental Audio", 1) != 0 ? 1 : 0;
}

bool CMerGame::IsEnvironmentalAudio() {
  m_bEnvironmentalAudio = uint8_t(AnswerQuery47());
  return m_bEnvironmentalAudio != 0;
}

bool CMerGame::IsGameSoundChannel(uint32_t channel) {
  switch (channel) {
    case 2: case 3: case 4: case 18: case 19: case 20:
      return true;
    default:
      return channel >= 6 && channel <= 15;
  }
}

bool CMerGame::IsClient() const { return vortan::SessionClient(vortan::CurrentGameServices()); }

uint8_t CMerGame::FamiliarAlignmentIndex(uint8_t alignment) {
  return uint8_t(3 * ((alignment >> 4) - 1) + (alignment & 0x0F) - 1);
}

void CMerGame::AddFamiliar(const CResRef& name, uint8_t alignmentIndex, uint8_t levelIndex) {
  if (alignmentIndex >= kAlignments || levelIndex >= kAlignments) return;
  auto* entry = new uint8_t[8];
  name.CopyTo(entry);
  m_familiars[alignmentIndex * 9 + levelIndex].AddTail(entry);
}

int32_t CMerGame::GetFamiliarCount(uint8_t alignmentIndex, uint8_t levelIndex) const {
  if (alignmentIndex >= kAlignments || levelIndex >= kAlignments) return 0;
  return m_familiars[alignmentIndex * 9 + levelIndex].GetCount();
}

void CMerGame::RemoveFamiliar(const CResRef& name, uint8_t alignmentIndex, uint8_t levelIndex) {
  if (alignmentIndex >= kAlignments || levelIndex >= kAlignments) return;
  CPtrList& list = m_familiars[alignmentIndex * 9 + levelIndex];
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
    POSITION here = pos;
    auto* entry = static_cast<uint8_t*>(list.GetNext(pos));
    if (std::memcmp(entry, name.GetResRef(), 8) == 0) {
      list.RemoveAt(here);
      delete[] entry;
      return;
    }
  }
}

void CMerGame::PickFamiliar(uint8_t level, uint8_t alignment, CResRef& out) {
  out = CResRef();
  if (level == 0) level = 1;
  if (level > 9) level = 9;
  const uint8_t a = FamiliarAlignmentIndex(alignment);
  if (alignment == 0 || a >= kAlignments) return;
  const uint8_t b = uint8_t(level - 1);
  CPtrList& list = m_familiars[a * 9 + b];
  if (list.IsEmpty()) {
    out = m_defaultFamiliars[a];
    return;
  }
  const int32_t index = int32_t((uint32_t(vortan::Rand15() & 0x7FFF) * uint32_t(list.GetCount())) >> 15);
  POSITION pos = list.FindIndex(index);
  auto* entry = static_cast<uint8_t*>(list.GetAt(pos));
  list.RemoveAt(pos);
  out = CResRef(reinterpret_cast<const uint8_t(&)[8]>(*entry));
  const vortan::GameServices s = vortan::CurrentGameServices();
  // The other players' lists lose the same name.
  if (s.queue != nullptr) s.queue->Add(std::make_unique<CNetMessageRemoveGameResRef>(out, a, b, -1, -1));
  delete[] entry;
}
