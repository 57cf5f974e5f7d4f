// The resource transfer: the host's answers with the file's bytes (the game file stamped with the present time), the client's reading into its resource manager, and the answers a client refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SessionPlayers.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/TransitionsSession.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/ResourcePackets.h"
#include "net/messages/NetMessageQueue.h"
#include "support/ResourceFixtures.h"
#include "support/TempDir.h"
#include "framework/core/Paths.h"
#include "framework/core/ProcessRoots.h"

namespace vortan::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Ana hosts (player 1, slot 0), Bo (2) and Cy (3) join; seen from Ana or
// from Bo. The resource table is emptied before and after.
struct TransferWorld {
  CMultiplayerSession session;
  CNetMessageHandler handler;
  CNetMessageQueue queue;
  CMerGame game;
  GameServices services;
  explicit TransferWorld(bool host) {
    dimmResetResourceTable();
    JoinTestPlayers(session, host);
    services.session = &session;
    services.handler = &handler;
    services.queue = &queue;
    services.game = &game;
    SetGameServicesForTest(&services);
  }
  ~TransferWorld() {
    SetGameServicesForTest(nullptr);
    dimmResetResourceTable();
  }
  TransferWorld(const TransferWorld&) = delete;
  TransferWorld& operator=(const TransferWorld&) = delete;
  void Arrive(int32_t slot, Bytes bytes) {
    CPlayerPacket p;
    p.m_nSender = session.GetPlayerId(slot);
    p.m_nReceiver = session.m_nLocalPlayerId;
    p.m_bytes = std::move(bytes);
    session.Queue(slot).m_received.push_back(std::move(p));
  }
  std::vector<Bytes> Out(int32_t slot) {
    std::vector<Bytes> out;
    for (const auto& p : session.Queue(slot).m_outgoing) out.push_back(p.m_bytes);
    return out;
  }
};

Bytes Demand(uint32_t type, const std::string& name) {
  Bytes b{0xFF, 'R', 'D', uint8_t(type), uint8_t(type >> 8), 0, 0};
  b.insert(b.end(), name.begin(), name.end());
  return b;
}

