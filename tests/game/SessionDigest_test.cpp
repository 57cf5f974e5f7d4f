// Tests of the replicated-state digest: the same state digests alike whatever this machine's IDs and orders, and each replicated part changes it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "area/GameArea.h"
#include "creature/CircleLayer.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/SessionDigest.h"

namespace vortan::testing {
namespace {

struct Member {
  uint32_t player;
  int32_t remoteId;
  int x, y, hitPoints;
};

// One machine's view of a small session: an area named `areaName` holding
// the members, each registered after `padding` objects of this machine's
// own (so that local IDs differ) and mapped in the order given; globals set
// in the order given; `change` edits the world before the digest is taken.
struct World {
  std::vector<Member> members = {{2, 102, 100, 120, 30}, {3, 103, 200, 240, 12}};
  std::vector<std::pair<std::string, int>> globals = {{"LOADP1", 4}, {"PHASE", 2}};
  std::string areaName = "AR0200";
  int padding = 0;
  bool hostAlias = false;    // the host's (its player, local ID) pairs
  bool circleLayer = false;  // a draw layer of this machine's own, mapped under its player
  std::function<void(CMerGame&, std::vector<CGameSprite*>&)> change;

  std::string Digest() const {
    CObjectRegistry::ResetStatics();
    TestServices services;
    CGameArea area;
    area.m_resRef = areaName.c_str();
    std::string out;
    {
      CMerGame game;
      services.handler.m_bApplyingRemoteObjects = 1;  // no automatic pairs
      for (int i = 0; i < padding; ++i) {
        int32_t id = -1;
        CObjectRegistry::Add(id, new CGameSprite());
      }
      std::vector<CGameSprite*> made;
      for (const Member& m : members) {
        auto* c = new CGameSprite();
        int32_t id = -1;
        CObjectRegistry::Add(id, c);
        c->m_id = id;
        c->m_remotePlayerId = int32_t(m.player);
        c->m_remoteObjectId = m.remoteId;
        c->m_pos = {m.x, m.y};
        c->m_pArea = &area;
        c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(m.hitPoints));
        game.m_remoteObjectMap.Insert(m.player, m.remoteId, id);
        if (hostAlias) game.m_remoteObjectMap.Insert(1, id, id);
        made.push_back(c);
      }
      if (circleLayer) {
        auto* layer = new CCircleLayer();
        int32_t id = -1;
        CObjectRegistry::Add(id, layer);
        layer->m_remotePlayerId = 4;
        layer->m_remoteObjectId = id;
        game.m_remoteObjectMap.Insert(4, id, id);
      }
      services.handler.m_bApplyingRemoteObjects = 0;
      for (const auto& [name, value] : globals) {
        CGameVariable v;
        v.SetName(name);
        v.m_intValue = value;
        game.m_variables.SetVariable(v);
      }
      if (change) change(game, made);
      out = ReplicatedStateDigest();
      for (CGameSprite* c : made) c->m_pArea = nullptr;
    }
    CObjectRegistry::ResetStatics();
    return out;
  }
};

TEST(SessionDigest, TheSameStateDigestsAlikeWhateverTheLocalIdsAndOrders) {
  const World plain;
  const std::string reference = plain.Digest();
  ASSERT_NE(reference.find("creatures"), std::string::npos) << reference;
  EXPECT_NE(reference.find("(2) digest"), std::string::npos) << reference;

  World other;
  other.padding = 3;
  std::swap(other.members[0], other.members[1]);
  std::swap(other.globals[0], other.globals[1]);
  other.hostAlias = true;
  other.circleLayer = true;
  other.globals.push_back({"WQ_STORY_MODE", 0});  // a 0 stored here only
  EXPECT_EQ(other.Digest(), reference);
}

TEST(SessionDigest, EveryReplicatedPartChangesTheDigest) {
  const std::string reference = World().Digest();
  struct Case {
    const char* what;
    std::function<void(World&)> edit;
  };
  const Case cases[] = {
      {"a member one cell over", [](World& w) { w.members[1].x += 16; }},
      {"a member one cell down", [](World& w) { w.members[0].y += 12; }},
      {"a member's hit points", [](World& w) { w.members[0].hitPoints = 29; }},
      {"the members' area", [](World& w) { w.areaName = "AR0100"; }},
      {"a member's owner", [](World& w) { w.members[1].player = 4; }},
      {"a global's value", [](World& w) { w.globals[1].second = 3; }},
      {"a global more", [](World& w) { w.globals.push_back({"LOADP2", 1}); }},
      {"the settings record",
       [](World& w) { w.change = [](CMerGame& g, std::vector<CGameSprite*>&) { g.m_sessionSettings.SetStartArea("AR0300", {5, 6}); }; }},
      {"a pair the creature no longer answers to",
       [](World& w) {
         w.change = [](CMerGame&, std::vector<CGameSprite*>& made) { made[0]->m_remoteObjectId = 999; };
       }},
  };
  for (const Case& c : cases) {
    World w;
    c.edit(w);
    EXPECT_NE(w.Digest(), reference) << c.what;
  }
  // A point inside the same cell is the same state.
  World inside;
  inside.members[0].x += 3;
  EXPECT_EQ(inside.Digest(), reference);
}

}  // namespace
}  // namespace vortan::testing
