// Summoning: one creature (67), creatures from a table (127, 331, and the doors', containers' and regions' form), the unsummon effect (68), the arrival and closing visuals.
#include "effects/Summoning.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "ai/ScriptedObject.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/effects/VEFComposite.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectRecords.h"
#include "effects/EffectShared_local.h"
#include "effects/Summoning_local.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/core/C2DATable.h"
#include "framework/core/Log.h"
#include "framework/core/SharedHelpers.h"
#include "framework/resources/CResource.h"
#include "framework/resources/TableResources.h"
#include "game/EffectNetMessages.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "rules/tables/CGameRules.h"

namespace {

// Turns a summoning effect into creatures standing in an area and later takes them away again. The
// single form goes straight to Place, while the table forms choose a table in ChooseTable and let
// DrawCreatures call Place until the effect's first parameter, used as a budget, is spent. Place
// builds the creature, sets its side, puts it in the area, shows its arrival and hands it a
// delayed opcode 68 effect, whose ApplyEffect later requests its removal. Effects signal that they
// are finished through m_bSpent; one left unspent can run again on a later pass.
constexpr int32_t kCellW = 16, kCellH = 12;
constexpr uint16_t kOpcodeUnsummon = 68, kOpcodeHide = 271, kOpcodeFlash = 215;
constexpr uint16_t kTriggerSummoned = 0x0097;
constexpr uint32_t kDeadState = 0x800;
constexpr uint8_t kAlly = 4, kEnemy = 255;
constexpr int32_t kObjectPersonalSpace = 4;
constexpr uint16_t kArrivalProjectile = 144;
constexpr int32_t kArrivalProjectileHeight = 30;
constexpr int32_t kVisualHeight = 32;
constexpr int32_t kLimitFeedback = 51;
constexpr const char* kFlashVisual = "SPGFLSH1";
constexpr const char* kSummonSound = "EFF_M13";

// Game time counts in ticks, 15 to the second, the rate at which EffectExpiry turns seconds into
// an expiry. Without a game it reads 0.
uint32_t GameTime() {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr ? game->m_worldTimer.m_gameTime : 0;
}

CMerGame* Game() { return vortan::GetGame(); }

// Sides 0 to 30 are good and 200 to 255 evil. Values 31 to 199 are neither, and ApplySide leaves
// the creature of such a summoner as it was built.
bool IsGood(uint8_t ea) { return ea <= 30; }
bool IsEvil(uint8_t ea) { return ea >= 200; }

// The division drops the remainder, so a round trip does not give the same point back: pixel (100,
// 50) lies in cell (6, 4), and ToPixels returns that cell's corner, (96, 48).
CPoint ToCell(const CPoint& p) { return CPoint(p.x / kCellW, p.y / kCellH); }
CPoint ToPixels(const CPoint& cell) { return CPoint(cell.x * kCellW, cell.y * kCellH); }

// The cast picks the route at run time, as creatures and other objects post through different
// methods. Ownership of the message passes on either way.
void Post(const CScriptedObject& from, std::unique_ptr<CNetMessage> message) {
  if (const auto* c = dynamic_cast<const CGameSprite*>(&from)) c->PostMessage(std::move(message));
  else from.PostObjectMessage(std::move(message));
}

bool IsCelestialName(const CResRef& name) {
  for (const char* n : {"DEVAGOOD", "DEVAEVIL", "PLANGOOD", "PLANEVIL"})
    if (name == CResRef(n)) return true;
  return false;
}

// Whether the party's limits concern this summoner: a party member, or a
// creature bound to one (statistic 138; 0 and -1 name nobody, as
// everywhere the creature reads it).
bool LimitsApply(const CGameSprite& summoner) {
  const CMerGame* game = Game();
  if (game == nullptr) return false;
  if (game->GetCharacterSlot(summoner.m_id) != -1) return true;
  const int32_t bound = summoner.m_derivedStats.GetStat(138);
  return bound != -1 && bound != 0;
}

// The 0 returned without a game would read as a limit already reached, so both callers test for a
// game before they compare.
int32_t Limit(const char* row) {
  const CMerGame* game = Game();
  return game != nullptr ? game->m_rules.GetSummonLimit(CString(row)) : 0;
}

// Asked before a creature is made, so equality already refuses: with a limit of 1, the first
// celestial passes at a count of 0 and the second is refused at 1.
bool CelestialLimitReached(const CResRef& resource) {
  const CMerGame* game = Game();
  return game != nullptr && IsCelestialName(resource) &&
         int64_t(game->CountCelestialSummons()) >= int64_t(Limit("CELESTIAL"));
}

bool NormalLimitReached() {
  const CMerGame* game = Game();
  return game != nullptr && int64_t(game->CountSummonedCreatures()) >= int64_t(Limit("NORMAL"));
}

void ShowLimit(CGameSprite& summoner, int32_t which) {
  summoner.BuildFeedbackText(kLimitFeedback, which, 0, 0, -1, 0, CString());
}

// The check before summoning: true when a limit refuses (its line shown).
bool LimitRefuses(CGameSprite& summoner, const CResRef& resource) {
  if (!LimitsApply(summoner)) return false;
  // The celestial limit comes first, so when both are reached only its line is shown. A celestial
  // below its own limit must still pass the normal one.
  if (CelestialLimitReached(resource)) {
    ShowLimit(summoner, 1);
    return true;
  }
  if (NormalLimitReached()) {
    ShowLimit(summoner, 0);
    return true;
  }
  return false;
}

// The unsummon effect each summoned creature gets: opcode 68 after the
// summoning's remaining seconds, then permanent.
CActiveEffect* MakeUnsummon(const CActiveEffect& summoning) {
  ItemEffectRecord record;
  InitItemEffectRecord(record, kOpcodeUnsummon);
  record.target = 0;
  record.power = 0;
  // CEffect68::DisplayFeedback shows its line only for a first parameter of 1.
  record.param1 = 1;
  record.param2 = 0;
  // Process turns this timing into its waiting form and reads the duration as seconds from the
  // creature's first pass, which is why the next line works in seconds and not in game time.
  record.SetTimingWord(uint16_t(CActiveEffect::kTimingDelayedPermanent));
  // The summoning's duration is by now an absolute game time, because Process converts it before
  // applying. With an expiry of 1900 at time 1000, 900 ticks give 60 seconds; a remainder under 15
  // ticks is dropped. The expiry must not lie before the present, since the subtraction is
  // unsigned.
  record.duration = (summoning.m_duration - GameTime()) / 15;
  record.probability1 = 100;
  record.probability2 = 0;
  return CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1);
}

