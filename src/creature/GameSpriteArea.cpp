// What a creature does for its area: entering and leaving it, its footprint, presence flags and counters, its record in the area file.
#include <cstring>

#include "animation/CreatureAnimation.h"
#include "area/AreaRecordBlocks.h"
#include "area/GameArea.h"
#include "audio/SoundMixer.h"
#include "area/PathSearch.h"
#include "area/effects/Sparkles.h"
#include "creature/CreatureMessages.h"
#include "creature/CreatureOrders.h"
#include "creature/CreatureRecords.h"
#include "creature/GameSprite.h"
#include "framework/core/Options.h"
#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessageSetVariable.h"
#include "net/NetMessageSpriteUpdate.h"

namespace {
// Widens the id to pointer size first, so that it matches the pointer-typed entries of the kept
// creature list.
void* IdPtr(int32_t id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }

// While set, MessageQueue returns this queue ahead of all others. The pointer is only borrowed,
// and nothing here frees it.
CNetMessageQueue* g_testQueue = nullptr;
}  // namespace

namespace vortan {
// Gender 8 gives the first name and 10 to 18 give the rest, so 10 yields EXTRACOUNT2 and 18 yields
// EXTRACOUNT10. Gender 9 and all others yield null, which the caller must test for.
const char* ExtraCountVariable(uint8_t gender) {
  static const char* const kNames[] = {"EXTRACOUNT",  "EXTRACOUNT2", "EXTRACOUNT3", "EXTRACOUNT4",
                                       "EXTRACOUNT5", "EXTRACOUNT6", "EXTRACOUNT7", "EXTRACOUNT8",
                                       "EXTRACOUNT9", "EXTRACOUNT10"};
  if (gender == 8) return kNames[0];
  if (gender >= 10 && gender <= 18) return kNames[gender - 9];
  return nullptr;
}

void SetCreatureMessageQueueForTest(CNetMessageQueue* queue) { g_testQueue = queue; }
}  // namespace vortan

void CGameSprite::ParticleFieldDelete::operator()(CParticleField* field) const {
  if (field != nullptr) field->RemoveAll();
  delete field;
}

// --- Small queries.

bool CGameSprite::IsPartyMember() const {
  // Both a missing game and the id -1 answer false before any slot is looked up.
  const CMerGame* game = vortan::GetGame();
  return game != nullptr && m_id != -1 && game->GetCharacterSlot(m_id) != -1;
}

bool CGameSprite::IsFlying() const { return m_pAnimation != nullptr && m_pAnimation->GetListType() == 2; }

int32_t CGameSprite::GetPersonalSpace() const {
  // Override bit 0x04 wins even over a loaded animation. Without either, the size falls back to 3.
  if (m_nAnimationOverrideMask & 0x04) return m_nPersonalSpaceOverride;
  return m_pAnimation != nullptr ? m_pAnimation->GetPersonalSpace() : 3;
}

int32_t CGameSprite::CurrentMoveScale() const {
  return m_pAnimation != nullptr ? m_pAnimation->GetCurrentMoveScale() : 0;
}

CNetMessageQueue* CGameSprite::MessageQueue() const {
  // The test queue comes first, then the area's own queue, then the one from the game services.
  // The result may still be null.
  if (g_testQueue != nullptr) return g_testQueue;
  if (m_pArea != nullptr && m_pArea->m_pMessageQueue != nullptr) return m_pArea->m_pMessageQueue;
  return vortan::CurrentGameServices().queue;
}

void CGameSprite::PostMessage(std::unique_ptr<CNetMessage> message) const {
  // With no queue at hand the message is simply destroyed with its unique_ptr, so callers need not
  // check first.
  if (CNetMessageQueue* q = MessageQueue()) q->Add(std::move(message));
}

