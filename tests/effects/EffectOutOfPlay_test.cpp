// The familiar, the ways out of play and the images: who may call a familiar, the strikes by hit points, freedom's counts, the maze's time, replacement, stored local variables and the image kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ai/CScript.h"
#include "creature/AppearanceMessages.h"
#include "creature/CreatureAreaFixture.h"
#include "creature/CreatureFile.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectOutOfPlay_local.h"
#include "framework/core/ByteReader.h"
#include "game/GameStateMessages.h"
#include "game/GameVariables.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/messages/SessionPlayers.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessageSetVariable.h"
#include "rules/records/RecordsFixture.h"
#include "support/LogCapture.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;
constexpr uint8_t kLawfulGood = 0x11;

// The generated creature files as resources (once for the binary: the
// resources outlive a test the way the summoning tests keep them).
void AttachCreatures() {
  static bool attached = false;
  if (attached) return;
  attached = true;
  for (const char* name : {"SUMXP0", "SUMCOST1"}) AttachBytes(name, 1009, GeneratedFixture("summoning", std::string(name) + ".cre"));
}

class OutOfPlayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { AttachCreatures(); }
  void SetUp() override {
    w.game.m_worldTimer.m_gameTime = 1000;
    w.game.m_worldTimer.m_active = 0;
    w.b.area->m_pMessageQueue = &w.queue;
    w.game.m_pPartyMessageQueue = &w.queue;
  }
  void TearDown() override {
    w.b.area->m_pMessageQueue = nullptr;
    w.game.m_pPartyMessageQueue = nullptr;
  }

  // A creature in the party at the slot (slot 0 leads).
  TestCreature* Member(int slot, int32_t x = 100) {
    TestCreature* c = w.Make(x, 100, 2);
    w.game.m_characterSlots[slot] = c->m_id;
    w.game.m_portraitOrder[slot] = c->m_id;
    if (w.game.m_nPartySize <= slot) w.game.m_nPartySize = int16_t(slot + 1);
    return c;
  }

  std::unique_ptr<CActiveEffect> Effect(uint16_t opcode, uint32_t param1 = 0, uint32_t param2 = 0) {
    std::unique_ptr<CActiveEffect> e(NewEffect(opcode));
    e->m_param1 = param1;
    e->m_param2 = param2;
    return e;
  }

  template <class T>
  std::vector<T*> Posted() const {
    std::vector<T*> out;
    for (const auto& m : w.queue.pending)
      if (auto* t = dynamic_cast<T*>(m.get())) out.push_back(t);
    return out;
  }
  // The opcodes handed over by add-effect messages, in order.
  std::vector<uint32_t> HandedOpcodes(int32_t to) const {
    std::vector<uint32_t> out;
    for (auto* a : Posted<CNetMessageAddEffect>())
      if (a->m_targetId == to && a->m_pEffect != nullptr) out.push_back(a->m_pEffect->m_opcode);
    return out;
  }
  static std::vector<uint32_t> ListOpcodes(CGameSprite& c) {
    std::vector<uint32_t> out;
    for (POSITION p = c.m_timedEffects.GetHeadPosition(); p != nullptr;)
      out.push_back(static_cast<CActiveEffect*>(c.m_timedEffects.GetNext(p))->m_opcode);
    return out;
  }

  CreatureWorld w;
};

// ---- the messages the effects post

TEST_F(OutOfPlayTest, FamiliarStateAndTimeStopMessagesWriteTheGameFields) {
  w.game.m_nEffectValue = 0, w.game.m_nFamiliarSummoner = 0;
  CNetMessageBoundCreatureState(0, 4, -1, -1).Run();
  EXPECT_EQ(w.game.m_nEffectValue, 1u);
  EXPECT_EQ(w.game.m_nFamiliarSummoner, 4u);
  CNetMessageBoundCreatureState(1, 4, -1, -1).Run();
  EXPECT_EQ(w.game.m_nEffectValue, 0u);
  EXPECT_EQ(w.game.m_nFamiliarSummoner, 0u);
  CNetMessageTimeStop(90, 7, 7).Run();
  EXPECT_EQ(w.game.m_nFreezeCountdown, 90);
  EXPECT_EQ(w.game.m_nFreezeOwnerId, 7);
  // The game time counts the freeze off; at its end no one is the actor.
  w.game.CountDownTimeStop(89);
  EXPECT_EQ(w.game.m_nFreezeCountdown, 1);
  EXPECT_EQ(w.game.m_nFreezeOwnerId, 7);
  w.game.CountDownTimeStop(5);
  EXPECT_EQ(w.game.m_nFreezeCountdown, 0);
  EXPECT_EQ(w.game.m_nFreezeOwnerId, -1);
  w.game.CountDownTimeStop(1);
  EXPECT_EQ(w.game.m_nFreezeCountdown, 0);
}

