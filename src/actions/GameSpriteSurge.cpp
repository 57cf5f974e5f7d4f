// The wild surge of a creature's cast: whether a cast surges, and the random outcome that takes the cast's place.
#include <algorithm>
#include <memory>

#include "ai/SpellCasting.h"
#include "area/AreaExploreMessage.h"
#include "area/AreaWeatherFacts.h"
#include "area/GameArea.h"
#include "area/weather/AreaWeather.h"
#include "area/effects/VEFComposite.h"
#include "creature/CombatMessages.h"
#include "creature/CreatureRulesAccess.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/Random.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/WorldScreenSeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
#include "rules/records/CSpellRef.h"

using vortan::creature_detail::Rules;

namespace {

// Decides whether a cast surges and plays out what happens instead. SurgeTest gives 0 for no
// surge, 1 when a guard absorbs it and 2 for a surge. RollCastOutcome rolls a number, has
// OutcomeOf turn it into switches, fills in the cast modifiers, shows text and a visual, and then
// casts the table spell, the requested spell, both or neither. Some outcomes add further rolls, so
// this can run several times for one cast. The rolls are kept in m_surgeRolls, which is emptied at
// the start, and the visuals are appended to m_surgeVisuals.
constexpr uint16_t kOpcodeSurgeGuard = 299, kOpcodeSurgeMarker = 280, kOpcodeVisual = 215;
constexpr int32_t kSurgeTextKind = 0xF000CA;

// What an outcome does besides the switches: its own special handling.
enum class Special : uint8_t {
  kNone, kAtSelfSpell, kSpellAtCaster155, kRandomPoint, kTwice, kMoreRolls2, kExplore, kMatchAllAtSelf,
  kMultiplayer34, kNoEffects, kProjectile24, kRandomObject, kRest, kWeather, kTableAndSpell, kDuration50,
  kSpeed50, kSave50, kMoreRolls4, kRandomSameLevel, kRandomMatchAll, kSelfOnProjectile, kMatchAllTable,
  kProjectile155, kDouble, kSave4, kLevel200
};

// The switches combine: tableSpell and castRequested may both be set, and then two spells are
// cast. atSelf wins over randomTarget when the target is chosen. castRequested casts go to the
// original target or a substitute and ignore atSelf.
struct Outcome {
  bool atSelf = false, randomTarget = false, castRequested = false, visual = true, tableSpell = false;
  Special special = Special::kNone;
};

// The world screen's weather starts in the visible area at the current game
// time, as a weather effect starts it. Only the host or a single player
// starts it; the weather's state goes to the other machines from there.
void StartWorldWeather(uint8_t kind) {
  CMerGame* game = vortan::GetGame();
  const vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  if (game == nullptr || world == nullptr || world->m_pWeather == nullptr) return;
  const WeatherAreaFacts facts = WeatherFactsOf(game->GetVisibleArea());
  world->m_pWeather->SetWeather(&facts, world->m_pWeatherView, game->m_worldTimer.m_gameTime, kind);
}

bool In(int32_t r, std::initializer_list<int32_t> list) {
  for (int32_t v : list)
    if (v == r) return true;
  return false;
}

// Every roll from 1 to 99 has an entry of its own in the lists or the switch. A roll of 100 or
// more, or below 1, falls to the default, which casts the requested spell unchanged.
Outcome OutcomeOf(int32_t r) {
  Outcome o;
  if (In(r, {1, 2, 3, 4, 5, 7, 8, 14, 15, 16, 17, 20, 22, 27, 28, 32, 36, 37, 38, 40, 41, 42, 43, 47, 70, 92})) {
    o.tableSpell = o.atSelf = true;
  } else if (In(r, {10, 11, 19})) {
    o.tableSpell = o.atSelf = true;
    o.visual = false;
  } else if (In(r, {12, 23, 29, 30, 44, 45, 50, 54, 57, 59, 61, 62, 64, 87, 98})) {
    o.tableSpell = true;
  } else if (In(r, {33, 71, 76})) {
    o.tableSpell = true;
    o.visual = false;
  } else if (In(r, {13, 18, 53, 66, 67, 69, 75, 77, 78, 79, 80, 81, 82, 85, 86, 89, 91, 93, 94, 95})) {
    o.tableSpell = o.randomTarget = true;
  } else if (In(r, {26, 88})) {
    o.tableSpell = o.randomTarget = true;
    o.visual = false;
  } else {
    switch (r) {
      case 6: o.special = Special::kSpellAtCaster155; break;
      case 9: o.special = Special::kRandomPoint; o.visual = false; break;
      case 21: o.special = Special::kTwice; o.visual = false; break;
      case 24: case 46: o.special = Special::kMoreRolls2; o.visual = false; break;
      // The table spell is cast as well; exploring is an addition to it.
      case 25: o.special = Special::kExplore; o.tableSpell = true; break;
      case 31: o.special = Special::kMatchAllAtSelf; break;
      case 34: o.special = Special::kMultiplayer34; break;
      case 35: o.special = Special::kNoEffects; o.visual = false; break;
      case 39: o.special = Special::kProjectile24; o.randomTarget = true; break;
      case 48: o.special = Special::kRandomObject; break;
      case 49: o.special = Special::kRest; break;
      case 51: o.special = Special::kWeather; break;
      case 52: case 55: o.special = Special::kTableAndSpell; break;
      case 56: o.special = Special::kDuration50; break;
      case 58: o.special = Special::kSpeed50; break;
      case 60: o.special = Special::kSave50; break;
      case 63: o.special = Special::kMoreRolls4; break;
      case 65: o.special = Special::kRandomSameLevel; break;
      case 68: case 72: o.special = Special::kRandomMatchAll; break;
      // Same rest as roll 49, but the requested spell is still cast afterwards.
      case 73: o.castRequested = true; o.special = Special::kRest; break;
      case 74: o.special = Special::kSelfOnProjectile; break;
      case 83: case 84: o.special = Special::kMatchAllTable; break;
      case 90: o.special = Special::kProjectile155; break;
      case 96: o.special = Special::kDouble; break;
      case 97: o.special = Special::kSave4; break;
      case 99: o.special = Special::kLevel200; break;
      default: o.castRequested = true; break;  // the spell as it was
    }
  }
  return o;
}

// A random object within the caster's hearing, or null (none there, or
// its id no longer resolves). An empty list gives nothing.
CAreaObject* RandomNearbyObject(CGameSprite& c) {
  if (c.m_pArea == nullptr) return nullptr;
  CObjectIdList heard(10);
  c.m_pArea->GetObjectsInRangeAll(c.m_pos, CScriptObjectSpec::ANYONE, c.GetAudibleRange(), c.GetTerrainTable(), heard,
                                  0, 1);
  const int32_t count = heard.GetCount();
  if (count == 0) return nullptr;
  // Scales a 15-bit random number to 0 .. count - 1: with 4 objects a draw of 20000 gives 80000 >>
  // 15 = 2. The 64-bit product cannot overflow.
  const int32_t k = int32_t((int64_t(vortan::Rand15() & 0x7FFF) * count) >> 15);
  POSITION p = heard.GetHeadPosition();
  int32_t id = -1;
  // Steps k + 1 times, so k = 2 ends on the third id.
  for (int32_t i = 0; i <= k && p != nullptr; ++i) id = heard.GetNext(p);
  return vortan::ResolveObject(id);
}

bool IsMultiplayer() { return vortan::SessionActive(vortan::CurrentGameServices()); }

}  // namespace