// How a summoning sets the new creature's side.
enum class Side : uint8_t {
  kTable,          // 127/331 on a creature
  kTableInverted,  // the same, its table's side inverted
  kObjectTable,    // a door's, container's or region's table summoning
  kObjectTableInverted,
  kSingle,         // 67, by its second parameter
};

// The side is kept in three places and all are written together; leaving one out would let the
// side from the creature's file show through wherever that copy is read.
void SetEA(CGameSprite& c, uint8_t ea) {
  CScriptObjectSpec spec = c.m_liveTypeAI;
  spec.m_EnemyAlly = ea;
  c.SetObjectSpecs(spec, false, false);
  c.m_liveSpec.m_EnemyAlly = ea;
  c.m_fileSpec.m_EnemyAlly = ea;
}

// An ally joins the game's first non-party list; `clearValue` first takes
// away the experience its death would give.
void MakeAlly(CGameSprite& c, bool join, bool clearValue) {
  SetEA(c, kAlly);
  if (!join) return;
  // Both the base value and the derived statistic are cleared, so neither still holds the
  // experience from the creature's file.
  if (clearValue) {
    c.m_baseStats.SetU32(CCreatureFileHeader::kXPValue, 0);
    c.m_derivedStats.SetStat(43, 0);
  }
  if (CMerGame* game = Game()) game->AddToNpcListA(c.m_id);
}

