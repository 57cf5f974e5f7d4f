// One machine of the multi-process join tests: hosts or joins over ENet on a small game world (the game object and
// the loaded area "AR0100"), then plays one scenario of the join once every player is there, printing what it holds
// as lines, until it is asked to stop (SIGTERM) or its deadline passes.
//
//   join_peer host|client PORT NAME PLAYERS SECONDS SCENARIO
//
// Scenarios and their lines:
//   resource   the host keeps an area's bytes and an override text; each client fetches both over 'R' and prints
//              "area <size> <hash>" and "override <text>" (the host prints its own "area" line first).
//   objects    the host registers a container and a creature on the area; every machine prints
//              "object <owner> <remote> <type>" for each pair its remote-object map binds to a registered object,
//              as "objects <count>" says.
//   settings   the host changes permissions, the start area and the import mode; every machine prints its 242-byte
//              record as "settings <hex>" whenever it changes.
//   character  the client owns the member of character slot 1 (state word 0x4321); the host fetches it and prints
//              "fetched <state word in hex> <owner>".
//   journal    the client "P2" writes a journal entry: it prints "asked <entries>" right after, and every machine
//              prints "journal <entries>" whenever its count changes (the entry comes from the host's echo).
//   drop       the host registers a chest and answers item moves on it only after 300 ms; the client "P2" drops a
//              dagger on it once its copy is bound and prints "dropped <success> <result> <cursor> waited <ms>";
//              the host prints "chest <item> <count>" whenever the chest's first item changes.
// Always: "hosting PORT" on the host, "players <count>" once every player is there.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PeerJoin.h"
#include "PeerMachine.h"
#include "area/AreaTestSupport.h"
#include "area/GameContainer.h"
#include "creature/CreatureAreaFixture.h"
#include "framework/core/CTalkTable.h"
#include "framework/resources/CResource.h"
#include "game/TransitionsSession.h"
#include "rules/records/CItemInstance.h"
#include "support/TestAppHost.h"

