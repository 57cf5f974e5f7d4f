// The game's worlds of ambient sounds, static animations, spawn points and spawn INIs, over the game object.
#include "game/AreaWorlds.h"

#include <memory>
#include <string>
#include <vector>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/objects/AmbientWorld.h"
#include "area/spawning/AreaSpawnSet.h"
#include "area/spawning/SpawnWorld.h"
#include "area/viewport/ViewportSeams.h"
#include "creature/GameSprite.h"
#include "creature/SpritePartyHooks.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/WorldScreenSeam.h"

namespace {

constexpr int32_t kCreatureType = 1009;

// A creature from its CRE resource, registered, in no area yet; null when
// the resource is missing.
CGameSprite* MakeCreature(const std::string& resref, int16_t spawned, uint32_t expiry, uint16_t paramA,
                          uint16_t paramB, uint32_t schedule, const CPoint& pos, int32_t facing) {
  const CResRef name(resref.c_str());
  CResourceHolder<kCreatureType> holder;
  holder.SetResRef(name);
  // The bytes come from the holder, which therefore has to stay in scope until the constructor
  // below has run.
  const uint8_t* image = holder.GetData();
  if (image == nullptr) {
    vortan::LogInfo("Spawn: no creature %s", resref.c_str());
    return nullptr;
  }
  // Handed back as a raw pointer that nothing here keeps or frees. The two 16-bit parameters turn
  // signed on the way in, so 40000 becomes -25536.
  auto* c = new CGameSprite(image, holder.GetDataSize(), spawned, expiry, int16_t(paramA), int16_t(paramB), schedule,
                            pos.x, pos.y, int16_t(facing), true, resref.c_str());
  c->SetResRef(name);
  return c;
}

// A creature without an animation counts as kind 0, which spares callers the null check.
uint8_t ListKindOf(CGameSprite* c) { return c->m_pAnimation != nullptr ? c->m_pAnimation->GetListType() : 0; }

// A handle on one creature that does not own it: destroying the handle leaves the creature alone,
// and only Delete ends its life.
class CSpawnPointCreature : public ISpawnedCreature {
 public:
  explicit CSpawnPointCreature(CGameSprite* c) : m_c(c) {}
  int32_t GetExperienceValue() const override { return m_c->GetLiveStats().GetStat(44); }
  // The animation is tested for null before it is asked, so a creature without one answers false
  // whatever its state.
  bool IsDeadAndCanLie() const override {
    return (m_c->GetLiveStats().m_nState & 0x800) != 0 && m_c->m_pAnimation != nullptr && m_c->m_pAnimation->CanLieDown();
  }
  uint8_t GetListKind() const override { return ListKindOf(m_c); }
  int32_t GetDirectionTo(const CPoint& target) const override { return m_c->GetDirectionTo(target); }
  void AddToArea(CGameArea* area, const CPoint& pos, int32_t height, uint8_t kind) override {
    m_c->AddToArea(area, pos, height, kind);
  }
  void SetFacing(int32_t direction) override { m_c->SetFacing(int16_t(direction)); }
  void Delete() override {
    // The creature leaves the registry first and is deleted only if it was found there; one that
    // is already gone from the registry is not touched. Clearing the pointer makes a second Delete
    // harmless, but the query and placement methods must not be called after it.
    if (m_c != nullptr && CObjectRegistry::Remove(m_c->m_id) == CObjectRegistry::kFound) delete m_c;
    m_c = nullptr;
  }
  CGameSprite* Creature() const { return m_c; }

 private:
  CGameSprite* m_c;
};

// The spawn INI counterpart of the handle above, equally without ownership. It has no way to
// delete the creature.
class CSpawnSetCreature : public ISpawnSetCreature {
 public:
  explicit CSpawnSetCreature(CGameSprite* c) : m_c(c) {}
  int32_t GetId() const override { return m_c->m_id; }
  CScriptObjectSpec GetObjectSpec() const override { return m_c->GetObjectSpec(); }
  void SetObjectSpecs(const CScriptObjectSpec& spec) override {
    m_c->SetObjectSpecs(spec, true, false);
    // The live and the file spec are set after the call, so both end up equal to the given spec
    // whatever the call left in them.
    m_c->m_liveSpec = spec;
    m_c->m_fileSpec = spec;
  }
  void SetScriptName(const std::string& name) override {
    // Zeroed first so that a shorter name leaves no tail of an older one. The copy stops one byte
    // early, which keeps a closing zero: an array of 32 bytes would take 31 characters and drop
    // the rest.
    std::fill(std::begin(m_c->m_scriptName), std::end(m_c->m_scriptName), uint8_t(0));
    for (size_t i = 0; i < name.size() && i < sizeof m_c->m_scriptName - 1; ++i) m_c->m_scriptName[i] = uint8_t(name[i]);
  }
  void SetScript(int32_t level, const std::string& resref) override {
    m_c->SetScript(int16_t(level), new CScript(CResRef(resref.c_str()), false));
  }
  void SetDialog(const std::string& resref) override { m_c->SetDialogResRef(CString(resref.c_str())); }
  // The list kind is worked out from the animation here, whereas the spawn point handle leaves
  // that choice to its caller.
  void AddToArea(CGameArea* area, const CPoint& p) override { m_c->AddToArea(area, p, 0, ListKindOf(m_c)); }
  void JumpToPoint(const CPoint& p) override { m_c->JumpToPoint(p, 1, 0, 0, 0); }