// ---- 192, 195, 196 the familiar

TEST_F(OutOfPlayTest, FamiliarSummonRefusals) {
  struct Case {
    const char* what;
    bool leader;
    uint32_t present;
    uint8_t alignment;
    const char* refusal;  // null: no line, and still no familiar
  };
  const Case cases[] = {
      {"a member who does not lead", false, 0, kLawfulGood, "(0xF003E2)"},
      {"a second summon", true, 1, kLawfulGood, "(0xF003DD)"},
      {"alignment 0", true, 0, 0, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    w.game.m_defaultFamiliars[CMerGame::FamiliarAlignmentIndex(kLawfulGood)] = "SUMXP0";
    TestCreature* leader = Member(0);
    TestCreature* other = Member(1, 200);
    TestCreature* caster = k.leader ? leader : other;
    caster->m_liveTypeAI.m_Alignment = k.alignment;
    w.game.m_nEffectValue = k.present;
    LogCapture log;
    auto e = Effect(192);
    EXPECT_EQ(e->ApplyEffect(*caster), 1u);
    EXPECT_TRUE(e->m_bSpent);
    EXPECT_TRUE(HandedOpcodes(caster->m_id).empty());
    EXPECT_FALSE(log.Has("Familiar ") && log.Has(" of "  + std::to_string(caster->m_id) + " at"));
    if (k.refusal != nullptr) EXPECT_TRUE(log.Has(k.refusal));
    else EXPECT_EQ(log.Count("refused"), 0);
    w.queue.pending.clear();
    w.game.m_nEffectValue = 0;
  }
}

TEST_F(OutOfPlayTest, FamiliarSummonPlacesTheFamiliarAndHandsItsEffects) {
  w.game.AddFamiliar(CResRef("SUMCOST1"), CMerGame::FamiliarAlignmentIndex(kLawfulGood), 0);
  TestCreature* caster = Member(0, 160);
  caster->m_liveTypeAI.m_Alignment = kLawfulGood;
  auto e = Effect(192);
  LogCapture log;
  e->ApplyEffect(*caster);
  EXPECT_TRUE(e->m_bSpent);
  const std::vector<uint32_t> toCaster = HandedOpcodes(caster->m_id);
  ASSERT_EQ(toCaster, std::vector<uint32_t>({18}));
  CNetMessageAddEffect* hp = Posted<CNetMessageAddEffect>().front();
  EXPECT_EQ(int32_t(hp->m_pEffect->m_param1), 4);  // half of the file's 8
  int32_t familiarId = -1;
  for (auto* a : Posted<CNetMessageAddEffect>())
    if (a->m_targetId != caster->m_id) familiarId = a->m_targetId;
  ASSERT_NE(familiarId, -1);
  EXPECT_EQ(HandedOpcodes(familiarId), std::vector<uint32_t>({195, 268, 196}));
  CGameSprite* familiar = ResolveCreature(familiarId);
  ASSERT_NE(familiar, nullptr);
  EXPECT_EQ(familiar->m_pArea, w.b.area.get());
  EXPECT_EQ(familiar->m_pos.x % 16, 0);
  EXPECT_EQ(familiar->m_pos.y % 12, 0);
  EXPECT_EQ(familiar->GetEA(), 3);
  EXPECT_EQ(familiar->m_fileSpec.m_EnemyAlly, 3);
  EXPECT_TRUE(w.game.IsInFollowingList(familiarId));
  for (auto* a : Posted<CNetMessageAddEffect>())
    if (a->m_pEffect->m_opcode == 195) {
      EXPECT_EQ(int32_t(a->m_pEffect->m_param1), -4);
      EXPECT_EQ(a->m_pEffect->m_timing, 9u);
    }
  // The familiar is kept in the game file: the game lets it go here.
  w.game.RemoveFromNpcListB(familiarId);
  familiar->m_bGlobal = 0;
  w.game.m_keptCreatures.RemoveAll();
  familiar->RemoveFromArea();
}

TEST_F(OutOfPlayTest, FamiliarUpkeepReportsAndSwapsOnce) {
  TestCreature* master = Member(0);
  TestCreature* familiar = w.Make(300, 300, 3);
  familiar->SetResRef(CResRef("SUMXP0"));
  w.game.m_bExpansion = 1;
  // Parameter 2 of 2: the swap was done; only the state is reported.
  auto done = Effect(196, 0, 2);
  done->ApplyEffect(*familiar);
  EXPECT_EQ(familiar->m_bRemovalRequested, 0);
  auto states = Posted<CNetMessageBoundCreatureState>();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]->m_nFirst, 0u);
  EXPECT_FALSE(done->m_bSpent);
  w.queue.Flush();
  EXPECT_EQ(w.game.m_nEffectValue, 1u);
  // Recorded and alive: nothing more is posted.
  done->ApplyEffect(*familiar);
  EXPECT_TRUE(Posted<CNetMessageBoundCreatureState>().empty());
  // The swap: a file of the expansion's name is missing, so only the
  // parameter moves, and the second pass does not try again.
  auto swap = Effect(196, 0, 0);
  LogCapture log;
  swap->ApplyEffect(*familiar);
  EXPECT_EQ(swap->m_param2, 2u);
  EXPECT_EQ(familiar->m_bRemovalRequested, 0);
  (void)master;
  w.game.m_bExpansion = 0;
}