bool CGameSprite::IsAudibleHere() const {
  // State bit 0x1000 silences everyone, and so does combat in the game unless the option, on by
  // default, is turned off. After that, creatures outside the party are audible, while party
  // members also need both sound options on.
  if (GetLiveStats().m_nState & 0x1000) return false;
  CMerGame* game = vortan::GetGame();
  if (m_pArea != nullptr && game != nullptr && game->m_nCombatCounter > 0 &&
      GetOptionInt("Game Options", "Disable Foot Steps During Combat", 1) != 0)
    return false;
  if (!IsPartyMember()) return true;
  return game != nullptr && game->m_options.m_soundFootStepsOn != 0 && game->m_options.m_bAutomaticPerformance != 0;
}

uint8_t CGameSprite::SoundPriorityFrom(const CPoint& d) {
  // Priority falls with the square of the distance measured in 16 by 12 cells, and reaches 0 at 80
  // cells. A listener 640 to the side gives 409600 / 256 = 1600, then 1600 * 99 / 6400 = 24, so
  // the priority is 75. The 64-bit products keep large offsets from overflowing.
  const int64_t p = 99 - ((int64_t(d.y) * d.y / 144 + int64_t(d.x) * d.x / 256) * 99) / 6400;
  return uint8_t(p < 0 ? 0 : p);
}

uint8_t CGameSprite::SoundPriority() const {
  // Without an area or mixer the listener stays at 0,0, so the distance is then measured from that
  // point.
  int32_t lx = 0, ly = 0, lz = 0;
  if (m_pArea != nullptr && m_pArea->m_pSongMixer != nullptr) m_pArea->m_pSongMixer->GetListenerPosition(lx, ly, lz);
  return SoundPriorityFrom(CPoint(lx - m_pos.x, ly - m_pos.y));
}

// --- Footprint.

void CGameSprite::AddToSearchMap(const CPoint& cell, bool onlyIfLeft) {
  // The on-map flag stops a footprint from being counted twice. With onlyIfLeft the footprint
  // returns only if the last removal really took one away, so a creature that had none does not
  // gain one.
  if (m_pArea != nullptr && !m_bOnSearchMap && (!onlyIfLeft || m_bLeftSearchMap)) {
    m_pArea->m_searchMap.AddOccupant(cell, GetPersonalSpace(), m_bBlocking != 0);
    m_bOnSearchMap = 1;
  }
  // Cleared even when nothing was added, so one removal allows at most one restoring add.
  m_bLeftSearchMap = 0;
}

void CGameSprite::RemoveFromSearchMap(const CPoint& cell) {
  // The cell, personal space and blocking flag must equal those of the matching add, or the map's
  // occupancy will not cancel out. A second removal does nothing except clear the left flag.
  if (m_pArea != nullptr && m_bOnSearchMap) {
    m_pArea->m_searchMap.RemoveOccupant(cell, GetPersonalSpace(), m_bBlocking != 0);
    m_bOnSearchMap = 0;
    m_bLeftSearchMap = 1;
  } else {
    m_bLeftSearchMap = 0;
  }
}

CPoint CGameSprite::GetPosition() const {
  // The path index counts from 1, hence the - 1 below. While walking, the result is the centre of
  // the current path cell, so cell 10,5 gives 168,66. Without a usable index, or with state bit
  // 0x20 set, it is the exact position.
  if (m_pPath == nullptr || m_nPathIndex < 1 || m_nPathIndex > m_nPathLength || (GetLiveStats().m_nState & 0x20))
    return m_pos;
  const CPoint c = UnpackCell(m_pPath[m_nPathIndex - 1]);
  return {c.x * 16 + 8, c.y * 12 + 6};
}

// --- Entering the area.

