// The digest of a session's replicated state.
#include "game/SessionDigest.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "area/GameArea.h"
#include "area/objects/AreaObject.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

struct Fnv {
  uint32_t h = 2166136261u;
  void Byte(uint8_t b) { h = (h ^ b) * 16777619u; }
  void Bytes(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) Byte(p[i]);
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) Byte(uint8_t(v >> (8 * i)));
  }
  void Text(const std::string& s) {
    U32(uint32_t(s.size()));
    Bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  }
};

}  // namespace

namespace vortan {

std::string ReplicatedStateDigest() {
  CMerGame* game = GetGame();
  if (game == nullptr) return std::string();
  // Marshalling clears the record's one-shot reset flag: a copy keeps the
  // game's own record as it is.
  Fnv settings;
  {
    CSessionSettings copy = game->m_sessionSettings;
    const std::vector<uint8_t> record = copy.Marshal();
    settings.Bytes(record.data(), record.size());
  }
  std::vector<CRemoteObjectMap::Pair> pairs = game->m_remoteObjectMap.Pairs();
  std::sort(pairs.begin(), pairs.end(), [](const CRemoteObjectMap::Pair& a, const CRemoteObjectMap::Pair& b) {
    return std::tie(a.player, a.remoteId) < std::tie(b.player, b.remoteId);
  });
  pairs.erase(std::unique(pairs.begin(), pairs.end(),
                          [](const CRemoteObjectMap::Pair& a, const CRemoteObjectMap::Pair& b) {
                            return a.player == b.player && a.remoteId == b.remoteId;
                          }),
              pairs.end());
  Fnv map, creatures;
  int32_t creatureCount = 0, pairCount = 0;
  for (const CRemoteObjectMap::Pair& p : pairs) {
    // Only an object's own pair counts: the host also maps its objects under
    // its player by local ID, and a rebind keeps the old pair, which other
    // machines need not hold. The creature circles' draw layers are made by
    // every machine for itself, under its own player.
    const CAreaObject* object = ResolveObject(p.localId);
    if (object == nullptr || uint32_t(object->m_remotePlayerId) != p.player ||
        uint32_t(object->m_remoteObjectId) != p.remoteId || object->m_objectType == CAreaObject::kTypeOverlayRenderer)
      continue;
    map.U32(p.player);
    map.U32(p.remoteId);
    ++pairCount;
    const CGameSprite* c = ResolveCreature(p.localId);
    if (c == nullptr) continue;
    ++creatureCount;
    creatures.U32(p.player);
    creatures.U32(p.remoteId);
    creatures.Text(c->m_pArea != nullptr ? std::string(c->m_pArea->m_resRef.ToString().GetString()) : std::string());
    const CPoint cell = c->CurrentCell();
    creatures.U32(uint32_t(cell.x));
    creatures.U32(uint32_t(cell.y));
    creatures.U32(uint32_t(int32_t(int16_t(c->m_baseStats.U16(CCreatureFileHeader::kHitPoints)))));
  }
  std::vector<std::pair<std::string, int32_t>> globals;
  for (int32_t i = 0; i < game->m_variables.GetCapacity(); ++i) {
    const CGameVariable& v = game->m_variables.Slot(i);
    // A global that is absent reads as 0 to every script: a 0 stored on some
    // machines only (a difficulty mode the host announces but never sets on
    // itself) is the same state.
    if (!v.IsFree() && v.m_intValue != 0) globals.emplace_back(std::string(v.Name()), v.m_intValue);
  }
  std::sort(globals.begin(), globals.end());
  Fnv vars;
  for (const auto& [name, value] : globals) {
    vars.Text(name);
    vars.U32(uint32_t(value));
  }
  Fnv all;
  for (const uint32_t part : {settings.h, map.h, vars.h, creatures.h}) all.U32(part);
  char line[160];
  std::snprintf(line, sizeof line, "settings %08x map %08x (%d) globals %08x (%d) creatures %08x (%d) digest %08x",
                settings.h, map.h, int(pairCount), vars.h, int(globals.size()), creatures.h, int(creatureCount), all.h);
  return line;
}

}  // namespace vortan