namespace vortan {
// The size must match the 139 in the draw of RollCastOutcome; with fewer names the rest of the
// array would be null pointers. ICMAGICH stands here ten times and so comes up more often than a
// name listed once.
const char* const kSurgeVisuals[139] = {
    "amcall",   "anfire",   "ICMAGICH", "callligh", "deathWRD", "enttest1", "firecold", "firenc01", "icarmor",
    "ICBLESAI", "ICCLKFR",  "icclkfr2", "ICCSWOUI", "ICFIRSDI", "ICFRACTI", "ICGLYPTI", "icinhit",  "icintrav",
    "ICMAGICH", "ICPRAYI",  "ICRAISEI", "icrmpar2", "ICRMPARI", "icspain",  "ICSTRENI", "ICWRATI",  "magres",
    "magres2",  "magres3",  "magres4",  "MINORGLB", "POISON",   "ICMAGICH", "PROJEND",  "shacid",   "shacid2",
    "spabjura", "spaltera", "spanisum", "SPARM2",   "SPARMOUR", "spattck1", "spattck2", "spbehbla", "ICMAGICH",
    "spbehray", "ICMAGICH", "ICMAGICH", "spboltgl", "spchlgt1", "spchlgt2", "spchlgt3", "spcloud1", "SPCLOUD2",
    "SPCLOUD3", "SPCOMEND", "SPCOMSTT", "SPCONFUS", "SPCONTIN", "SPCRTWPN", "Spdeath3", "spdimndr", "Spdispm2",
    "SPDISPMA", "spdivina", "spdusty2", "spelemnd", "spentang", "spfdawn",  "SPFEARE2", "SPFEAREF", "Spfinger",
    "spfirepi", "SPFIRESA", "Spfiresb", "SPFIRESR", "SPFIREST", "spfirsd2", "spflames", "spflasnc", "spflast2",
    "SpFlayer", "spflblad", "Spflesh2", "spfleshs", "spflmbld", "SPFLSRIN", "SPGFLSH1", "SPGREORB", "SPH1HI01",
    "sphanda2", "sphandat", "SPHealin", "SPHlHI02", "SPHLYBLS", "SPHOLY",   "SPHOLYMT", "spillus",  "spmagglo",
    "ICMAGICH", "ICMAGICH", "SPMETSW2", "spmetswa", "SPMINDAT", "spmonsum", "spnecro1", "SPNWCHRM", "SPPLANAR",
    "SPPOLYMP", "SPPORTAL", "SPPOWRRD", "SPPOWWRD", "SPproimg", "SPPROTEC", "SPRAISED", "sprmcurs", "SPROTECT",
    "spsarmor", "Spsdimpa", "spstones", "SPSTRENH", "spsturni", "spsumgte", "SPSUNRAY", "ICMAGICH", "ICMAGICH",
    "SPTRAPBB", "sptrusee", "spturni2", "SPUNHOLY", "SPWM104",  "spwood",   "spwrdfld", "TRGOOYAA", "TRGOOYBB",
    "TRSPEART", "TRVENTAA", "TRVENTBB", "WONDER"};
}  // namespace vortan