 private:
  CGameSprite* m_c;
};

// One object answers all three worlds: the answers they share (game time,
// the vision test, area variables) are the same questions of the same game.
class CGameAreaWorlds : public IAmbientWorld, public ISpawnWorld, public ISpawnSetWorld {
 public:
  // Only a reference is kept, so answers follow the game's current state and the game must outlive
  // this object.
  explicit CGameAreaWorlds(CMerGame& game) : m_game(game) {}

  // --- Shared.
  uint32_t GetGameTime() const override { return m_game.m_worldTimer.m_gameTime; }
  void SetAreaVariable(CGameArea* area, const std::string& name, int32_t value) override {
    // A missing area or an empty name is ignored, so nothing is stored under a blank name.
    if (area == nullptr || name.empty()) return;
    CGameVariable v;
    v.SetName(name);
    v.m_intValue = value;
    // Object names are the area's script names: an object ID saved with
    // the area's own variables would name nothing after a load.
    area->m_scriptNames.SetVariable(v);
  }
  bool IsPointSeen(CGameArea* area, const CPoint& p) const override {
    return area != nullptr && area->IsVisionCellVisible(p);
  }

  // --- Ambient sounds and static animations.
  bool GetOption(AmbientOption option) const override {
    const CGameOptions& o = m_game.m_options;
    // There is no default label, so a compiler can warn when an option is added without a case. A
    // value that matches none counts as off.
    switch (option) {
      case AmbientOption::kLowMemSounds1: return o.m_bLowMemSounds1 != 0;
      case AmbientOption::kLowMemSounds2: return o.m_bLowMemSounds2 != 0;
      case AmbientOption::kDisablePlacedSoundsDuringCombat: return o.m_combatSwitches[2] != 0;
      case AmbientOption::kLowEndMachine2: return o.m_bVeryLowPerformance != 0;
      case AmbientOption::kDisableStaticsDuringCombat: return o.m_combatSwitches[0] != 0;
      case AmbientOption::kGreyscaleOnPause: return o.m_bGreyscaleOnPause != 0;
    }
    return false;
  }
  // The automatic performance steps are not kept yet: never lowered.
  bool IsVeryLowPerformance() const override { return false; }
  bool IsPaused() const override {
    const vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
    // Without a world screen the game counts as running.
    return world != nullptr && world->m_bPaused;
  }
  // No time stop exists yet.
  bool IsTimeStopActive() const override { return false; }
  int32_t GetTimeStopActor() const override { return -1; }
  // The combat counter belongs to the whole game, so the area makes no difference to the answer.
  int32_t GetCombatCount(CGameArea*) const override { return m_game.m_nCombatCounter; }
  bool IsExplored(CGameArea* area, int32_t cellX, int32_t cellY) const override {
    if (area == nullptr) return false;
    const CAreaVisionMap& v = area->m_visionMap;
    // Cells are numbered row by row, so the range check must come first. In a map 40 wide, cell
    // (3, 2) is 2 * 40 + 3 = 83, but an unchecked x of 40 in row 2 would give 120, the first cell
    // of row 3.
    if (cellX < 0 || cellY < 0 || cellX >= v.m_nWidth || cellY >= v.m_nHeight) return false;
    return v.IsCellExplored(cellY * v.m_nWidth + cellX);
  }
  CRect GetVisibleRect(CGameArea* area) const override {
    if (area == nullptr) return CRect(0, 0, 0, 0);
    int32_t x = 0, y = 0;
    area->m_pViewport->GetViewPosition(x, y);
    const CRect r = area->m_pViewport->GetViewportRect();
    // The position comes from the view and only the size from the viewport. A view at (500, 300)
    // with a viewport of 640 by 480 covers (500, 300) to (1140, 780) in the area.
    return CRect(x, y, x + (r.right - r.left), y + (r.bottom - r.top));
  }
  uint32_t GetAreaLight(CGameArea* area, const CPoint& point) const override {
    // Without an area the light is 0xFFFFFF, with every colour byte at its highest.
    return area != nullptr ? area->GetLightingAt(point, 0) : 0xFFFFFF;
  }
  // Static animations and burst visuals blit onto the area's own viewport;
  // an area still on its stand-in (no layout yet) has nothing to draw on.
  IAnimationViewport* GetViewport(CGameArea* area) override {
    CMeridian* view = area != nullptr ? vortan::AreaMeridian(area) : nullptr;
    return view != nullptr ? &view->AnimationViewport() : nullptr;
  }
  void NoteSound(const AmbientPlay& play) override {
    vortan::LogInfo("Area sound %s: channel %d, %s, volume %d", play.resource.c_str(), play.channel,
                    play.looping ? "looping" : "once", play.volume);
  }
  void NoteSoundStopped(int32_t, const std::string& resource) override {
    vortan::LogInfo("Area sound %s stops", resource.c_str());
  }
  void NotePicture(const AmbientPicture&) override {}

