// The character packets: whole characters of a slot and updates of party members, their layouts, who may send them, and the fetch that drops a silent owner.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "creature/CreatureFile.h"
#include "framework/core/Clock.h"
#include "game/GameVariables.h"
#include "net/messages/PacketWorld.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

uint32_t U32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// The generator's character packets without a character.
Bytes File(const std::string& name) {
  static TempDir* dir = [] {
    auto* d = new TempDir;
    EXPECT_EQ(RunFixtureGen({"character-packets", d->str()}), 0);
    return d;
  }();
  std::ifstream in(dir->str() + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A party member at the portrait position, owned by `owner`, with one
// local variable.
TestCreature* Member(PacketWorld& w, int32_t position, int32_t owner) {
  w.handler.m_bApplyingRemoteObjects = 1;  // made here, not announced
  TestCreature* c = w.world.Make(100 + 40 * position, 100);
  w.handler.m_bApplyingRemoteObjects = 0;
  c->m_remotePlayerId = owner;
  c->m_remoteObjectId = c->m_id;
  w.game.SetPortraitId(position, c->m_id);
  c->m_pLocalVariables = std::make_unique<CGameVariableTable>(16);
  CGameVariable v;
  v.SetName("FOO");
  v.m_intValue = 7;
  c->m_pLocalVariables->SetVariable(v);
  c->SetDrawListKind(1);
  return c;
}

Bytes P(char subtype, Bytes payload) {
  Bytes b{0xFF, 'P', uint8_t(subtype)};
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

// Takes a creature the receivers made out of the world again.
void Forget(PacketWorld& w, int32_t position) {
  const int32_t id = w.game.GetPortraitId(position);
  w.game.ClearPortraitSlot(position);
  auto* c = dynamic_cast<CGameSprite*>(ResolveObject(id));
  if (c == nullptr) return;
  if (c->m_pArea != nullptr) c->RemoveFromArea();
  if (ResolveObject(id) == c && CObjectRegistry::Remove(id) == CObjectRegistry::kFound) delete c;
}

TEST(CharacterPackets, AWholeCharacterTravelsWithItsImageAtOffset355) {
  Bytes packet;
  {
    PacketWorld host(true);
    Member(host, 2, 1);
    ASSERT_TRUE(host.handler.SendCharacterSlot("Bo", 2, true));
    ASSERT_EQ(host.Out(1).size(), 1u);
    packet = host.Out(1)[0];
  }
  ASSERT_GT(packet.size(), 3u + 355u);
  EXPECT_EQ(U16(packet, 3), 2);
  EXPECT_EQ(packet[5], 1);
  EXPECT_EQ(U32(packet, 3 + 3 + 4), 355u);  // the record's image offset
  const uint32_t image = U32(packet, 3 + 3 + 8);
  const size_t vars = 3 + 355 + image;
  ASSERT_EQ(U16(packet, vars), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&packet[vars + 2])), "FOO");
  EXPECT_EQ(U32(packet, vars + 2 + 40), 7u);
  EXPECT_EQ(U32(packet, vars + 2 + 84), 0u);  // no name text
  EXPECT_EQ(packet.size(), vars + 2 + 84 + 4 + 1);
  EXPECT_EQ(packet.back(), 1);

  PacketWorld client(false);
  // Only the host, or the player asked for the slot, hands over a character.
  EXPECT_FALSE(client.Receive(2, packet));
  EXPECT_EQ(client.game.GetPortraitId(2), -1);
  for (size_t cut : {size_t(6), size_t(3 + 355), packet.size() - 1})
    EXPECT_FALSE(client.Receive(0, Bytes(packet.begin(), packet.begin() + ptrdiff_t(cut)))) << cut;
  Bytes badOffset = packet;
  badOffset[3 + 3 + 4] = 100;
  EXPECT_FALSE(client.Receive(0, badOffset));
  EXPECT_EQ(client.game.GetPortraitId(2), -1);
  ASSERT_TRUE(client.Receive(0, packet));
  auto* made = dynamic_cast<CGameSprite*>(ResolveObject(client.game.GetPortraitId(2)));
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made->m_pLocalVariables, nullptr);
  const CGameVariable* foo = made->m_pLocalVariables->FindVariable("FOO");
  ASSERT_NE(foo, nullptr);
  EXPECT_EQ(foo->m_intValue, 7);
  EXPECT_EQ(made->GetDrawListKind(), 1);
  EXPECT_EQ(client.handler.m_bApplyingRemoteObjects, 0);
  Forget(client, 2);

  // Asked of Cy, Cy's answer counts once.
  EXPECT_TRUE(client.handler.RequestCharacterSlot(2, false, 2));
  EXPECT_EQ(client.Out(2), (std::vector<Bytes>{File("P_D")}));
  ASSERT_TRUE(client.Receive(2, packet));
  Forget(client, 2);
  EXPECT_FALSE(client.Receive(2, packet));
}