// A session of two machines in one process: the host (Ana, player 1) and a
// client (Bo, player 2), each with its session and handler. A process has
// one game object, so both keep their objects in the test's game.
struct ControlSession {
  explicit ControlSession(CMerGame& game) : kept(CurrentGameServices()) {
    JoinTestPlayers(hostSession, true, 2);
    JoinTestPlayers(clientSession, false, 2);
    host = kept, client = kept;
    host.session = &hostSession, host.handler = &hostHandler, host.game = &game;
    client.session = &clientSession, client.handler = &clientHandler, client.game = &game;
    SetGameServicesForTest(&host);
  }
  ~ControlSession() { SetGameServicesForTest(&kept); }
  // What the host sent Bo, received by Bo's handler; what Bo answered,
  // received by the host's. The kinds and subtypes the host sent Bo.
  std::vector<std::string> Exchange() {
    std::vector<std::string> sent;
    auto carry = [&](CMultiplayerSession& from, int32_t toSlot, GameServices& to, CNetMessageHandler& handler,
                     int32_t fromSlot, bool note) {
      auto& out = from.Queue(toSlot).m_outgoing;
      SetGameServicesForTest(&to);
      for (const auto& p : out) {
        if (note && p.m_bytes.size() >= 3) sent.push_back(std::string{char(p.m_bytes[1]), char(p.m_bytes[2])});
        handler.Dispatch(fromSlot, p.m_bytes.data(), p.m_bytes.size());
      }
      out.clear();
    };
    carry(hostSession, 1, client, clientHandler, 0, true);
    carry(clientSession, 0, host, hostHandler, 1, false);
    SetGameServicesForTest(&host);
    return sent;
  }
  GameServices kept, host, client;
  CMultiplayerSession hostSession, clientSession;
  CNetMessageHandler hostHandler, clientHandler;
};

// Registered under the pair (owner, remote) of the session.
void Bind(CMerGame& game, TestCreature& c, int32_t owner, int32_t remote) {
  c.m_remotePlayerId = owner;
  c.m_remoteObjectId = remote;
  game.m_remoteObjectMap.Insert(uint32_t(owner), remote, c.m_id);
}

// On the host the familiar (196) of a member whom another player plays,
// and an image (237) of a member whose character slot another player owns,
// are handed to that player; the hand-over is asked once; nothing is
// handed for a master played here, nor by a client.
TEST_F(OutOfPlayTest, InASessionFamiliarsAndImagesGoToTheirMastersPlayer) {
  TestCreature* master = Member(0);
  TestCreature* familiar = w.Make(300, 300, 3);
  TestCreature* image = w.Make(320, 300, 4);
  Bind(w.game, *master, 2, 101);
  Bind(w.game, *familiar, 1, 301);
  Bind(w.game, *image, 1, 302);
  w.game.m_sessionSettings.Reset();
  w.game.m_sessionSettings.SetCharacterSlotOwner(0, 2);
  ControlSession net(w.game);
  auto upkeep = Effect(196, 0, 2);
  upkeep->m_extraWord1 = 0;
  auto link = Effect(237, 0, 2);
  for (CGameSprite* c : {static_cast<CGameSprite*>(familiar), static_cast<CGameSprite*>(image)}) {
    SCOPED_TRACE(c == familiar ? "familiar" : "image");
    (c == familiar ? upkeep : link)->ApplyEffect(*c);
    EXPECT_EQ(net.Exchange(), std::vector<std::string>{"Os"});
    EXPECT_EQ(c->m_remotePlayerId, 2) << "Bo plays it";
    (c == familiar ? upkeep : link)->ApplyEffect(*c);
    EXPECT_TRUE(net.Exchange().empty()) << "handed once";
  }
  // A master played here keeps its familiar and image here.
  Bind(w.game, *master, 1, 101);
  Bind(w.game, *familiar, 1, 303);
  Bind(w.game, *image, 1, 304);
  w.game.m_sessionSettings.SetCharacterSlotOwner(0, 1);
  upkeep->ApplyEffect(*familiar);
  link->ApplyEffect(*image);
  EXPECT_TRUE(net.Exchange().empty());
  // A client hands nothing over.
  Bind(w.game, *master, 1, 101);
  Bind(w.game, *familiar, 2, 305);
  w.game.m_sessionSettings.SetCharacterSlotOwner(0, 1);
  SetGameServicesForTest(&net.client);
  upkeep->ApplyEffect(*familiar);
  EXPECT_TRUE(net.clientSession.Queue(0).m_outgoing.empty());
  EXPECT_EQ(familiar->m_remotePlayerId, 2);
  SetGameServicesForTest(&net.host);
}