// The tests run from the cheapest refusal to the guard. The guard comes last so that a cast which
// could not surge anyway does not draw on it.
int32_t CGameSprite::SurgeTest(CSpellRef& spell, int32_t noSurge) {
  const uint32_t flags = spell.GetFlags();
  const CMerGame* game = vortan::GetGame();
  if (noSurge != 0 || (flags & 0xC000) || m_bCutsceneControlled || (game != nullptr && game->m_bCutscene)) return 0;
  const vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  const bool forced = world != nullptr && world->m_nForcedSurge != 0;
  // A surge stays possible on any one of three grounds: it is forced, the kit value has its top
  // bit set while m_nSurgeDie is 0, or statistic 153 is not zero.
  if (!forced && !(int32_t(GetKit()) < 0 && m_nSurgeDie == 0) && GetLiveStats().GetStat(153) == 0) return 0;
  if (m_derivedStats.GetStat(189) > 0) {
    // The guard's effects may sit among the equipped or the timed ones, so both lists are
    // addressed.
    BuildFeedbackText(69, 0, 0, 0, -1, 0, CString());
    EquippedEffects().SetParam1ByOpcode(kOpcodeSurgeGuard, uint32_t(-1), true, 0, false, false);
    TimedEffectList().SetParam1ByOpcode(kOpcodeSurgeGuard, uint32_t(-1), true, 0, false, false);
    return 1;
  }
  return 2;
}

