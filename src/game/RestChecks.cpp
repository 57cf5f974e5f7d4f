// The checks whether the party may save, rest or open a store now, the dream scripts and rest healing with spells.
#include <cstdint>
#include <vector>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/RestScreensSeam.h"
#include "net/MultiplayerSession.h"

namespace {

// Decides whether the party may save, rest or open a store, and runs the dream script and spell
// healing steps of a rest. The save check is the common base: the rest and store checks call it in
// its rest form, then translate its refusal into their own string references and add tests on
// where the creatures stand. Refusals come back as a false result with the strref in the out
// parameter. Screen state is read through one replaceable interface, and creatures are resolved
// from their IDs at each use, so an ID that no longer resolves has to be handled everywhere.
IRestScreens g_standInScreens;
IRestScreens* g_screens = nullptr;

// The list of followers holds creature IDs in pointer-sized slots; the pointer is never
// dereferenced.
int32_t IdOf(void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }

std::vector<int32_t> Following(const CMerGame& game) {
  std::vector<int32_t> ids;
  for (POSITION p = game.m_followingCreatures.GetHeadPosition(); p != nullptr;)
    ids.push_back(IdOf(const_cast<CPtrList&>(game.m_followingCreatures).GetNext(p)));
  return ids;
}

// The first opcode-338 effect of a party member that blocks one of the two
// kinds: its strref (-1 = the default), else none. Worn items put theirs in
// the equipped list.
bool FindBlockingEffect(const CMerGame& game, uint32_t kindA, uint32_t& strref) {
  for (int32_t i = 0; i < game.m_nPartySize; ++i) {
    CGameSprite* c = vortan::ResolveCreature(game.GetPartyMemberId(i));
    if (c == nullptr) continue;
    for (CEffectList* list : {&c->TimedEffectList(), &c->EquippedEffects()}) {
      const CActiveEffect* e = list->FindByOpcode(338, int32_t(kindA));
      // Kind 2 blocks both, so it matches whether the caller asks for 1 (saving) or 0 (resting).
      if (e == nullptr) e = list->FindByOpcode(338, 2);
      if (e != nullptr) {
        strref = e->m_param1;
        return true;
      }
    }
  }
  return false;
}

int32_t Missing(const CGameSprite& c) {
  // The current hit points are read as signed: a stored 0xFFFB is -5, so with a maximum of 20 the
  // creature misses 25.
  return int32_t(c.GetLiveStats().m_nMaxHitPoints) - int16_t(c.m_baseStats.U16(CCreatureFileHeader::kHitPoints));
}

bool ControlledHere(const CGameSprite& c, bool session) { return !session || c.IsControlledHere(); }

}  // namespace

namespace vortan {
IRestScreens& RestScreens() { return g_screens != nullptr ? *g_screens : g_standInScreens; }
// The pointer is kept without ownership, so the installed object must live until another one, or
// null, is set.
void SetRestScreens(IRestScreens* screens) { g_screens = screens; }
}  // namespace vortan

// The first test that fails picks the strref, so the order of the tests decides which reason the
// player gets. With forRest the client, store and blocking effect tests are skipped.
bool CMerGame::CanSaveGame(uint32_t& out, bool forRest, bool ignoreWait, bool checkBattles) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  IRestScreens& screens = vortan::RestScreens();
  out = 0xFFFFFFFF;
  if (!forRest && vortan::SessionClient(s)) return (out = 0xF00390), false;
  if (m_nInteractionMode == kModeWatchedDialog || m_nInteractionMode == kModeDialog ||
      (!ignoreWait && screens.GetWaitCounter() > 0))
    return (out = 0xF00380), false;
  // The byte stored after the import mode blocks saving while the session
  // says so.
  if (m_sessionSettings.m_nSettingsFlag == 1) return (out = 0xF0037C), false;
  if (screens.IsBusy() || screens.IsMovieOrChapterActive() || m_nInteractionMode == kModeCutscene2 ||
      m_bGameBlocking != 0)
    return (out = 0xF0037A), false;
  if (!forRest && screens.IsStoreActive()) return (out = 0xF0037B), false;
  for (CGameArea* area : m_gameAreas) {
    if (area == nullptr) continue;
    uint32_t s2 = 0xFFFFFFFF;
    if (!area->CanRestOrSave(s2, forRest, checkBattles)) return (out = s2), false;
  }
  if (!forRest) {
    uint32_t strref = 0;
    if (FindBlockingEffect(*this, 1, strref)) return (out = strref == 0xFFFFFFFF ? 0xF00378 : strref), false;
  }
  out = 0xFFFFFFFF;
  return true;
}