void ApplySide(CGameSprite& c, uint8_t summonerEA, Side side, uint32_t param2) {
  const bool good = IsGood(summonerEA), evil = IsEvil(summonerEA);
  // For a summoner who is neither good nor evil, the creature keeps the side from its file and
  // joins no list.
  if (!good && !evil) return;
  switch (side) {
    case Side::kTable:
    case Side::kObjectTable:
    case Side::kTableInverted:
    case Side::kObjectTableInverted: {
      // An inverted table swaps the outcome: a good summoner gets an enemy and an evil one an
      // ally. `clear` is true only for the creature forms, so allies summoned by doors, containers
      // or regions keep their experience value.
      const bool inverted = side == Side::kTableInverted || side == Side::kObjectTableInverted;
      const bool clear = side == Side::kTable || side == Side::kTableInverted;
      if (good != inverted) MakeAlly(c, true, clear);
      else SetEA(c, kEnemy);
      return;
    }
    case Side::kSingle:
      // Values 0, 1 and 3 make the creature side with its summoner. Value 5 turns it against a
      // good summoner, and under an evil one makes it an ally that stays off the non-party list
      // and keeps its experience. Any other value, such as 2 or 4, leaves the side from the file.
      if (param2 == 0 || param2 == 1 || param2 == 3) {
        if (good) MakeAlly(c, true, true);
        else SetEA(c, kEnemy);
      } else if (param2 == 5) {
        if (good) SetEA(c, kEnemy);
        else MakeAlly(c, false, false);
      }
      return;
  }
}

// The creature of the file, registered; null when it cannot be built.
CGameSprite* Build(const CResRef& name) { return vortan::detail::BuildCreatureFromFile(name); }

// How Place turns the new creature; a summoner that is not a creature has no direction to give, so
// that choice then falls back to a random one.
enum class Facing : uint8_t { kRandom, kSummonersDirection, kRandomAfterSequence };

// What one placement needs from its summoning.
struct Placement {
  CScriptedObject* summoner;
  CGameArea* area;
  // Callers pass kEnemy for a summoner that is not a creature, so ApplySide treats doors,
  // containers and regions as evil.
  uint8_t summonerEA;
  const uint8_t* terrain;
  // The room the cell search asks for. Opcodes 67 and 127 pass the summoner's own space, the
  // objects' table form a fixed one, and CreateSummonedCreatureAt the measured space of the
  // creature itself.
  int32_t personalSpace;
  Side side;
  uint32_t param2;
  Facing facing;
};

