// The runs of the world-map and campaign messages on the game object.
#include "game/CampaignMessages.h"

#include "game/MerGame.h"
#include "game/MessagePayload.h"
#include "game/WorldMap.h"

void CNetMessageSetWorldMap::Run() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr || !m_map.IsValid()) return;
  game->m_worldMap.Read(m_map);
}

void CNetMessageSetCampaign::Run() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  game->SetCampaign(m_campaign);
  game->SetUpCampaignWorld(m_campaign);
}

void CNetMessageSetWorldMapAreaFlags::Run() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  CWorldMapData& map = game->m_worldMap;
  for (uint32_t m = 0; m < map.GetMapCount(); ++m) {
    uint32_t index = 0;
    if (!map.FindArea(m, m_area, index)) continue;
    if (CWorldMapArea* area = map.GetArea(m, index)) area->m_flags = m_set != 0 ? (area->m_flags | m_mask) : (area->m_flags & ~m_mask);
  }
}

// ---- Wire forms

using vortan::payload::Reader;
using vortan::payload::Writer;

void CNetMessageSetWorldMap::Marshal(std::vector<uint8_t>& payload) const {
  Writer w;
  w.RawResName(m_map);
  payload = w.Take();
}

bool CNetMessageSetWorldMap::Unmarshal(std::span<const uint8_t> packet) {
  Reader r(packet);
  return r.RawResName(m_map) && r.AtEnd();
}

void CNetMessageSetCampaign::Marshal(std::vector<uint8_t>& payload) const {
  Writer w;
  w.RawResName(CResRef(m_campaign.GetString()));
  payload = w.Take();
}

bool CNetMessageSetCampaign::Unmarshal(std::span<const uint8_t> packet) {
  Reader r(packet);
  CResRef name;
  if (!r.RawResName(name) || !r.AtEnd()) return false;
  m_campaign = name.ToString();
  return true;
}

void CNetMessageSetWorldMapAreaFlags::Marshal(std::vector<uint8_t>& payload) const {
  Writer w;
  w.RawResName(m_area);
  w.U32(m_mask);
  w.U32(m_set);
  payload = w.Take();
}

bool CNetMessageSetWorldMapAreaFlags::Unmarshal(std::span<const uint8_t> packet) {
  Reader r(packet);
  uint32_t set = 0;
  if (!r.RawResName(m_area) || !r.U32(m_mask) || !r.U32(set) || !r.AtEnd()) return false;
  m_set = set != 0 ? 1 : 0;
  return true;
}
