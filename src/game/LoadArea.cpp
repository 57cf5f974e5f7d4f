// CMerGame::LoadArea: an area found among the loaded ones or built into a free slot, with its kept creatures and piles.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "area/AreaObjectKinds.h"
#include "area/Containers.h"
#include "area/GameArea.h"
#include "creature/CreatureControlSeam.h"
#include "creature/GameSprite.h"
#include "framework/core/AppHost.h"
#include "framework/core/C2DATable.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/SharedHelpers.h"
#include "framework/resources/CResource.h"
#include "game/GameServices.h"
#include "game/GameMessages_local.h"
#include "game/LoadProgress.h"
#include "game/MerGame.h"
#include "game/ObjectMapMessages.h"
#include "game/ObjectRegistrySeam.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessageContainerUpdate.h"
#include "net/NetMessages.h"

namespace {

// Finds an area among the loaded ones or builds it in a free slot, then fills it with what the
// game kept for it. LoadArea reserves the slot first, gets the file from the host if this machine
// is a client, picks an owner number in a session and sets the area up from its resource. Only
// then do PlaceKeptCreatures and PlaceAreaEntrants run, as they need a working area to add to.
// Failures after the slot is taken go through GiveUpAreaSlot, so the slot is free again and the
// caller gets null.
constexpr int32_t kCreatureType = 1009;
constexpr uint32_t kAreaLoadUnits = 3000000;
constexpr uint32_t kOwnProgressTarget = 8000000;
constexpr uint32_t kStateDead = 0x800;
constexpr uint32_t kWaitingForAreaText = 0xF001F8;
// Running total of the units passed to AddGameLoadProgress; it is kept even when there is no
// progress table to show them.
uint32_t g_loadProgress = 0;

// The game's lists hold object IDs in pointer-sized values. These two casts undo each other for
// negative IDs as well: -1 comes back as -1. Such a pointer must not be dereferenced.
int32_t IdOf(void* p) { return int32_t(reinterpret_cast<intptr_t>(p)); }
void* IdPtr(int32_t id) { return reinterpret_cast<void*>(intptr_t(id)); }

// The record helpers work byte by byte in little-endian order, so a field may lie at any address:
// bytes 34 12 read as 0x1234.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
// Adding modulo 65536 handles negative shifts: 10 with a shift of -3 is 10 + 65533 = 65543, stored
// as 7.
void Add16(uint8_t* p, int16_t d) { Put16(p, uint16_t(U16(p) + uint16_t(d))); }

uint16_t ClassLevel(const CGameSprite& c) {
  const uint8_t cls = c.GetAIType().m_Class;
  // A level of 0 for the creature's own class falls back to its first level field.
  const uint16_t l = c.GetLiveStats().GetClassLevel(cls, cls);
  return l != 0 ? l : c.GetLiveStats().m_nLevel1;
}

std::string ScriptName(const CGameSprite& c) {
  // The name field holds 32 bytes and may fill them without a terminator, hence the bounded
  // length.
  return std::string(reinterpret_cast<const char*>(c.m_scriptName), strnlen(reinterpret_cast<const char*>(c.m_scriptName), 32));
}

void PostContainerUpdate(int32_t id) {
  if (CNetMessageQueue* queue = vortan::CurrentGameServices().queue)
    queue->Add(std::make_unique<CNetMessageContainerUpdate>(id));
}

bool LoadScreenActive() {
  return vortan::GetAppHost().ActiveScreenKind() == vortan::ScreenKind::Load;
}

void FreeEntrant(AreaEntrant* rec) {
  // The entrant owns its blocks, which must come from new[]; a null block is fine for delete[].
  for (uint8_t* block : rec->blocks) delete[] block;
  delete rec;
}

}  // namespace

namespace vortan {

void AddGameLoadProgress(uint32_t amount) {
  g_loadProgress += amount;
  if (CPlayerProgressTable* progress = CurrentGameServices().progress) progress->m_a += int32_t(amount);
}
uint32_t GameLoadProgressUnits() { return g_loadProgress; }

bool PortraitNamesMatch(const CString& leader, const CString& other) {
  const int32_t la = leader.GetLength(), lb = other.GetLength();
  if (la == 0) return false;
  // Compares all but the last character, so names that differ only there match: "ABCDL" and
  // "ABCDS" give n = 4 and equal first four letters. The lengths must agree too, so "ABCDLX"
  // doesn't match "ABCDL". An empty leader name matches nothing.
  const int32_t n = (la < 8 ? la : 8) - 1;
  return n == lb - 1 && std::strncmp(leader.GetString(), other.GetString(), size_t(n)) == 0;
}

}  // namespace vortan