TEST_F(OutOfPlayTest, FamiliarUpkeepRunsWhenReadFromRecords) {
  Member(0);
  TestCreature* familiar = w.Make(300, 300, 3);
  ItemEffectRecord record;
  InitItemEffectRecord(record, 196);
  record.param2 = 2;
  record.SetTimingWord(9);
  ByteWriter out;
  record.Write(out);
  const std::vector<uint8_t> bytes = out.take();
  CEffectList list;
  list.Unmarshal(bytes.data(), uint32_t(bytes.size()), familiar, false);
  ASSERT_EQ(list.GetCount(), 1);
  const auto states = Posted<CNetMessageBoundCreatureState>();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]->m_nFirst, 0u);
  EXPECT_EQ(states[0]->m_nSecond, 0u);
}

TEST_F(OutOfPlayTest, FamiliarDeathPunishesTheMaster) {
  TestCreature* master = Member(2);
  TestCreature* familiar = w.Make(300, 300, 3);
  familiar->m_baseStats.SetU16(F::kMaxHitPoints, 12);
  auto e = Effect(195, uint32_t(-5), 0x400000);
  e->m_extraWord1 = 2;
  e->m_timing = 9;
  e->m_bSpent = true;
  e->ApplyEffect(*familiar);
  EXPECT_FALSE(e->m_bSpent);  // alive: nothing
  EXPECT_TRUE(w.queue.pending.empty());
  familiar->GetLiveStats().m_nState |= 0x800;
  e->ApplyEffect(*familiar);
  EXPECT_TRUE(e->m_bSpent);
  EXPECT_EQ(HandedOpcodes(master->m_id), std::vector<uint32_t>({10, 18}));
  bool damaged = false;
  for (POSITION p = master->m_timedEffects.GetHeadPosition(); p != nullptr;) {
    auto* d = static_cast<CActiveEffect*>(master->m_timedEffects.GetNext(p));
    if (d->m_opcode == 12) damaged = d->m_param1 == 12 && d->m_creatorId == master->m_id;
  }
  EXPECT_TRUE(damaged);
}

// ---- 209, 210 strikes by hit points

TEST_F(OutOfPlayTest, StrikesByHitPoints) {
  struct Case {
    uint16_t opcode;
    int16_t hp;
    int handed;  // opcode 13 given (209) or a stun handed (210)
  };
  const Case cases[] = {{209, 59, 1}, {209, 60, 0}, {210, 89, 1}, {210, 90, 0}, {210, 29, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.opcode) + " at " + std::to_string(k.hp));
    TestCreature* c = w.Make(200, 200);
    c->m_baseStats.SetU16(F::kHitPoints, uint16_t(k.hp));
    auto e = Effect(k.opcode);
    e->ApplyEffect(*c);
    EXPECT_TRUE(e->m_bSpent);
    if (k.opcode == 209) {
      EXPECT_EQ(int((c->m_baseStats.U32(F::kState) & 0x800) != 0), k.handed);
    } else {
      const auto stuns = HandedOpcodes(c->m_id);
      ASSERT_EQ(int(stuns.size()), k.handed);
      if (k.handed) {
        const CActiveEffect& s = *Posted<CNetMessageAddEffect>().back()->m_pEffect;
        const uint32_t dice = k.hp < 30 ? 4 : 1;
        EXPECT_GE(s.m_duration, dice * 6);
        EXPECT_LE(s.m_duration, dice * 24);
        EXPECT_EQ(s.m_duration % 6, 0u);
      }
    }
    w.queue.pending.clear();
  }
}

// ---- 211, 212, 213 imprisonment, freedom, maze