void CGameSprite::AddToArea(CGameArea* area, const CPoint& pos, int32_t height, uint8_t kind) {
  if (area == nullptr) return;
  CMerGame* game = vortan::GetGame();
  if (m_pArea == nullptr && game != nullptr && game->IsInFollowingList(m_id)) vortan::CreatureOrders().ClearActions(*this);
  CAreaObject::AddToArea(area, pos, height, kind);
  // Still no area means the base add did not take. The draw list position is dropped and the add
  // is tried once more.
  if (m_pArea == nullptr) {
    m_drawListPos = nullptr;
    CAreaObject::AddToArea(area, pos, height, kind);
  }
  // The fixed-point scales differ so that a cell measures the same both ways: 16 * 1024 and 12 *
  // 4096 / 3 are both 16384.
  m_nFixedX = m_pos.x * 1024;
  m_nFixedY = (m_pos.y * 4096) / 3;
  m_ptBlurTrail = m_ptPreviousPosition = m_pos;
  m_ptTriggerPoint = m_pos;
  const bool present = IsPresentHere();
  if (present) CheckNoticed();

  const uint32_t state = GetLiveStats().m_nState;
  // LeaveAreaLists undoes exactly these steps, so a change to one needs the same change in the
  // other and in EnterAreaLists.
  if (present && m_drawListKind == 0) {
    if (IsAlive()) area->AddToCircleLayers(m_id);
    AddToSearchMap(CurrentCell());
  } else if (present && m_drawListKind == 1) {
    if (state & 0x1) {
      AddToSearchMap(CurrentCell());
      area->AddToCircleLayers(m_id);
    } else {
      area->MarkLyingCreature(m_pos);
    }
  }
  AssignSoundChannels();

  // A creature that is inaudible or has no walking loop gets an explicit stop, so a loop begun
  // earlier does not play on.
  const char* loop = m_pAnimation != nullptr ? m_pAnimation->GetAltWalkSound(0) : nullptr;
  if (IsAudibleHere() && loop != nullptr && loop[0] != 0) {
    m_loopSound.SetResRef(CResRef(loop));
    m_loopSound.SetLooping(1);
    m_loopSound.PlayAt(m_pos.x, m_pos.y, m_posZ, 0);
  } else {
    m_loopSound.Stop();
  }
  m_currentArea = area->m_resRef;

  // Only living spawned creatures that are not global are counted. RemoveFromArea gives the count
  // back under the same conditions.
  if (!m_bGlobal) {
    if (m_bSpawned == 1 && IsAlive()) ++area->m_nSpawnedCount;
  } else if (IsPartyMember()) {
    if (IsAlive()) {
      m_ptLastVisionPoint = pos;
      if (area->m_visionMap.AddObserver(pos, m_id, GetVisibleTerrainTable(), m_nRangeUnits)) m_bVisionObserverHere = 1;
    }
    // 0xFF is a special value rather than a count: the first member to arrive turns it into 1,
    // while an ordinary 2 becomes 3.
    area->m_nPartyPresence = area->m_nPartyPresence == 0xFF ? 1 : uint8_t(area->m_nPartyPresence + 1);
    if (game != nullptr && game->m_worldMap.SetAreaVisited(0, area->m_resRef)) {
      game->m_lastVisitedArea = area->m_resRef;
      game->m_nLastVisitedEntrance = -1;
    }
  }

  const vortan::GameServices s = vortan::CurrentGameServices();
  // Nothing is announced while a game or area loads or the world is torn down, nor while the
  // handler is itself applying remote objects.
  const bool holding = game != nullptr && (game->m_bLoadingGame || game->m_bLoadingArea || game->m_bDestroyingWorld);
  if (!holding && s.handler != nullptr && !s.handler->m_bApplyingRemoteObjects) {
    // The buffer belongs to this function once it is built. Starting from null keeps the delete[]
    // valid if none is allocated.
    uint8_t* data = nullptr;
    uint32_t size = 0;
    BuildObjectAddedData(data, size);
    s.handler->SendObjectAdded(m_id, GetObjectType(), data, size);
    delete[] data;
    if (vortan::SessionActive(s) && IsControlledHere()) PostMessage(std::make_unique<CNetMessageSpriteUpdate>(m_id));
  }
  m_bStateChanged = 1;
}

// --- Leaving it.

