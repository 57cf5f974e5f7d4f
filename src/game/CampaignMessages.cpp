// The runs of the world-map and campaign messages on the game object.
#include "game/CampaignMessages.h"

#include "game/MerGame.h"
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
