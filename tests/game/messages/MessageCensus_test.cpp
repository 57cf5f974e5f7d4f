// Every item, container, door, area, dialog, store, text, sound, flow, script, world-state and area-object message class: a generated case that round-trips, a fuzz seed and a row the dispatch rebuilds.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "creature/GameSprite.h"
#include "net/messages/MessageFactory.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "MessageWorld.h"

namespace vortan::testing {
namespace {

// The classes by subtype.
const uint8_t kSubtypes[] = {
    2,  99, 34, 12,  13,  14,  18,  19,  111, 142, 81,  7,   93,  94,  30,  22,  21,  35,  92,  100,
    24, 23, 25, 134, 16,  17,  70,  135, 33,  15,  123, 73,  89,  90,  104, 105, 132, 145, 43,  45,
    46, 47, 52, 53,  60,  101, 122, 139, 136, 140, 133, 109, 97,  144, 59,  85,  138, 95,  103, 107,
    106, 74, 120, 42, 62, 63,  75,  76,  124, 125, 77,  86,  116, 96,  78,  79,  131, 146,
};

// The generator's commands that write these classes' cases: the seeds
// command (whole packets, named "NNN_case") and the payload command.
const std::pair<const char*, const char*> kCommands[] = {
    {"net-message-seeds", "net-messages"},
    {"item-store-message-seeds", "item-store-messages"},
    {"text-flow-message-seeds", "text-flow-messages"},
    {"world-message-seeds", "world-messages"},
};

// The first cut-scene mode's reader keeps its flag alone, so its cases
// are only taken. The keep-alive is never rebuilt: one made here writes
// its case.
bool OnlyTaken(uint8_t subtype) { return subtype == 15; }
constexpr uint8_t kKeepAlive = 145;

struct GeneratedCase {
  std::string command, name;
};

// Case names of every command, by subtype.
std::map<int, std::vector<GeneratedCase>> CasesBySubtype() {
  std::map<int, std::vector<GeneratedCase>> out;
  for (const auto& [seeds, payloads] : kCommands) {
    TempDir dir;
    EXPECT_EQ(RunFixtureGen({seeds, dir.str()}), 0) << seeds;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      const std::string file = e.path().filename().string();
      if (file.size() < 5 || file[3] != '_') continue;
      out[std::stoi(file.substr(0, 3))].push_back({payloads, file.substr(4)});
    }
  }
  return out;
}

TEST(MessageCensus, EveryClassHasARoundTripASeedAndADispatchRow) {
  MessageWorld world;
  world.Add<CGameSprite>(kTargetOwner, kTargetRemote);
  world.Add<CGameSprite>(kSecondOwner, kSecondRemote);
  const auto cases = CasesBySubtype();
  std::set<int> seeded;
  const std::filesystem::path corpus =
      std::filesystem::path(VORTAN_TEST_SOURCE_DIR) / "fuzz/net/corpus/game_message_fuzz";
  for (const auto& e : std::filesystem::directory_iterator(corpus)) {
    const std::string file = e.path().filename().string();
    if (file.size() > 4 && file[3] == '_' && std::isdigit(static_cast<unsigned char>(file[0])))
      seeded.insert(std::stoi(file.substr(0, 3)));
  }
  for (uint8_t subtype : kSubtypes) {
    EXPECT_TRUE(seeded.count(subtype)) << "no fuzz seed for subtype " << int(subtype);
    ASSERT_LT(subtype, GameMessageTable().size());
    EXPECT_EQ(GameMessageTable()[subtype].subtype, subtype);
    EXPECT_EQ(IsReceivedGameMessageSubtype(subtype), subtype != 145) << int(subtype);
    auto found = cases.find(subtype);
    if (found == cases.end()) {
      ADD_FAILURE() << "no generated case for subtype " << int(subtype);
      continue;
    }
    bool roundTrip = false;
    for (const GeneratedCase& c : found->second) {
      std::unique_ptr<CNetMessage> m = CreateGameMessage(subtype);
      ASSERT_NE(m, nullptr) << int(subtype);
      const Bytes payload = Payload(c.name, c.command);
      if (subtype == kKeepAlive) {
        m->m_targetId = m->m_callerId = -1;
        roundTrip = roundTrip || Marshalled(*m) == payload;
        continue;
      }
      if (m->Unmarshal(Packet(subtype, payload)) && (OnlyTaken(subtype) || Marshalled(*m) == payload)) roundTrip = true;
    }
    EXPECT_TRUE(roundTrip) << "no generated case of subtype " << int(subtype) << " is read (and comes back the same)";
  }
}

}  // namespace
}  // namespace vortan::testing