void CGameSprite::RemoveFromArea() {
  // Without an area there is nothing to undo, so a repeated call returns here.
  CGameArea* area = m_pArea;
  if (area == nullptr) return;
  CMerGame* game = vortan::GetGame();
  const CCreatureStats& live = GetLiveStats();

  // A creature bound to this one loses the binding and its shimmer.
  if (live.GetStat(138) != -1 && live.GetStat(138) != 0) {
    if (CGameSprite* bound = vortan::ResolveCreature(live.GetStat(138))) {
      bound->m_derivedStats.SetStat(140, 0);
      bound->m_bStateChanged = 1;
      if (live.GetStat(139) == 1) {
        PostMessage(std::make_unique<CNetMessageSpriteOverlay>(bound->m_id, 2, 0));
        bound->m_bShimmer = 0;
      }
    }
  }
  if (m_nVisualEffectId != -1) {
    if (CAreaObject* effect = vortan::ResolveObject(m_nVisualEffectId)) effect->RemoveAndDestroy();
    m_bStateChanged = 1;
    m_nVisualEffectId = -1;
  }
  area->RemoveVisionObserver(this);

  // Only the machine controlling a living creature sends the change, and only if the game still
  // holds this very area under its name. Otherwise the count could drop more than once.
  if (IsAlive() && IsControlledHere() && game != nullptr && game->GetLoadedArea(area->m_resRef) == area) {
    const char* name = vortan::ExtraCountVariable(m_liveTypeAI.m_Gender);
    // The message lowers the count here and on every other machine.
    if (name != nullptr && area->m_variables.FindVariable(name) != nullptr) {
      PostMessage(std::make_unique<CNetMessageSetVariable>(area->m_resRef.ToString().GetString(), name, -1, 1, m_id,
                                                           m_id));
    }
  }
  m_particleFields.clear();
  m_loopSound.Stop();
  CancelPathSearch();
  if (m_nSequence == 10) SetSequence(7);
  // The bump origin is a cell of the area being left. If it were kept, BumpReturn would later move
  // the creature to that cell in another area.
  if (m_nBumpCountdown != 0) {
    SetSequence(7);
    ForgetBump();
  }
  // The flag records that this creature is part of the count. Clearing it prevents a second
  // subtraction, and the test above zero keeps the counter from passing below it.
  if (m_bCountedAsSeenEnemy) {
    m_bCountedAsSeenEnemy = 0;
    if (area->m_nSeenEnemies > 0) --area->m_nSeenEnemies;
  }
  if (m_bCountedForInfravision) {
    m_bCountedForInfravision = 0;
    if (area->m_nInfravisionCount > 0) --area->m_nInfravisionCount;
  }
  if (area->m_visionMap.IsObserver(m_id)) {
    if (IsAlive()) area->m_visionMap.ClearObserverBits(m_pos, m_id, m_nRangeUnits, true);
    // Neither 0 nor the special value 0xFF is lowered.
    if (IsPartyMember() && area->m_nPartyPresence != 0xFF && area->m_nPartyPresence != 0) --area->m_nPartyPresence;
  }
  m_bVisionObserverHere = 0;
  FreeQueuedPathPieces();
  ClearPath();
  m_nDesiredFacing = m_nDirection;
  if (game != nullptr) game->RemoveFromNpcListA(m_id);
  // This has to come before the base removal, because it needs m_pArea and the position the lists
  // were entered with.
  LeaveAreaLists();

  if (!m_bGlobal) {
    if (m_bSpawned == 1 && IsAlive() && area->m_nSpawnedCount > 0) --area->m_nSpawnedCount;
    CAreaObject::RemoveFromArea();
    // The object may be gone after this line, so the function returns without touching a member,
    // and callers must not use the creature either.
    if (m_bDeleteOnRemove && CObjectRegistry::Remove(m_id) == 0) delete this;
    return;
  }
  // A global creature outlives its stay in the area. Its position is saved here and written back
  // after the base removal, so it keeps the place where it stood.
  const CPoint kept = m_pos;
  CAreaObject::RemoveFromArea();
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (vortan::SessionActive(s) && IsControlledHere() && (game == nullptr || !game->m_bLoadingArea))
    PostMessage(std::make_unique<CNetMessageSpriteUpdate>(m_id));
  m_pos = kept;
  if (m_bStopOnRemove) StopAll(true);
}