// One creature at the open cell nearest the start cell: built, its side
// set, added to the area, its arrival shown, its unsummon effect given
// (owned here: deleted when the creature is not made), its facing set and
// told who summoned it. Null when it could not be made.
CGameSprite* Place(const Placement& p, const CResRef& resource, const CPoint& startCell, const CResRef& kind,
                   CActiveEffect* unsummonEffect) {
  std::unique_ptr<CActiveEffect> unsummon(unsummonEffect);
  const CPoint cell =
      p.area->m_searchMap.FindNearestOpenPoint(startCell.x, startCell.y, p.terrain, p.personalSpace, 0xFFFF);
  CGameSprite* c = Build(resource);
  if (c == nullptr) return nullptr;
  // Done before AddToArea, so the creature never stands in the area with the side from its file.
  ApplySide(*c, p.summonerEA, p.side, p.param2);
  const bool dead = (c->m_baseStats.U32(CCreatureFileHeader::kState) & kDeadState) != 0;
  uint8_t list = c->m_pAnimation != nullptr ? c->m_pAnimation->GetListType() : 0;
  // A creature whose file marks it dead goes to list 1 instead of its animation's usual list, but
  // only if that animation can lie down.
  if (dead && c->m_pAnimation != nullptr && c->m_pAnimation->CanLieDown()) list = 1;
  const CPoint at = ToPixels(cell);
  // Must come before the arrival visuals, which copy the creature's position into the effects they
  // attach.
  c->AddToArea(p.area, at, 0, list);
  vortan::PlaySummoningAnimation(kind, cell, *c, p.area);
  if (unsummon != nullptr) c->AddEffect(unsummon.release(), 1, true, true);
  if (p.facing == Facing::kSummonersDirection) {
    const auto* from = dynamic_cast<const CGameSprite*>(p.summoner);
    // The direction runs from the summoner to the creature's cell, so the creature looks away from
    // its summoner.
    c->SetFacing(from != nullptr ? from->GetDirectionTo(at) : int16_t(RandomRange(16)));
  } else {
    if (p.facing == Facing::kRandomAfterSequence) c->SetSequence(1);
    c->SetFacing(int16_t(RandomRange(16)));
  }
  Post(*p.summoner,
       std::make_unique<CNetMessageAddTrigger>(c->m_id, p.summoner->m_id, int16_t(kTriggerSummoned), 0,
                                               p.summoner->m_id));
  const CMerGame* game = Game();
  vortan::LogInfo("Summoned %d (%s) at (%d, %d) for %d: EA %u, listed %d", c->m_id, resource.ToString().GetString(),
                  at.x, at.y, p.summoner->m_id, unsigned(c->GetEA()),
                  game != nullptr && game->IsInNpcListA(c->m_id) ? 1 : 0);
  return c;
}

// The table an effect of opcode 127 draws from with special 0, by its
// second parameter; whether it inverts the side.
const C2DATable& TableByParam2(const CGameRules& rules, uint32_t param2, bool& inverted) {
  // Values 5 to 9 reuse the five tables of 0 to 4 with the side inverted: 7 gives 7 % 5 = 2, so
  // MONSUM03, inverted. From 10 up, the result is MONSUM01, not inverted.
  inverted = param2 >= 5 && param2 <= 9;
  switch (param2 <= 9 ? param2 % 5 : 0) {
    case 1: return rules.Table(RuleTable::MONSUM02);
    case 2: return rules.Table(RuleTable::MONSUM03);
    case 3: return rules.Table(RuleTable::ANISUM01);
    case 4: return rules.Table(RuleTable::ANISUM02);
    default: return rules.Table(RuleTable::MONSUM01);
  }
}

int32_t RollEffectDice(uint32_t count, uint32_t sides) {
  // The cap bounds the loop, however large the count in the effect's data. The sum is kept in 64
  // bits and cut to the 32-bit maximum at the end, so many large dice cannot wrap to a negative
  // total.
  if (count > kMaxDicePerRoll) count = kMaxDicePerRoll;
  int64_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) sum += 1 + RandomRange(int(sides > 0x7FFFFFFFu ? 0x7FFFFFFF : sides));
  return int32_t(sum > INT32_MAX ? INT32_MAX : sum);
}

// The table drawing that 127/331 and the objects' form share.
struct TableRun {
  // Held by reference because drawing changes it: the budget in m_param1 goes down and empty
  // visual names are filled in from the table.
  CActiveEffect& effect;
  Placement placement;
  bool limits = false;           // 127/331 of a party summoner: both limits after each creature
  // Read only while `limits` is set, so the two must be set together.
  CGameSprite* limitSummoner = nullptr;
  bool costOneWhenSpecial = false;  // objects: any special makes the cost 1
};