  // --- Spawn points.
  bool IsTimeRunning() const override { return m_game.m_worldTimer.m_active != 0; }
  bool IsNight() const override { return m_game.m_worldTimer.IsNight(); }
  int32_t GetDifficultyPercent() const override {
    // A session uses its own difficulty setting, so the local one has no effect on spawns while a
    // session is active.
    return vortan::SessionActive(vortan::CurrentGameServices()) ? m_game.m_options.m_nMPDifficultyMultiplier
                                                                 : m_game.m_options.m_nDifficultyMultiplier;
  }
  bool IsControlledHere(int32_t objectId) const override {
    const CAreaObject* o = vortan::ResolveObject(objectId);
    // An ID that no longer resolves counts as controlled here, so a vanished object does not hold
    // up a caller that waits for local control.
    return o == nullptr || o->IsControlledHere();
  }
  std::vector<SpawnPartyMember> GetParty(CGameArea* area) const override {
    std::vector<SpawnPartyMember> out;
    // Bounded by the slot array as well as the party size, so a size beyond the array cannot read
    // past it. Slots that do not resolve are skipped, which means positions in the result need not
    // match portrait slots.
    for (int i = 0; i < m_game.m_nPartySize && i < CMerGame::kPartySlots; ++i) {
      const CGameSprite* c = vortan::ResolveCreature(m_game.m_portraitOrder[i]);
      if (c == nullptr) continue;
      SpawnPartyMember m;
      m.levelSum = c->GetLiveStats().GetAverageLevel(c->m_liveTypeAI.m_Class);
      // Members in other areas are still listed and only marked, so a caller that wants those
      // present has to test inArea.
      m.inArea = area != nullptr && c->m_pArea == area;
      m.pos = c->m_pos;
      out.push_back(m);
    }
    return out;
  }
  std::vector<CPoint> GetListedOthers(CGameArea* area) const override {
    std::vector<CPoint> out;
    for (POSITION p = m_game.m_followingCreatures.GetHeadPosition(); p != nullptr;) {
      // The list keeps object IDs in its pointer-sized entries. The value is cast back to a number
      // and looked up, never followed as an address. GetNext also moves p forward, so it may be
      // called only once per turn.
      const CGameSprite* c = vortan::ResolveCreature(int32_t(reinterpret_cast<intptr_t>(m_game.m_followingCreatures.GetNext(p))));
      if (c != nullptr && area != nullptr && c->m_pArea == area) out.push_back(c->m_pos);
    }
    return out;
  }
  bool HasLivingSpawnedCreatures(CGameArea* area) const override {
    return area != nullptr && area->m_nSpawnedCount > 0;
  }
  int32_t GetGroupDifficulty(const std::string& group) const override {
    // The table wrapper is made anew for each question, so nothing has to be refreshed when the
    // rules change.
    return CSpawnGroupTable(m_game.m_rules.Table(RuleTable::SpawnGrp)).GetDifficulty(group);
  }
  std::string GetGroupMember(const std::string& group, int32_t row) const override {
    return CSpawnGroupTable(m_game.m_rules.Table(RuleTable::SpawnGrp)).GetMember(group, row);
  }
  ISpawnedCreature* CreateCreature(const std::string& resref, const SpawnCreatureParams& p) override {
    // Runs before the new handle is stored, since it may empty the list that the handle goes into.
    NewBatch();
    CGameSprite* c = MakeCreature(resref, p.madeBySpawnPoint ? 1 : 0, p.expiry, p.paramA, p.paramB, p.schedule,
                                  p.pos, p.facing);
    if (c == nullptr) return nullptr;
    // The vector owns the handle and the caller only borrows it. Growth of the vector moves the
    // unique_ptrs, not the handles, so earlier pointers of the same batch stay valid.
    m_pointCreatures.push_back(std::make_unique<CSpawnPointCreature>(c));
    return m_pointCreatures.back().get();
  }
  std::vector<CPoint> ComputeFormationPoints(int32_t formation, int32_t angle, bool atLeastSeven) override {
    // Filled up with (0, 0) to at least seven entries, so a caller may index seven places even if
    // the formation yields fewer: five points come back followed by two at the origin.
    std::vector<CPoint> out;
    for (const vortan::FormationPair& f :
         m_game.m_selectionGroup.ComputeFormationPoints(int16_t(formation), int16_t(angle), atLeastSeven))
      out.emplace_back(f.x, f.y);
    while (out.size() < 7) out.emplace_back(0, 0);
    return out;
  }
  CPoint FindNearestOpenPoint(CGameArea* area, const CPoint& cell, const uint8_t* terrainTable,
                              ISpawnedCreature* creature) override {
    if (area == nullptr) return cell;
    // The cast is unchecked, so the creature must be null or a handle made by the spawn point
    // CreateCreature of this class.
    const auto* made = static_cast<CSpawnPointCreature*>(creature);
    // Without a creature to measure, the search assumes a personal space of 3.
    const int32_t space = made != nullptr && made->Creature() != nullptr ? made->Creature()->GetPersonalSpace() : 3;
    return area->m_searchMap.FindNearestOpenPoint(cell.x, cell.y, terrainTable, space, 0xFFFF);
  }

