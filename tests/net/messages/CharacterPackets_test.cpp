// The character packets: whole characters of a slot and updates of party members, their layouts, who may send them, and the fetch that drops a silent owner.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "creature/CreatureFile.h"
#include "ai/CScript.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Clock.h"
#include "game/GameVariables.h"
#include "net/messages/PacketWorld.h"
#include "support/Fixtures.h"
#include "support/TestAppHost.h"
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
    auto* d = &LastingTempDir();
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

// The application's talk table over a Lua state of its own (the override
// strings live there), installed while it lives.
struct AppTalkTable {
  lua_State* L = luaL_newstate();
  CTalkTable talk;
  AppTalkTable() {
    talk.SetLuaState(L);
    talk.ReadOverrideStrings(nullptr, 0, nullptr, 0);  // none yet
    SetApplicationTalkTable(&talk);
  }
  ~AppTalkTable() {
    SetApplicationTalkTable(nullptr);
    lua_close(L);
  }
  AppTalkTable(const AppTalkTable&) = delete;
  AppTalkTable& operator=(const AppTalkTable&) = delete;
};

// The host's packets of its member at position 1: the whole character,
// then its update (state word 0x1234, animation 0x6000, overlay 12, name
// text "Kara", the given level-4 script and draw-list kind).
struct HostPackets {
  Bytes slot, update;
};
HostPackets FromHost(const char* script, uint8_t kind) {
  HostPackets out;
  PacketWorld host(true);
  TestCreature* c = Member(host, 1, 1);
  EXPECT_TRUE(host.handler.SendCharacterSlot("Bo", 1, true));
  out.slot = host.Out(1).at(0);
  host.ClearOut();
  c->m_derivedStats.m_nState = 0x1234;
  c->m_baseStats.SetU16(CCreatureFileHeader::kAnimationID, 0x6000);
  if (script != nullptr) c->SetScript(4, new CScript(CResRef(script)));
  c->AddStateOverlay(12);
  c->SetDrawListKind(kind);
  c->m_baseStats.SetU32(CCreatureFileHeader::kLongName, 0xF0000E);
  AppTalkTable table;
  table.talk.SetOverrideString(0xF0000E, CString("Kara"));
  EXPECT_TRUE(host.handler.SendCharacterUpdate("Bo", 1, true));
  out.update = host.Out(1).at(0);
  return out;
}

std::string LevelFourScript(const CGameSprite& c) {
  const CScript* s = c.m_scripts[CScriptedObject::ScriptSlotOfLevel(4)];
  return s != nullptr ? std::string(s->m_cResRef.ToString().GetString()) : std::string();
}

// A client's copy of the host's member, made by the whole character (the
// record puts it on the area where the host's stood); Ana owns the slot.
CGameSprite* Copy(PacketWorld& client, const Bytes& slotPacket) {
  client.game.m_sessionSettings.m_characterSlotOwner[1] = 1;
  EXPECT_TRUE(client.Receive(0, slotPacket));
  auto* c = dynamic_cast<CGameSprite*>(ResolveObject(client.game.GetPortraitId(1)));
  if (c == nullptr) return nullptr;
  EXPECT_EQ(c->m_pArea, client.world.b.area.get());
  c->m_remotePlayerId = 1;
  c->m_remoteObjectId = 4242;
  return c;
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

  const HostPackets sent = FromHost(nullptr, 0);
  PacketWorld client(false);
  CGameSprite* theirs = Copy(client, sent.slot);
  ASSERT_NE(theirs, nullptr);
  const int32_t id = theirs->m_id;
  EXPECT_FALSE(client.Receive(2, update));  // Cy owns nothing here
  EXPECT_EQ(ResolveObject(id), theirs);
  ASSERT_TRUE(client.Receive(0, update));
  auto* made = dynamic_cast<CGameSprite*>(ResolveObject(id));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->m_derivedStats.m_nState, 0x1234u);
  EXPECT_EQ(client.handler.m_bApplyingRemoteObjects, 0);
  Forget(client, 1);

  // A member in an area that is not kept beyond it is left alone: the
  // removal would free it under the registry's name.
  PacketWorld local(false);
  TestCreature* held = Member(local, 1, 1);
  local.game.m_sessionSettings.m_characterSlotOwner[1] = 1;
  EXPECT_TRUE(local.Receive(0, update));
  EXPECT_EQ(ResolveObject(held->m_id), held);
  EXPECT_NE(held->m_derivedStats.m_nState, 0x1234u);

  PacketWorld own(false);
  TestCreature* mine = Member(own, 1, 2);
  EXPECT_TRUE(own.Receive(0, update));
  EXPECT_NE(mine->m_derivedStats.m_nState, 0x1234u);
  EXPECT_TRUE(own.Receive(0, File("P_u_none")));  // no character: nothing
  EXPECT_FALSE(own.Receive(0, Bytes(update.begin(), update.end() - 2)));
}