Bytes Answer(const std::string& name, uint32_t type, const Bytes& data) {
  Bytes b{0xFF, 'R', 'R'};
  const Bytes payload = BuildResourceAnswer(name, type, data.data(), uint32_t(data.size()));
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

Bytes ResidentBytes(const char* name, int32_t type) {
  CResource* r = dimmFindResource(CResRef(name), type, false);
  if (r == nullptr) return {};
  r->GetData();  // resident, parsed or not
  return r->m_data != nullptr ? Bytes(r->m_data, r->m_data + r->m_size) : Bytes{};
}

// A game file that was just saved is a file of the save folder that no
// resource source holds yet: the host answers with it, stamped, even where
// the game data holds a "VORTAN" of its own (the new game's file); another
// name of that type still gets the empty answer.
TEST(ResourceTransfer, TheHostServesTheGameFileOfTheSaveJustWritten) {
  TempDir docs;
  setenv("XDG_DOCUMENTS_DIR", docs.str().c_str(), 1);
  ComputeRoots("App");
  for (const bool gameDataHasOne : {false, true}) {
    SCOPED_TRACE(gameDataHasOne ? "the game data has a VORTAN" : "no VORTAN in the game data");
    TransferWorld w(true);
    if (gameDataHasOne) RegisterResource("VORTAN", 1013, Bytes(0x80, 0x11));
    w.game.m_saveName = "default";
    Bytes gameFile(0x80, 0x5A);
    std::filesystem::create_directories(docs / "App/mpsave/default");
    std::ofstream(docs / "App/mpsave/default/VORTAN.gam", std::ios::binary)
        .write(reinterpret_cast<const char*>(gameFile.data()), std::streamsize(gameFile.size()));
    w.game.m_worldTimer.m_gameTime = 0x0A0B0C0D;
    w.Arrive(1, Demand(1013, "VORTAN"));
    w.Arrive(1, Demand(1013, "OTHER"));
    while (AnswerResourceRequest(w.session)) {
    }
    gameFile[0x74] = 0x0D, gameFile[0x75] = 0x0C, gameFile[0x76] = 0x0B, gameFile[0x77] = 0x0A;
    EXPECT_EQ(w.Out(1), (std::vector<Bytes>{Answer("VORTAN", 1013, gameFile), Answer("OTHER", 1013, {})}));
  }
  ClearRoots();
  unsetenv("XDG_DOCUMENTS_DIR");
  ClearPathCache();
}

TEST(ResourceTransfer, TheAnswerLayoutIsReadBackAndCutAnswersAreRefused) {
  const Bytes data{1, 2, 3, 4, 5};
  const Bytes a = BuildResourceAnswer("AR0100", 1010, data.data(), 5);
  // L, name, type, size, data.
  EXPECT_EQ(a, (Bytes{6, 'A', 'R', '0', '1', '0', '0', 0xF2, 3, 0, 0, 5, 0, 0, 0, 1, 2, 3, 4, 5}));
  ResourceAnswer out;
  std::string why;
  ASSERT_TRUE(ReadResourceAnswer(a.data(), a.size(), out, why));
  EXPECT_EQ(out.name, "AR0100");
  EXPECT_EQ(out.type, 1010u);
  EXPECT_EQ(out.data, data);
  for (size_t cut = 0; cut < a.size(); ++cut) EXPECT_FALSE(ReadResourceAnswer(a.data(), cut, out, why)) << cut;
  Bytes longer = a;
  longer.push_back(0);
  EXPECT_FALSE(ReadResourceAnswer(longer.data(), longer.size(), out, why));
}

// Each asking client gets its own answer with the file's bytes; the game
// file carries the world time of the answer at 0x74.
TEST(ResourceTransfer, TheHostAnswersEachClientWithTheBytesAndStampsTheGameFile) {
  TransferWorld w(true);
  const Bytes area{'A', 'R', 'E', 'A', 'V', '9', '.', '1', 7, 7};
  RegisterResource("AR0100", 1010, area);
  Bytes gameFile(0x80, 0xEE);
  RegisterResource("GAME", 1013, gameFile);
  Bytes tiny(0x77, 0xAB);  // too short for the field: sent as it is
  RegisterResource("TINY", 1013, tiny);
  Bytes edge(0x78, 0xCD);  // just long enough
  RegisterResource("EDGE", 1013, edge);
  w.game.m_worldTimer.m_gameTime = 0x01020304;
  w.Arrive(1, Demand(1010, "AR0100"));
  w.Arrive(2, Demand(1010, "AR0100"));
  while (AnswerResourceRequest(w.session)) {
  }
  EXPECT_EQ(w.Out(1), (std::vector<Bytes>{Answer("AR0100", 1010, area)}));
  EXPECT_EQ(w.Out(2), (std::vector<Bytes>{Answer("AR0100", 1010, area)}));
  w.session.Queue(1).m_outgoing.clear();
  w.Arrive(1, Demand(1013, "GAME"));
  w.Arrive(1, Demand(1013, "TINY"));
  w.Arrive(1, Demand(1013, "EDGE"));
  while (AnswerResourceRequest(w.session)) {
  }
  for (Bytes* b : {&gameFile, &edge}) (*b)[0x74] = 4, (*b)[0x75] = 3, (*b)[0x76] = 2, (*b)[0x77] = 1;
  EXPECT_EQ(w.Out(1), (std::vector<Bytes>{Answer("GAME", 1013, gameFile), Answer("TINY", 1013, tiny),
                                          Answer("EDGE", 1013, edge)}));
  ASSERT_EQ(ResidentBytes("GAME", 1013).size(), 0x80u);
  EXPECT_EQ(ResidentBytes("GAME", 1013)[0x74], 0xEE);  // the host's own file is untouched
  // Other types and long names get no answer; a file the host lacks an empty one.
  w.session.Queue(1).m_outgoing.clear();
  w.Arrive(1, Demand(1009, "AR0100"));
  w.Arrive(1, Demand(1010, "AR0100XYZ"));
  w.Arrive(1, Demand(1015, "NOMAP"));
  while (AnswerResourceRequest(w.session)) {
  }
  EXPECT_EQ(w.Out(1), (std::vector<Bytes>{Answer("NOMAP", 1015, {})}));
}

// The client's resource gets a copy of the host's bytes; an answer from
// another player, of another type or with a long name changes nothing.
TEST(ResourceTransfer, AClientTakesTheHostsBytesAsACopyAndRefusesForgedAnswers) {
  TransferWorld w(false);
  const Bytes own{'O', 'W', 'N'};
  RegisterResource("AR0200", 1010, own);
  const Bytes host{'H', 'O', 'S', 'T', 1, 2, 3};
  const Bytes whole = Answer("AR0200", 1010, host);
  const struct {
    const char* what;
    int32_t slot;
    Bytes packet;
  } forged[] = {
      {"from Cy", 2, Answer("AR0200", 1010, host)},
      {"a creature", 0, Answer("AR0200", 1009, host)},
      {"cut", 0, Bytes(whole.begin(), whole.end() - 1)},
  };
  for (const auto& f : forged) {
    EXPECT_FALSE(w.handler.Dispatch(f.slot, f.packet.data(), f.packet.size())) << f.what;
    EXPECT_EQ(ResidentBytes("AR0200", 1010), own) << f.what;
  }
  Bytes nine{0xFF, 'R', 'R', 9, 'A', 'R', '0', '2', '0', '0', 'X', 'Y', 'Z', 0xF2, 3, 0, 0, 1, 0, 0, 0, 9};
  EXPECT_FALSE(w.handler.Dispatch(0, nine.data(), nine.size()));
  {
    Bytes packet = Answer("AR0200", 1010, host);
    ASSERT_TRUE(w.handler.Dispatch(0, packet.data(), packet.size()));
    packet.assign(packet.size(), 0);  // the packet's buffer goes; the copy stays
  }
  EXPECT_EQ(ResidentBytes("AR0200", 1010), host);
  // A file never seen here is made; an empty answer keeps what is held.
  Bytes made = Answer("STO01", 1014, {5, 6});
  ASSERT_TRUE(w.handler.Dispatch(0, made.data(), made.size()));
  EXPECT_EQ(ResidentBytes("STO01", 1014), (Bytes{5, 6}));
  Bytes empty = Answer("AR0200", 1010, {});
  EXPECT_TRUE(w.handler.Dispatch(0, empty.data(), empty.size()));
  EXPECT_EQ(ResidentBytes("AR0200", 1010), host);
  // Uploads are never taken, not even on the host.
  w.session.m_bHosting = 1;
  Bytes upload = Answer("AR0200", 1010, own);
  upload[2] = 'C';
  EXPECT_FALSE(w.handler.Dispatch(1, upload.data(), upload.size()));
  EXPECT_EQ(ResidentBytes("AR0200", 1010), host);
}

// A wait takes an answer an earlier request left waiting; without a
// session, on the host or for a name the wire cannot carry nothing is asked.
TEST(ResourceTransfer, TheWaitTakesALeftAnswerAndTheRoleTestsSendNothing) {
  TransferWorld w(false);
  w.Arrive(0, Answer("AR0300", 1010, {9, 9, 9}));
  EXPECT_TRUE(w.handler.RequestResource("AR0300", 1010, false, true));
  EXPECT_EQ(ResidentBytes("AR0300", 1010), (Bytes{9, 9, 9}));
  EXPECT_TRUE(w.Out(0).empty());
  EXPECT_TRUE(w.handler.RequestResource("AR0300", 1010, true, false));
  EXPECT_EQ(w.Out(0), (std::vector<Bytes>{Demand(1010, "AR0300")}));
  EXPECT_FALSE(w.handler.RequestResource("AR0300XYZ", 1010, true, false));
  w.session.m_bHosting = 1;
  EXPECT_FALSE(w.handler.RequestResource("AR0300", 1010, true, false));
  w.session.m_bHosting = 0;
  w.session.m_bSessionActive = 0;
  EXPECT_FALSE(w.handler.RequestResource("AR0300", 1010, true, true));
  EXPECT_EQ(w.Out(0).size(), 1u);
}

}  // namespace
}  // namespace vortan::testing
