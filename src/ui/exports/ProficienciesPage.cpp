// The proficiencies page: its labelled entries and the one details text that shows the same page as prose.
#include "ui/exports/ProficienciesPage.h"

#include <lua.hpp>

#include <cctype>
#include <iterator>

#include "ai/ScriptedObject.h"
#include "ai/CScript.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/CItemInstance.h"
#include "ui/exports/CharacterEntries.h"
#include "ui/exports/ClassLevels.h"
#include "ui/exports/RecordTexts.h"
#include "ui/exports/detail/ExportText.h"

namespace vortan {

using namespace exports_detail;

namespace {

// Builds a character's record page in two forms at once: entries in a Lua table and a growing
// prose text stored at the end as "details". A Page object carries the creature, its statistics,
// the prose and the running array index between steps, so the order of the calls is also the order
// of the prose. The steps called by the export function expect the page's table on top of the Lua
// stack and leave it there. Translations run in a protected call, so a failed one yields an empty
// text and the page is still built.
int CallTranslation(lua_State* L) {
  lua_getglobal(L, "t");
  lua_pushvalue(L, 1);
  lua_call(L, 1, 1);
  if (!lua_isstring(L, -1)) return luaL_error(L, "t(\"%s\") did not return a text", lua_tostring(L, 1));
  return 1;
}

void SetText(lua_State* L, const char* field, const std::string& v) {
  lua_pushlstring(L, v.data(), v.size());
  lua_setfield(L, -2, field);
}

// "%s: %d" for 0, "%s: %+d" otherwise.
std::string SignedLine(uint32_t label, int32_t v) {
  return v == 0 ? Fmt("%s: %d", Label(label).c_str(), 0) : Fmt("%s: %+d", Label(label).c_str(), v);
}

// The values shared by the page's steps.
struct Page {
  lua_State* L;
  CGameSprite& c;
  std::string& error;
  // The prose so far. It reaches Lua only when the export function stores it, so text appended
  // after that point would not be shown.
  std::string D;
  int32_t n = 1;  // the next index of the array being filled
  const CCreatureStats& s;
  const CScriptObjectSpec& identity;
  Page(lua_State* state, CGameSprite& creature, std::string& e)
      : L(state), c(creature), error(e), s(R1(creature)), identity(creature.GetAIType()) {}
  std::string T(const char* key) { return TranslateLabel(L, key, error); }
  // An array entry at n; n moves on.
  void Entry(uint32_t label, const std::string& current, uint32_t help = 0) {
    ExportArrayEntry(L, n++, label, current.c_str(), help);
  }
};

// Writes into the array open on the stack and moves p.n on, so it must run between the creation of
// class_skills and the lua_setfield that stores it. The game option replaces the single multiplier
// with two entries; without a game the multiplier is shown.
void SneakOrBackstab(Page& p) {
  CMerGame* game = GetGame();
  const bool sneak = game != nullptr && game->GetOptions().m_b3EThiefSneakAttack != 0;
  if (sneak) {
    const CGameRules* rules = Rules();
    const uint32_t kit = p.c.GetKitWord();
    const int32_t d = rules ? rules->GetSneakAttackDice(p.identity, p.s, kit) : 0;
    const int32_t crippling = rules ? rules->GetCripplingStrike(p.identity, p.s, kit) : 0;
    p.D += Fmt("%s: %dd%d\n", Label(0xF00325).c_str(), d, 6);
    p.D += Fmt("%s: %d\n", Label(0xF003A6).c_str(), crippling);
    p.Entry(0xF00325, Fmt(" %dd%d", d, 6));
    p.Entry(0xF003A6, Fmt("%d", crippling));
  } else {
    const int32_t multiplier = S16(p.s, 56);
    p.D += Fmt("%s: x%d\n", Label(0xF0033C).c_str(), multiplier);
    p.Entry(0xF0033C, Fmt("%d", multiplier));
  }
}

void ClassSkills(Page& p) {
  static const struct {
    const char* name;
    int32_t stat;
    uint32_t label, help;
  } kSkills[] = {
      {"OPEN_LOCKS", 26, 0xF0046C, 0xF001B9},      {"FIND_TRAPS", 28, 0xF003EB, 0xF0013A},
      {"PICK_POCKETS", 29, 0xF0046E, 0xF001BE},    {"MOVE_SILENTLY", 27, 0xF0045A, 0xF001B3},
      {"HIDE_IN_SHADOWS", 135, 0xF003FB, 0xF00172}, {"DETECT_ILLUSION", 136, 0xF003B2, 0xF00139},
      {"SET_TRAPS", 137, 0xF004A3, 0xF001CA},
  };
  const CGameRules* rules = Rules();
  bool has[7] = {};
  // The class modifier alone decides whether a skill is listed: with a modifier of 0 it is left
  // out however high the statistic is, and without rules all seven are left out.
  for (int i = 0; i < 7; ++i)
    has[i] = rules != nullptr && rules->GetThiefSkillClassModifier(p.c, CString(kSkills[i].name), 0) != 0;
  lua_newtable(p.L);
  p.n = 1;
  for (int i = 0; i < 7; ++i) {
    if (!has[i]) continue;
    // The first four are 16-bit statistics; the last three 32-bit.
    const int32_t v = kSkills[i].stat >= 135 ? p.s.GetStat(kSkills[i].stat) : S16(p.s, kSkills[i].stat);
    p.D += Fmt("%s: %d\n", Label(kSkills[i].label).c_str(), v);
    p.Entry(kSkills[i].label, Fmt("%d", v), kSkills[i].help);
  }
  if (p.identity.IsClass(4, 1)) SneakOrBackstab(p);
  if (p.identity.IsClass(12, 1)) {
    const int32_t strref = rules ? rules->GetHateRaceName(p.c.m_baseStats.U8(0x237)) : -1;
    const std::string name = Label(uint32_t(strref));
    p.D += Fmt("%s: %s\n", Label(0xF003F9).c_str(), name.c_str());
    p.Entry(0xF003F9, name);
    if (p.c.GetKit() & 0x10000) SneakOrBackstab(p);
  }
  if (p.identity.m_Class == 6) {
    p.D += Fmt("%s: %d\n", Label(0xF004C8).c_str(), S16(p.s, 55));
    p.Entry(0xF004C8, Fmt("%d", S16(p.s, 55)));
    if ((p.c.GetKit() & 0x30) == 0) {
      p.D += Fmt("%s: %d\n", Label(0xF0043D).c_str(), S16(p.s, 57));
      p.Entry(0xF0043D, Fmt("%d", S16(p.s, 57)));
    }
  }
  if (p.identity.IsClass(3, 1)) {
    p.D += Fmt("%s: %d\n", Label(0xF004C8).c_str(), S16(p.s, 55));
    p.Entry(0xF004C8, Fmt("%d", S16(p.s, 55)));
  }
  lua_setfield(p.L, -2, "class_skills");
}

// An empty script slot, or a level without a slot, gives the translated "none" text. Otherwise the
// title is cut at its first colon and lowercased, so "Archer: keeps away" becomes "archer". A
// title without a colon is kept whole, and without rules the result is empty.
std::string ScriptTitle(Page& p) {
  const int slot = CScriptedObject::ScriptSlotOfLevel(4);
  CScript* script = slot >= 0 ? p.c.m_scripts[slot] : nullptr;
  if (script == nullptr) return p.T("CHARACTER_SCRIPT_NONE");
  CString title, description;
  if (const CGameRules* rules = Rules()) rules->GetScriptDescription(script->m_cResRef.ToString(), title, description);
  std::string text(title.GetString(), size_t(title.GetLength()));
  const size_t colon = text.find(':');
  if (colon != std::string::npos) text.resize(colon);
  CString lower(text.c_str());
  lower.MakeLowerUtf8();
  return std::string(lower.GetString(), size_t(lower.GetLength()));
}

int32_t PartyReputation() {
  const CMerGame* game = GetGame();
  return game != nullptr ? game->GetReputation() : 0;
}

// The reputation the page shows: the party's, or, before the first area,
// the starting reputation of the last portrait member that resolves.
int32_t ShownReputation() {
  CMerGame* game = GetGame();
  if (game == nullptr) return 0;
  int32_t r = game->GetReputation();
  if (game->GetVisibleArea() != nullptr) return r;
  const CGameRules* rules = Rules();
  // There is no early exit, so a later member overwrites an earlier one's value. If no member
  // resolves, or there are no rules, r stays the party's reputation.
  for (int32_t i = 0; i < 6; ++i) {
    CGameSprite* member = nullptr;
    if (CObjectRegistry::Lookup(game->GetPortraitId(i), member) != CObjectRegistry::kFound || member == nullptr)
      continue;
    if (rules) r = rules->GetStartingReputation(member->m_fileSpec.m_Alignment);
  }
  return r;
}

void CombatLinesAndSaves(Page& p) {
  CGameSprite& c = p.c;
  const CCreatureStats& s = p.s;
  const int32_t b = PageToHitBonus(c);
  // The byte is read as signed, so a stored 0xFF shows as -1 and not as 255.
  const int32_t base = int8_t(c.m_baseStats.U8(CCreatureFileHeader::kTHAC0));
  p.D += Label(0xF00478) + "\n";
  p.D += Fmt("%s: %d\n", Label(0xF00344).c_str(), base);
  ExportTextEntry(p.L, "baseTHAC0", 0xF00344, Fmt("%d", base).c_str(), 0);
  const int32_t T = S16(s, 7);
  // Bonuses are subtracted because a lower figure is better. With T = 12, statistic 84 = 1 and b =
  // 2 the right hand shows 12 - 1 - 2 = 9; with statistic 85 = -3 the left shows 12 - 2 + 3 = 13.
  const int32_t right = T - S16(s, 84) - b;
  if (FightsWithTwoWeapons(c)) {
    const int32_t left = T - b - S16(s, 85);
    p.D += Fmt("%s: %d\n", Label(0xF004BD).c_str(), right);
    ExportTextEntry(p.L, "THAC0Right", 0xF004BD, Fmt("%d", right).c_str(), 0);
    p.D += Fmt("%s: %d\n", Label(0xF004BC).c_str(), left);
    ExportTextEntry(p.L, "THAC0Left", 0xF004BC, Fmt("%d", left).c_str(), 0);
  } else {
    // With one weapon the prose takes a label of its own, but the entry keeps the key and label of
    // the right hand. THAC0Left is not written, so a menu reading it gets nil.
    p.D += Fmt("%s: %d\n", Label(0xF004BB).c_str(), right);
    ExportTextEntry(p.L, "THAC0Right", 0xF004BD, Fmt("%d", right).c_str(), 0);
  }
  // Attacks: 6 to 10 stand for 1/2 to 9/2; haste doubles them unless an
  // equipped opcode-1 effect of mode 3 already sets the rate.
  const int32_t v = S16(s, 8);
  // For v = 7 the plain text is "3/2", from 2 * 7 - 11 = 3. Doubling three halves gives 3, so the
  // hasted branch prints the same numerator without "/2". For v = 2 the texts are "2" and "4".
  const bool hasted = (s.State() & 0x8000) != 0 && !c.EquippedEffects().HasOpcode(1, 3);
  std::string attacks;
  if (hasted)
    attacks = Fmt("%d", v <= 5 ? 2 * v : 2 * v - 11);
  else
    attacks = v <= 5 ? Fmt("%d", v) : Fmt("%d/2", 2 * v - 11);
  p.D += Fmt("%s: %s\n", p.T("NUM_ATTACKS_LABEL").c_str(), attacks.c_str());
  ExportTextEntry(p.L, "numAttacks", 0xF00469, attacks.c_str(), 0);
  p.D += Fmt("%s: %d\n", Label(0xF0044D).c_str(), S16(s, 25));
  ExportTextEntry(p.L, "lore", 0xF0044D, Fmt("%d", S16(s, 25)).c_str(), 0);

  const int32_t r = ShownReputation();
  const CGameRules* rules = Rules();
  const std::string repText =
      Label(uint32_t(rules ? rules->GetReputationText(int16_t(r)) : -1)) + Fmt(" (%d)", r);
  p.D += Label(0xF00483) + ": " + repText + "\n";
  ExportTextEntry(p.L, "reputation", 0xF00483, repText.c_str(), 0);

  ClassSkills(p);

  const std::string script = ScriptTitle(p);
  SetText(p.L, "currentScript", script);
  p.D += Fmt("%s: %s", Label(0xF00331).c_str(), script.c_str()) + "\n \n";
  p.D += Label(0xF004A0) + "\n";

  static const struct {
    const char* key;
    int32_t stat;
    uint32_t label;
  } kSaves[] = {{"saveDeath", 9, 0xF0049C}, {"saveWand", 10, 0xF0049F}, {"savePoly", 11, 0xF0049D},
                {"saveBreath", 12, 0xF0049B}, {"saveSpell", 13, 0xF0049E}};
  const int32_t m = (RL(c).State() & 0x400000) ? -4 : 0;
  std::string S;
  for (int i = 0; i < 5; ++i) {
    // The two forms put the numbers in opposite order. With a file value of 10, a statistic of 10
    // and m = -4, current is 6: the prose shows "6 (-4)", the current value and its change, while
    // the entry shows "10 (6)", the file value and then the current one.
    const int32_t current = S16(s, kSaves[i].stat) + m;
    const int32_t fileValue = c.m_baseStats.U8(CCreatureFileHeader::kSaves + i);
    if (i > 0) S += "\n";
    if (current != fileValue)
      S += Fmt("%s: %d (%+d)", Label(kSaves[i].label).c_str(), current, current - fileValue);
    else
      S += Fmt("%s: %d", Label(kSaves[i].label).c_str(), current);
    ExportTextEntry(p.L, kSaves[i].key, kSaves[i].label, Fmt("%d (%d)", fileValue, current).c_str(), 0);
  }
  SetText(p.L, "savingThrows", S);
  p.D += S + "\n";
}

// Weapon (or style) proficiencies: each listed one gets its entry table, in
// an array that the text entry of the same key then replaces.
void Proficiencies(Page& p, const int32_t* ids, int count, const char* heading, const char* key) {
  const CGameRules* rules = Rules();
  std::string lines;
  lua_newtable(p.L);
  int32_t index = 1;
  for (int i = 0; i < count; ++i) {
    const int32_t v = p.c.GetProficiency(ids[i]);
    if (v < 1 || v > 19) continue;
    const uint32_t name = uint32_t(rules ? rules->GetWeapProfValue(ids[i]) : -1);
    lua_newtable(p.L);
    const CString line = ExportProficiencyEntry(p.L, v, name);
    lua_rawseti(p.L, -2, index++);
    if (!lines.empty()) lines += "\n";
    lines.append(line.GetString(), size_t(line.GetLength()));
  }
  // The array must be stored before the text entry below, which takes over the same key. That
  // entry is written even when nothing was listed, with empty text, whereas the prose gets its
  // heading only if there is a line to follow it.
  lua_setfield(p.L, -2, key);
  if (!lines.empty()) p.D += "\n" + p.T(heading) + "\n" + lines + "\n";
  ExportTextEntry(p.L, key, 0xFFFFFFFF, lines.c_str(), 0);
}

void Abilities(Page& p) {
  const CCreatureStats& s = p.s;
  const int32_t STR = S16(s, 36), STREX = S16(s, 37), DEX = S16(s, 40), CON = S16(s, 41), INT = S16(s, 38),
                CHR = S16(s, 42);
  p.D += "\n" + Label(0xF00326) + "\n";
  lua_newtable(p.L);
  p.n = 1;
  auto row = [&](uint32_t label, int32_t value, bool signedFormat) {
    const std::string text = signedFormat ? SignedLine(label, value) : Fmt("%s: %d", Label(label).c_str(), value);
    p.D += text + "\n";
    p.Entry(label, text);
  };
  // Each strength figure is the sum of two cells in the same column, one looked up by STR and one
  // by STREX: cells of 3 and 2 make a signed row read +5.
  auto str = [&](int col) { return Cell(RuleTable::STRMOD, col, STR) + Cell(RuleTable::STRMODEX, col, STREX); };
  row(0xF004C2, str(0), true);
  row(0xF003A8, str(1), true);
  row(0xF0046B, str(2), false);
  row(0xF004DB, str(3), false);
  row(0xF00336, Cell(RuleTable::DEXMOD, 2, DEX), false);
  row(0xF00458, Cell(RuleTable::DEXMOD, 1, DEX), true);
  row(0xF0047F, Cell(RuleTable::DEXMOD, 0, DEX), true);
  uint8_t first = 0, second = 0;
  p.identity.GetClassPair(first, second);
  int32_t conBonus = 0, minimumRoll = 0;
  // When the class pair holds two different classes the first one is looked up, otherwise the
  // creature's own class number. Without rules conBonus stays 0, which SignedLine prints without a
  // sign.
  if (const CGameRules* rules = Rules())
    rules->GetConstitutionHPBonus(first != second ? first : p.identity.m_Class, uint8_t(CON & 0xFF), conBonus,
                                  minimumRoll);
  row(0xF003FC, conBonus, true);
  if (p.identity.IsClass(1, 1)) {
    // The eight rows above used indexes 1 to 8, so these two take 9 and 10 and p.n resumes at 11.
    // Adding or removing a row above means changing all three numbers, or entries are overwritten
    // or a gap appears. Neither line goes into the prose.
    ExportArrayEntry(p.L, 9, 0xFFFFFFFF,
                     Fmt("%s: %d", Label(0xF0052F).c_str(), Cell(RuleTable::INTMOD, 1, INT)).c_str(), 0);
    ExportArrayEntry(p.L, 10, 0xFFFFFFFF,
                     Fmt("%s: %d", Label(0xF00530).c_str(), Cell(RuleTable::INTMOD, 2, INT)).c_str(), 0);
    p.n = 11;
  }
  if (p.identity.IsClass(1, 1) || p.identity.IsClass(5, 1)) {
    const std::string text = Fmt("%s: %d%%", Label(0xF0043E).c_str(), Cell(RuleTable::INTMOD, 0, INT));
    p.D += text + "\n";
    p.Entry(0xF0043E, text);
  }
  // Both tables are indexed from 0 by column, so a CHR of 16 reads column 15. The reputation here
  // is the party's own, which can differ from the one shown in the combat lines before the first
  // area is visible.
  row(0xF00480, Cell(RuleTable::RModCHR, CHR - 1, 0) + Cell(RuleTable::RModRep, PartyReputation() - 1, 0), true);
  const CGameRules* rules = Rules();
  const uint8_t kDivine[] = {3, 11, 21, 12, 6};
  bool divine = false;
  for (uint8_t k : kDivine) divine = divine || p.identity.IsClass(k, 1);
  if (divine && rules != nullptr) {
    int32_t w = 0;
    rules->GetMaxDivineSpells(p.identity, s, 1, w);
    if (w > 0) {
      p.D += "\n" + Label(0xF00475) + "\n";
      p.Entry(0xF00475, Label(0xF00475));
      // Stops at the first level without a bonus: amounts of 2, 1 and 0 for levels 1 to 3 give two
      // lines, and higher levels are not asked for. w is cleared before each request so that an
      // old amount cannot keep the loop going. The level is passed on through the SPELLLEVEL
      // token, as Label receives only the text's number, so the token must be set first.
      for (int32_t level = 1; level <= 7 && w > 0;) {
        if (CTalkTable* talk = ApplicationTalkTable()) talk->m_tokens.SetAt("SPELLLEVEL", Fmt("%d", level).c_str());
        p.Entry(0xF00476, Fmt("%s: +%d", Label(0xF00476).c_str(), w));
        p.D += Fmt("%s: %+d", Label(0xF00476).c_str(), w) + "\n";
        ++level;
        w = 0;
        rules->GetMaxDivineSpells(p.identity, s, level, w);
      }
    }
  }
  lua_setfield(p.L, -2, "ability");
}

void Resistances(Page& p) {
  p.D += "\n" + Label(0xF00485) + "\n";
  static const int16_t kStats[] = {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 73, 74};
  std::string R;
  for (int16_t id : kStats) {
    const int32_t v = S16(p.s, id);
    if (v != 0) R += Fmt("%s: %d", Label(uint32_t(GetResistanceLabelStrref(id))).c_str(), v) + "\n";
  }
  if (R.empty()) R = Label(0xF00486) + "\n";
  // The prose takes the text with its final line break, and only the copy for the table is trimmed
  // afterwards. The cast to unsigned char is needed because isspace is undefined for negative
  // values, which bytes of UTF-8 text can be.
  p.D += R;
  size_t e = R.size();
  while (e > 0 && std::isspace(static_cast<unsigned char>(R[e - 1]))) --e;
  R.resize(e);
  SetText(p.L, "resistances", R);
}

}  // namespace

std::string TranslateLabel(lua_State* L, const char* key, std::string& error) {
  // The lookup of t happens inside the protected function too, so a missing t is caught just like
  // one that fails. Either outcome leaves exactly one value, the text or the error, which the
  // single pop removes.
  lua_pushcfunction(L, CallTranslation);
  lua_pushstring(L, key);
  std::string out;
  if (lua_pcall(L, 1, 1, 0) == LUA_OK) {
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    out.assign(s, n);
  } else if (error.empty()) {
    const char* message = lua_tostring(L, -1);
    error = message != nullptr ? message : "t: an error that is not a text";
  }
  lua_pop(L, 1);
  return out;
}

bool FightsWithTwoWeapons(CGameSprite& c) {
  CItemInstance* off = SlotItem(c, 9);
  CItemInstance* weapon = SelectedItem(c);
  if (off == nullptr || off->GetItemType() == 12) return false;
  if (off->GetAbility(c.m_selectedWeaponAbility) == nullptr) return false;
  return weapon != nullptr && (weapon->GetItemFlags() & 0x2000) == 0;
}

int32_t PageToHitBonus(CGameSprite& c) {
  const uint32_t live = RL(c).State();
  // State 0x12 with a melee ability and a statistic 151 of 1 gives 2 + 4 + 1 = 7; with a ranged
  // ability it gives 3. The combat lines subtract this sum for both hands.
  int32_t b = (live & 0x2) ? 2 : 0;
  if (live & 0x10) {
    CItemInstance* weapon = SelectedItem(c);
    const uint8_t* ability = weapon != nullptr ? weapon->GetAbility(c.m_selectedWeaponAbility) : nullptr;
    const uint8_t type = ability != nullptr ? AbilityType(ability) : 1;
    if (type != 2) b += 4;
  }
  return b + S16(RL(c), 151);
}

void ExportProficiencies(lua_State* L, CGameSprite& creature, std::string& error) {
  Page p(L, creature, error);
  if (p.s.State() & 0x800) p.D += Label(0xF003AB) + "\n";
  // Must run before the new table is pushed, because it writes into the character entry, which has
  // to be on top of the stack at this point.
  const CString levels = ExportClassLevels(L, creature);
  p.D.append(levels.GetString(), size_t(levels.GetLength()));
  p.D += "\n";
  lua_newtable(L);
  // The copy is consumed by lua_setfield, which leaves the page's table on top for the steps that
  // follow while the entry already refers to it.
  lua_pushvalue(L, -1);
  lua_setfield(L, -3, "proficiencies");
  CombatLinesAndSaves(p);

  static const int32_t kWeapons[] = {89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99, 100,
                                     101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 115};
  static const int32_t kStyles[] = {111, 112, 113, 114};
  Proficiencies(p, kWeapons, int(std::size(kWeapons)), "PROFICIENCIES_LABEL", "weapons");
  Proficiencies(p, kStyles, int(std::size(kStyles)), "FIGHTING_STYLES_LABEL", "fightingstyles");

  static const struct {
    const char* key;
    int32_t stat;
    uint32_t label;
  } kArmour[] = {{"crushingACMod", 3, 0xF00327}, {"missileACMod", 4, 0xF00328}, {"piercingACMod", 5, 0xF00329},
                 {"slashingACMod", 6, 0xF0032A}};
  // The first pass only decides whether the heading is needed. Modifiers of 0 get neither a line
  // nor an entry, so their keys stay nil.
  bool anyArmour = false;
  for (const auto& a : kArmour) anyArmour = anyArmour || S16(p.s, a.stat) != 0;
  if (anyArmour) {
    p.D += "\n" + Label(0xF00337) + "\n";
    for (const auto& a : kArmour) {
      const int32_t v = S16(p.s, a.stat);
      if (v == 0) continue;
      p.D += Fmt("%s: %+d", Label(a.label).c_str(), v) + "\n";
      ExportTextEntry(L, a.key, a.label, Fmt("%+d", v).c_str(), 0);
    }
  }
  Abilities(p);
  Resistances(p);

  int32_t level = 0;
  const int32_t style = creature.GetWeaponStyle(level);
  if (style > 0) {
    const CString bonus = BuildWeaponStyleBonusText(style, level);
    SetText(L, "weaponStyleBonus", std::string(bonus.GetString(), size_t(bonus.GetLength())));
    p.D += "\n" + Label(0xF004D5) + "\n" + std::string(bonus.GetString(), size_t(bonus.GetLength()));
  } else {
    lua_pushnil(L);
    lua_setfield(L, -2, "weaponStyleBonus");
  }
  // Stored only now because every step above may still add to the prose. The pop then removes the
  // page's table and leaves the character entry on top.
  SetText(L, "details", p.D);
  lua_pop(L, 1);
}

}  // namespace vortan
