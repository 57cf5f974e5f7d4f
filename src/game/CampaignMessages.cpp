// The runs of the world-map and campaign messages on the game object.
#include "game/CampaignMessages.h"

#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/MessagePayload.h"
#include "game/WorldMap.h"
#include "net/NetMessages.h"

void CNetMessageSetWorldMap::Run() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr || !m_map.IsValid()) return;
  // A client reads the host's copy: it asks for it and waits for the answer,
  // which then serves the resource here.
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (vortan::SessionClient(s) && s.handler != nullptr &&
      !s.handler->RequestResource(m_map.ToString().GetString(), uint32_t(CWorldMapData::kResourceType), true, true))
    vortan::LogWarn("world map %s: the host's copy did not arrive; reading the local one",
                    m_map.ToString().GetString());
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
  // Only the first map's areas: the flags of the others stay as they are.
  CWorldMapData& map = game->m_worldMap;
  uint32_t index = 0;
  if (map.GetMapCount() == 0 || !map.FindArea(0, m_area, index)) return;
  if (CWorldMapArea* area = map.GetArea(0, index))
    area->m_flags = m_set != 0 ? (area->m_flags | m_mask) : (area->m_flags & ~m_mask);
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