TEST(CharacterPackets, NoCharacterClearsThePositionAndAClientAsksTheHostAgain) {
  PacketWorld client(false);
  Member(client, 3, 1);
  client.game.m_sessionSettings.m_characterSlotStatus[3] = 1;
  ASSERT_TRUE(client.Receive(0, File("P_d_none")));
  EXPECT_EQ(client.game.GetPortraitId(3), -1);
  EXPECT_EQ(client.Out(0), (std::vector<Bytes>{P('D', {3, 0})}));
  EXPECT_FALSE(client.Receive(0, P('d', {3, 0, 0, 9})));  // bytes after the flag
  // A request for an empty position is answered with none.
  client.ClearOut();
  ASSERT_TRUE(client.Receive(2, P('D', {4, 0})));
  EXPECT_EQ(client.Out(2), (std::vector<Bytes>{P('d', {4, 0, 0})}));
}

TEST(CharacterPackets, UpdatesComeFromTheOwnerOrTheHostAndSpareOwnCharacters) {
  Bytes update;
  {
    PacketWorld host(true);
    TestCreature* c = Member(host, 1, 1);
    c->m_derivedStats.m_nState = 0x1234;
    ASSERT_TRUE(host.handler.SendCharacterUpdate("", 1, true));
    ASSERT_EQ(host.Out(1).size(), 1u);
    EXPECT_EQ(host.Out(2), host.Out(1));
    update = host.Out(1)[0];
  }
  // Without a level-4 script the name is "None".
  const size_t script = 3 + 3 + 752 + 2 + 84 + 2;
  ASSERT_GT(update.size(), script + 8);
  EXPECT_EQ(U32(update, script), 4u);
  EXPECT_EQ(std::string(update.begin() + ptrdiff_t(script + 4), update.begin() + ptrdiff_t(script + 8)), "None");
  const size_t record = script + 8 + 2 + 4 * U16(update, script + 8);
  EXPECT_EQ(U32(update, record + 4), record + 352 - 3);  // the payload offset of the image

  PacketWorld client(false);
  TestCreature* theirs = Member(client, 1, 1);
  client.game.m_sessionSettings.m_characterSlotOwner[1] = 1;
  EXPECT_FALSE(client.Receive(2, update));  // Cy owns nothing here
  EXPECT_NE(theirs->m_derivedStats.m_nState, 0x1234u);
  ASSERT_TRUE(client.Receive(0, update));
  EXPECT_EQ(theirs->m_derivedStats.m_nState, 0x1234u);
  EXPECT_EQ(client.handler.m_bApplyingRemoteObjects, 0);

  PacketWorld own(false);
  TestCreature* mine = Member(own, 1, 2);
  EXPECT_TRUE(own.Receive(0, update));
  EXPECT_NE(mine->m_derivedStats.m_nState, 0x1234u);
  EXPECT_TRUE(own.Receive(0, File("P_u_none")));  // no character: nothing
  EXPECT_FALSE(own.Receive(0, Bytes(update.begin(), update.end() - 2)));
}

// The host fetches Bo's member and not its own; Bo stays silent, and the
// fourth 8000 ms miss removes Bo.
TEST(CharacterPackets, TheFourthMissOnTheHostRemovesTheSilentOwner) {
  PacketWorld host(true);
  ManualClock clock;
  SetClock(&clock);
  Member(host, 0, 1);
  Member(host, 1, 2);
  host.game.m_sessionSettings.m_characterSlotOwner[1] = 2;
  EXPECT_TRUE(host.handler.FetchCharacters(true, 0, true, false));
  SetClock(nullptr);
  EXPECT_EQ(host.session.FindPlayerSlot(2, true), -1);
  EXPECT_GE(clock.now, 4 * CNetMessageHandler::kCharacterResendMs);
  EXPECT_LT(clock.now, 5 * CNetMessageHandler::kCharacterResendMs);
  EXPECT_EQ(host.handler.m_nProgressUnits, 6u * CNetMessageHandler::kCharacterProgressUnits);
  EXPECT_EQ(host.handler.m_bProgressShown, 0);
  EXPECT_EQ(host.handler.m_nProgressStrref, 0xF001F4u);
  EXPECT_TRUE(host.Out(2).empty());  // Cy was asked nothing
}

TEST(CharacterPackets, RequestsMatchTheGeneratorAndNeedAnAddressee) {
  PacketWorld host(true);
  EXPECT_TRUE(host.handler.RequestCharacterUpdate(1, 1, true));
  EXPECT_EQ(host.Out(1), (std::vector<Bytes>{File("P_U")}));
  EXPECT_FALSE(host.handler.RequestCharacterUpdate(1, 4, true));  // nobody in slot 4
  EXPECT_FALSE(host.handler.RequestCharacterSlot(2, true, 0));     // the host asks no host
  host.session.m_bSessionActive = 0;
  EXPECT_FALSE(host.handler.RequestCharacterSlot(2, false, 1));
}

}  // namespace
}  // namespace vortan::testing