// The update builds a new creature from the image under the member's ID,
// where the old one stood, with the received state, and tells the screen.
TEST(CharacterPackets, AnUpdateRebuildsTheMemberInItsPlace) {
  const HostPackets sent = FromHost("BOSCR", 1);  // the copy's draw-list kind
  PacketWorld client(false);
  TestAppHost app;
  AppTalkTable table;
  CGameSprite* old = Copy(client, sent.slot);
  ASSERT_NE(old, nullptr);
  const int32_t id = old->m_id;
  const CPoint at = old->m_pos;
  old->Select();
  old->m_nSequence = 7;
  old->m_nDirection = 5;
  ASSERT_TRUE(client.Receive(0, sent.update));
  auto* made = dynamic_cast<CGameSprite*>(ResolveObject(id));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(client.game.GetPortraitId(1), id);
  EXPECT_EQ(made->m_id, id);
  EXPECT_EQ(made->m_liveTypeAI.m_Instance, id);
  EXPECT_EQ(made->m_remotePlayerId, 1);
  EXPECT_EQ(made->m_remoteObjectId, 4242);
  EXPECT_EQ(made->m_pArea, client.world.b.area.get());
  EXPECT_EQ(made->m_pos, at);
  EXPECT_EQ(made->m_derivedStats.m_nState, 0x1234u);
  EXPECT_EQ(made->m_baseStats.U16(CCreatureFileHeader::kAnimationID), 0x6000);
  EXPECT_EQ(LevelFourScript(*made), "BOSCR");
  ASSERT_EQ(made->m_stateOverlays.size(), 1u);
  EXPECT_EQ(made->m_stateOverlays[0].m_id, 12);
  EXPECT_EQ(made->m_nDesiredFacing, 5);
  EXPECT_EQ(made->m_bSelected, 1);
  EXPECT_EQ(made->m_baseStats.U32(CCreatureFileHeader::kLongName), 0xF0000Du + 1);
  CString name;
  ASSERT_TRUE(table.talk.GetOverrideString(0xF0000D + 1, name));
  EXPECT_STREQ(name.GetString(), "Kara");
  EXPECT_EQ(app.changedCharacters, (std::vector<int32_t>{id}));
  EXPECT_EQ(client.handler.m_bApplyingRemoteObjects, 0);
  EXPECT_TRUE(client.NothingSent());  // a rebuilt copy is announced by nobody
  made->Deselect();
  Forget(client, 1);
}

// A member without a level-4 script travels as "None" and the copy gets a
// script of that name; a new draw-list kind re-inserts it into the area.
TEST(CharacterPackets, AnUpdateWithoutAScriptAndAnotherDrawListKind) {
  const HostPackets sent = FromHost(nullptr, 1);
  PacketWorld client(false);
  CGameSprite* old = Copy(client, sent.slot);
  ASSERT_NE(old, nullptr);
  const int32_t id = old->m_id;
  const CPoint at = old->m_pos;
  old->SetScript(4, new CScript(CResRef("OLDSCR")));
  old->SetDrawListKind(0);
  ASSERT_TRUE(client.Receive(0, sent.update));
  auto* made = dynamic_cast<CGameSprite*>(ResolveObject(id));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(LevelFourScript(*made), "NONE");  // resource names read in capitals
  EXPECT_EQ(made->GetDrawListKind(), 1);
  EXPECT_EQ(made->m_pArea, client.world.b.area.get());
  EXPECT_EQ(made->m_pos, at);
  Forget(client, 1);
}

