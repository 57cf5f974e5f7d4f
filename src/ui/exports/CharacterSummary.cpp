// The ability scores, the four summary blocks of the record's first page and the statistics page's entries.
#include "ui/exports/CharacterSummary.h"

#include <lua.hpp>

#include <cstdint>
#include <string>

#include "creature/CharacterStats.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TimerWorld.h"
#include "rules/records/CSpellRef.h"
#include "ui/exports/CharacterEntries.h"
#include "ui/exports/RecordTexts.h"
#include "ui/exports/detail/ExportText.h"

namespace vortan {

using namespace exports_detail;

namespace {

// Pushes T[key] = {} and leaves it on top.
void PushBlock(lua_State* L, const char* key) {
  // The new table replaces whatever T held under the key, so fields of an earlier export that are
  // not written this time do not linger. Each caller pops the block again when it is filled.
  lua_newtable(L);
  lua_setfield(L, -2, key);
  lua_getfield(L, -1, key);
}
void SetNumber(lua_State* L, const char* field, lua_Number v) {
  lua_pushnumber(L, v);
  lua_setfield(L, -2, field);
}
void SetText(lua_State* L, const char* field, const std::string& v) {
  lua_pushlstring(L, v.data(), v.size());
  lua_setfield(L, -2, field);
}
// "details" and, after the first blank line, "detailsOffhand".
void SetSplitDetails(lua_State* L, const std::string& text) {
  // Only the first blank line splits: "A\n\nB\n\nC" gives details "A" and detailsOffhand "B\n\nC".
  // Without a blank line detailsOffhand is not set at all and reads as nil in Lua.
  const size_t p = text.find("\n\n");
  if (p == std::string::npos) {
    SetText(L, "details", text);
    return;
  }
  SetText(L, "details", text.substr(0, p));
  SetText(L, "detailsOffhand", text.substr(p + 2));
}
std::string Trimmed(const CString& text) { return Trim(std::string(text.GetString(), size_t(text.GetLength()))); }

// Creature-file ability bytes.
enum : size_t { kStrength = 0x238, kStrengthExtra = 0x239, kIntelligence = 0x23A, kWisdom = 0x23B,
                kDexterity = 0x23C, kConstitution = 0x23D, kCharisma = 0x23E };

}  // namespace

bool HasOffhandWeapon(CGameSprite& creature) {
  CItemInstance* off = SlotItem(creature, 9);
  // The null test must stay first, since the other tests read the item. An item of type 12 or one
  // without ability 0 does not count, and neither does one for whose type IsRangedWeaponSelected
  // answers true.
  if (off == nullptr || off->GetItemType() == 12 || off->GetAbility(0) == nullptr) return false;
  return !creature.IsRangedWeaponSelected(off->GetItemType());
}

void ExportAttributeEntries(lua_State* L, CGameSprite& creature) {
  const CCreatureStats& s = R1(creature);
  // In each entry "current" comes from the statistics object and "base" from the creature file's
  // bytes, so Lua can compare the two.
  const CCreatureFileHeader& file = creature.m_baseStats;
  PushBlock(L, "attr");
  const int32_t strength = S16(s, 36);
  // The extra values count only at exactly 18, tested separately for current and base. A base of
  // 17 raised to 18 exports statistic 37 as extra and 0 as extraBase; a current value of 19
  // exports extra 0.
  ExportNumericEntry(L, "str", 0xF004BA, strength, file.U8(kStrength), strength == 18 ? S16(s, 37) : 0,
                     file.U8(kStrength) == 18 ? file.U8(kStrengthExtra) : 0);
  // The two -1 arguments are filler: ExportNumericEntry writes them for the key "str" only.
  ExportNumericEntry(L, "dex", 0xF003B3, S16(s, 40), file.U8(kDexterity), -1, -1);
  ExportNumericEntry(L, "con", 0xF003A1, S16(s, 41), file.U8(kConstitution), -1, -1);
  ExportNumericEntry(L, "int", 0xF00407, S16(s, 38), file.U8(kIntelligence), -1, -1);
  ExportNumericEntry(L, "wis", 0xF004DC, S16(s, 39), file.U8(kWisdom), -1, -1);
  ExportNumericEntry(L, "cha", 0xF0038B, S16(s, 42), file.U8(kCharisma), -1, -1);
  lua_pop(L, 1);
}

void ExportCombatSummaries(lua_State* L, CGameSprite& creature, bool offhandWeapon, const CString& acText,
                           const CString& hpText, const CString& toHitText, const CString& damageText) {
  // Each of the four blocks is pushed, filled and popped before the next, so the caller's table is
  // on top again for the next PushBlock. A missing pop would nest the following block inside the
  // previous one.
  const CCreatureStats& s = R1(creature);
  PushBlock(L, "AC");
  SetNumber(L, "current", S16(s, 2));
  SetNumber(L, "crushing", S16(s, 3));
  SetNumber(L, "missile", S16(s, 4));
  SetNumber(L, "piercing", S16(s, 5));
  SetNumber(L, "slashing", S16(s, 6));
  SetText(L, "details", Trimmed(acText));
  lua_pop(L, 1);

  PushBlock(L, "HP");
  // Current hit points come from the creature file, while the maximum comes from the statistics.
  // The stored 16 bits are read as signed, so 0xFFFF is exported as -1.
  SetNumber(L, "current", int16_t(creature.m_baseStats.U16(CCreatureFileHeader::kHitPoints)));
  SetNumber(L, "max", S16(s, 1));
  SetText(L, "details", Trimmed(hpText));
  lua_pop(L, 1);

  PushBlock(L, "THAC0");
  SetNumber(L, "current", GetRecordTHAC0(creature));
  // Two statistics are subtracted from the first: 15, 2 and 1 export 12. Without an offhand weapon
  // the field stays absent instead of being 0, so Lua can test for nil.
  if (offhandWeapon) SetNumber(L, "offhand", S16(s, 7) - S16(RL(creature), 151) - S16(s, 85));
  // The split depends on the text alone, not on offhandWeapon; detailsOffhand appears whenever the
  // text holds a blank line.
  SetSplitDetails(L, Trimmed(toHitText));
  lua_pop(L, 1);

  PushBlock(L, "damage");
  SetNumber(L, "min", creature.GetMinDamage(0));
  SetNumber(L, "max", creature.GetMaxDamage(0));
  // Argument 0 asks for the main values and 1 for the offhand ones; the offhand pair is left out
  // together when there is no such weapon.
  if (offhandWeapon) {
    SetNumber(L, "minOffhand", creature.GetMinDamage(1));
    SetNumber(L, "maxOffhand", creature.GetMaxDamage(1));
  }
  SetSplitDetails(L, Trimmed(damageText));
  lua_pop(L, 1);
}

void ExportCombatSummaries(lua_State* L, CGameSprite& creature, bool offhandWeapon) {
  CString ac, hp, toHit, damage;
  // All four texts have the same type, so the compiler would not notice a swap; their order here
  // and in the call below must match the parameters.
  BuildRecordInformationText(creature, ac, hp, toHit, damage);
  ExportCombatSummaries(L, creature, offhandWeapon, ac, hp, toHit, damage);
}

namespace {

// A share in percent, truncated; the product is taken in 64 bits so that a
// large counter keeps its true share.
int32_t Share(uint32_t counter, uint64_t partySum) {
  // The sum is 0 when there is no game, no member resolves or all the counters are 0; the division
  // needs this guard.
  if (partySum == 0) return 0;
  const uint64_t share = uint64_t(counter) * 100u / partySum;
  // A creature that was not among the summed members can exceed 100 percent: a counter of
  // 3000000000 against a sum of 1 would not fit an int32_t and is capped. Truncation makes 1 of 3
  // come out as 33, so the shares of a party may add up to less than 100.
  return share > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(share);
}

std::string FavouriteSpellText(const CString& name) {
  // An empty name gives an empty text, while a name that yields no valid spell gives the fixed
  // English message below.
  if (name.IsEmpty()) return {};
  CSpellRef spell{CResRef(name.GetString())};
  if (!spell.IsValid()) return "Bad spell resref";
  return Label(spell.GetName());
}

std::string FavouriteWeaponText(const CString& name) {
  if (name.IsEmpty()) return {};
  // This temporary item serves to look up the name and type; an invalid one yields an empty text,
  // unlike the spell case, which reports an error.
  CItemInstance item(CResRef(name.GetString()), 0, 0, 0, 0, 0);
  if (!item.IsValid()) return {};
  // A freshly opened item is unidentified: its general name.
  item.SetFlags(item.GetFlags() & ~CItemInstance::kIdentified);
  // The token has to be set before the closing Label call, so that a text containing it picks up
  // this weapon's name. It is not removed afterwards.
  if (CTalkTable* table = ApplicationTalkTable())
    table->m_tokens.SetAt("WEAPONNAME", Label(item.GetName()).c_str());
  const uint16_t type = item.GetItemType();
  // Types 5, 14 and 31 have a sentence of their own; any other type takes 0xF004D7.
  const uint32_t strref = type == 5 ? 0xF004D6 : type == 14 ? 0xF004D8 : type == 31 ? 0xF004D9 : 0xF004D7;
  return Label(strref);
}

}  // namespace

void ExportStatisticsEntries(lua_State* L, CGameSprite& creature) {
  const CCharacterStats& record = creature.m_characterStats;
  // The game may be null: the sums then stay 0, so the shares are 0, and the time in the party is
  // computed against game time 0.
  CMerGame* game = GetGame();
  // 1. The party's sums over the members that still resolve.
  uint64_t sums[4] = {};
  if (game != nullptr) {
    // The loop stops at six slots even if the party size says more. Members that do not resolve
    // are skipped and so do not count in the shares.
    for (int i = 0; i < game->m_nPartySize && i < 6; ++i) {
      CGameSprite* member = nullptr;
      if (CObjectRegistry::Lookup(game->GetPartyMemberId(i), member) != CObjectRegistry::kFound || member == nullptr)
        continue;
      const CCharacterStats& m = member->m_characterStats;
      // The slots are chapter experience, chapter kills, game experience and game kills; the Share
      // calls below rely on this order.
      sums[0] += m.m_nChapterKillsXP;
      sums[1] += m.m_nChapterKills;
      sums[2] += m.m_nGameKillsXP;
      sums[3] += m.m_nGameKills;
    }
  }
  // 2. and 3. The time in the party; the class name call sets the tokens the
  // labels read.
  const uint32_t time = record.GetTimeInParty(game ? game->m_worldTimer.m_gameTime : 0);
  if (const CGameRules* rules = Rules()) {
    CString lower;
    rules->GetClassNameLower(creature.GetAIType().m_Class, creature.GetKitWord(),
                             creature.m_baseStats.U32(CCreatureFileHeader::kFlags), lower, &creature);
  }
  PushBlock(L, "Stats");
  // The c_str() pointers of the temporaries live until the end of the statement, which is enough
  // because Lua copies the string when it is pushed.
  ExportTextEntry(L, "bestenemy", 11947, Label(uint32_t(record.GetBestKillName())).c_str(), 0);
  CString timeText;
  CTimerWorld::FormatDateTime(time, 0xF0023F, timeText);
  ExportTextEntry(L, "timespent", 11948, timeText.GetString(), 0);
  ExportTextEntry(L, "favspell", 11949, FavouriteSpellText(record.GetFavoriteSpell()).c_str(), 0);
  ExportTextEntry(L, "favweapon", 11950, FavouriteWeaponText(record.GetFavoriteWeapon()).c_str(), 0);
  ExportTextEntry(L, "chapxpvalue", 11953, Fmt("%d", int32_t(record.m_nChapterKillsXP)).c_str(), 0);
  ExportTextEntry(L, "chapkills", 11954, Fmt("%d", int32_t(record.m_nChapterKills)).c_str(), 0);
  // The game totals reuse the chapter strrefs 11953 and 11954, so the keys, not the labels, tell
  // the two periods apart.
  ExportTextEntry(L, "gamexpvalue", 11953, Fmt("%d", int32_t(record.m_nGameKillsXP)).c_str(), 0);
  ExportTextEntry(L, "gamekills", 11954, Fmt("%d", int32_t(record.m_nGameKills)).c_str(), 0);
  // 300 points of a party sum of 1200 export 25. The share is passed as current and as base, so
  // the two fields are equal; the trailing zeros are dropped for these keys.
  int32_t v = Share(record.m_nChapterKillsXP, sums[0]);
  ExportNumericEntry(L, "partychapxp", 11951, v, v, 0, 0);
  v = Share(record.m_nChapterKills, sums[1]);
  ExportNumericEntry(L, "partychapkills", 11952, v, v, 0, 0);
  v = Share(record.m_nGameKillsXP, sums[2]);
  ExportNumericEntry(L, "partygamexp", 11951, v, v, 0, 0);
  v = Share(record.m_nGameKills, sums[3]);
  ExportNumericEntry(L, "partygamekills", 11952, v, v, 0, 0);
  lua_pop(L, 1);
}

}  // namespace vortan