void CMerGame::GiveUpAreaSlot(uint8_t slot) {
  // The flag is up only while the area's destructor runs. The slot is cleared afterwards, which
  // makes it available to the next LoadArea.
  m_bDestroyingWorld = 1;
  delete m_gameAreas[slot];
  m_gameAreas[slot] = nullptr;
  m_bDestroyingWorld = 0;
}

void CMerGame::ApplyZoomTo(CGameArea& area) const {
  // A percentage of 0 means that no zoom was chosen and leaves the area's own settings alone; 150
  // becomes a factor of 1.5.
  if (m_nZoomPercent == 0) return;
  area.m_setUp.zoomEnabled = m_bZoomEnabled;
  area.m_setUp.zoom = float(m_nZoomPercent) / 100.0f;
}

void CMerGame::PlaceKeptCreatures(CGameArea& area, const CString& name, int32_t mean, const CString& column) {
  vortan::ICreatureControl& control = vortan::CreatureControl();
  const vortan::GameServices s = vortan::CurrentGameServices();
  for (POSITION pos = m_keptCreatures.GetHeadPosition(); pos != nullptr;) {
    POSITION node = pos;
    // `pos` moves on before the creature is handled, because the node behind it may be removed
    // from the list below.
    int32_t id = IdOf(m_keptCreatures.GetNext(pos));
    CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr || control.GetCurrentAreaName(*c).CompareNoCase(name) != 0) continue;
    const CString post = m_rules.GetPostDialogFile(CString(ScriptName(*c).c_str()));
    auto qualifies = [&](const CGameSprite& k) {
      // Excludes creatures while a saved game loads, dead ones, those with flag bit 0x8000 and
      // those already using their post dialog. It takes the creature as an argument because a
      // replacement must be tested again for the portrait step.
      return m_bLoadingGame == 0 && (k.GetLiveStats().m_nState & kStateDead) == 0 &&
             (k.m_baseStats.U32(CCreatureFileHeader::kFlags) & 0x8000) == 0 &&
             k.m_dialogResRef.CompareNoCase(post) != 0;
    };
    // Level-up through the NPC level table.
    if (qualifies(*c) && ClassLevel(*c) < mean) {
      const CString& cell = m_rules.GetNPCLevelTable().GetAt(column, CString(ScriptName(*c).c_str()));
      // An empty cell or one starting with '*' names no file, and the creature then keeps its
      // present level.
      CResource* file = cell.IsEmpty() || cell.GetString()[0] == '*'
                            ? nullptr
                            : dimmFindResource(CResRef(cell), kCreatureType, false);
      if (file != nullptr && file->GetData() != nullptr) {
        std::vector<uint8_t> record;
        // The state and the script name are copied out before the old object is deleted; the new
        // one is built from the table's file and then given that state.
        control.FillGameCharacterRecord(*c, record);
        const std::string script = ScriptName(*c);
        m_keptCreatures.RemoveAt(node);
        if (CObjectRegistry::Remove(id) == CObjectRegistry::kFound) delete c;
        auto* fresh = new CGameSprite();
        fresh->InitFromImage(file->GetData(), file->m_size, 0, cell.GetString());
        control.ReadGameCharacterRecord(*fresh, record);
        int32_t freshId = -1;
        CObjectRegistry::Add(freshId, fresh);
        if (freshId == -1) {
          delete fresh;
          continue;
        }
        fresh->m_bKeptByGame = 1;
        // `pos` is already the successor of the removed node, so the new ID takes the old place:
        // replacing B in A, B, C inserts it before C. The loop doesn't visit the replacement a
        // second time.
        if (pos != nullptr) m_keptCreatures.InsertBefore(pos, IdPtr(freshId));
        else m_keptCreatures.AddTail(IdPtr(freshId));
        CGameVariable v;
        v.SetName(script);
        // Stores the new ID under the creature's script name, since the old ID no longer leads to
        // it.
        v.m_intValue = freshId;
        m_removedCreatures.SetVariable(v);
        // The old object may be gone, so the rest of the pass must use the new pointer and ID.
        c = fresh;
        id = freshId;
      }
    }
    // A portrait that clashes with the leader's takes the replacement.
    CGameSprite* leader = vortan::ResolveCreature(GetGroupLeaderId());
    if (qualifies(*c) && !vortan::SessionActive(s) && leader != nullptr && vortan::EngineMode() != 2) {
      for (size_t field : {size_t(CCreatureFileHeader::kPortraitSmall), size_t(CCreatureFileHeader::kPortraitLarge)}) {
        const CString a = leader->m_baseStats.ResRef(field);
        const CString b = c->m_baseStats.ResRef(field);
        if (!vortan::PortraitNamesMatch(a, b)) continue;
        const CString& replacement = m_rules.Table(RuleTable::Portrait).GetAt(CString("REPLACEMENT"), a);
        // Field constants count from the start of the creature file, while m_bytes begins at
        // kImageOffset, hence the subtraction.
        uint8_t* dst = c->m_baseStats.m_bytes + (field - CCreatureFileHeader::kImageOffset);
        // The field is 8 bytes padded with zeros: a name of five letters leaves three zero bytes,
        // and one of eight has no terminator.
        std::memset(dst, 0, 8);
        std::memcpy(dst, replacement.GetString(), size_t(replacement.GetLength() < 8 ? replacement.GetLength() : 8));
      }
    }
    const bool lying = (c->GetLiveStats().m_nState & kStateDead) != 0 && control.CanLieDown(*c);
    c->AddToArea(&area, c->m_pos, 0, lying ? 1 : 0);
    // The shown area changes when the one shown has no party left.
    CGameArea* visible = GetVisibleArea();
    // Checked after each placement, since adding this creature may be what moves the party. The
    // old area is deactivated before m_nVisibleArea changes and the new one activated after it. A
    // party member brings its own area into view; for another creature the leader's area is shown.
    if (visible != nullptr && visible->m_nPartyPresence == 0) {
      RefreshSelection();
      visible->m_bHoverFound = 0;
      visible->m_nHoveredObject = -1;
      visible->m_nHoverTime = 0;
      visible->OnDeactivate();
      if (GetCharacterSlot(id) != -1) {
        m_nVisibleArea = area.m_nSlot;
      } else if (leader != nullptr && leader->m_pArea != nullptr) {
        m_nVisibleArea = leader->m_pArea->m_nSlot;
      }
      if (CGameArea* shown = GetVisibleArea()) shown->OnActivate();
    }
  }
}