TEST_F(OutOfPlayTest, FreedomCountsOnlyWithParameter2) {
  TestCreature* c = w.Make(200, 200);
  int32_t* n = w.b.area->m_counters;
  auto freedoms = [&] {
    int k = 0;
    for (auto* m : Posted<CNetMessageSetActive>()) k += m->m_nActive == 1;
    w.queue.pending.clear();
    return k;
  };
  w.b.area->m_nBattleCountdown = 10;
  // Parameter 2 = 0 never looks at the counts.
  n[0] = 0, n[1] = 3, n[2] = 3, n[3] = 0;
  c->m_timedEffects.AddTail(NewEffect(211));
  auto free0 = Effect(212, 0, 0);
  free0->ApplyEffect(*c);
  EXPECT_EQ(n[0], 0);
  EXPECT_EQ(n[3], 0);
  EXPECT_FALSE(c->m_timedEffects.HasOpcode(211));
  EXPECT_EQ(freedoms(), 1);
  // Too many freedoms of late (3 + 3 - 0 > 3): back into the maze.
  auto free1 = Effect(212, 0, 1);
  free1->ApplyEffect(*c);
  EXPECT_EQ(n[3], 1);
  EXPECT_TRUE(c->m_timedEffects.HasOpcode(213));
  EXPECT_EQ(freedoms(), 0);
  // The area's countdown is out: counted, and free.
  w.b.area->m_nBattleCountdown = 0;
  auto free2 = Effect(212, 0, 1);
  free2->ApplyEffect(*c);
  EXPECT_EQ(n[0], 1);
  EXPECT_EQ(n[3], 1);
  EXPECT_FALSE(c->m_timedEffects.HasOpcode(213));
  EXPECT_EQ(freedoms(), 1);
  // At exactly 3 the creature goes free.
  w.b.area->m_nBattleCountdown = 10;
  n[1] = 2, n[2] = 2, n[3] = 1;
  auto free3 = Effect(212, 0, 1);
  free3->ApplyEffect(*c);
  EXPECT_EQ(n[3], 1);
  EXPECT_EQ(n[0], 2);
  EXPECT_EQ(freedoms(), 1);
}

TEST_F(OutOfPlayTest, MazeTimeAndDelayedFreedom) {
  w.game.m_rules.Table(RuleTable::INTMOD).LoadText("2DA V1.0\n0\nA B C D E\n0 0 0 0 0 0\n1 0 0 0 2 1\n");
  TestCreature* c = w.Make(200, 200);
  c->m_tempStats.SetStat(38, 1);
  // Parameter 2 other than 0 keeps the record's expiry.
  auto kept = Effect(213, 0, 1);
  kept->m_duration = 5000;
  kept->OnAddSpecific(*c);
  EXPECT_EQ(kept->m_duration, 5000u);
  // Row 1: 2 dice of 1 side, 100 ticks each.
  auto rolled = Effect(213, 0, 0);
  rolled->OnAddSpecific(*c);
  EXPECT_EQ(rolled->m_duration, 1000u + 200u);
  rolled->ApplyEffect(*c);
  EXPECT_EQ(rolled->m_timing, CActiveEffect::kTimingPermanent);
  const CActiveEffect* freedom = c->m_timedEffects.FindByOpcode(212);
  ASSERT_NE(freedom, nullptr);
  EXPECT_EQ(freedom->m_param2, 0u);
  ASSERT_EQ(Posted<CNetMessageSetActive>().size(), 1u);
  EXPECT_EQ(Posted<CNetMessageSetActive>()[0]->m_nActive, 0u);
  // A second pass makes no second freedom.
  rolled->ApplyEffect(*c);
  int freedoms = 0;
  for (uint32_t op : ListOpcodes(*c)) freedoms += op == 212;
  EXPECT_EQ(freedoms, 1);
}

TEST_F(OutOfPlayTest, ImprisonmentOfFollowersBySpecial) {
  struct Case {
    uint32_t special;
    bool removed, dead, inactive, released;
  };
  const Case cases[] = {{1, true, false, false, false},
                        {2, false, true, false, false},
                        {3, false, false, true, false},
                        {0, true, false, false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.special);
    TestCreature* c = w.Make(200, 200, 3);
    c->m_bGlobal = 1;
    ASSERT_TRUE(w.game.AddToNpcListB(c->m_id));
    auto e = Effect(211);
    e->m_special = k.special;
    e->ApplyEffect(*c);
    EXPECT_EQ(c->m_bRemovalRequested != 0, k.removed);
    EXPECT_EQ((c->m_baseStats.U32(F::kState) & 0x800) != 0, k.dead);
    EXPECT_EQ(Posted<CNetMessageSetActive>().size(), k.inactive ? 1u : 0u);
    EXPECT_EQ(Posted<CNetMessageBoundCreatureState>().size(), k.released ? 1u : 0u);
    EXPECT_EQ(e->m_bSpent, !k.inactive);
    w.queue.pending.clear();
    w.game.RemoveFromNpcListB(c->m_id);
  }
}

// ---- 151 replacement

