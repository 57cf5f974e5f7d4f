// Fuzzes the action dispatch on a door, a container, a region, both script runners and three creatures (a party member, a hostile one, a dead one): random action records for 30 updates; every status must be a known one and no file may appear outside the save and character folders.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <strings.h>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../FuzzReader.h"
#include "../safety/FuzzTemp.h"
#include "ScriptFuzzSupport.h"
#include "ai/ActionDispatch.h"
#include "ai/CScript.h"
#include "ai/ScriptRunner.h"
#include "ai/ScriptedObject.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/GameContainer.h"
#include "area/objects/GameDoor.h"
#include "area/objects/GameTrigger.h"
#include "creature/GameSprite.h"
#include "framework/core/ProcessRoots.h"
#include "framework/core/Random.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessages.h"

namespace {

constexpr int kUpdates = 30;
// door, container, region, area runner, game runner, party member,
// hostile creature, dead creature
constexpr int kKinds = 8;
constexpr int kPlaced = 3, kCreatures = 3;
constexpr size_t kMaxString = 40;

// Texts the actions look for now and then: scopes, variable names, this
// area, an area that is not loaded, and names that try to leave a folder.
const char* const kTexts[] = {"GLOBALFZ", "LOCALSFZ", "MYAREAFZ", "FUZZAREAFZ", "GLOBAL", "LOCALS", "MYAREA",
                              "FUZZAREA", "AR9999", "../x",  "a/b",     "..",       "FZDOOR", "FZBOX"};

// Folders under the home root where a save or an export may write.
const char* const kWritable[] = {"save", "mpsave", "cloudsave", "characters"};

class Input : public vortan::fuzz::Reader {
 public:
  Input(const uint8_t* d, size_t n) : vortan::fuzz::Reader{d, n} {}
  bool Empty() const { return at >= size; }
  int32_t Number() {
    const uint8_t b = U8();
    return b < 0xE0 ? int32_t(b) - 16 : I32();
  }
  CString Text() {
    const uint8_t pick = U8();
    if (pick < 0x60) return CString(kTexts[pick % std::size(kTexts)]);
    const size_t n = U8() % (kMaxString + 1);
    char text[kMaxString + 1] = {};
    for (size_t i = 0; i < n; ++i) text[i] = char(U8());
    return CString(text);  // an embedded 0 shortens it
  }
  CScriptAction Action(const int32_t (&ids)[kKinds]) {
    const uint16_t id = uint16_t(U16() % 501);  // past both tables too
    CScriptObjectSpec target = CScriptObjectSpec::ANYONE;
    const uint8_t who = U8();
    if (who % 4 == 0) target.m_Instance = ids[(who / 4) % kKinds];
    CScriptAction a(id, target, Number(), Number(), Number());
    a.m_string1 = Text();
    a.m_string2 = Text();
    a.m_point = CPoint(int32_t(uint32_t(Number()) * 8u), int32_t(uint32_t(Number()) * 8u));
    return a;
  }
};

// Any file under the fuzz folder that is not inside one of the writable
// folders of the home root stops the run.
void CheckWrittenFiles() {
  std::error_code error;
  const std::filesystem::path home = vortan::HomeRoot();
  for (auto it = std::filesystem::recursive_directory_iterator(FuzzTempFolder(), error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    const std::filesystem::path relative = std::filesystem::relative(it->path(), home, error);
    const std::string first = relative.empty() ? std::string() : relative.begin()->string();
    bool allowed = false;
    for (const char* folder : kWritable) allowed = allowed || strcasecmp(first.c_str(), folder) == 0;
    if (!allowed) __builtin_trap();
  }
}

CMerGame* g_game = nullptr;

// An animation that draws nothing: the creatures' actions ask it for
// sizes, sequences and states only.
class FuzzAnimation : public CCreatureAnimation {
 public:
  void Render(IAnimationViewport&, int32_t, const CAnimationRenderArgs&) override {}
};

// The creature of each kind: its side, whether it is dead, whether it
// joins the party.
CGameSprite* MakeCreature(int kind) {
  auto* c = new CGameSprite();
  c->m_pAnimation = new FuzzAnimation();
  c->m_bVisible = 1;
  const uint8_t ea = kind == 0 ? 2 : 255;
  c->m_liveTypeAI.m_EnemyAlly = ea;
  c->m_liveSpec.m_EnemyAlly = ea;
  c->m_fileSpec.m_EnemyAlly = ea;
  c->m_baseStats.SetU16(0x024, kind == 2 ? 0 : 10);  // hit points
  if (kind == 2) {
    c->m_derivedStats.m_nState |= 0x800;
    c->m_baseStats.SetU32(0x020, 0x800);
  }
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every file the actions may write lands under the run's own folder.
  setenv("HOME", FuzzTempFolder().c_str(), 1);
  unsetenv("XDG_DOCUMENTS_DIR");
  std::error_code error;
  std::filesystem::current_path(FuzzTempFolder(), error);
  vortan::ComputeRoots("Vortan");
  g_game = new CMerGame();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  g_game->m_worldTimer.m_active = (in.U8() & 1) ? 0 : 1;
  g_game->m_worldTimer.m_gameTime = uint32_t(in.I32());
  vortan::SeedRand15(in.U16());

  CObjectRegistry::ResetStatics();
  DeferredQueue queue;
  {
    auto area = MakeFuzzArea(g_game, &queue);
    g_game->SetVisibleAreaIndex(0);

    // The door, container and region leave with their area, which deletes
    // them; the area runner is placed in it too; the game runner is ours.
    CScriptedObject* placed[3] = {new CGameDoor(), new CGameContainer(), new CGameTrigger()};
    int32_t ids[kKinds] = {-1, -1, -1, -1, -1, -1, -1, -1};
    for (int i = 0; i < 3; ++i) {
      CObjectRegistry::Add(ids[i], placed[i]);
      placed[i]->m_id = ids[i];
      placed[i]->AddToArea(area.get(), {100 + 20 * i, 100}, 0, i == 0 ? 0 : 1);
    }
    CScriptRunner* areaRunner = CScriptRunner::CScriptRunnerArea();
    std::unique_ptr<CScriptRunner> gameRunner(CScriptRunner::CScriptRunnerGame());
    if (areaRunner == nullptr || gameRunner == nullptr) __builtin_trap();
    areaRunner->AddToArea(area.get(), {0, 0}, 0, 1);
    ids[3] = areaRunner->m_id;
    ids[4] = gameRunner->m_id;
    // The creatures stay ours: they leave the area before it goes.
    CGameSprite* creatures[kCreatures] = {};
    for (int i = 0; i < kCreatures; ++i) {
      creatures[i] = MakeCreature(i);
      int32_t& id = ids[kPlaced + 2 + i];
      CObjectRegistry::Add(id, creatures[i]);
      creatures[i]->m_id = id;
      creatures[i]->m_bDeleteOnRemove = 0;
      creatures[i]->AddToArea(area.get(), {200 + 40 * i, 160}, 0, 0);
    }
    g_game->m_portraitOrder[0] = ids[kPlaced + 2];
    g_game->m_nPartySize = 1;
    area->SortObjectsByY();
    CScriptedObject* objects[kKinds] = {placed[0], placed[1], placed[2], areaRunner, gameRunner.get(),
                                        creatures[0], creatures[1], creatures[2]};
    queue.m_held.clear();

    // Each update: a head byte per object says whether a new record
    // replaces its action (bit 0) or joins its queue (bit 1), then the
    // action is dispatched.
    for (int update = 0; update < kUpdates; ++update) {
      for (CScriptedObject* o : objects) {
        const uint8_t head = in.Empty() ? 0 : in.U8();
        if (head & 1) o->SetCurrentAction(in.Action(ids));
        if ((head & 2) && o->m_actionQueue.size() < 16) o->m_actionQueue.push_back(new CScriptAction(in.Action(ids)));
        const uint16_t status = o->DispatchAction();
        if (!KnownStatus(status)) __builtin_trap();
      }
      queue.RunHeld();
      ++g_game->m_worldTimer.m_gameTime;
    }
    for (CScriptedObject* o : objects) o->m_actionQueue.clear();
    g_game->m_nPartySize = 0;
    g_game->m_portraitOrder[0] = -1;
    for (int i = 0; i < kCreatures; ++i) {
      // A creature that an action took out of the game is gone already.
      CGameSprite* c = nullptr;
      if (CObjectRegistry::Lookup(ids[kPlaced + 2 + i], c) != CObjectRegistry::kFound || c != creatures[i]) continue;
      c->CancelPathSearch();
      if (c->m_pArea != nullptr) c->RemoveFromArea();
      CObjectRegistry::Remove(c->m_id);
      delete c;
    }
    g_game->m_gameAreas[0] = nullptr;
    gameRunner.reset();
  }
  queue.m_held.clear();
  CObjectRegistry::ResetStatics();
  CheckWrittenFiles();
  return 0;
}
