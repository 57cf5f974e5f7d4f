// Rest encounters of an area, the difficulty scaling of their chances and the area's part of the rest and save check.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/RestEncounterSeam.h"
#include "creature/GameSprite.h"
#include "framework/core/C2DATable.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "framework/resources/CResource.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessages.h"

namespace {

using vortan::Rand15;

// A choice among n values from one 15-bit draw.
int32_t Choose(int32_t n) { return int32_t((int64_t(Rand15()) * n) >> 15); }

// The rest record stays in its raw byte form, low byte first. Building the value from single bytes
// works at odd offsets and on any host byte order.
uint16_t U16(const uint8_t* b, size_t off) { return uint16_t(b[off] | (b[off + 1] << 8)); }
uint32_t U32(const uint8_t* b, size_t off) {
  return uint32_t(b[off]) | (uint32_t(b[off + 1]) << 8) | (uint32_t(b[off + 2]) << 16) | (uint32_t(b[off + 3]) << 24);
}
// Stores low byte first, so U16 reads back the same value.
void SetU16(uint8_t* b, size_t off, uint16_t v) {
  b[off] = uint8_t(v);
  b[off + 1] = uint8_t(v >> 8);
}

// The creature the game's own world makes: a real creature, registered.
class CGameEncounterCreature : public IRestEncounterCreature {
 public:
  explicit CGameEncounterCreature(CGameSprite* c) : m_c(c) {}
  int32_t GetExperienceValue() const override { return m_c->GetLiveStats().GetStat(44); }
  // Needs both the state bit and an animation able to lie down; the placing step then uses layer 1
  // instead of the animation's own list.
  bool IsDeadAndCanLie() const override {
    return (m_c->GetLiveStats().m_nState & 0x800) != 0 && m_c->m_pAnimation != nullptr && m_c->m_pAnimation->CanLieDown();
  }
  uint8_t GetListKind() const override { return m_c->m_pAnimation != nullptr ? m_c->m_pAnimation->GetListType() : 0; }
  int32_t GetDirectionTo(const CPoint& target) const override { return m_c->GetDirectionTo(target); }
  void AddToArea(CGameArea* area, const CPoint& pos, int32_t height, uint8_t kind) override {
    m_c->AddToArea(area, pos, height, kind);
  }
  void SetFacing(int32_t direction) override { m_c->SetFacing(int16_t(direction)); }
  // The creature is freed only if the registry still knew its id. The wrapper's pointer is null
  // afterwards, so no other method may be called on it.
  void Delete() override {
    if (CObjectRegistry::Remove(m_c->m_id) == CObjectRegistry::kFound) delete m_c;
    m_c = nullptr;
  }
  void SetRemovalTime(uint32_t time) override { m_c->m_nRemovalTime = time; }
  const uint8_t* GetTerrainTable() const override { return m_c->GetTerrainTable(); }
  int32_t PersonalSpace() const { return m_c->GetPersonalSpace(); }

