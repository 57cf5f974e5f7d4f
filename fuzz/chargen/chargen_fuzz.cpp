// Fuzz target: character generation driven by random sequences of its bound methods with random numbers, over rule tables whose kit cells come from the input.
#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../FuzzReader.h"
#include "../bindings/HeadlessApp.h"
#include "creature/GameSprite.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/tables/CGameRules.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenStandIns.h"

namespace {

// Drives the character creation screen with a sequence of calls decoded from the input. Start-up
// runs once and attaches a base creature, a kit table and an ability table, which later inputs
// share along with the application and its Lua state. An input first supplies the kit list's
// cells, then the engine state, then a number and an operation for each call. After every call the
// current step must lie within 0 to 29. The creature and the listed screen fields are cleared at
// the end, because the next input meets the same screen object.
CVortanKestra* g_app = nullptr;
// CHARBASE is attached to this buffer's address once at start-up, so it lives at file scope and is
// not resized afterwards.
std::vector<uint8_t> g_base;

using Input = vortan::fuzz::Reader;

// A number of every kind the menus could hand over: small, negative, huge,
// NaN and the infinities (converted as the bindings convert them).
int32_t NextNumber(Input& in) {
  double d = 0;
  switch (in.U8() % 8) {
    case 0: d = std::numeric_limits<double>::quiet_NaN(); break;
    case 1: d = HUGE_VAL; break;
    case 2: d = -HUGE_VAL; break;
    // A signed byte times 2^0 to 2^39, so the value can pass 32 bits: 3 times 2^33 keeps only zero
    // bits after narrowing.
    case 3: d = std::ldexp(double(int8_t(in.U8())), in.U8() % 40); break;
    // Just at or below the smallest 32-bit integer. With a 64-bit lua_Integer, -2147483649 narrows
    // to 2147483647, so the sign flips.
    case 4: d = -2147483648.0 - double(in.U8()); break;
    // Remainders 5, 6 and 7 all land here and give -4 to 35, which favours plausible list indices
    // and those just outside a list.
    default: d = double(int(in.U8() % 40) - 4); break;
  }
  // The binding module's conversion (lua_Integer, then 32 bits).
  lua_State* L = luaL_newstate();
  // A throwaway state does the conversion, so the program's own Lua stack is untouched.
  lua_pushnumber(L, d);
  const int32_t v = int32_t(lua_tointeger(L, -1));
  lua_close(L);
  return v;
}

// The base creature: a header, the item slot table, no lists.
std::vector<uint8_t> BaseCreature() {
  std::vector<uint8_t> b(0x2D4 + 80, 0);
  std::memcpy(b.data(), "CRE V1.0", 8);
  // Writes the low byte first: 0x2D4 at 0x2B8 becomes D4 02 00 00.
  auto u32 = [&](size_t o, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[o + i] = uint8_t(v >> (8 * i));
  };
  u32(0x008, 0xFFFFFFFF);
  u32(0x00C, 0xFFFFFFFF);
  b[0x024] = b[0x026] = 10;
  u32(0x028, 0x6000);
  b[0x033] = 1;
  for (size_t o = 0x238; o < 0x23F; ++o) b[o] = o == 0x239 ? 0 : 10;
  const uint8_t identity[16] = {2, 1, 1, 2, 0, 1, 0, 0, 0, 0, 0, 0x11, 0, 0, 0, 0};
  std::memcpy(&b[0x270], identity, 16);
  // Points at the slot table, which follows the 0x2D4-byte header directly; the two must change
  // together.
  u32(0x2B8, 0x2D4);
  // Fills all 40 words with 0xFFFF, so the last two have to be set after this loop. Word 38 then
  // holds 0x03E8, which is 1000, and word 39 holds 0.
  for (int w = 0; w < 40; ++w) b[0x2D4 + 2 * w] = b[0x2D4 + 2 * w + 1] = 0xFF;
  b[0x2D4 + 76] = 0xE8, b[0x2D4 + 77] = 0x03;  // the fist
  b[0x2D4 + 78] = b[0x2D4 + 79] = 0;
  return b;
}

// Makes one table cell of 1 to 12 characters. Spaces, control characters and bytes from 127 up
// become 'x', so a cell is never empty and never splits into two, and the rows keep their column
// count.
std::string Cell(Input& in) {
  std::string s;
  const size_t n = 1 + in.U8() % 12;
  for (size_t i = 0; i < n; ++i) {
    const char ch = char(in.U8());
    s += (ch > ' ' && ch < 127) ? ch : 'x';
  }
  return s;
}

void LoadTables(CGameRules& rules, Input& in) {
  rules.Table(RuleTable::RACETEXT).LoadText("2DA V1.0\n-1\n NAME DESCSTR ID\nHUMAN 1 2 1\nELF 3 -1 2\n");
  rules.Table(RuleTable::CLASTEXT).LoadText(
      "2DA V1.0\n0\n MIXED DESCSTR CLASSID KITID FALLEN\nMAGE 1 2 1 16384 0\nFIGHTER 3 4 2 16384 0\n"
      "RANGER 5 6 12 16384 0\nCLERIC 7 8 3 16384 0\nTHIEF 9 9 4 16384 0\n");
  rules.Table(RuleTable::CLSRCREQ).LoadText("2DA V1.0\n1\n HUMAN\n");
  // There are no rows, so a lookup falls to the default cell, KITANY, the kit table attached at
  // start-up.
  rules.Table(RuleTable::KitTable).LoadText("2DA V1.0\nKITANY\n HUMAN\n");
  rules.Table(RuleTable::Alignmnt).LoadText("2DA V1.0\n1\n L_G\n");
  rules.Table(RuleTable::DualClas).LoadText("2DA V1.0\n1\n FIGHTER\n");
  rules.Table(RuleTable::XPLevel).LoadText("2DA V1.0\n0\n 1 2 3\nFIGHTER 0 2000 4000\nMAGE 0 2500 5000\n");
  // The FI cells match the ending of LUFI, the ability resource attached at start-up.
  rules.Table(RuleTable::LUAbbr).LoadText("2DA V1.0\n*\n ABBREV\nMAGE FI\nFIGHTER FI\nRANGER *\n");
  rules.Table(RuleTable::HateRace).LoadText("2DA V1.0\n0\n NAME ID DESC\nORC 1 140 2\n");
  rules.Table(RuleTable::AbRaceRq).LoadText(
      "2DA V1.0\n0\n MIN_STR MAX_STR MIN_DEX MAX_DEX MIN_CON MAX_CON MIN_INT MAX_INT MIN_WIS MAX_WIS MIN_CHR MAX_CHR\n"
      "HUMAN 3 18 3 18 3 18 3 18 3 18 3 18\n");
  // The kit list's cells come from the input.
  std::string kits = "2DA V1.0\n" + Cell(in) + "\n A B C D E F G H KITIDS\n";
  // Nine cells a row match the nine headings. With the default cell that makes 28 cells of 2 to 13
  // input bytes each, so 56 to 364 bytes go before the first call is chosen.
  for (int row = 0; row < 3; ++row) {
    kits += std::to_string(row);
    for (int col = 0; col < 9; ++col) kits += " " + Cell(in);
    kits += "\n";
  }
  rules.Table(RuleTable::KitList).LoadText(kits);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_app = vortan::fuzzing::StartHeadlessApplication("/tmp/vortan-chargen-fuzz-XXXXXX");
  g_base = BaseCreature();
  CResource* r = dimmFindResource(CResRef("CHARBASE"), 1009, true);
  dimmAttachData(r, g_base.data(), uint32_t(g_base.size()), false, true);
  CResource* kit = dimmFindResource(CResRef("KITANY"), 1012, true);
  static const char kKitTable[] = "2DA V1.0\n0\n K\nA 0\nB 1\nC 2\nD 7\n";
  // The size leaves out the string's closing zero byte, which is not part of the table text.
  dimmAttachData(kit, reinterpret_cast<uint8_t*>(const_cast<char*>(kKitTable)), uint32_t(sizeof kKitTable - 1), false,
                 true);
  // An ability table whose rows need, exclude and bar one another.
  CResource* abilities = dimmFindResource(CResRef("LUFI"), 1012, true);
  // Columns G and H refer to other rows by their B cell: row 2 names SPA in G, row 3 names SPB in
  // H, and row 4 names SPC in G and SPA in H.
  static const char kAbilities[] =
      "2DA V1.0\n*\n A B C D E F G H I\n1 GA_SPA SPA 1 99 3 0 * * *\n2 AP_SPB SPB 5 40 1 0 SPA * ALL_GOOD\n"
      "3 XX_SPC SPC 0 255 2 0 * SPB ALL_EVIL\n4 GA_SPD SPD 1 2 1 0 SPC SPA *\n";
  dimmAttachData(abilities, reinterpret_cast<uint8_t*>(const_cast<char*>(kAbilities)),
                 uint32_t(sizeof kAbilities - 1), false, true);
  lua_State* L = vortan::LuaState();
  luaL_dostring(L, "chargen = { ability = {{}, {}, {}, {}, {}, {}} } portraits = {{'P1', 1}, {'P2', 2}}");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CScreenCreateChar* s = g_app->m_pCreateChar;
  CMerGame* game = vortan::GetScreenBaseLinks().game;
  if (s == nullptr || game == nullptr) return 0;
  Input in{data, size};
  LoadTables(game->m_rules, in);
  // The tables are loaded before this, so the reset already runs with this input's kit list. The
  // state byte gives 1 to 7.
  if (!s->ResetToCharBase(0, 1 + in.U8() % 7)) __builtin_trap();
  for (int calls = 0; calls < 64 && in.at < in.size; ++calls) {
    // The number is read before the operation byte, even for calls that ignore it. Changing this
    // order, or the modulus below, gives saved inputs another meaning.
    const int32_t n = NextNumber(in);
    const bool plus = (n & 1) != 0;
    switch (in.U8() % 46) {
      case 0: s->OnMenuButtonClick(); break;
      case 1: s->OnDoneButtonClick(); break;
      case 2: s->OnCancelButtonClick(); break;
      case 3: s->OnMainBackButtonClick(); break;
      case 4: s->OnMainCancelButtonClick(); break;
      case 5: s->OnGenderSelectButtonClick(n); break;
      case 6: s->OnRaceSelectButtonClick(n); break;
      case 7: s->OnClassSelectButtonClick(n); break;
      case 8: s->OnKitSelectButtonClick(n); break;
      case 9: s->OnAlignmentSelectButtonClick(n); break;
      case 10: s->OnRacialEnemySelectButtonClick(n); break;
      case 11: s->OnAbilityReRollButtonClick(); break;
      case 12: s->OnAbilityStoreButtonClick(); break;
      case 13: s->OnAbilityRecallButtonClick(); break;
      case 14: s->OnAbilityPlusMinusButtonClick(n, (in.U8() & 1) != 0); break;
      case 15: s->SetAbilityHelpInfo(n); break;
      case 16: s->ShowPortraitPanel(); break;
      case 17: s->IsDoneButtonClickable(); break;
      case 18: s->m_nEngineState = n; break;  // SetEngineState
      case 19: s->m_nSpriteId = (in.U8() & 1) != 0 ? n : s->m_nSpriteId; break;  // SetSpriteId
      case 20: s->OnAdvancedButtonClick(); break;
      case 21: s->UpdateLogic(); break;
      case 22: s->OnCheatyMcCheaterson(); break;
      case 23: s->IsMainBackButtonClickable(); break;
      // The skill and spell steps, with list indices from the input.
      case 24: s->OnThiefSkillPlusMinusButtonClick(n, plus); break;
      case 25: s->OnProficiencyPlusMinusButtonClick(n, plus); break;
      case 26: s->OnLearnMageSpellButtonClick(n); break;
      // The direction follows the index's parity: 3 goes with +1, 4 with -1, and -1, being odd,
      // with +1.
      case 27: s->OnMemorizeMageSpellButtonClick(n, plus ? 1 : -1); break;
      case 28: s->OnMemorizePriestSpellButtonClick(n, plus ? 1 : -1); break;
      case 29: s->IsThiefSkillPlusMinusButtonClickable(); break;
      case 30: s->HasMoreMageLevels(); break;
      case 31: s->m_nCurrentSpellLevel = uint8_t(n); break;
      case 32:
        // The helpers take a reference, so the step is skipped when there is no creature.
        if (CGameSprite* c = s->Creature()) {
          s->BuildSpellCatalogues(*c);
          s->BuildSpellChoiceList(*c);
        }
        break;
      // The high-level abilities, the portrait and the voice, with list
      // indices from the input.
      case 33: s->OnHLAButtonClick(n, plus ? 1 : -1); break;
      case 34: s->OnHighLevelAbilitiesButtonClick(); break;
      case 35:
        // One number is split in two: 200 gives a count of 8 and a level of 3, while -1 gives 63
        // and 255.
        s->m_nHLACount = n & 63;
        s->m_nHLALevel = uint8_t(n >> 6);
        break;
      case 36: s->OnSoundItemSelect(n); break;
      case 37: s->OnPlayButtonClick(); break;
      case 38: plus ? s->IncCurrentPortrait(0) : s->DecCurrentPortrait(0); break;
      case 39: s->GetCurrentPortrait(0, plus ? 'L' : 'M'); break;
      case 40: s->BuildSoundList(); break;
      // The position is not limited to the portrait list, so cases 38 and 39 can start from
      // outside it.
      case 41: s->m_posCurrentPortrait = n; break;
      case 42:
        if (CGameSprite* c = s->Creature()) plus ? s->ApplyChosenHLAs(*c) : s->ApplyVoice(*c);
        break;
      // A level up from experience of the input, then its texts, and its
      // cancel or commit.
      case 44:
        if (CGameSprite* c = s->Creature()) {
          // The product wraps at 32 bits. 35 gives 3395, between the fighter's 2000 and 4000 in
          // XPLevel; -1 gives 4294967199. It is stored first so that PrepareLevelUp meets the new
          // experience.
          c->m_baseStats.SetU32(CCreatureFileHeader::kXP, uint32_t(n) * 97u);
          s->m_nCurrentStep = 28;
          s->PrepareLevelUp(*c);
          s->UpdateSkillTables(*c);
        }
        break;
      case 45:
        // Can come without a case 44 before it, so cancel and commit also run with no level up
        // prepared.
        if (CGameSprite* c = s->Creature()) plus ? s->CancelLevelUp(*c) : s->CommitLevelUp(*c);
        break;
      // Case 43 is absent from the list, so that value alone arrives here.
      default:
        if (CGameSprite* c = s->Creature()) {
          s->RecomputeSkillPoints(*c);
          s->UpdateSkillTables(*c);
          s->UpdateInformationText(*c);
        }
        break;
    }
    if (s->m_nCurrentStep < 0 || s->m_nCurrentStep > 29) __builtin_trap();
  }
  // The creature goes again, so that each input starts alike.
  if (CGameSprite* c = s->Creature())
    if (game->GetPortraitSlot(c->m_id) < 0 && CObjectRegistry::Remove(c->m_id) == CObjectRegistry::kFound) delete c;
  s->m_nSpriteId = -1;
  s->m_nCurrentStep = 0;
  // Tables, backup, texts and sound list are dropped too; left in place, they would make a result
  // depend on earlier inputs and not on this one alone.
  s->m_pHLATable.reset();
  s->m_nChosenHLACount = 0;
  s->m_pLevelUpBackup.reset();
  s->m_pLevelUpText.reset();
  s->m_pSoundList.reset();
  s->m_nSoundIndex = -1;
  return 0;
}