// Footprint, circle layers and lying mark leave together; only a present
// creature holds them.
void CGameSprite::LeaveAreaLists() {
  // The presence test is why SetActive and SetAvailable raise their flag again for a moment before
  // calling this.
  if (m_pArea == nullptr || !IsPresentHere()) return;
  const uint32_t state = GetLiveStats().m_nState;
  if (m_drawListKind == 0) {
    if (IsAlive()) m_pArea->RemoveFromCircleLayers(m_id);
    RemoveFromSearchMap(CurrentCell());
  } else if (m_drawListKind == 1) {
    if (state & 0x1) {
      m_pArea->RemoveFromCircleLayers(m_id);
      RemoveFromSearchMap(CurrentCell());
    } else {
      m_pArea->UnmarkLyingCreature(m_pos);
    }
  }
}

// The reverse, as entering the area does it; false for a lying creature
// that only got its mark.
bool CGameSprite::EnterAreaLists() {
  // Presence is not tested here; the caller must have established it.
  if (m_pArea == nullptr) return false;
  const uint32_t state = GetLiveStats().m_nState;
  if (m_drawListKind == 0) {
    if (IsAlive()) m_pArea->AddToCircleLayers(m_id);
    AddToSearchMap(CurrentCell());
    return true;
  }
  if (m_drawListKind == 1) {
    if (state & 0x1) {
      AddToSearchMap(CurrentCell());
      m_pArea->AddToCircleLayers(m_id);
      return true;
    }
    m_pArea->MarkLyingCreature(m_pos);
  }
  return false;
}

// --- Presence flags.

void CGameSprite::SetActive(bool active) {
  // Setting the value it already has does nothing, so the lists are neither entered nor left
  // twice.
  if ((m_bActive != 0) == active) return;
  m_bActive = active ? 1 : 0;
  // If another flag already keeps the creature out, it is in none of the lists and only the flag
  // changes.
  if (m_pArea == nullptr || !m_bVisible || !m_bAvailable) return;
  if (!active) {
    m_bActive = 1;  // the lists leave as a present creature's do
    ClearPath();
    CancelPathSearch();
    LeaveAreaLists();
    m_bActive = 0;
  } else if (EnterAreaLists()) {
    JumpToPoint(m_pos, 1, 0, 0, 0);
  }
}

void CGameSprite::SetAvailable(bool available) {
  const bool was = m_bAvailable != 0;
  m_bAvailable = available ? 1 : 0;
  if (m_pArea == nullptr || was == available || !m_bVisible || !m_bActive) return;
  if (!available) {
    // Raised again so that LeaveAreaLists still finds a present creature. Without it the footprint
    // and circle entries would stay behind.
    m_bAvailable = 1;
    ClearPath();
    CancelPathSearch();
    LeaveAreaLists();
    m_bAvailable = 0;
  } else if (EnterAreaLists()) {
    JumpToPoint(m_pos, 1, 0, 0, 0);
  }
}

// --- Path and request.

void CGameSprite::ClearPath() {
  // The creature owns the path array. Zeroing the index and length with it makes GetPosition fall
  // back to the exact position.
  delete[] m_pPath;
  m_pPath = nullptr;
  m_nPathLength = 0;
  m_nPathIndex = 0;
}

void CGameSprite::CancelPathSearch() {
  CSearchRequest* r = m_pSearchRequest;
  if (r == nullptr) return;
  // The creature lets go of the request before deciding who frees it. One whose start delay is
  // still running is deleted here, since the pump does not hold it yet.
  m_pSearchRequest = nullptr;
  // Waiting with no delay left, it sits in a queue; being searched, the
  // pump holds it: both times the pump frees it.
  if ((r->m_nState == CSearchRequest::kQueued && r->m_nStartDelay == 0) || r->m_nState == CSearchRequest::kSearching)
    r->m_nState = CSearchRequest::kAbandoned;
  else
    delete r;
}