 private:
  CGameSprite* m_c;
};

class CGameEncounterWorld : public IRestEncounterWorld {
 public:
  // The returned pointer is owned by m_made and stays valid as that vector grows, because the
  // wrappers sit behind unique_ptr. It dies when the encounter clears m_made.
  IRestEncounterCreature* CreateCreature(const CResRef& name, const SpawnCreatureParams& p) override {
    CResourceHolder<1009> holder;
    holder.SetResRef(name);
    const uint8_t* data = holder.GetData();
    const uint32_t size = holder.GetDataSize();
    // A creature resource without data is passed as a valid pointer with size 0, never as a null
    // pointer.
    static const uint8_t kEmpty[1] = {0};
    const std::string res = name.ToString().GetString();
    auto* c = new CGameSprite(data != nullptr ? data : kEmpty, data != nullptr ? size : 0, 1, p.expiry,
                              int16_t(p.paramA), int16_t(p.paramB), p.schedule, p.pos.x, p.pos.y, 0, true,
                              res.c_str());
    c->SetResRef(name);
    m_made.emplace_back(std::make_unique<CGameEncounterCreature>(c));
    return m_made.back().get();
  }
  // Without a game the answer is 0, which makes the caller treat the name as a plain creature
  // instead of a group.
  int32_t GetGroupDifficulty(const std::string& group) const override {
    CMerGame* g = vortan::GetGame();
    return g != nullptr ? CSpawnGroupTable(g->m_rules.Table(RuleTable::SpawnGrp)).GetDifficulty(group) : 0;
  }
  std::string GetGroupMember(const std::string& group, int32_t row) const override {
    CMerGame* g = vortan::GetGame();
    return g != nullptr ? CSpawnGroupTable(g->m_rules.Table(RuleTable::SpawnGrp)).GetMember(group, row) : "*";
  }
  int32_t GetGroupRowCount() const override {
    CMerGame* g = vortan::GetGame();
    return g != nullptr ? g->m_rules.Table(RuleTable::SpawnGrp).m_nSizeY : 0;
  }
  // Padded with zero offsets to seven points, because the caller indexes the list with a counter
  // modulo 7.
  std::vector<CPoint> ComputeFormationPoints(int32_t formation, int32_t angle) override {
    std::vector<CPoint> out;
    CMerGame* g = vortan::GetGame();
    if (g != nullptr)
      for (const vortan::FormationPair& f : g->m_selectionGroup.ComputeFormationPoints(int16_t(formation), int16_t(angle), true))
        out.emplace_back(f.x, f.y);
    while (out.size() < 7) out.emplace_back(0, 0);
    return out;
  }
  CPoint FindNearestOpenPoint(CGameArea* area, const CPoint& cell, IRestEncounterCreature* creature) override {
    // The cast is unchecked: the creature must come from this world's own CreateCreature. It is
    // needed because PersonalSpace is not part of the interface.
    auto* c = static_cast<CGameEncounterCreature*>(creature);
    return area->m_searchMap.FindNearestOpenPoint(cell.x, cell.y, c->GetTerrainTable(), c->PersonalSpace(), 0xFFFF);
  }
  // The wrappers of one encounter; the creatures themselves belong to the
  // registry and their area.
  std::vector<std::unique_ptr<CGameEncounterCreature>> m_made;
};

CGameEncounterWorld g_gameWorld;
IRestEncounterWorld* g_restWorld = nullptr;

// The scan's terrain costs (the area's second terrain table).
constexpr uint8_t kScanTerrain[16] = {255, 5, 5, 5, 5, 5, 5, 5, 5, 5, 255, 5, 5, 255, 5, 5};

}  // namespace

namespace vortan {
IRestEncounterWorld& GetRestEncounterWorld() { return g_restWorld != nullptr ? *g_restWorld : g_gameWorld; }
// Only the pointer is kept, so the caller must keep the world alive until another one, or null, is
// set.
void SetRestEncounterWorld(IRestEncounterWorld* world) { g_restWorld = world; }
}  // namespace vortan

int32_t CGameArea::GetDifficultyMultiplier() const {
  CMerGame* g = m_pGame != nullptr ? m_pGame : vortan::GetGame();
  if (g == nullptr) return 0;
  return vortan::SessionActive(vortan::CurrentGameServices()) ? g->m_options.m_nMPDifficultyMultiplier
                                                              : g->m_options.m_nDifficultyMultiplier;
}

// Without the scaling flag the value passes through untouched, even above 100. With it, 20 at a
// multiplier of 50 gives 20 + 10 = 30, and at -50 gives 10. The clamp turns a scaled 0 into 1.
int32_t CGameArea::ScaleByDifficulty(uint16_t value) const {
  if ((U16(m_restBlock, kRestFlags) & kRestScaleChances) == 0) return value;
  const int32_t v = int32_t(value) + (GetDifficultyMultiplier() * int32_t(value)) / 100;
  return std::clamp(v, 1, 100);
}