// Gives 0 to 99, each about equally likely: a draw of 16384 gives 50 and the highest, 32767, gives
// 99. The caller adds 1.
int32_t CGameSprite::DrawSurgeRoll() { return int32_t((int64_t(vortan::Rand15() & 0x7FFF) * 100) >> 15); }

uint16_t CGameSprite::RollCastOutcome(CSpellRef& spell, CAreaObject* target, const CPoint& point, int32_t surge) {
  // The marker goes before any roll, from both effect lists.
  EquippedEffects().RemoveByOpcode(*this, kOpcodeSurgeMarker, nullptr, 1);
  TimedEffectList().RemoveByOpcode(*this, kOpcodeSurgeMarker, nullptr, 1);

  // Spells that must not change roll 100 every time.
  bool forcedResult = false;
  if (const uint8_t* first = spell.GetAbility(0)) {
    // The effect count is a 16-bit value stored low byte first at offset 0x1E of the ability.
    const int32_t count = uint16_t(first[0x1E] | (first[0x1F] << 8));
    // Only the first ability is examined, and one matching effect is enough to end the search.
    // Each effect is built just to read its opcode and is freed at the end of the pass.
    for (int32_t e = 0; e < count && !forcedResult; ++e) {
      std::unique_ptr<CActiveEffect> effect(spell.CreateAbilityEffect(0, e, nullptr));
      if (effect && (effect->m_opcode == 192 || effect->m_opcode == 32 || effect->m_opcode == 234 ||
                     effect->m_opcode == 232 || effect->m_opcode == 257 || effect->m_opcode == 256 ||
                     effect->m_opcode == 214))
        forcedResult = true;
    }
  }
  const vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  const CGameRules* rules = Rules();
  const CResRef requested = spell.GetResRef();
  m_surgeRolls.clear();

  // Counts the rolls still owed; -1 means that no outcome has asked for more.
  int32_t more = -1;
  bool firstRoll = true;
  for (;;) {
    // The base is 1 to 100, moved by statistic 154.
    int32_t r = DrawSurgeRoll() + 1 + GetLiveStats().GetStat(154);
    // In a surge a kit with the top bit set adds the caster level, at least 1. A draw of 40 at
    // level 12 gives 40 + 1 + 12 = 53 when statistic 154 is 0. High levels thus reach 100 more
    // often, where the spell is cast as it was.
    if (int32_t(GetKit()) < 0 && surge != 0)
      r += std::max<int32_t>(1, GetLiveStats().GetArcaneCasterLevel(m_liveTypeAI.m_Class));
    // A forced surge replaces the finished number, additions included, but only on the first roll;
    // a setting of 50 gives roll 25. Extra rolls are random again.
    if (firstRoll && world != nullptr && world->m_nForcedSurge != 0) r = world->m_nForcedSurge / 2;
    // Stands last so that it overrides the forced surge too.
    if (forcedResult) r = 100;
    firstRoll = false;
    m_surgeRolls.push_back(r);

    // Made anew for each roll, so an override from one outcome does not leak into the next.
    CSpellCastModifiers modifiers;
    Outcome o = OutcomeOf(r);
    CAreaObject* rollTarget = target;
    CAreaObject* substitute = nullptr;
    CPoint substitutePoint(-1, -1);
    bool substituteSet = false;
    bool nothing = false;
    CResRef tableSpell;
    // Column 0 of the table holds the spell and column 1 the text; roll 1 is row 0.
    if (rules != nullptr) tableSpell = CResRef(rules->Table(RuleTable::WILDMAG).GetAt(CPoint(0, r - 1)).GetString());
    CResRef castName;  // the spell this roll casts as the table spell
    if (o.tableSpell) castName = tableSpell;

    switch (o.special) {
      case Special::kSpellAtCaster155:
        castName = requested;
        o.atSelf = true;
        // The override survives the block after the switch, which settles the target and the
        // casting for this outcome.
        modifiers.projectileOverride = 155;
        modifiers.selfEffectsOnProjectile = 1;
        break;
      case Special::kRandomPoint:
        if (IsMultiplayer()) {
          castName = tableSpell;
          o.atSelf = true;
        } else {
          // The spell is cast right here, so both casts at the end of the roll are held back.
          nothing = true;
          int32_t vx = 0, vy = 0;
          CRect view(0, 0, 0, 0);
          // Without an area or viewport the view stays empty and the point becomes (0, 0).
          if (m_pArea != nullptr && m_pArea->m_pViewport != nullptr) {
            m_pArea->m_pViewport->GetViewPosition(vx, vy);
            view = m_pArea->m_pViewport->GetViewportRect();
          }
          const int32_t w = view.right - view.left, h = view.bottom - view.top;
          // Picks a point inside the visible rectangle: with a width of 640 a draw of 16384 adds
          // 320 to the left edge.
          CPoint p(vx + int32_t((int64_t(vortan::Rand15() & 0x7FFF) * w) >> 15),
                   vy + int32_t((int64_t(vortan::Rand15() & 0x7FFF) * h) >> 15));
          if (m_pArea != nullptr) {
            CObjectIdList heard(10);
            m_pArea->GetObjectsInRangeAll(m_pos, CScriptObjectSpec::ANYONE, GetAudibleRange(), GetTerrainTable(),
                                          heard, 0, 1);
            // Everyone within hearing is told to face the point before the spell goes there.
            for (POSITION pos = heard.GetHeadPosition(); pos != nullptr;)
              PostMessage(std::make_unique<CNetMessageSpriteFaceToward>(heard.GetNext(pos), p));
          }
          CastSpellAtPoint(CResRef("SPWM109"), p, false, -1, nullptr, false, true);
        }
        break;
      // Two casts of the requested spell: one at the caster through castName, one at the original
      // target through castRequested.
      case Special::kTwice:
        modifiers.matchAll = 1;
        castName = requested;
        o.atSelf = true;
        o.castRequested = true;
        break;
      // The first request sets the counter to 2 outright, as adding to -1 would lose a roll. Later
      // requests add to what is still owed.
      case Special::kMoreRolls2: nothing = true; more = more == -1 ? 2 : more + 2; break;
      case Special::kExplore:
        // Every machine marks its own copy of the area explored.
        if (m_pArea != nullptr) PostMessage(std::make_unique<CNetMessageExploreArea>(m_pArea->m_resRef, m_id, m_id));
        break;
      case Special::kMatchAllAtSelf:
        modifiers.matchAll = 1;
        castName = requested;
        o.atSelf = true;
        break;
      case Special::kMultiplayer34:
        // In multiplayer the spell is cast without delivering its effects and without a visual; a
        // single player gets the table spell.
        if (IsMultiplayer()) {
          o.visual = false;
          modifiers.deliverEffects = 0;
          o.castRequested = true;
        } else {
          castName = tableSpell;
        }
        break;
      case Special::kNoEffects: modifiers.deliverEffects = 0; o.castRequested = true; break;
      case Special::kProjectile24:
        modifiers.projectileOverride = 24;
        modifiers.matchAll = 1;
        modifiers.selfEffectsOnProjectile = 1;
        o.castRequested = true;
        break;
      case Special::kRandomObject:
        // If nobody is found, substituteSet stays false and the cast goes to its original target
        // or point.
        if (CAreaObject* picked = RandomNearbyObject(*this)) {
          substitute = picked;
          substitutePoint = picked->GetPosition();
          substituteSet = true;
        }
        modifiers.matchAll = 1;
        modifiers.selfEffectsOnProjectile = 1;
        o.castRequested = true;
        break;
      case Special::kRest:
        // The rest of action 96: spells back, nothing saved.
        Rest(true, false);
        // Roll 49 ends with the rest; roll 73 has castRequested set and goes on to cast.
        if (!o.castRequested) nothing = true;
        break;
      case Special::kWeather:
        if (m_pArea != nullptr && (m_pArea->m_areaFlags & 0x01)) {
          // Outdoors: rain or snow.
          nothing = true;
          // Gives 1 for draws below 16384 and 2 for the others.
          m_nSurgeWeather = int32_t((int64_t(vortan::Rand15() & 0x7FFF) * 2) >> 15) + 1;
          StartWorldWeather(uint8_t(m_nSurgeWeather));
        } else {
          // Without the outdoor flag the outcome turns into two more rolls and shows no visual of
          // its own.
          nothing = true;
          o.visual = false;
          more = more == -1 ? 2 : more + 2;
        }
        break;
      case Special::kTableAndSpell: castName = tableSpell; o.castRequested = true; break;
      case Special::kDuration50: modifiers.durationPercentage = 50; o.castRequested = true; break;
      case Special::kSpeed50: modifiers.projectileSpeedPercentage = 50; o.castRequested = true; break;
      case Special::kSave50: modifiers.savingThrowAdjustment = -50; o.castRequested = true; break;
      case Special::kMoreRolls4: nothing = true; more = more == -1 ? 4 : more + 4; break;
      case Special::kRandomSameLevel: {
        modifiers.matchAll = 1;
        modifiers.selfEffectsOnProjectile = 1;
        CString name = requested.ToString();
        const int32_t n = vortan::SpellResRefToId(name, spell.GetLevel());
        // Keeps the hundreds of the spell's id and draws one of the first ten ids in that block:
        // 2305 leads to 2301 up to 2310. The drawn spell may be the requested one.
        castName = CResRef(
            vortan::SpellIdToResRef((n / 100) * 100 + 1 + int32_t((int64_t(vortan::Rand15() & 0x7FFF) * 10) >> 15))
                .GetString());
        break;
      }
      case Special::kRandomMatchAll:
        o.randomTarget = true;
        modifiers.matchAll = 1;
        castName = tableSpell;
        break;
      case Special::kSelfOnProjectile:
        modifiers.selfEffectsOnProjectile = 1;
        castName = tableSpell;
        o.atSelf = true;
        break;
      case Special::kMatchAllTable: modifiers.matchAll = 1; castName = tableSpell; break;
      case Special::kProjectile155:
        modifiers.projectileOverride = 155;
        modifiers.selfEffectsOnProjectile = 1;
        o.castRequested = true;
        break;
      // Both casts aim at the same target when there is one, unlike kTwice, whose first cast hits
      // the caster.
      case Special::kDouble: castName = requested; o.castRequested = true; break;
      case Special::kSave4: modifiers.savingThrowAdjustment = 4; o.castRequested = true; break;
      case Special::kLevel200: modifiers.casterLevelPercentage = 200; o.castRequested = true; break;
      case Special::kAtSelfSpell: case Special::kNone: break;
    }
    // Clearing castName keeps the spell from being cast twice, since castRequested now carries it
    // to the substitute. With atSelf off, the visual also follows the original target.
    if (o.special == Special::kSpellAtCaster155) {
      // The requested spell itself comes back to the caster.
      substitute = this;
      substitutePoint = m_pos;
      substituteSet = true;
      castName = CResRef();
      o.castRequested = true;
      o.atSelf = false;
    }

    // A random object is sought only when the cast had no target object, as with a cast at a
    // point. If none is found, the point is used.
    if (o.randomTarget && rollTarget == nullptr) rollTarget = RandomNearbyObject(*this);
    const int32_t textRef = rules != nullptr ? rules->Table(RuleTable::WILDMAG).GetIntAt(CPoint(1, r - 1)) : -1;
    BuildFeedbackText(kSurgeTextKind, 0, 0, 0, textRef, 0, CString());

    // A null x means that the visual and the castName cast go by the point q.
    CAreaObject* x = o.atSelf ? this : rollTarget;
    const CPoint q = o.atSelf ? m_pos : point;
    if (o.visual) {
      // Gives 0 to 138, an index into kSurgeVisuals.
      const int32_t slot = int32_t((int64_t(vortan::Rand15() & 0x7FFF) * 139) >> 15);
      const CResRef visual(vortan::kSurgeVisuals[slot]);
      CVEFReference reference;
      reference.SetResRef(visual);
      // The visual is loaded only to read bit 0 of its display flags; one that cannot be loaded
      // counts as having the bit set.
      std::unique_ptr<CVEFVidCell> cell(reference.CreateObject());
      const bool flag = cell ? (cell->m_record.displayFlags & 1) != 0 : true;
      ItemEffectRecord record;
      InitItemEffectRecord(record, kOpcodeVisual);
      record.duration = 5;
      record.param2 = flag ? 1 : 0;
      visual.CopyTo(record.resource);
      std::unique_ptr<CActiveEffect> effect(CActiveEffect::CreateFromRecord(
          record, EffectSourcePoint(m_pos), m_id, EffectTargetPoint(CPoint(-1, -1)), -1));
      if (effect) {
        // An outcome aimed away from the caster shows the visual there as well: a copy is sent to
        // the target object or, without one, placed at the point. With the display bit set and no
        // object, only the caster shows it.
        if (!o.atSelf) {
          if (x != nullptr) {
            PostMessage(std::make_unique<CNetMessageAddEffect>(x->m_id, std::unique_ptr<CActiveEffect>(effect->Copy()), 0));
          } else if (!flag) {
            CActiveEffect* atPoint = effect->Copy();
            atPoint->m_targetPoint = q;
            atPoint->m_param2 = 2;
            TakeEffect(atPoint, 1, true, true);
          }
        }
        m_surgeVisuals.push_back(visual);
        // The caster takes the original effect in every case, which is why the target was given
        // copies. Release hands the pointer over, so effect is empty afterwards.
        TakeEffect(effect.release(), 1, true, true);
      }
    }

    // The castName spell goes first and the requested spell second; an invalid name, such as a
    // cleared one, is skipped here.
    if (!nothing && castName.IsValid()) {
      if (x != nullptr) CastSpellOnObject(castName, x, false, -1, &modifiers, false, false);
      else CastSpellAtPoint(castName, q, false, -1, &modifiers, false, false);
    }
    if (!nothing && o.castRequested) {
      // A substitute takes precedence over the original target, and the original point is the last
      // resort.
      if (substituteSet && substitute != nullptr) CastSpellOnObject(requested, substitute, false, -1, &modifiers, false, false);
      else if (substituteSet) CastSpellAtPoint(requested, substitutePoint, false, -1, &modifiers, false, false);
      else if (target != nullptr) CastSpellOnObject(requested, target, false, -1, &modifiers, false, false);
      else CastSpellAtPoint(requested, point, false, -1, &modifiers, false, false);
    }
    // Tested before the decrement. After a first roll of 24 the counter is 2, so two more rolls
    // follow and the third ends at 0. If the second roll is 24 again, 1 becomes 3 and there are
    // five rolls in all. With -1 the loop ends at once.
    const bool again = more > 0;
    --more;
    if (!again) break;
  }

  // Played once at the caster after all rolls, here directly and through the message for the other
  // machines.
  CVEFComposite::Create("SPFLESHS", m_pArea, m_pos, m_id, m_pos, 0x20, 0, -1);
  PostMessage(std::make_unique<CNetMessageCreateVisualEffect>(CResRef("SPFLESHS"),
                                                              m_pArea != nullptr ? m_pArea->m_resRef : CResRef(),
                                                              m_pos.x, m_pos.y, m_pos.x, m_pos.y, 0x20, m_id, m_id));
  // The result is the same for every outcome, so it does not tell which spells were cast;
  // m_surgeRolls holds the rolls.
  return 0xFFFF;
}