bool CMerGame::CanRest(uint32_t& out, bool restAnywhere, bool permitted) {
  out = 0xF00372;
  bool split = false, anyInArea = false, allFit = true;
  CGameArea* refArea = nullptr;
  CPoint refPos;
  auto take = [&](CGameSprite& c, bool member) {
    if (!c.IsAlive() || c.m_pArea == nullptr) return;
    anyInArea = true;
    CGameArea* a = c.m_pArea;
    // One of the three flags is enough, but a single creature in an area with none of them clears
    // allFit for the whole group.
    if ((a->m_areaFlags & (0x01 | 0x20 | 0x80)) == 0) allFit = false;
    if (refArea == nullptr) {
      refArea = a;
      refPos = c.m_pos;
      return;
    }
    if (a != refArea) {
      split = true;
      return;
    }
    // Followers only have to share the area; the distance limit is for party members.
    if (!member) return;
    // Distances in 64 bits: positions come from data and peers.
    const int64_t dx = int64_t(c.m_pos.x) - refPos.x, dy = int64_t(c.m_pos.y) - refPos.y;
    // An ellipse around the first living creature found, 512 wide and 384 high: dy = 384 gives 16
    // * 147456 / 9 = 262144, which still passes, while 385 splits the party.
    if (dx * dx + (16 * dy * dy) / 9 > 262144) split = true;
  };
  for (int32_t i = 0; i < kPartySlots && i < m_nPartySize; ++i) {
    CGameSprite* c = vortan::ResolveCreature(GetPartyMemberId(i));
    // An ID without a creature counts as split, whereas a dead member is passed over.
    if (c == nullptr) {
      split = true;
      continue;
    }
    take(*c, true);
  }
  for (int32_t id : Following(*this)) {
    CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr) {
      split = true;
      continue;
    }
    take(*c, false);
  }
  if (!anyInArea) return (out = 0xF00372), false;
  bool result;
  uint32_t reason = 0xFFFFFFFF;
  // The area's refusals get their rest wording here; others, such as 0xF00380 for the wait
  // counter, become 0xF00372.
  if (!CanSaveGame(reason, true, restAnywhere, true)) {
    switch (reason) {
      case 0xF00373: out = 0xF00373; break;
      case 0xF0037D: out = 0xF00375; break;
      case 0xF0037E: out = 0xF00376; break;
      default: out = 0xF00372; break;
    }
    result = false;
  } else if (split) {
    out = 0xF00377, result = false;
  } else if (vortan::SessionActive(vortan::CurrentGameServices()) && !permitted) {
    out = 0xF00492, result = false;
  } else if (allFit || restAnywhere) {
    // Success sets a strref too, so callers must go by the return value and not by out.
    out = 0xF0039F, result = true;
  } else {
    out = 0xF00374, result = false;
  }
  uint32_t strref = 0;
  // Runs last and overwrites whatever was decided above, including an earlier refusal's reason.
  if (FindBlockingEffect(*this, 0, strref)) {
    out = strref == 0xFFFFFFFF ? 0xF00372 : strref;
    result = false;
  }
  return result;
}

bool CMerGame::CanStartStore(uint32_t& out) {
  bool split = false;
  CGameArea* ref = nullptr;
  auto take = [&](int32_t id) {
    CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr) {
      split = true;
      return;
    }
    if (!c->IsAlive()) return;
    if (ref == nullptr) ref = c->m_pArea;
    else if (c->m_pArea != ref) split = true;
  };
  for (int32_t i = 0; i < m_nPartySize; ++i) take(GetPartyMemberId(i));
  for (int32_t id : Following(*this)) take(id);
  uint32_t reason = 0xFFFFFFFF;
  // A split party is reported only once the general check has passed.
  if (CanSaveGame(reason, true, true, true)) {
    if (split) return (out = 0xF0036B), false;
    out = 0xFFFFFFFF;
    return true;
  }
  out = reason == 0xF00378 ? 0xF00369 : reason == 0xF0037D ? 0xF0036A : 0xF00466;
  return false;
}

bool CMerGame::CheckDreamScripts() {
  IRestScreens& screens = vortan::RestScreens();
  for (int32_t slot = 0; slot < kPartySlots; ++slot) {
    CGameSprite* c = vortan::ResolveCreature(GetCharacterSlotId(slot));
    if (c == nullptr || c->m_pDreamScript == nullptr) continue;
    // The first script that chooses a response ends the search, so later slots' scripts don't run.
    if (screens.RunDreamScript(*c)) return true;
  }
  return false;
}

void CMerGame::RestorePartySpells() {
  const bool session = vortan::SessionActive(vortan::CurrentGameServices());
  for (int32_t i = 0; i < m_nPartySize; ++i) {
    CGameSprite* c = vortan::ResolveCreature(GetPartyMemberId(i));
    if (c != nullptr && c->IsAlive() && ControlledHere(*c, session)) c->RestoreMemorizedSpells();
  }
}

bool CMerGame::RestHealWithSpells(uint32_t threshold, bool first) {
  m_bStillWounded = 0;
  // From the second round on, the spells spent on healing are available again.
  if (!first) RestorePartySpells();
  const bool session = vortan::SessionActive(vortan::CurrentGameServices());
  std::vector<int32_t> healers;
  for (int32_t i = 0; i < m_nPartySize; ++i) healers.push_back(GetPartyMemberId(i));
  for (int32_t id : Following(*this)) healers.push_back(id);
  bool healed = false;
  // One pass over the wounded; false when a wounded one found no healer.
  auto heal = [&](const std::vector<int32_t>& wounded) {
    for (int32_t id : wounded) {
      CGameSprite* w = vortan::ResolveCreature(id);
      if (w == nullptr || !ControlledHere(*w, session) || !w->IsAlive()) continue;
      // With a threshold of 5, a creature missing 5 is left alone and one missing 6 is healed. The
      // 64-bit comparison keeps a negative missing amount from turning into a huge unsigned one.
      if (Missing(*w) <= int64_t(threshold)) continue;
      bool any = false;
      // Every healer is asked, even after one has succeeded, and the wounded creature is itself in
      // the list.
      for (int32_t h : healers)
        if (w->ReceiveRestHealing(h, int32_t(threshold), false)) any = true;
      if (any) healed = true;
      // Set before the early return below, so a creature that found no healer is counted as well.
      if (!session && Missing(*w) > int64_t(threshold)) m_bStillWounded = 1;
      if (!any) return false;
    }
    return true;
  };
  std::vector<int32_t> members;
  for (int32_t i = 0; i < m_nPartySize; ++i) members.push_back(GetPartyMemberId(i));
  // Followers get their turn only if no wounded member went without a healer.
  if (heal(members)) heal(Following(*this));
  return healed;
}