void CMerGame::PlaceAreaEntrants(CGameArea& area, const CString& name) {
  // Entrants wait for one named area; loading a different one leaves them queued.
  if (m_entrantsArea.CompareNoCase(name) != 0) return;
  const vortan::GameServices s = vortan::CurrentGameServices();
  const CPoint point = m_entrantsPoint;
  // The point (0, 0) stands for no point: each pile then stays at the position in its own record.
  const bool atPoint = point.x != 0 || point.y != 0;
  CGameContainer* gathered = nullptr;  // the one container of a pass with a point
  bool gatheredCreated = false;
  while (!m_areaEntrants.IsEmpty()) {
    auto* rec = static_cast<AreaEntrant*>(m_areaEntrants.RemoveHead());
    uint8_t* r = rec->blocks[0];
    // Items and vertices come in blocks of their own, so the record's first indexes must start at
    // 0.
    Put32(r + CGameContainer::kRecFirstItem, 0);
    Put32(r + CGameContainer::kRecFirstVertex, 0);
    const uint32_t items = U32(r + CGameContainer::kRecItemCount);
    const uint16_t vertices = U16(r + CGameContainer::kRecVertexCount);
    CGameContainer* target = nullptr;
    bool created = false;
    if (atPoint) {
      // The shift must be taken before the record's position is overwritten below. For a pile at x
      // = 100 and a point at x = 250 it is 150, so a left edge of 90 becomes 240 and a vertex at
      // 95 becomes 245.
      const int16_t dx = int16_t(point.x - U16(r + CGameContainer::kRecX));
      const int16_t dy = int16_t(point.y - U16(r + CGameContainer::kRecY));
      for (size_t at : {CGameContainer::kRecLaunchX, CGameContainer::kRecLeft, CGameContainer::kRecRight}) Add16(r + at, dx);
      for (size_t at : {CGameContainer::kRecLaunchY, CGameContainer::kRecTop, CGameContainer::kRecBottom}) Add16(r + at, dy);
      for (uint16_t i = 0; i < vertices; ++i) {
        Add16(rec->blocks[2] + size_t(i) * 4, dx);
        Add16(rec->blocks[2] + size_t(i) * 4 + 2, dy);
      }
      Put16(r + CGameContainer::kRecX, uint16_t(point.x));
      Put16(r + CGameContainer::kRecY, uint16_t(point.y));
      // Only until a container is known is the point searched. A container found there, or the
      // first one created, then collects the piles that follow.
      if (gathered == nullptr) {
        const int32_t found = area.GetContainerAt(point);
        CAreaObject* o = vortan::ResolveObject(found);
        if (o != nullptr && o->GetObjectType() == CAreaObject::kTypeContainer) gathered = static_cast<CGameContainer*>(o);
      } else {
        target = gathered;
        created = gatheredCreated;
      }
      if (target == nullptr) target = gathered;
    } else {
      const int32_t found = area.GetContainerAt(CPoint(U16(r + CGameContainer::kRecX), U16(r + CGameContainer::kRecY)));
      CAreaObject* o = vortan::ResolveObject(found);
      if (o != nullptr && o->GetObjectType() == CAreaObject::kTypeContainer) target = static_cast<CGameContainer*>(o);
    }
    if (target != nullptr) {
      for (uint32_t i = 0; i < items; ++i) {
        CGameContainer::ItemRecord item;
        std::memcpy(item.data(), rec->blocks[1] + size_t(i) * CGameContainer::kItemRecordSize,
                    CGameContainer::kItemRecordSize);
        // The last argument is 0 only for a container created in this pass during a session;
        // otherwise it is 1.
        target->AddItem(item, 1, 0x7FFF, created ? (vortan::SessionActive(s) ? 0 : 1) : 1);
      }
      PostContainerUpdate(target->m_id);
    } else {
      CGameContainer* c = vortan::CreateContainer(&area, r, rec->blocks[2], vertices, rec->blocks[1], items);
      if (c != nullptr) {
        // A new container is listed for sending and also posted as an update, whereas a pile
        // merged into an existing one only posts the update.
        area.m_containersToSend.AddTail(c->m_id);
        PostContainerUpdate(c->m_id);
        if (atPoint) {
          gathered = c;
          gatheredCreated = true;
        }
      }
    }
    FreeEntrant(rec);
  }
  // With the name and point cleared, a later load doesn't take this destination for its own.
  m_entrantsArea = "";
  m_entrantsPoint = CPoint(0, 0);
}