  // --- Spawn INIs.
  bool IsSessionClient() const override { return vortan::SessionClient(vortan::CurrentGameServices()); }
  int32_t* FindVariable(CGameArea* area, const std::string& scope, const std::string& name) override {
    CGameVariable* v = nullptr;
    // The scope must match in exact capitals; anything else, "global" included, means the area's
    // own variables. The result points into the variable itself, so a write through it changes the
    // game, and it is null when no variable was found.
    if (scope == "GLOBAL")
      v = m_game.m_variables.FindVariable(name);
    else if (area != nullptr)
      v = area->m_variables.FindVariable(name);
    return v != nullptr ? &v->m_intValue : nullptr;
  }
  int32_t CountMatching(CGameArea* area, const CScriptObjectSpec& spec) override {
    if (area == nullptr) return 0;
    CObjectIdList found(10);
    // The list serves only for its length; the 10 is given to its constructor and does not cap the
    // count here.
    area->GetAllMatchingObjects(spec, found, 0);
    return int32_t(found.GetCount());
  }
  int32_t CountInRange(CGameArea* area, const CPoint& p, int16_t range, const CScriptObjectSpec& spec) override {
    if (area == nullptr) return 0;
    CObjectIdList found(10);
    area->GetObjectsInRangeAll(p, spec, range, nullptr, found, 0, 0);
    return int32_t(found.GetCount());
  }
  bool IsPointOnScreen(CGameArea* area, const CPoint& p) const override {
    const CRect r = GetVisibleRect(area);
    // Left and top edges are inside, right and bottom edges outside: for a view from 500 to 1140,
    // x = 1139 is on screen and 1140 is not. A null area gives an empty rectangle and so always
    // false.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
  }
  ISpawnSetCreature* CreateCreature(CGameArea*, const std::string& resref, uint32_t schedule, const CPoint& p,
                                    int32_t facing) override {
    NewBatch();
    // The area argument goes unused because placing the creature is a separate step, done through
    // AddToArea on the handle. It is marked as not made by a spawn point and gets the highest
    // possible expiry value.
    CGameSprite* c = MakeCreature(resref, 0, 0xFFFFFFFFu, 0, 0, schedule, p, facing);
    if (c == nullptr) return nullptr;
    m_setCreatures.push_back(std::make_unique<CSpawnSetCreature>(c));
    return m_setCreatures.back().get();
  }