// Draws random rows and pays for each creature out of m_param1, returning the last one made, or
// null if there was none. The budget is tested after paying, so the last creature may overdraw it:
// 5 points and creatures costing 3 go 5, 2, -1 and give two creatures.
CGameSprite* DrawCreatures(TableRun& run, const C2DATable& table) {
  CActiveEffect& e = run.effect;
  const CPoint start = ToCell(e.m_targetPoint);
  CGameSprite* last = nullptr;
  int32_t empty = 0, made = 0;
  const char* context = e.m_resource.IsValid() ? e.m_resource.ToString().GetString() : "";
  const std::string tableName = context;
  for (;;) {
    const int32_t row = RandomRange(table.m_nSizeY);
    // The first row drawn fills an empty name, and that name then serves the rest of the run; a
    // name the effect already has wins. This happens before Place because m_resource2 is the
    // arrival visual passed to it.
    if (!e.m_resource2.IsValid()) e.m_resource2 = CResRef(table.GetAt(CPoint(1, row)));
    if (!e.m_resource3.IsValid()) e.m_resource3 = CResRef(table.GetAt(CPoint(2, row)));
    // Each draw needs its own unsummon effect, since Place takes ownership of it even when no
    // creature is made.
    CActiveEffect* unsummon = e.m_timing != CActiveEffect::kTimingPermanent ? MakeUnsummon(e) : nullptr;
    CGameSprite* c = Place(run.placement, CResRef(table.GetAt(CPoint(0, row))), start, e.m_resource2, unsummon);
    int32_t cost = 0;
    if (c != nullptr) {
      last = c;
      ++made;
      // At a cost of 1 the budget is simply a number of creatures; otherwise statistic 44 of the
      // creature sets its price.
      const bool one = run.costOneWhenSpecial ? e.m_special != 0 : e.m_special == 1;
      cost = one ? 1 : c->m_derivedStats.GetStat(44);
      e.m_param1 = uint32_t(int32_t(e.m_param1) - cost);
      if (int32_t(e.m_param1) <= 0) break;
    }
    // A failed build and a creature that costs 0 both leave the budget untouched, so a table full
    // of them would keep the loop going for ever. Any other cost starts the streak again.
    empty = cost == 0 ? empty + 1 : 0;
    if (empty >= vortan::kMaxEmptySummonDraws) {
      vortan::LogInfo("Summoning: %d draws in a row from the table %s made nothing that counts; the summoning ends",
                      empty, tableName.c_str());
      break;
    }
    // Bounds the run when the budget is huge compared with the costs.
    if (made >= vortan::kMaxSummonsPerApplication) {
      vortan::LogInfo("Summoning: %d creatures from the table %s in one application; the summoning ends", made,
                      tableName.c_str());
      break;
    }
    if (c != nullptr && run.limits) {
      // Tested after the creature is in place, so the one that reaches a limit stays and only the
      // rest of the budget is lost. Both tests run, so both lines can appear.
      bool stop = false;
      if (CelestialLimitReached(e.m_resource)) ShowLimit(*run.limitSummoner, 1), stop = true;
      if (NormalLimitReached()) ShowLimit(*run.limitSummoner, 0), stop = true;
      if (stop) break;
    }
  }
  return last;
}

// The table of a 127/331 application and its first application's dice.
// `local` holds a table loaded from the effect's resource.
const C2DATable& ChooseTable(CActiveEffect& e, bool casterLevelRule, C2DATable& local, bool& inverted) {
  // Callers must have checked that there is a game; the pointer is used here untested.
  const CGameRules& rules = Game()->m_rules;
  inverted = false;
  const C2DATable* table = nullptr;
  if (e.m_special == 0) table = &TableByParam2(rules, e.m_param2, inverted);
  else table = &rules.GetSummonTable(int32_t(e.m_param2));
  // Clearing the flag keeps a later application from adding the dice to m_param1 again. A first
  // parameter of 2 with one four-sided die gives a budget of 3 to 6.
  if (e.m_special != 0 && e.m_firstApplication != 0) {
    e.m_firstApplication = 0;
    // Bit 2 of the special replaces the first parameter with the caster level and rolls no dice.
    // The objects' form turns this rule off.
    if (casterLevelRule && (e.m_special & 2) != 0) e.m_param1 = e.m_casterLevel;
    else {
      // Added in 64 bits and held to the 32-bit range, so a huge count cannot wrap.
      const int64_t sum = int64_t(int32_t(e.m_param1)) + int64_t(RollEffectDice(e.m_diceCount, e.m_diceSides));
      e.m_param1 = uint32_t(int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX)));
    }
  }
  // A table named by the effect replaces the one chosen above, but the inversion and the budget
  // already worked out still hold.
  if (e.m_resource.IsValid()) {
    vortan::Load2DA(local, e.m_resource);
    table = &local;
  }
  return *table;
}

}  // namespace

