// Re-placing and announcing a creature: its sound channels, the object-added payload, replacement placing and removal, a new animation.
#include <cstring>
#include <string>
#include <vector>

#include "animation/AnimationFactory.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/AnimationChange.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

// Takes a creature out of its area and puts it into another, keeping area lists, vision, party and
// spawn counts in step, and swaps its animation. RemoveFromAreaForReplacement and ReplaceInArea
// are counterparts: what one adds to the area's counts the other takes off. Placing ends by
// sending the payload of BuildObjectAddedData to the other machines. Sound channels depend on the
// area's slot, so they are assigned once the new area is set. The animation functions take items
// off and lift the creature from the search map before the swap, then restore both.
void CGameSprite::AssignSoundChannels() {
  const int32_t area = m_pArea != nullptr ? m_pArea->m_nSlot : CSound::kNoArea;
  const int32_t loop = IsPartyMember() ? kChannelPartyLoop : kChannelLoop;
  for (CSound& s : m_footstepSounds) s.SetChannel(loop, area);
  for (CSound& s : m_armorSounds) s.SetChannel(kChannelArmor, area);
  m_loopSound.SetChannel(loop, area);
  m_deathSound.SetChannel(kChannelDeath, area);
}

// Packs a name part, the area name behind a length byte, x, y and one allegiance byte. A 5-letter
// name in an area with a 6-letter one takes 6 + 7 + 8 + 1 = 22 bytes. The buffer comes from new[]
// and belongs to the caller, who must free it with delete[].
void CGameSprite::BuildObjectAddedData(uint8_t*& data, uint32_t& size) const {
  std::vector<uint8_t> out;
  auto put32 = [&out](uint32_t v) {
    // Low byte first whatever the machine: 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  std::string name(m_resRef.ToString().GetString());
  const bool embedded = !name.empty() && name[0] == '*';
  if (m_bSummoned && embedded) {
    // The summoner's two words (its remote ID, then its owner) stand for an
    // image that exists nowhere else.
    const CAreaObject* summoner = vortan::ResolveObject(m_nSummonerId);
    // If the summoner can't be found, the creature's own two IDs fill the same places, so the
    // layout stays the same.
    const CAreaObject& who = summoner != nullptr ? *summoner : *this;
    // Stands where the other branch puts the name's length and marks that two IDs follow instead.
    out.push_back(0xFF);
    put32(uint32_t(who.m_remoteObjectId));
    put32(uint32_t(who.m_remotePlayerId));
  } else {
    // The leading '*' is swapped for the stored first letter, so the name goes out without the
    // marker.
    if (embedded) name[0] = char(m_cResRefFirstLetter);
    out.push_back(uint8_t(name.size()));
    out.insert(out.end(), name.begin(), name.end());
  }
  std::string area;
  if (m_pArea != nullptr) {
    area = m_pArea->m_resRef.ToString().GetString();
  }
  out.push_back(uint8_t(area.size()));
  out.insert(out.end(), area.begin(), area.end());
  put32(uint32_t(m_pos.x));
  put32(uint32_t(m_pos.y));
  out.push_back(m_fileSpec.m_EnemyAlly);
  size = uint32_t(out.size());
  data = new uint8_t[out.size()];
  std::memcpy(data, out.data(), out.size());
}

void CGameSprite::ReplaceInArea(CGameArea* area, int32_t x, int32_t y, int32_t z, uint8_t kind, POSITION drawListPos,
                                uint8_t countedForInfravision) {
  if (area == nullptr) return;
  m_posZ = z;
  m_drawListKind = kind;
  m_drawListPos = drawListPos;
  m_bCountedForInfravision = countedForInfravision;
  m_pos = CPoint(x, y);
  m_pArea = area;
  // Fixed-point position: x counts 1024 to the unit and y 4/3 of that, so (100, 300) becomes
  // (102400, 409600).
  m_nFixedX = x * 1024;
  m_nFixedY = (y * 4096) / 3;
  m_ptBlurTrail = m_ptPreviousPosition = m_pos;
  if (IsPresentHere()) CheckNoticed();
  if (IsPresentHere()) EnterAreaLists();
  AssignSoundChannels();
  if (!m_bGlobal) {
    if (m_bSpawned == 1 && IsAlive()) ++area->m_nSpawnedCount;
  } else if (IsPartyMember()) {
    CMerGame* game = vortan::GetGame();
    const bool cutscene = game != nullptr && game->m_bCutscene;
    // Outside a cutscene every party member passes. During one in an active session, only a
    // creature controlled here does.
    if (!cutscene || !vortan::SessionActive(vortan::CurrentGameServices()) || IsControlledHere()) {
      if (IsAlive()) {
        m_ptLastVisionPoint = m_pos;
        area->m_visionMap.AddObserver(m_pos, m_id, GetVisibleTerrainTable(), m_nRangeUnits);
      }
      // 0xFF is not a count, so the first arrival turns it into 1 instead of wrapping to 0.
      area->m_nPartyPresence = area->m_nPartyPresence == 0xFF ? 1 : uint8_t(area->m_nPartyPresence + 1);
      if (game != nullptr) game->m_worldMap.SetAreaVisited(0, area->m_resRef);
    }
  }
  const vortan::GameServices s = vortan::CurrentGameServices();
  // Objects being applied from a remote message are not announced again, which would send them
  // back out.
  if (s.handler != nullptr && !s.handler->m_bApplyingRemoteObjects) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    BuildObjectAddedData(data, size);
    s.handler->SendObjectAdded(m_id, GetObjectType(), data, size);
    delete[] data;
  }
  m_bStateChanged = 1;
}