TEST_F(OutOfPlayTest, ReplacementByAnUnregisteredFileLeavesTheCreature) {
  TestCreature* c = w.Make(200, 200);
  auto e = Effect(151);
  e->m_resource = "NOSUCHCR";
  e->ApplyEffect(*c);
  EXPECT_TRUE(e->m_bSpent);
  EXPECT_EQ(c->m_bRemovalRequested, 0);
  EXPECT_FALSE(c->m_timedEffects.HasOpcode(13));
}

TEST_F(OutOfPlayTest, ReplacementPutsTheNewCreatureInThePlace) {
  TestCreature* c = w.Make(200, 204);
  auto e = Effect(151);
  e->m_resource = "SUMXP0";
  LogCapture log;
  e->ApplyEffect(*c);
  EXPECT_TRUE(e->m_bSpent);
  EXPECT_EQ(c->m_bRemovalRequested, 1);
  EXPECT_TRUE(log.Has("Replaced " + std::to_string(c->m_id) + " by"));
}

TEST_F(OutOfPlayTest, LeavingTheGameAndMovingAway) {
  TestCreature* leader = Member(0);
  TestCreature* member = Member(1, 200);
  TestCreature* stranger = w.Make(300, 300);
  for (TestCreature* c : {leader, member, stranger}) {
    auto e = Effect(168);
    e->ApplyEffect(*c);
    EXPECT_EQ(c->m_bRemovalRequested, 1);
    EXPECT_FALSE(e->m_bSpent);
  }
  // Only the member who does not lead leaves the party.
  EXPECT_EQ(w.game.GetCharacterSlot(leader->m_id), 0);
  EXPECT_EQ(w.game.GetCharacterSlot(member->m_id), -1);
  // An area that is not there: tried again at the next pass.
  auto move = Effect(186);
  move->m_resource = "NOWHERE";
  move->ApplyEffect(*stranger);
  EXPECT_FALSE(move->m_bSpent);
}

// ---- 187 local variables

TEST_F(OutOfPlayTest, LocalVariablesComeBackFromAStoredCreature) {
  TestCreature* c = w.Make(200, 200);
  CGameVariable v;
  v.SetName("SPIRIT");
  v.m_type = 2;
  v.m_reference = 3;
  v.m_dwValue = 11;
  v.m_intValue = -7;
  v.m_floatValue = 4;
  std::memcpy(v.m_name2, "abcdefghijKLMNOPqrs", 19);
  c->m_pLocalVariables = std::make_unique<CGameVariableTable>(16);
  c->m_pLocalVariables->SetVariable(v);
  uint8_t* image = nullptr;
  uint32_t size = 0;
  int16_t facing = 0;
  c->Marshal(image, size, facing, true);
  ASSERT_NE(image, nullptr);
  std::unique_ptr<uint8_t[]> owned(image);
  CGameSprite loaded(image, size, 0, 0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, -1, -1, facing, false);
  const CGameVariable* back = loaded.m_pLocalVariables->FindVariable("SPIRIT");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_type, 2);
  EXPECT_EQ(back->m_reference, 3);
  EXPECT_EQ(back->m_dwValue, 11u);
  EXPECT_EQ(back->m_intValue, -7);
  EXPECT_EQ(back->m_floatValue, 4.0);
  EXPECT_EQ(std::string(back->m_name2), "ABCDEFGHIJKLMNOPQRS");
}

TEST_F(OutOfPlayTest, LocalVariableSpecialAndFullName) {
  TestCreature* c = w.Make(200, 200);
  CGameVariable old;
  old.SetName("SEEN");
  old.m_intValue = 1;
  c->m_pLocalVariables = std::make_unique<CGameVariableTable>(16);
  c->m_pLocalVariables->SetVariable(old);
  // Special not 0: an existing variable is left, the effect stays.
  auto keep = Effect(187, 5);
  keep->m_special = 1;
  std::memcpy(keep->m_variableName, "SEEN", 4);
  keep->ApplyEffect(*c);
  EXPECT_EQ(c->m_pLocalVariables->FindVariable("SEEN")->m_intValue, 1);
  EXPECT_FALSE(keep->m_bSpent);
  EXPECT_TRUE(Posted<CNetMessageSetVariable>().empty());
  // Special 0 sets it, tells the others and ends.
  auto set = Effect(187, 5);
  std::memcpy(set->m_variableName, "SEEN", 4);
  set->ApplyEffect(*c);
  EXPECT_EQ(c->m_pLocalVariables->FindVariable("SEEN")->m_intValue, 5);
  EXPECT_TRUE(set->m_bSpent);
  ASSERT_EQ(Posted<CNetMessageSetVariable>().size(), 1u);
  EXPECT_EQ(Posted<CNetMessageSetVariable>()[0]->m_scope, "LOCALS");
  // A name of 32 characters, no zero byte after it: read within the field.
  auto full = Effect(187, 9);
  std::memset(full->m_variableName, 'N', 32);
  full->m_casterLevel = 0x41414141;
  full->m_flags = 6;
  LogCapture log;
  full->ApplyEffect(*c);
  EXPECT_TRUE(log.Has("fills its 32 bytes"));
  const CGameVariable* v = c->m_pLocalVariables->FindVariable(std::string(32, 'N'));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Name(), std::string(32, 'N'));
  EXPECT_EQ(v->m_type, 6);
  EXPECT_EQ(Posted<CNetMessageSetVariable>().back()->m_name, std::string(32, 'N'));
}