// Walks from the party's cell in eight directions, at most 14 cells each, and keeps the end of the
// longest walk. If no walk is taken, outCell is the party's own cell and outDirection stays -1.
void CGameArea::FindRestEncounterBase(const CPoint& party, CPoint& outCell, int32_t& outDirection) const {
  const CPoint c0(party.x / CAreaSearchMap::kCellWidth, party.y / CAreaSearchMap::kCellHeight);
  CPoint best = c0;
  int32_t bestLength = 0;
  outDirection = -1;
  for (int32_t k = 0; k < 9; ++k) {
    // k numbers a 3 by 3 grid row by row, so 4 is the centre, which has no direction; 5 gives dx
    // 1, dy 0.
    if (k == 4) continue;
    const int32_t dx = k % 3 - 1, dy = k / 3 - 1;
    CPoint end = c0;
    int32_t length = 0;
    for (int32_t n = 1;; ++n) {
      const CPoint cell(c0.x + dx * n, c0.y + dy * n);
      if (!m_searchMap.Contains(cell.x, cell.y)) {
        // Leaving the map ends on the last cell inside and counts one less than the steps taken:
        // out at n = 6 gives step 5 and length 4. Out at n = 1 gives -1, which can neither win nor
        // tie.
        end = CPoint(c0.x + dx * (n - 1), c0.y + dy * (n - 1));
        length = n - 2;
        break;
      }
      uint16_t terrain = 0;
      const uint8_t cost = m_searchMap.GetCellCost(cell, kScanTerrain, terrain, false);
      // Converts the middle of the search cell to a vision cell of 32 by 32 points: cell.x = 5
      // gives 88 / 32 = 2.
      const int32_t vx = (cell.x * 16 + 8) / 32, vy = (cell.y * 12 + 6) / 32;
      const bool visionInside = vx >= 0 && vy >= 0 && vx < m_visionMap.m_nWidth && vy < m_visionMap.m_nHeight;
      // The vision index is a 16-bit value, as the map's own cell numbers are.
      const int32_t index = int16_t(vy * m_visionMap.m_nWidth + vx);
      // Impassable terrain, a place outside the vision map, or a vision cell whose low 15 bits are
      // all zero stops the walk. The bounds test must stay ahead of GetCell, which it shields from
      // a bad index.
      if (cost == 255 || !visionInside || (m_visionMap.GetCell(index) & 0x7FFF) == 0) {
        // The end is the stopping cell itself, possibly a blocked one; the caller later asks for
        // the nearest open point.
        end = cell;
        length = n - 1;
        break;
      }
      if (n == 14) {
        end = cell;
        length = 14;
        break;
      }
    }
    // A longer walk always wins; an equal one replaces the best about one time in seven, and only
    // a tie uses up a random draw. Since the best starts at 0, a walk of length 0 can still supply
    // a direction.
    if (length > bestLength || (length == bestLength && Rand15() * 7 < 0x8000)) {
      best = end;
      bestLength = length;
      outDirection = k;
    }
  }
  outCell = best;
}

void CGameArea::SetRestEncounterChance(bool first, uint16_t chance) {
  SetU16(m_restBlock, first ? kRestDayChance : kRestNightChance, chance);
}

// Returns the stored chance without difficulty scaling; it may exceed 100.
uint16_t CGameArea::GetRestEncounterChance(bool first) const {
  return U16(m_restBlock, first ? kRestDayChance : kRestNightChance);
}