 private:
  // A spawn uses its handles within one frame; the next frame's spawns
  // start a new batch, so the handles do not pile up.
  void NewBatch() {
    const uint32_t frame = vortan::ApplicationFrameCounter();
    const uint32_t time = GetGameTime();
    // Both the frame and the game time must be unchanged for the batch to go on; a change in
    // either one starts a new batch.
    if (frame == m_batchFrame && time == m_batchTime) return;
    m_batchFrame = frame;
    m_batchTime = time;
    // Handles from earlier batches are destroyed here, so callers must not hold on to them. Both
    // lists go together, so a spawn point creature can end the life of older spawn INI handles
    // too.
    m_pointCreatures.clear();
    m_setCreatures.clear();
  }

  CMerGame& m_game;
  // All bits set, a pair that a running game is unlikely to show, so the first spawn normally
  // opens a batch.
  uint32_t m_batchFrame = 0xFFFFFFFFu, m_batchTime = 0xFFFFFFFFu;
  std::vector<std::unique_ptr<CSpawnPointCreature>> m_pointCreatures;
  std::vector<std::unique_ptr<CSpawnSetCreature>> m_setCreatures;
};

std::unique_ptr<CGameAreaWorlds> g_worlds;
// Doubles as the mark that worlds are installed: null means none, and it decides which game may
// remove them.
CMerGame* g_worldsGame = nullptr;
CGameSpritePartyHooks g_partyHooks;
// Which seams this game's worlds took: a world that a test had already put
// in place stays where it is.
bool g_tookAmbient = false, g_tookSpawn = false, g_tookSpawnSet = false, g_tookHooks = false;

// Installs `mine` when the seam holds its stand-in; true when it did.
template <class World, class Get, class Set>
bool TakeStandIn(World* mine, Get get, Set set) {
  World* current = &get();
  set(nullptr);
  if (current != &get()) {
    set(current);
    return false;
  }
  set(mine);
  return true;
}

}  // namespace

namespace vortan {

void InstallGameWorlds(CMerGame* game) {
  // One game at a time: a second call does nothing until the first game's worlds are removed, even
  // for the same game.
  if (game == nullptr || g_worldsGame != nullptr) return;
  g_worlds = std::make_unique<CGameAreaWorlds>(*game);
  g_worldsGame = game;
  // World is named explicitly so that the object is converted to the right base before it is
  // stored. The three bases of CGameAreaWorlds sit at different addresses.
  g_tookAmbient = TakeStandIn<IAmbientWorld>(g_worlds.get(), GetAmbientWorld, SetAmbientWorld);
  g_tookSpawn = TakeStandIn<ISpawnWorld>(g_worlds.get(), GetSpawnWorld, SetSpawnWorld);
  g_tookSpawnSet = TakeStandIn<ISpawnSetWorld>(g_worlds.get(), GetSpawnSetWorld, SetSpawnSetWorld);
  g_tookHooks = TakeStandIn<ICreaturePartyHooks>(&g_partyHooks, CreaturePartyHooks, SetCreaturePartyHooks);
}

void UninstallGameWorlds(CMerGame* game) {
  if (game == nullptr || game != g_worldsGame) return;
  // A seam is reset only if it was taken here and still holds this object, so a world someone else
  // put in later survives. The cast is needed for the comparison, as the seam holds the address of
  // the base and not of the whole object.
  if (g_tookAmbient && &GetAmbientWorld() == static_cast<IAmbientWorld*>(g_worlds.get())) SetAmbientWorld(nullptr);
  if (g_tookSpawn && &GetSpawnWorld() == static_cast<ISpawnWorld*>(g_worlds.get())) SetSpawnWorld(nullptr);
  if (g_tookSpawnSet && &GetSpawnSetWorld() == static_cast<ISpawnSetWorld*>(g_worlds.get())) SetSpawnSetWorld(nullptr);
  if (g_tookHooks && &CreaturePartyHooks() == &g_partyHooks) SetCreaturePartyHooks(nullptr);
  g_tookAmbient = g_tookSpawn = g_tookSpawnSet = g_tookHooks = false;
  // Comes after the seams are released; the other way round they would point at a destroyed object
  // for a while.
  g_worlds.reset();
  g_worldsGame = nullptr;
}

// Null when nothing is installed, and also when another ambient world was already in place and
// kept the seam.
IAmbientWorld* GameAmbientWorld() { return g_tookAmbient ? g_worlds.get() : nullptr; }

}  // namespace vortan
