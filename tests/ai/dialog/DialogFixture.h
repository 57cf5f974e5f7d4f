// The generated dialogs, their talk table and IDS lists as resources, a game with a recording queue, and two creatures to talk.
#pragma once

#include <lua.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ai/DialogMessages.h"
#include "ai/DialogSession.h"
#include "creature/CreatureAreaFixture.h"
#include "creature/WorldMessages.h"
#include "framework/core/CTalkTable.h"
#include "framework/resources/ResourceManager.h"
#include "game/GameServices.h"
#include "support/CoreLuaState.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {

// Talk file bytes from memory.
class DialogTalkFile : public vortan::TalkFileBytes {
 public:
  explicit DialogTalkFile(Bytes bytes) : m_bytes(std::move(bytes)) {}
  const uint8_t* Data() const override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
  uint32_t Size() const override { return uint32_t(m_bytes.size()); }

 private:
  Bytes m_bytes;
};

// A creature that records the ids of the actions it runs and ends each.
class TalkingCreature : public TestCreature {
 public:
  uint16_t DispatchAction() override {
    ran.push_back(m_curAction.m_id);
    m_nActionStatus = kStatusDone;
    return m_nActionStatus;
  }
  std::vector<uint16_t> ran;
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const TempDir& dir = GeneratedFixtureDir("dlg");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string ext = entry.path().extension().string();
      const std::string stem = entry.path().stem().string();
      const int32_t type = ext == ".dlg" ? 1011 : ext == ".ids" ? 1008 : 0;
      if (type == 0) continue;
      files.push_back(*ReadFile(entry.path()));
      RegisterResource(stem.c_str(), type, files.back());
    }
    talk.SetFile(0, std::make_shared<DialogTalkFile>(*ReadFile(dir.path() / "dialog.tlk")), "dialog.tlk");
    vortan::SetApplicationTalkTable(&talk);
    w = std::make_unique<CreatureWorld>();
    services.game = &w->game;
    services.queue = &w->queue;
    SetGameServicesForTest(&services);
    vortan::SetWorldMessages(&screen);
    talker = Make(100, 100, 2);
    owner = Make(150, 100, 128);
  }
  void TearDown() override {
    vortan::SetRunningDialogSession(nullptr);
    session.Reset();
    vortan::SetWorldMessages(nullptr);
    SetGameServicesForTest(nullptr);
    w.reset();
    vortan::SetApplicationTalkTable(nullptr);
    dimmShutdownResources();
  }
  TalkingCreature* Make(int32_t x, int32_t y, uint8_t ea) {
    auto c = std::make_unique<TalkingCreature>();
    TalkingCreature* raw = c.get();
    int32_t id = -1;
    CObjectRegistry::Add(id, raw);
    raw->m_id = id;
    raw->m_liveTypeAI.m_EnemyAlly = ea;
    raw->m_fileSpec.m_EnemyAlly = ea;
    raw->AddToArea(w->b.area.get(), {x, y}, 0, 0);
    w->creatures.push_back(std::move(c));
    return raw;
  }
  // Opens the dialog as the world screen does: loaded, running, at its
  // first state, the go-to-state message run.
  void Open(const char* name) {
    screen.replies.clear();
    session.SetDialog(CResRef(name), talker->m_id, owner->m_id, 0);
    vortan::SetRunningDialogSession(&session);
    ASSERT_TRUE(session.StartAtFirstState(owner));
    w->queue.Flush();
    ASSERT_TRUE(session.m_bStateShown);
  }
  template <class M>
  std::vector<const M*> Posted() const {
    std::vector<const M*> out;
    for (const auto& m : w->queue.pending)
      if (auto* p = dynamic_cast<const M*>(m.get())) out.push_back(p);
    return out;
  }
  // The reply lines the dialog handed the world screen (a marker other than
  // -1), "label:marker": the lines the screen files among the menu's choices.
  std::vector<std::string> Choices() const { return screen.replies; }
  bool JournalHas(uint32_t strref, uint16_t type) const {
    for (int32_t c = 0; c < CQuestJournal::kChapters; ++c)
      for (const CQuestJournalEntry& e : w->game.m_journal.Chapter(c))
        if (e.strref == strref && e.type == type) return true;
    return false;
  }
  void RunLua(const char* chunk) {
    lua_State* L = vortan::LuaState();
    ASSERT_EQ(luaL_dostring(L, chunk), 0) << lua_tostring(L, -1);
  }

  ScopedCoreLuaState lua;
  std::vector<Bytes> files;
  CTalkTable talk;
  std::unique_ptr<CreatureWorld> w;
  GameServices services;
  struct ReplyRecordingScreen : vortan::IWorldMessages {
    void DisplayTextColored(const CString& name, const CString& text, uint32_t nameColour, uint32_t textColour,
                            int32_t marker, int32_t flag) override {
      vortan::IWorldMessages::DisplayTextColored(name, text, nameColour, textColour, marker, flag);
      if (marker != -1) replies.push_back(std::string(name.GetString()) + ":" + std::to_string(marker));
      if (marker == -1 && textColour == 0xD7C8A0) chosenFlags.push_back(flag);
    }
    std::vector<std::string> replies;
    std::vector<int32_t> chosenFlags;  // the flag of each chosen reply's line
  } screen;
  // The world screen's own session, as the program's dialogs run on it (a
  // hand-over that names no dialog of its owner goes on there too).
  CDialogSession& session = vortan::WorldScreenDialogSession();
  TalkingCreature* talker = nullptr;
  TalkingCreature* owner = nullptr;
};

}  // namespace vortan::testing