namespace vortan {

// Both times are in ticks from the arrival: `hidden` is how long the creature stays unseen,
// `flash` when the flash plays. In each row the flash comes 3 or 5 ticks before the creature
// shows. A kind not listed gives 0 for both, and so no flash.
void GetSummoningKindTicks(const CResRef& kind, uint32_t& hidden, uint32_t& flash) {
  static const struct {
    const char* name;
    uint32_t hidden, flash;
  } kKinds[] = {{"SPPLANAR", 28, 23}, {"SPPORTAL", 20, 15}, {"SPRAISED", 48, 43}, {"SPMONSUM", 28, 23},
                {"SPANISUM", 30, 25}, {"SPWOOD", 45, 40},   {"SPSUMGTE", 90, 85}, {"SPSUMPLN", 10, 7},
                {"SPSUMDPL", 10, 7},  {"SPSUMP", 25, 22},   {"SPSPEV", 9, 6}};
  hidden = flash = 0;
  for (const auto& k : kKinds)
    if (kind == CResRef(k.name)) {
      hidden = k.hidden, flash = k.flash;
      return;
    }
}

void PlayVisualEffectAtPoint(const CResRef& resource, const CPoint& point, CGameSprite* creature, CGameArea* area) {
  if (area == nullptr) return;
  const int32_t id = creature != nullptr ? creature->m_id : -1;
  CVEFComposite::Create(resource.ToString().GetString(), area, point, id, point, kVisualHeight, 0, -1);
  auto message = std::make_unique<CNetMessageCreateVisualEffect>(resource, area->m_resRef, point.x, point.y, point.x,
                                                                  point.y, int16_t(kVisualHeight), id, id);
  // Without a creature to post for, the message goes through the area's own queue; if there is
  // none, the visual is only created here.
  if (creature != nullptr) creature->PostMessage(std::move(message));
  else if (area->m_pMessageQueue != nullptr) area->m_pMessageQueue->Add(std::move(message), 0);
}

void PlaySummoningAnimation(const CResRef& kind, const CPoint& cell, CGameSprite& creature, CGameArea* area) {
  if (area == nullptr) return;
  // Without an arrival visual, the creature fires a projectile at itself and is never hidden.
  if (!kind.IsValid()) {
    CProjectileBase* projectile = ProjectileFactory(kArrivalProjectile, &creature);
    if (projectile == nullptr) return;
    creature.PostMessage(std::make_unique<CNetMessageCreateProjectile>(
        uint16_t(projectile->m_nProjectileId), creature.m_id, CPoint(0, 0), kArrivalProjectileHeight, creature.m_id,
        creature.m_id));
    projectile->Fire(area, creature.m_id, creature.m_id, 0, 0, 0, 0);
    return;
  }
  uint32_t hidden = 0, flash = 0;
  GetSummoningKindTicks(kind, hidden, flash);
  const uint32_t now = GameTime();

  ItemEffectRecord record;
  InitItemEffectRecord(record, kOpcodeHide);
  record.param1 = 0;
  record.param2 = 0;
  record.SetTimingWord(uint16_t(CActiveEffect::kTimingAbsolute));
  // Absolute timing takes a game time, not a length: SPPLANAR at time 1000 hides the creature
  // until 1028.
  record.duration = now + hidden;
  record.probability1 = 100;
  record.probability2 = 0;
  if (CActiveEffect* hide =
          CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1)) {
    hide->m_param2 = 1;
    hide->m_sourcePoint = creature.m_pos;
    hide->m_sourceId = creature.m_id;
    hide->m_creatorId = -1;
    creature.AddEffect(hide, 1, true, true);
  }
  if (flash != 0) {
    ItemEffectRecord f;
    InitItemEffectRecord(f, kOpcodeFlash);
    // The duration is already a game time in ticks, so the effect starts in the waiting form. The
    // delayed form would have Process read the number as seconds from now and multiply it by 15.
    f.SetTimingWord(uint16_t(CActiveEffect::kTimingWaitingPermanent));
    f.duration = now + flash;
    if (CActiveEffect* e = CActiveEffect::CreateFromRecord(f, EffectSourcePoint(), -1, EffectTargetPoint(), -1)) {
      e->m_resource = CResRef(kFlashVisual);
      e->m_sourcePoint = creature.m_pos;
      e->m_sourceId = creature.m_id;
      e->m_creatorId = -1;
      creature.AddEffect(e, 1, true, true);
    }
  }
  PlayVisualEffectAtPoint(kind, ToPixels(cell), &creature, area);
}