// An update outside any area rebuilds the member there too; without a
// member at the position nothing is built.
TEST(CharacterPackets, AnUpdateOfAMemberInNoAreaOrOfAnEmptyPosition) {
  const HostPackets sent = FromHost("BOSCR", 0);
  PacketWorld client(false);
  client.game.m_sessionSettings.m_characterSlotOwner[1] = 1;
  const int16_t before = CObjectRegistry::HighestIndex();
  EXPECT_TRUE(client.Receive(0, sent.update));
  EXPECT_EQ(client.game.GetPortraitId(1), -1);
  EXPECT_EQ(CObjectRegistry::HighestIndex(), before);
  CGameSprite* old = Copy(client, sent.slot);
  ASSERT_NE(old, nullptr);
  const int32_t id = old->m_id;
  client.handler.m_bApplyingRemoteObjects = 1;
  old->RemoveFromAreaForReplacement();  // kept: a party member outlives its area
  client.handler.m_bApplyingRemoteObjects = 0;
  ASSERT_TRUE(client.Receive(0, sent.update));
  auto* made = dynamic_cast<CGameSprite*>(ResolveObject(id));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->m_pArea, client.world.b.area.get());  // where its record puts it
  EXPECT_EQ(made->m_derivedStats.m_nState, 0x1234u);
  Forget(client, 1);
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
  EXPECT_EQ(host.progress.m_a, int32_t(6 * CNetMessageHandler::kCharacterProgressUnits));
  EXPECT_EQ(host.progress.m_c, 0);
  EXPECT_EQ(host.progress.m_d, int32_t(0xF001F4));
  EXPECT_TRUE(host.Out(2).empty());  // Cy was asked nothing
}

// The push marks every member of the range for a refresh and a snapshot,
// sends those this machine controls, and counts every slot of the range.
TEST(CharacterPackets, PushingThePartyMarksEveryMemberAndSendsOnlyOwnOnes) {
  PacketWorld client(false);
  TestCreature* hosts = Member(client, 0, 1);
  TestCreature* mine = Member(client, 1, 2);
  int resets = 0;
  client.handler.m_resetProgressScreen = [&resets] { ++resets; };
  ASSERT_TRUE(client.handler.SendPartyCharacters(true, 0, true));
  for (TestCreature* c : {hosts, mine}) {
    EXPECT_EQ(c->m_bRefreshPending, 1);
    EXPECT_EQ(c->m_bSpriteUpdatePending, 1);
  }
  ASSERT_EQ(client.Out(0).size(), 1u);
  EXPECT_EQ(U16(client.Out(0)[0], 3), 1);  // only Bo's own member
  EXPECT_EQ(client.progress.m_d, int32_t(0xF001F5));
  EXPECT_EQ(client.progress.m_a, int32_t(6 * CNetMessageHandler::kCharacterProgressUnits));
  EXPECT_EQ(client.progress.m_c, 0);
  EXPECT_EQ(resets, 1);

  // One slot without the progress flag: its units stay, nobody resets.
  PacketWorld host(true);
  TestCreature* one = Member(host, 3, 2);
  host.handler.m_resetProgressScreen = [&resets] { ++resets; };
  ASSERT_TRUE(host.handler.SendPartyCharacters(false, 3, false));
  EXPECT_EQ(one->m_bSpriteUpdatePending, 1);
  EXPECT_EQ(host.Out(1).size(), 1u);  // the host pushes every member
  EXPECT_EQ(host.progress.m_a, 0);
  EXPECT_EQ(resets, 1);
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