void CGameSprite::RemoveFromAreaForReplacement() {
  CGameArea* area = m_pArea;
  if (area == nullptr) return;
  m_loopSound.Stop();
  CancelPathSearch();
  // The flag is cleared along with the count, so a second removal can't take the creature off
  // twice.
  if (m_bCountedForInfravision) {
    m_bCountedForInfravision = 0;
    if (area->m_nInfravisionCount > 0) --area->m_nInfravisionCount;
  }
  if (area->m_visionMap.IsObserver(m_id)) {
    // Needs the old position and range to find the bits to clear, so it must run before m_pos is
    // reset below.
    if (IsAlive()) area->m_visionMap.ClearObserverBits(m_pos, m_id, m_nRangeUnits, true);
    if (IsPartyMember() && area->m_nPartyPresence != 0xFF && area->m_nPartyPresence != 0) --area->m_nPartyPresence;
  }
  FreeQueuedPathPieces();
  ClearPath();
  if (m_bStopOnRemove) StopAll(true);
  m_nDesiredFacing = m_nDirection;
  if (CMerGame* game = vortan::GetGame()) game->RemoveFromNpcListA(m_id);
  LeaveAreaLists();
  if (!m_bGlobal) {
    if (m_bSpawned == 1 && IsAlive() && area->m_nSpawnedCount > 0) --area->m_nSpawnedCount;
    CAreaObject::RemoveFromArea();
    // May delete this creature. Nothing may touch its members afterwards, hence the immediate
    // return, and callers must not use a non-global creature after this call.
    if (CObjectRegistry::Remove(m_id) == 0) delete this;
    return;
  }
  // Global creatures survive without an area, at (-1, -1), until they are placed again.
  m_pArea = nullptr;
  m_pos = CPoint(-1, -1);
  m_posZ = 0;
}

void vortan::ChangeCreatureAnimation(CGameSprite& c, uint16_t animation, bool unequip) {
  c.UnequipAllItems(unequip);
  // Animations of list type 2 never stand on the search map.
  if (c.m_pArea != nullptr && (c.m_pAnimation == nullptr || c.m_pAnimation->GetListType() != 2))
    c.RemoveFromSearchMap();
  c.m_baseStats.SetU16(CCreatureFileHeader::kAnimationID, animation);
  // Reads after the new ID is stored in the base stats, so the two steps must keep this order.
  c.ReplaceAnimation();
  if (c.m_pArea != nullptr && c.m_pAnimation != nullptr && c.m_pAnimation->GetListType() != 2) c.AddToSearchMap();
  c.EquipAllItems(true);
}

void vortan::RebuildCreatureAnimation(CGameSprite& c, uint16_t animation) {
  c.UnequipAllItems(true);
  if (c.m_pArea != nullptr && (c.m_pAnimation == nullptr || c.m_pAnimation->GetListType() != 2))
    c.RemoveFromSearchMap();
  // Unlike ChangeCreatureAnimation, this leaves the animation ID in the base stats alone and
  // builds the new object directly from the given ID, the current colours and the facing.
  delete c.m_pAnimation;
  c.m_pAnimation = CreateCreatureAnimation(animation, c.m_colors, uint16_t(c.m_nDirection));
  c.SyncItemFields();
  if (c.m_pArea != nullptr && c.m_pAnimation != nullptr && c.m_pAnimation->GetListType() != 2) c.AddToSearchMap();
  c.EquipAllItems(true);
}