// The objects' form knows no summoning limits and no caster level rule, and leaves m_bSpent to its
// caller. An object that is not a creature counts as an enemy, so a plain table gives enemies and
// an inverted one allies.
uint32_t SummonCreaturesFromTable(CActiveEffect& effect, CScriptedObject& object) {
  CGameArea* area = object.m_pArea;
  if (area == nullptr || Game() == nullptr) return 1;
  // Declared here because the reference ChooseTable returns may point to it, so it must outlive
  // the drawing.
  C2DATable local;
  bool inverted = false;
  const C2DATable& table = ChooseTable(effect, false, local, inverted);
  const auto* asCreature = dynamic_cast<const CGameSprite*>(&object);
  TableRun run{effect,
               {&object, area, asCreature != nullptr ? asCreature->GetEA() : kEnemy, object.GetTerrainTable(),
                kObjectPersonalSpace, inverted ? Side::kObjectTableInverted : Side::kObjectTable, effect.m_param2,
                Facing::kRandom}};
  run.costOneWhenSpecial = true;
  DrawCreatures(run, table);
  CActiveEffect::PlaySoundAt(CResRef(kSummonSound), object);
  return 1;
}

CGameSprite* CreateSummonedCreatureAt(CActiveEffect& effect, CScriptedObject& object, const CPoint& at) {
  CGameArea* area = object.m_pArea;
  if (area == nullptr) return nullptr;
  CGameSprite* probe = nullptr;
  // The creature's own size decides where it fits; the placement builds
  // it again, so the probe only measures.
  int32_t space = 3;
  if ((probe = Build(effect.m_resource)) != nullptr) {
    space = probe->GetPersonalSpace();
    // Build registers what it makes, so the probe's id must leave the registry before the delete,
    // or the registry would keep a dangling pointer.
    CObjectRegistry::Remove(probe->m_id);
    delete probe;
  }
  // The summoner's side is always passed as enemy, even for a creature, so second parameters 0, 1
  // and 3 give an enemy.
  const Placement p{&object, area, kEnemy, object.GetTerrainTable(), space, Side::kSingle, effect.m_param2,
                    Facing::kRandom};
  CActiveEffect* unsummon = effect.m_timing != CActiveEffect::kTimingPermanent ? MakeUnsummon(effect) : nullptr;
  return Place(p, effect.m_resource, ToCell(at), effect.m_resource2, unsummon);
}

}  // namespace vortan