CGameArea* CMerGame::LoadArea(const CString& nameIn, uint8_t ownProgress, uint8_t progressRunning) {
  CString name = nameIn;
  name.MakeUpper();
  // 1. Already loaded.
  if (CGameArea* loaded = GetLoadedArea(CResRef(name))) {
    // No building will follow to advance a running progress display, so the area's full share is
    // added at once.
    if (progressRunning == 1) vortan::AddGameLoadProgress(kAreaLoadUnits);
    ApplyZoomTo(*loaded);
    return loaded;
  }
  if (progressRunning == 0) m_bProgressRedrawRequest = 1;
  // 3. The party's mean level and the NPC level table's column.
  int32_t mean = 1;
  CString column;
  if (m_nPartySize > 0) {
    mean = GetPartyAverageLevel();
    char text[16];
    std::snprintf(text, sizeof text, "%d", mean);
    // The table's columns are named by level, so a mean of 7 looks up column "7". Without a party
    // the mean is 1 and the column name empty.
    column = text;
  }
  // 4-5. A free slot and the area.
  int slot = -1;
  for (int i = 0; i < kLoadedAreas && slot < 0; ++i)
    if (m_gameAreas[i] == nullptr) slot = i;
  if (slot < 0) {
    vortan::LogWarn("LoadArea %s: all %d area slots are taken", name.GetString(), kLoadedAreas);
    return nullptr;
  }
  auto* area = new (std::nothrow) CGameArea(uint8_t(slot));
  if (area == nullptr) return nullptr;
  // The area enters its slot before it is built, so the failure paths can delete it through
  // GiveUpAreaSlot.
  m_gameAreas[slot] = area;

  const vortan::GameServices s = vortan::CurrentGameServices();
  const bool session = vortan::SessionActive(s);
  // 6. Tell the other players to load it too: only into a session open to
  // joining players, not from the load screen, not while the lobby starts
  // the game.
  if (session && s.handler != nullptr && m_sessionSettings.GetListenToJoin() && !LoadScreenActive() &&
      !vortan::detail::LobbyStartingGame()) {
    const uint32_t flags = (ownProgress == 1 || progressRunning == 1) ? vortan::kLoadResourceProgressFlag : 0;
    s.handler->SendLoadResource(vortan::BuildLoadResourcePacket(vortan::kAreaResourceType, flags, name.GetString()));
  }
  if (progressRunning == 1 && ownProgress == 0) vortan::AddGameLoadProgress(0);
  // 8-10. A client fetches the area file from the host.
  const bool client = vortan::SessionClient(s);
  if (client) {
    // This first request only asks for the file; the second one below waits for it. A failure of
    // either leaves the session before the slot is given up.
    const bool asked = s.handler != nullptr && s.handler->RequestResource(name.GetString(), vortan::kAreaResourceType, true, false);
    if (!asked) {
      s.session->Leave(true);
      GiveUpAreaSlot(uint8_t(slot));
      return nullptr;
    }
  }
  // 9.
  if (ownProgress == 1 && progressRunning == 0) {
    if (CPlayerProgressTable* progress = s.progress) progress->m_a = 0;
    m_nLoadProgressTarget = kOwnProgressTarget;
  }
  // 10. The client waits for the host's answer, with the waiting text up
  // while a progress display shows.
  if (client) {
    const bool showWaiting = ownProgress == 1 || progressRunning == 1;
    if (showWaiting) {
      m_nProgressWaitingText = kWaitingForAreaText;
      m_bProgressWaiting = 1;
    }
    const bool answered = s.handler->RequestResource(name.GetString(), vortan::kAreaResourceType, false, true);
    if (!answered) {
      m_bProgressWaiting = 0;
      s.session->Leave(true);
      GiveUpAreaSlot(uint8_t(slot));
      return nullptr;
    }
    if (showWaiting) {
      m_bProgressWaiting = 0;
      ++m_nProgressScreenResets;
    }
  }
  // 11. The area's owner: a pseudo-player no player and no loaded area uses.
  if (session) {
    area->m_nAreaOwner = 0;
    m_nAreaLoadLowestTag = 0xFFFFFFFF;
    int32_t owner = -1;
    // Counts down from -1 until neither a player nor another loaded area has the number: with -1
    // and -2 taken the owner is -3. The new area is skipped in the comparison.
    for (;;) {
      bool used = s.session->FindPlayerSlot(owner, false) != -1;
      for (CGameArea* other : m_gameAreas) used = used || (other != nullptr && other != area && other->m_nAreaOwner == owner);
      if (!used) break;
      --owner;
    }
    area->m_nAreaOwner = owner;
    m_nAreaLoadPlayer = uint32_t(owner);
  } else {
    m_nAreaLoadLowestTag = 0xFFFFFFFF;
  }
  // 12-13. Build it.
  m_bLoadingArea = 1;
  // The holder lives until the function returns, so the data pointer stays usable while the area
  // is set up from it.
  CResourceHolder<vortan::kAreaResourceType> holder;
  holder.SetResRef(CResRef(name));
  area->m_resRef = CResRef(name);
  const uint8_t* data = holder.GetData();
  if (data == nullptr || area->SetUpFromResource(data, holder.GetDataSize(), (ownProgress | progressRunning) != 0) == 0) {
    vortan::LogWarn("LoadArea %s: the area could not be set up", name.GetString());
    // Each exit after the flag was raised must lower it, or the game would go on as if an area
    // were still loading.
    m_bLoadingArea = 0;
    GiveUpAreaSlot(uint8_t(slot));
    return nullptr;
  }
  // 14.
  if (m_bLoadingGame == 0) {
    // Skipped while a saved game loads. The enter event runs with the placement flag up, before
    // kept creatures and piles are added.
    area->SortObjectsByY();
    m_bAreaLoadPlacement = 1;
    if (area->m_pSpawnSet != nullptr) area->m_pSpawnSet->RunEnterEvent(area);
    m_bAreaLoadPlacement = 0;
  }
  // 15-17.
  PlaceKeptCreatures(*area, name, mean, column);
  PlaceAreaEntrants(*area, name);
  ApplyZoomTo(*area);
  // 18.
  m_bLoadingArea = 0;
  // The tag was reset to 0xFFFFFFFF before building; if nothing lowers it, the area stores -1.
  area->m_nLowestLoadTag = int32_t(m_nAreaLoadLowestTag);
  // Recorded last, when the kept creatures and the entrants are already in the area.
  if (vortan::SessionHost(s)) m_remoteObjectMap.RecordAreaLoad(area);
  // 19.
  if (ownProgress == 1 && progressRunning == 0) {
    // Jumps to the target set earlier, so the display ends full however many units the building
    // reported.
    if (CPlayerProgressTable* progress = s.progress) progress->m_a = int32_t(m_nLoadProgressTarget);
    m_bProgressSaveFlag = 1;
    m_bProgressRedrawRequest = 1;
  }
  return area;
}

bool vortan::detail::LobbyStartingGame() {
  return ScreenHooks(CurrentGameServices()).MultiPlayerStartingGame();
}