// Rolls for an interruption, then fills a budget with creatures near the party. On true, out is
// the time into the rest at which it happens; on false it is 0. True means the interruption was
// settled, not that a creature was surely placed.
bool CGameArea::SpawnRestEncounter(uint32_t& out) {
  out = 0;
  // Points at the area's own record, so the changes to chances, flags and the enabled word below
  // last beyond this call.
  uint8_t* rec = m_restBlock;
  if (U16(rec, kRestEnabled) == 0) return false;
  CMerGame* game = m_pGame != nullptr ? m_pGame : vortan::GetGame();
  if (game == nullptr) return false;
  const uint32_t now = game->m_worldTimer.m_gameTime;

  // The hour of the interruption.
  int32_t hour = -1;
  // Tries eight hours of 4500 ticks in turn and stops at the first hit. The day wraps at 108000
  // ticks, and the day chance holds from 27000 (6 o'clock) up to 99000 (22 o'clock).
  for (int32_t h = 0; h < 8; ++h) {
    const uint32_t t = uint32_t((uint64_t(now) + 4500u * uint64_t(h)) % 108000u);
    const size_t field = (t >= 27000 && t < 99000) ? kRestDayChance : kRestNightChance;
    // The roll is 0 to 99, so a chance of 100 always hits and an unscaled 0 never does.
    const int32_t roll = int32_t((int64_t(Rand15()) * 100) >> 15);
    if (roll < ScaleByDifficulty(U16(rec, field))) {
      const uint16_t stored = U16(rec, field);
      // A hit uses up 100 of a larger stored chance: 250 drops to 150, then to 50, which is then
      // an ordinary chance.
      if (stored > 100) SetU16(rec, field, uint16_t(stored - 100));
      hour = h;
      break;
    }
  }
  if (hour < 0) return false;
  // Only ten entries are in the record, whatever the count says.
  const int32_t count = std::min<int32_t>(U16(rec, kRestEntryCount), kRestEntries);
  const uint16_t maximum = U16(rec, kRestMaxCreatures);
  if (count == 0 || maximum == 0) return false;
  uint32_t weights = 0;
  for (int32_t e = 0; e < count; ++e) weights += rec[kRestWeights + e];

  // The party: its levels, the first member's place, the last member.
  uint32_t levels = 0;
  CGameSprite* first = nullptr;
  int32_t lastMember = -1;
  for (int32_t m = 0; m < game->m_nPartySize; ++m) {
    CGameSprite* c = vortan::ResolveCreature(game->GetPartyMemberId(m));
    if (c == nullptr) continue;
    levels += c->GetLiveStats().GetAverageLevel(c->GetObjectSpec().m_Class);
    // Only party slot 0 may set the place; if it does not resolve, no other member stands in for
    // it.
    if (m == 0) first = c;
  }
  if (game->m_nPartySize > 0) lastMember = game->GetPartyMemberId(game->m_nPartySize - 1);
  // Without the first member the encounter has no place to come to.
  if (first == nullptr) return false;
  // A random moment inside the chosen hour: hour 3 gives 13500 to 17999.
  out = uint32_t((int64_t(Rand15()) * 4500) >> 15) + 4500u * uint32_t(hour);
  const CPoint party = first->m_pos;

  CPoint base;
  int32_t direction = -1;
  FindRestEncounterBase(party, base, direction);
  const bool scattered = Choose(10) == 0;

  const uint16_t flags = U16(rec, kRestFlags);
  const int32_t mult = GetDifficultyMultiplier();
  int32_t creatures = maximum;
  // A maximum of 4 with a multiplier of 50 becomes 6; with -100 it would be 0 and is raised to 1.
  if (flags & kRestScaleCount) creatures = std::max(creatures + (mult * creatures) / 100, 1);
  if ((flags & kRestNoNightmareExtra) == 0 && game->m_options.m_bNightmareMode != 0) ++creatures;
  const uint32_t levelFactor = U16(rec, kRestLevelFactor);
  // The budget is what the creatures' summed worth is held against. A factor of 50 and 20 party
  // levels give 1000; with the scaling flag and a multiplier of 50 it becomes 1500, while
  // exactBudget stays 1000.
  uint32_t budget = levelFactor * levels;
  if (flags & kRestScaleCount) budget = uint32_t((int64_t(mult + 100) * budget) / 100);
  const uint32_t exactBudget = levelFactor * levels;

  IRestEncounterWorld& world = vortan::GetRestEncounterWorld();
  const uint32_t removalSeconds = U32(rec, kRestRemovalTime);
  SpawnCreatureParams params;
  // The record holds seconds, and the game clock runs 15 ticks to a second.
  params.expiry = now + 15u * removalSeconds;
  params.paramA = U16(rec, kRestValueA);
  params.paramB = U16(rec, kRestValueB);
  // Creatures are built at the party's position and get their real place only in the place step.
  params.pos = party;
  params.facing = 0;
  std::vector<CPoint> formation;

  // Chooses a cell, puts the creature into the area and turns it to the party. It shares base and
  // formation between calls: the first unscattered creature fixes the formation for all later
  // ones.
  auto place = [&](IRestEncounterCreature* creature, uint8_t counter) {
    CPoint target = base;
    if (!scattered) {
      if (formation.empty()) {
        const int32_t f = Choose(9) + 1;
        const int32_t angle = (creature->GetDirectionTo(party) * 360 / 16) % 360;
        formation = world.ComputeFormationPoints(f, angle);
        if (formation.size() < 7) formation.resize(7, CPoint(0, 0));
      }
      // The eighth creature reuses the first offset; the open-point search then finds it a cell.
      const CPoint& p = formation[counter % 7];
      // Offsets are thousandths of a cell and the division cuts toward zero, so 1500 moves by one
      // cell.
      target = CPoint(base.x + p.x / 1000, base.y + p.y / 1000);
    }
    const CPoint cell = world.FindNearestOpenPoint(this, target, creature);
    const CPoint pos(cell.x * 16 + 8, cell.y * 12 + 6);
    // The scattered creatures step back toward the party, when the scan
    // chose a side at all.
    if (scattered && direction >= 0 && Rand15() * 2 < 0x8000)
      base = CPoint(base.x + (1 - direction % 3), base.y + (1 - direction / 3));
    const uint8_t layer = creature->IsDeadAndCanLie() ? 1 : creature->GetListKind();
    creature->AddToArea(this, pos, 0, layer);
    // Turned only after it has been put into the area, so that the direction is taken from its
    // final place.
    creature->SetFacing(creature->GetDirectionTo(party));
  };
  auto entryName = [&](int32_t e) {
    // A name may fill all 8 bytes with no terminator; the ninth byte supplies the zero.
    char name[9] = {};
    std::memcpy(name, rec + kRestNames + 8 * e, 8);
    return std::string(name);
  };

  uint8_t c = 0;
  int32_t entry = -1;
  uint32_t sum = 0;
  // A bound on the passes: a restart with flag 0x0040 draws again, and the
  // draw alone does not promise an end.
  for (int32_t passes = 0; c < creatures && passes < 10000; ++passes) {
    // Without the new-entry flag the first entry drawn serves every pass, unless a fallback below
    // sets it to 0.
    if (entry < 0 || (flags & kRestNewEntryEach)) {
      if (flags & kRestByWeight) {
        // Weights 10, 20, 30 sum to 60; a draw of 25 passes 10 and stops at the running sum 30,
        // entry 1. The last entry needs no test, being the default, and is also the result when
        // all weights are 0.
        const int32_t x = int32_t((int64_t(Rand15()) * weights) >> 15);
        int32_t running = 0;
        entry = count - 1;
        for (int32_t e = 0; e < count - 1; ++e) {
          running += rec[kRestWeights + e];
          if (running > x) {
            entry = e;
            break;
          }
        }
      } else {
        entry = Choose(count);
      }
    }
    const std::string name = entryName(entry);
    const int32_t difficulty =
        (name.size() >= 2 && strncasecmp(name.c_str(), "RD", 2) == 0) ? world.GetGroupDifficulty(name) : 0;
    if (difficulty != 0) {
      // The sum is tested before the group's difficulty is added, so one group may overshoot the
      // budget. Entry 0 is accepted regardless while nothing has been placed.
      const bool accepted = (c == 0 && entry == 0) || sum <= budget;
      if (accepted) {
        sum += uint32_t(difficulty);
      } else if (c == 0) {
        entry = 0;
        continue;
      } else if (flags & kRestCountGroupXP) {
        // The members come without the group's difficulty.
      } else {
        break;
      }
      bool ended = false;
      const int32_t rows = world.GetGroupRowCount();
      // Row 0 is not a member. The creature maximum is not tested inside this loop, so a group
      // begun below it may go past it.
      for (int32_t k = 1; k < rows; ++k) {
        const std::string member = world.GetGroupMember(name, k);
        if (member == "*") break;
        IRestEncounterCreature* creature = world.CreateCreature(CResRef(member.c_str()), params);
        if (creature == nullptr) continue;
        place(creature, c);
        ++c;
        if (flags & kRestCountGroupXP) sum += uint32_t(creature->GetExperienceValue());
        // Tested after a member is placed. With a budget of 500 and a group difficulty of 600, one
        // member comes and the encounter ends.
        if (sum >= budget) {
          ended = true;
          break;
        }
      }
      if (ended || sum >= budget) break;
      continue;
    }
    IRestEncounterCreature* creature = world.CreateCreature(CResRef(name.c_str()), params);
    if (creature == nullptr) {
      // A failed creation still uses up a slot, which keeps the loop moving to its end.
      ++c;
      continue;
    }
    // The creature must exist before its experience value can be asked. With a budget of 1000 and
    // creatures worth 400, the third brings the sum to 1200, is deleted, and two remain.
    sum += uint32_t(creature->GetExperienceValue());
    if ((c != 0 || entry != 0) && sum > budget) {
      creature->Delete();
      if (c > 0) break;
      entry = 0;
      continue;
    }
    place(creature, c);
    // Given only to creatures named directly by an entry, not to group members. 36000 ticks are
    // eight game hours.
    creature->SetRemovalTime((flags & kRestOneTime) ? 0xFFFFFFFFu : now + 36000u);
    if (sum == exactBudget) break;
    ++c;
  }

  // Clearing the enabled word makes the next call return at its first test.
  if (flags & kRestOneTime) SetU16(rec, kRestEnabled, 0);
  SetU16(rec, kRestFlags, uint16_t(U16(rec, kRestFlags) | kRestHappened));
  // The text belongs to the entry used last, at four bytes an entry.
  const uint32_t text = U32(rec, kRestStrrefs + 4 * size_t(entry < 0 ? 0 : entry));
  auto message = std::make_unique<CNetMessageDisplayTextRef>(0xFFFFFFFFu, text, 0, 0x590A5, lastMember, lastMember);
  if (CNetMessageQueue* q = MessageQueue()) q->Add(std::move(message));
  // Drops the wrappers only; the creatures live on in the registry and the area. No wrapper may be
  // used after this.
  if (&world == &g_gameWorld) g_gameWorld.m_made.clear();
  return true;
}