TEST_F(OutOfPlayTest, GeneratedStoredCreatureGivesItsLocals) {
  const Bytes file = GeneratedFixture("image-effects", "LOCALS.cre");
  LogCapture log;
  // Construction applies what the creature stores.
  CGameSprite loaded(file.data(), uint32_t(file.size()), 0, 0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, -1, -1, 0, false);
  const CGameVariable* seen = loaded.m_pLocalVariables->FindVariable("SEEN");
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->m_intValue, 3);
  EXPECT_EQ(std::string(seen->m_name2), "SOMEWHERE");
  const CGameVariable* full = loaded.m_pLocalVariables->FindVariable(std::string(32, 'N'));
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->m_intValue, 9);
  EXPECT_EQ(log.Count("fills its 32 bytes"), 1);
}

// ---- 236, 237 images

class ImageTest : public OutOfPlayTest {
 protected:
  // The copy the effect set down (the one creature in the area besides the
  // world's).
  CGameSprite* Copy(const TestCreature& of) const {
    for (int k = 0; k < CGameArea::kLayers; ++k)
      for (const CObjectIdList* list : {&w.b.area->m_layers[k], &w.b.area->m_pendingAdd[k]})
        for (POSITION p = list->GetHeadPosition(); p != nullptr;) {
          CGameSprite* c = ResolveCreature(list->GetNext(p));
          if (c != nullptr && c->m_bCopy && c->m_nCopyMasterId == of.m_id) return c;
        }
    return nullptr;
  }
  // A living target (a copy of one without hit points is made dead).
  TestCreature* Target(int32_t x, int32_t y, uint8_t ea = 128) {
    TestCreature* t = w.Make(x, y, ea);
    t->m_baseStats.SetU16(F::kHitPoints, 20);
    t->m_baseStats.SetU16(F::kMaxHitPoints, 20);
    return t;
  }
  std::unique_ptr<CActiveEffect> Image(uint32_t kind) {
    auto e = Effect(236, 0, kind);
    e->m_timing = CActiveEffect::kTimingAbsolute;
    e->m_duration = 1000 + 30 * 15;
    return e;
  }
};

TEST_F(ImageTest, SavedFlagOfZeroMakesNoCopy) {
  TestCreature* t = w.Make(200, 200);
  auto e = Image(1);
  e->m_firstApplication = 0;
  EXPECT_EQ(e->ApplyEffect(*t), 1u);
  EXPECT_TRUE(e->m_bSpent);
  EXPECT_EQ(Copy(*t), nullptr);
  // Without an area the effect waits.
  TestCreature* away = w.Make(0, 0, 128, false);
  auto waiting = Image(1);
  waiting->ApplyEffect(*away);
  EXPECT_FALSE(waiting->m_bSpent);
  EXPECT_EQ(waiting->m_firstApplication, 1u);
}