// --- Counters at death, and leaving the game's keeping.

void CGameSprite::ReleaseAreaCounts(bool keepAllegiance) {
  if (m_nBumpCountdown != 0) ForgetBump();
  CGameArea* area = m_pArea;
  if (area != nullptr) {
    // There is no test for life here, unlike in RemoveFromArea. That one skips dead creatures, so
    // a spawned creature that has died is not subtracted again when it leaves.
    if (m_bSpawned == 1 && area->m_nSpawnedCount > 0) --area->m_nSpawnedCount;
    if (m_bCountedAsSeenEnemy && area->m_nSeenEnemies > 0) --area->m_nSeenEnemies;
    if (m_bCountedForInfravision && area->m_nInfravisionCount > 0) --area->m_nInfravisionCount;
  }
  // Cleared even without an area, so a later RemoveFromArea does not lower the same counters
  // again.
  m_bCountedAsSeenEnemy = 0;
  m_bCountedForInfravision = 0;
  if (keepAllegiance) return;
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  // All three copies of the allegiance change together, so the live and the stored values agree.
  auto turnNeutral = [this] {
    m_liveTypeAI.m_EnemyAlly = 128;
    m_liveSpec.m_EnemyAlly = 128;
    m_fileSpec.m_EnemyAlly = 128;
  };
  // The second list is tried only if the first did not hold the creature, and only a creature from
  // the second becomes local. One in neither list keeps its allegiance.
  if (game->RemoveFromNpcListA(m_id)) {
    turnNeutral();
  } else if (game->RemoveFromNpcListB(m_id)) {
    turnNeutral();
    MakeLocal();
  }
}

void CGameSprite::MakeLocal() {
  // A creature without an area stays global, as there would be no area to take it over.
  if (!m_bGlobal || m_pArea == nullptr) return;
  m_bGlobal = 0;
  if (CMerGame* game = vortan::GetGame()) {
    POSITION p = game->m_keptCreatures.Find(IdPtr(m_id));
    if (p != nullptr) game->m_keptCreatures.RemoveAt(p);
  }
  // A 32-byte script name may fill its field with no ending zero; the extra byte supplies one.
  char name[33] = {};
  std::memcpy(name, m_scriptName, 32);
  CGameVariable v;
  v.SetName(name);
  // The variable ties the script name to the id, so the area can find the creature by name.
  v.m_intValue = m_id;
  m_pArea->m_scriptNames.SetVariable(v);
}

void CGameSprite::InitFields(const uint8_t* image, uint32_t size) {
  m_nRangeUnits = 14;
  m_bAvailable = 1;
  m_bActive = 1;
  // Raised only around the reading of the image, and it must be lowered again before normal use.
  m_bUnmarshalling = 1;
  InitFromImage(image, size, 0);
  m_bUnmarshalling = 0;
  // Colour 255 is replaced by 0 in every slot after the image has been read.
  for (uint8_t& c : m_colors)
    if (c == 255) c = 0;
  UpdateScheduleVisibility();
}

// --- Saving with an area and moving between areas.

// The area file's actor record and the creature image beside it, from the
// record writer the creature's own saving uses.
bool CGameSprite::WriteAreaActorRecord(CAreaRecordBlocks& out) {
  CAreaActorRecord rec;
  uint8_t* image = nullptr;
  WriteAreaActorRecord(rec, image);
  out.blocks[0].clear();
  // The writer hands over a new[] buffer that is copied and freed here. Without an image the block
  // stays empty.
  if (image != nullptr) {
    out.blocks[0].assign(image, image + rec.m_imageSize);
    delete[] image;
  }
  // Taken from the block itself, so record and block agree and the size is 0 without an image. It
  // must be set before the record is written out.
  rec.m_imageSize = uint32_t(out.blocks[0].size());
  out.record = rec.Write();
  return true;
}