// The area's own conditions come first, then every object may object. The first refusal decides
// the text, and outStrref is written on every path.
bool CGameArea::CanRestOrSave(uint32_t& outStrref, uint8_t forRest, uint8_t checkBattles) {
  if (m_header[kHeaderAreaFlags] & 0x01) {
    outStrref = 0xF00378;
    return false;
  }
  // Applies to resting only, and only in the visible area; the flag tested before it stops saving
  // as well.
  if (forRest && (m_header[kHeaderAreaFlags] & 0x20) && IsVisibleArea()) {
    outStrref = 0xF00373;
    return false;
  }
  if (checkBattles && (m_nBattleCountdown > 0 || m_nMusicRestCountdown > 0)) {
    outStrref = 0xF00379;
    return false;
  }
  // The layer order decides which object's text is reported when several refuse.
  for (int layer : {2, 0, 1}) {
    for (POSITION p = m_layers[layer].GetTailPosition(); p != nullptr;) {
      // GetPrev also steps p back, so skipping an unresolved id cannot stall the loop.
      const int32_t id = m_layers[layer].GetPrev(p);
      CAreaObject* o = vortan::ResolveObject(id);
      if (o == nullptr) continue;
      uint32_t s = 0xFFFFFFFF;
      if (!o->CanRestOrSave(s, forRest, checkBattles)) {
        outStrref = s;
        return false;
      }
    }
  }
  outStrref = 0xFFFFFFFF;
  return true;
}
