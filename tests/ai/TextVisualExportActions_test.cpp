// Texts over objects and at points, a text with its speech and its wait, visual effects and the party's export.
#include "ai/TextVisualExportActions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "area/objects/GameDoor.h"
#include "ai/ScriptTestSupport.h"
#include "creature/CreatureAreaFixture.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Paths.h"
#include "framework/core/ProcessRoots.h"
#include "net/AreaObjectMessages.h"
#include "framework/resources/TalkTableResources.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE, kRunning = 0;

// A talk table of six lines, "line 0" .. "line 5".
struct SixLines {
  SixLines() {
    std::vector<std::string> args = {"tlk", (dir / "lines.tlk")};
    for (int i = 0; i < 6; ++i) {
      args.push_back("--entry");
      args.push_back("1::line " + std::to_string(i));
    }
    ok = RunFixtureGen(args) == 0 && vortan::OpenTalkFile(table, 0, (dir / "lines.tlk").c_str());
  }
  bool ok = false;
  TempDir dir;
  CTalkTable table;
};

struct TextWorld : CreatureWorld {
  TextWorld() {
    b.area->m_pMessageQueue = &queue;
    SetApplicationTalkTable(&talk.table);
    actor = Make(100, 100);
    target = Make(150, 150);
  }
  ~TextWorld() {
    SetApplicationTalkTable(nullptr);
    b.area->m_pMessageQueue = nullptr;
    for (int i = 0; i < 6; ++i) game.m_portraitOrder[i] = -1;
    game.m_nPartySize = 0;
  }
  CScriptAction& Set(CScriptedObject& o, uint16_t id, int32_t n1, const char* s1 = "") {
    return SetCurrentAction(o, id, n1, s1);
  }
  const CNetMessageDisplayTextRef* LastText() const {
    for (auto it = queue.pending.rbegin(); it != queue.pending.rend(); ++it)
      if (auto* m = dynamic_cast<const CNetMessageDisplayTextRef*>(it->get()); m != nullptr && m->GetSubtype() == 17)
        return m;
    return nullptr;
  }
  SixLines talk;
  TestCreature* actor = nullptr;
  TestCreature* target = nullptr;
};

}  // namespace

// The display mode and flags by id and by who speaks to whom: 388 floats
// only; 376 keeps its log line in dialogs and has no speaker; 269 from a
// creature floats; a door's line floats; a party member's plain line does
// not.
TEST(DisplayStringOverObject, ModesFlagsAndSpeakers) {
  TextWorld w;
  ASSERT_TRUE(w.talk.ok);
  CGameDoor door;
  door.m_pArea = w.b.area.get();  // its lines go through the area's queue
  struct Case {
    CScriptedObject* actor;
    uint8_t targetEa;
    uint16_t id;
    uint8_t mode;
    uint8_t keep;
    bool named;
  };
  const Case cases[] = {
      {w.actor, 128, 388, 2, 0, true}, {w.actor, 128, 376, 0, 1, false}, {w.actor, 128, 269, 1, 0, true},
      {w.actor, 128, 151, 0, 0, true}, {&door, 128, 151, 1, 0, true},     {w.actor, 2, 342, 1, 0, true},
      {&door, 2, 151, 0, 0, true},
  };
  for (const Case& c : cases) {
    w.queue.pending.clear();
    w.target->m_liveTypeAI.m_EnemyAlly = c.targetEa;
    w.Set(*c.actor, c.id, 5);
    EXPECT_EQ(texts::DisplayStringOverObject(*c.actor, w.target), kDone) << c.id;
    const CNetMessageDisplayTextRef* m = w.LastText();
    ASSERT_NE(m, nullptr) << c.id;
    EXPECT_EQ(m->m_mode, c.mode) << c.id << " ea " << int(c.targetEa);
    EXPECT_EQ(m->m_bDialog, c.keep) << c.id;
    EXPECT_EQ(m->m_speaker != 0xFFFFFFFFu, c.named) << c.id;
    EXPECT_EQ(m->m_textColour, 0xD7C8A0u) << c.id;
    EXPECT_EQ(m->m_text, 5u);
  }
  w.queue.pending.clear();
  w.Set(*w.actor, 151, -1);  // no text: nothing posted
  EXPECT_EQ(texts::DisplayStringOverObject(*w.actor, w.target), kDone);
  EXPECT_TRUE(w.queue.pending.empty());
  EXPECT_EQ(texts::DisplayStringOverObject(*w.actor, nullptr), kFailed);
  door.m_pArea = nullptr;
}

// 311 without a sound waits out run counts 0..100 and ends at 101; no
// target fails.
TEST(DisplayStringWaitAction, WaitsOneHundredUpdatesWithoutSpeech) {
  TextWorld w;
  w.game.m_options.m_nVolumeVoices = 0;
  w.Set(*w.actor, 311, 5);
  for (uint16_t run = 0; run <= 100; ++run) {
    w.actor->m_nActionRunCount = run;
    ASSERT_EQ(texts::DisplayStringWaitAction(*w.actor, w.target), kRunning) << run;
  }
  w.actor->m_nActionRunCount = 101;
  EXPECT_EQ(texts::DisplayStringWaitAction(*w.actor, w.target), kDone);
  EXPECT_EQ(w.LastText()->m_mode, 1);
  w.actor->m_nActionRunCount = 0;
  EXPECT_EQ(texts::DisplayStringWaitAction(*w.actor, nullptr), kFailed);
}

// 378 exports the members with creature flag 0x800 as PARTY1, PARTY2 in
// join order; "../x" and "a/b" write nothing.
TEST(ExportPartyAction, NumbersOnlyTheFlaggedMembers) {
  TempDir dir;
  setenv("XDG_DOCUMENTS_DIR", (dir.path() / "docs").c_str(), 1);
  ComputeRoots("App");
  {
    TextWorld w;
    for (const uint32_t flags : {0x800u, 0u, 0x800u}) {
      TestCreature* m = w.Make(200, 200, 2);
      m->m_baseStats.SetU32(CCreatureFileHeader::kFlags, flags);
      w.game.m_portraitOrder[w.game.m_nPartySize++] = m->m_id;
    }
    for (const char* name : {"PARTY", "../x", "a/b"}) {
      w.Set(*w.actor, 378, 0, name);
      EXPECT_EQ(texts::ExportPartyAction(*w.actor, nullptr), kDone) << name;
    }
  }
  std::set<std::string> written;
  const std::filesystem::path folder = dir.path() / "docs" / "App" / "characters";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    written.insert(entry.path().filename().string());
  EXPECT_EQ(written, (std::set<std::string>{"PARTY1.chr", "PARTY2.chr"}));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "docs" / "App" / "x1.chr"));
  ClearRoots();
  unsetenv("XDG_DOCUMENTS_DIR");
  ClearPathCache();
}

}  // namespace vortan::testing