uint32_t CEffect67::ApplyEffect(CGameSprite& summoner) {
  CGameArea* area = summoner.m_pArea;
  if (area == nullptr) return 1;
  // A refusal ends the effect for good, unlike a missing area or a failed build, which leave it
  // unspent for another try.
  if (LimitRefuses(summoner, m_resource)) {
    m_bSpent = true;
    return 1;
  }
  CActiveEffect* unsummon = m_timing != kTimingPermanent ? MakeUnsummon(*this) : nullptr;
  // Second parameters 3 and 4 start the search for a cell at the summoner; the others start at the
  // target point.
  const CPoint start = m_param2 == 3 || m_param2 == 4 ? summoner.m_pos : m_targetPoint;
  const Placement p{&summoner,
                    area,
                    summoner.GetEA(),
                    summoner.GetTerrainTable(),
                    summoner.GetPersonalSpace(),
                    Side::kSingle,
                    m_param2,
                    m_special == 1 ? Facing::kSummonersDirection : Facing::kRandomAfterSequence};
  CGameSprite* c = Place(p, m_resource, ToCell(start), m_resource2, unsummon);
  // A creature that could not be made is tried again on the next pass.
  if (c == nullptr) return 1;
  if (m_resource3.IsValid()) vortan::PlayVisualEffectAtPoint(m_resource3, m_targetPoint, c, area);
  m_bSpent = true;
  return 1;
}

uint32_t CEffect127::ApplyEffect(CGameSprite& summoner) {
  CGameArea* area = summoner.m_pArea;
  if (area == nullptr || Game() == nullptr) return 1;
  // Kept for the whole run, because DrawCreatures tests the limits again after each creature.
  const bool limits = LimitsApply(summoner);
  if (limits && LimitRefuses(summoner, m_resource)) {
    m_bSpent = true;
    return 1;
  }
  C2DATable local;
  bool inverted = false;
  const C2DATable& table = ChooseTable(*this, true, local, inverted);
  TableRun run{*this,
               {&summoner, area, summoner.GetEA(), summoner.GetTerrainTable(), summoner.GetPersonalSpace(),
                inverted ? Side::kTableInverted : Side::kTable, m_param2, Facing::kRandom}};
  run.limits = limits;
  run.limitSummoner = &summoner;
  CGameSprite* last = DrawCreatures(run, table);
  // Read only after the drawing, which may have filled the name in from the table. `last` may be
  // null here, and the effect is spent even when nothing was made, unlike opcode 67.
  if (m_resource3.IsValid()) vortan::PlayVisualEffectAtPoint(m_resource3, m_targetPoint, last, area);
  else PlaySoundAt(CResRef(kSummonSound), summoner);
  m_bSpent = true;
  return 1;
}

uint32_t CEffect68::ApplyEffect(CGameSprite& creature) {
  // A party member is never removed; the effect just ends once the creature is in an area.
  if (creature.IsPartyMember()) {
    m_bSpent = creature.m_pArea != nullptr;
    return 1;
  }
  // Outside an area the effect stays unspent, so the unsummoning waits until the creature is in
  // one.
  if (creature.m_pArea == nullptr) {
    m_bSpent = false;
    return 1;
  }
  const CResRef visual = m_resource.IsValid() ? m_resource : CResRef(kFlashVisual);
  vortan::PlayVisualEffectAtPoint(visual, creature.m_pos, &creature, creature.m_pArea);
  vortan::LogInfo("Unsummoned %d (%s) at (%d, %d)", creature.m_id, creature.m_resRef.ToString().GetString(),
                  creature.m_pos.x, creature.m_pos.y);
  // Removal is only requested: this effect is still running on the creature, which must outlive
  // the call.
  creature.m_bRemovalRequested = 1;
  m_bSpent = true;
  return 1;
}

void CEffect68::DisplayFeedback(CGameSprite& creature) {
  if (m_param1 == 1) CActiveEffect::DisplayFeedback(creature);
}