namespace {

uint64_t NowUs() {
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

volatile sig_atomic_t g_stop = 0;
void OnStop(int) { g_stop = 1; }

constexpr uint32_t kAreaType = 1010, kOverrideType = 1011;
constexpr uint32_t kOverrideStrref = 0xF0000D;

std::vector<uint8_t> AreaBytes() {
  std::vector<uint8_t> b(5000);
  for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t((i * 7 + 3) % 251);
  return b;
}

uint32_t Hash(const uint8_t* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

void PrintArea() {
  CResource* r = dimmFindResource(CResRef("AR0100"), int32_t(kAreaType), false);
  if (r != nullptr) r->GetData();
  if (r == nullptr || r->m_data == nullptr) {
    std::printf("area none\n");
    return;
  }
  std::printf("area %u %08x\n", unsigned(r->m_size), Hash(r->m_data, r->m_size));
}

std::string Hex(const std::vector<uint8_t>& b) {
  std::string out;
  char two[3];
  for (uint8_t v : b) {
    std::snprintf(two, sizeof two, "%02x", v);
    out += two;
  }
  return out;
}

// Each registered container and creature under the pair that the remote
// object map binds to it, as a line once; the count after new ones.
void PrintObjects(CMerGame& game, std::set<std::string>& printed) {
  const size_t before = printed.size();
  for (int32_t tag = 0; tag < CObjectRegistry::NextTag(); ++tag) {
    const int32_t id = CObjectRegistry::FindIdByTag(uint16_t(tag));
    const CAreaObject* o = id != -1 ? vortan::ResolveObject(id) : nullptr;
    if (o == nullptr) continue;
    const uint8_t type = o->GetObjectType();
    if (type != CAreaObject::kTypeContainer && type != CAreaObject::kTypeCreature) continue;
    int32_t local = -1;
    if (!game.m_remoteObjectMap.Find(uint32_t(o->m_remotePlayerId), o->m_remoteObjectId, local) || local != id)
      continue;
    const std::string line = "object " + std::to_string(o->m_remotePlayerId) + " " +
                             std::to_string(o->m_remoteObjectId) + " " + std::to_string(int(type));
    if (printed.insert(line).second) std::printf("%s\n", line.c_str());
  }
  if (printed.size() != before) std::printf("objects %d\n", int(printed.size()));
}

}  // namespace

int main(int argc, char** argv) {
  vortan::testing::PeerArgs a;
  const char* usage = "join_peer host|client PORT NAME PLAYERS SECONDS SCENARIO";
  if (!vortan::testing::ReadPeerArgs(argc, argv, usage, a)) return 2;
  if (argc < 7) {
    std::fprintf(stderr, "usage: %s\n", usage);
    return 2;
  }
  const std::string scenario = argv[6];
  setvbuf(stdout, nullptr, _IOLBF, 0);
  signal(SIGTERM, OnStop);
  vortan::testing::InstallBaseLua();
  vortan::testing::TestAppHost app;
  CTalkTable talk;
  talk.SetLuaState(vortan::LuaState());
  talk.ReadOverrideStrings(nullptr, 0, nullptr, 0);  // none until the host's come
  vortan::SetApplicationTalkTable(&talk);

  auto world = std::make_unique<vortan::testing::CreatureWorld>();
  world->b.area->m_resRef = "AR0100";
  CMerGame& game = world->game;
  vortan::testing::PeerMachine machine(&game);
  CMultiplayerSession& session = machine.session;
  CNetMessageHandler& handler = machine.handler;
  CNetMessageQueue& queue = machine.queue;
  CPlayerProgressTable& progress = machine.progress;
  vortan::InstallSessionTravel(handler);
  game.m_sessionSettings.Reset();
  vortan::testing::RegisterTestItem("DAGG01");  // the item the drop scenario carries
  if (a.hosting && scenario == "resource") {
    std::vector<uint8_t> bytes = AreaBytes();
    dimmAttachData(dimmFindResource(CResRef("AR0100"), int32_t(kAreaType), true), bytes.data(),
                   uint32_t(bytes.size()), false, true);
    talk.SetOverrideString(kOverrideStrref, CString("Kara"));
    PrintArea();
  }
  const uint64_t deadline = NowUs() + uint64_t(a.seconds) * 1000000;
  const int joined = vortan::testing::HostOrJoin(session, a.hosting, a.port, a.name, "127.0.0.1", deadline, NowUs);
  if (joined != 0) return joined;

  bool started = false;
  bool dropped = false;
  CGameContainer* hostChest = nullptr;
  std::string lastChest;
  int lastEntries = -1;
  std::string lastSettings;
  std::set<std::string> printedObjects;
  CGameSprite* member = nullptr;
  while (NowUs() < deadline && session.m_bSessionActive && !g_stop) {
    session.Update();
    int32_t count = 0;
    for (int32_t i = 0; i < CMultiplayerSession::kSlots; ++i) count += session.GetPlayerId(i) != 0;
    if (!started && count >= a.players) {
      started = true;
      std::printf("players %d\n", int(count));
      const std::string client = session.GetPlayerName(1);
      const int32_t clientId = session.GetPlayerIdByName(client);
      if (scenario == "resource" && !a.hosting) {
        const bool area = handler.RequestResource("AR0100", kAreaType, true, true);
        std::printf("asked area %d\n", area ? 1 : 0);
        PrintArea();
        const bool strings = handler.RequestResource("DIALOG", kOverrideType, true, true);
        CString text;
        std::printf("override %s %d\n", talk.GetOverrideString(kOverrideStrref, text) ? text.GetString() : "none",
                    strings ? 1 : 0);
      } else if (scenario == "journal" && a.name == "P2") {
        game.m_journal.AddUserEntry(CString("Met the smith"), 0, 0);
        std::printf("asked %d\n", int(game.m_journal.GetEntryCount()));
      } else if (scenario == "drop" && a.hosting) {
        hostChest = new CGameContainer;
        hostChest->m_containerType = 1;
        hostChest->m_bounds = CRect(90, 90, 110, 110);
        hostChest->m_pArea = world->b.area.get();
        int32_t id = -1;
        CObjectRegistry::Add(id, hostChest);
        hostChest->m_id = id;
        hostChest->AddToArea(world->b.area.get(), CPoint(100, 100), 0, 1);
        // The owner takes its time: the asking machine must wait for it.
        handler.SetReceiver('I', 'R', [&handler](int32_t slot, const uint8_t* p, size_t n) {
          usleep(300000);
          std::printf("answering\n");
          return handler.OnItemMoveRequest(slot, p, n);
        });
      } else if (scenario == "objects" && a.hosting) {
        auto* chest = new CGameContainer;
        chest->m_containerType = 1;
        chest->m_bounds = CRect(90, 90, 110, 110);
        chest->m_pArea = world->b.area.get();
        int32_t id = -1;
        CObjectRegistry::Add(id, chest);
        chest->m_id = id;
        chest->AddToArea(world->b.area.get(), CPoint(100, 100), 0, 1);
        world->Make(300, 200);
      } else if (scenario == "settings" && a.hosting) {
        CSessionSettings& s = game.m_sessionSettings;
        lastSettings = Hex(s.Marshal());
        std::printf("settings %s\n", lastSettings.c_str());
        s.SetPermission(-1, 2, false);
        s.SetPermission(1, 6, false);
        s.SetImportCharacter(2);
        s.SetStartArea("AR0100", CPoint(320, 240));
        s.SetListenToJoin(false, true);
      } else if (scenario == "character") {
        member = machine.AddMember(game, new vortan::testing::TestCreature(), 1, clientId, world->b.area.get(),
                                   CPoint(160, 120));
        member->m_derivedStats.m_nState = a.hosting ? 0 : 0x4321;
        if (a.hosting) {
          // The client makes its member at its own pace: ask until its
          // answer carries it.
          for (int tries = 0; tries < 200 && !g_stop; ++tries) {
            progress.m_a = 0;
            handler.FetchCharacters(false, 1, true, false);
            const CGameSprite* now = dynamic_cast<CGameSprite*>(vortan::ResolveObject(game.GetPortraitId(1)));
            if (now != nullptr && now->m_derivedStats.m_nState == 0x4321) break;
            usleep(20000);
          }
          const CGameSprite* now = dynamic_cast<CGameSprite*>(vortan::ResolveObject(game.GetPortraitId(1)));
          if (now != nullptr)
            std::printf("fetched %x %d progress %d\n", unsigned(now->m_derivedStats.m_nState),
                        int(now->m_remotePlayerId), int(progress.m_a));
        }
      }
    }
    queue.DispatchIncoming();
    if (started && scenario == "settings") {
      const std::string record = Hex(game.m_sessionSettings.Marshal());
      if (record != lastSettings) {
        lastSettings = record;
        std::printf("settings %s\n", record.c_str());
      }
    }
    if (started && scenario == "objects") PrintObjects(game, printedObjects);
    if (started && scenario == "journal" && int(game.m_journal.GetEntryCount()) != lastEntries) {
      lastEntries = int(game.m_journal.GetEntryCount());
      std::printf("journal %d\n", lastEntries);
    }
    if (started && scenario == "drop" && hostChest != nullptr) {
      const CItemInstance* first = hostChest->m_items.empty() ? nullptr : hostChest->m_items[0].get();
      const std::string line = first == nullptr ? "chest none 0"
                                                : "chest " + std::string(first->GetResRef().ToString().GetString()) +
                                                      " " + std::to_string(hostChest->m_items.size());
      if (line != lastChest) std::printf("%s\n", (lastChest = line).c_str());
    }
    if (started && scenario == "drop" && a.name == "P2" && !dropped) {
      // The host's chest, once the announcement has bound a copy here.
      const int32_t hostId = session.GetHostPlayerId();
      for (int32_t tag = 0; tag < CObjectRegistry::NextTag() && !dropped; ++tag) {
        const int32_t id = CObjectRegistry::FindIdByTag(uint16_t(tag));
        auto* chest = dynamic_cast<CGameContainer*>(id != -1 ? vortan::ResolveObject(id) : nullptr);
        if (chest == nullptr || chest->m_remotePlayerId != hostId) continue;
        dropped = true;
        CItemInstance* hand = new CItemInstance(CResRef("DAGG01"), 1, 0, 0, 0, 1);
        uint32_t result = 0;
        const uint64_t start = NowUs();
        const uint32_t success = game.SwapContainerItem(id, 0, hand, result, 1, 0);
        std::printf("dropped %u %d %s waited %d\n", unsigned(success), int32_t(result),
                    hand != nullptr ? hand->GetResRef().ToString().GetString() : "none",
                    int((NowUs() - start) / 1000));
        delete hand;
      }
    }
    usleep(2000);
  }
  (void)member;
  session.Close();
  // Everything registered goes with the game's registry; the world's own
  // creatures first.
  handler.m_bApplyingRemoteObjects = 1;
  world.reset();
  vortan::SetApplicationTalkTable(nullptr);
  return 0;
}