TEST_F(ImageTest, KindsAndTheirEffects) {
  struct Case {
    uint32_t kind;
    uint8_t ea;
    // On the copy, its end effect first (opcode 1, permanent, is written
    // into the copy's base and leaves the list).
    std::vector<uint32_t> opcodes;
    uint8_t gender;                 // of the copy's main identity
    uint8_t copyEA;
    bool masterInvisible;
  };
  const Case cases[] = {
      {0, 2, {68}, 0, 2, false},
      {4, 2, {68}, 0, 2, false},
      {1, 2, {68, 237, 145, 145, 145, 144, 144, 144, 144, 144}, 7, 4, true},
      {1, 100, {68, 237, 145, 145, 145, 144, 144, 144, 144, 144}, 7, 100, true},
      {2, 100, {68, 237}, 0, 100, false},
      {2, 255, {68, 237}, 7, 255, false},
      {3, 2, {68, 216, 237}, 0, 4, false},
      {3, 15, {68, 216, 237}, 0, 4, false},
      {3, 16, {68, 216, 237}, 0, 16, false},
      {3, 199, {68, 216, 237}, 0, 199, false},
      {3, 200, {68, 216, 237}, 0, 255, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("kind " + std::to_string(k.kind) + ", EA " + std::to_string(k.ea));
    TestCreature* t = Target(200, 204, k.ea);
    auto e = Image(k.kind);
    e->ApplyEffect(*t);
    EXPECT_TRUE(e->m_bSpent);
    CGameSprite* c = Copy(*t);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(ListOpcodes(*c), k.opcodes);
    EXPECT_EQ(c->m_liveTypeAI.m_Gender, k.gender);
    EXPECT_EQ(c->GetEA(), k.copyEA);
    EXPECT_EQ(t->m_timedEffects.HasOpcode(20), k.masterInvisible);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c->m_scriptName), 4), "COPY");
    const CActiveEffect* end = c->m_timedEffects.FindByOpcode(68);
    ASSERT_NE(end, nullptr);
    // The image's 30 seconds left, as a wait until then.
    EXPECT_EQ(end->m_timing, CActiveEffect::kTimingWaitingPermanent);
    EXPECT_EQ(end->m_duration, 1000u + 30 * 15);
    c->m_bRemovalRequested = 1;
    c->RemoveFromArea();
  }
}

TEST_F(ImageTest, DecoyScriptName) {
  for (const auto& [level3, name] : {std::pair<const char*, const char*>{"ABCDEFGH", "ABCDEFGM"},
                                     {"SHORT", "SHORTM"}, {"", ""}})
    EXPECT_EQ(std::string(vortan::detail::ImageScriptName(CResRef(level3)).ToString().GetString()), name) << level3;
  // EA 31 or more: a level-4 script (of an empty name: a copy has no
  // level-3 script); 30 or less: none.
  for (const auto& [ea, set] : {std::pair<uint8_t, bool>{31, true}, {30, false}}) {
    SCOPED_TRACE(int(ea));
    TestCreature* t = Target(200, 204, ea);
    auto e = Image(1);
    e->ApplyEffect(*t);
    CGameSprite* c = Copy(*t);
    ASSERT_NE(c, nullptr);
    const CScript* s4 = c->m_scripts[CScriptedObject::ScriptSlotOfLevel(4)];
    EXPECT_EQ(s4 != nullptr, set);
    if (s4 != nullptr) {
      EXPECT_FALSE(s4->m_cResRef.IsValid());
    }
    c->m_bRemovalRequested = 1;
    c->RemoveFromArea();
  }
}

TEST_F(ImageTest, SimulacrumLevelsAndTheCellCorner) {
  for (const auto& [level, drained] : {std::pair<uint16_t, uint32_t>{9, 3}, {2, 0}}) {
    SCOPED_TRACE(level);
    TestCreature* t = Target(203, 207);
    t->m_liveTypeAI.m_Class = 1;
    t->m_tempStats.m_nLevel1 = level;
    auto e = Image(3);
    e->ApplyEffect(*t);
    CGameSprite* c = Copy(*t);
    ASSERT_NE(c, nullptr);
    const CActiveEffect* drain = c->m_timedEffects.FindByOpcode(216);
    ASSERT_NE(drain, nullptr);
    EXPECT_EQ(drain->m_param1, drained);
    // The target's own cell is taken: the copy stands at a cell's corner.
    EXPECT_EQ(c->m_pos.x % 16, 0);
    EXPECT_EQ(c->m_pos.y % 12, 0);
    EXPECT_NE(c->m_pos, t->m_pos);
    c->m_bRemovalRequested = 1;
    c->RemoveFromArea();
  }
}

TEST_F(ImageTest, LinkWritesBothSides) {
  TestCreature* master = Member(1);
  TestCreature* image = w.Make(300, 300);
  auto byPortrait = Effect(237, 1, 2);
  byPortrait->ApplyEffect(*image);
  EXPECT_EQ(image->m_derivedStats.GetStat(138), master->m_id);
  EXPECT_EQ(image->m_derivedStats.GetStat(139), 2);
  EXPECT_EQ(master->m_derivedStats.GetStat(141), image->m_id);
  // -1: the source, whose portrait slot is stored back.
  auto bySource = Effect(237, uint32_t(-1), 1);
  bySource->m_sourceId = master->m_id;
  bySource->ApplyEffect(*image);
  EXPECT_EQ(bySource->m_param1, 1u);
  EXPECT_EQ(image->m_derivedStats.GetStat(138), master->m_id);
  // Outside 0..5: nobody.
  auto nobody = Effect(237, 6, 3);
  nobody->ApplyEffect(*image);
  EXPECT_EQ(image->m_derivedStats.GetStat(138), -1);
}

}  // namespace
}  // namespace vortan::testing
