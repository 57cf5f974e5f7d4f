// Character generation's import and export: character files, a save's party, pre-rolled characters, the import codes and experience caps, and the export step.
#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/PreviousGame.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/GameRulesSeam.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenStandIns.h"
#include "screens/frontend/chargen/Chargen_local.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/frontend/party/ScreenCreateParty.h"
#include "screens/frontend/saves/ScreenLoad.h"
#include "screens/frontend/start/ScreenStart.h"
#include "framework/core/CTalkTable.h"
#include "framework/resources/CResource.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"

using namespace vortan::chargen;

namespace {

// The six former-class marks together: 0x08, 0x10, 0x20, 0x40, 0x80 and 0x100 add up to 0x1F8. The
// rows in FixImportedDualClassFlags use the same six, so a mark added there has to be added here
// too.
constexpr uint32_t kFormerClassMarks = 0x1F8;
// An older import whose former class is 1 loses its kit when the kit word has a bit in this mask.
constexpr uint32_t kKitSpecialistBits = 0x3FC0;
constexpr int32_t kClearedProficiencies = 32;

// The base classes a class is made of (0 ends the list); none outside
// 1..21.
struct Components {
  // A class of three parts fills the array and leaves no closing 0, so a reader must stop at three
  // as well as at 0.
  uint8_t cls[3];
};
// Class 10 gives {2, 1, 4} and class 5 gives itself, {5, 0, 0}. Class 0 or 22 gives no parts at
// all, which ClassifyImport checks for before it divides by their number.
Components ComponentsOf(uint8_t cls) {
  switch (cls) {
    case 7: return {{2, 1, 0}};
    case 8: return {{2, 3, 0}};
    case 9: return {{2, 4, 0}};
    case 10: return {{2, 1, 4}};
    case 13: return {{1, 4, 0}};
    case 14: return {{3, 1, 0}};
    case 15: return {{3, 4, 0}};
    case 16: return {{2, 11, 0}};
    case 17: return {{2, 1, 3}};
    case 18: return {{3, 12, 0}};
    default:
      if (cls >= 1 && cls <= 21) return {{cls, 0, 0}};
      return {{0, 0, 0}};
  }
}

// Answers 0 when there are no rules or the level is negative; without the test a negative level
// would turn into a huge unsigned one.
uint32_t XPForLevel(uint8_t cls, int32_t level) {
  const CGameRules* rules = Rules();
  return rules != nullptr && level >= 0 ? rules->GetXPForLevel(cls, uint32_t(level)) : 0;
}

// True only for two different, non-zero classes. Both outputs are written whatever the answer, and
// ImportCharacter takes the second as the new class.
bool IsDual(const CGameSprite& c, uint8_t& first, uint8_t& second) {
  c.m_liveTypeAI.GetClassPair(first, second);
  return first != 0 && second != 0 && first != second;
}

// The experience the level a dual-classed character left its former class
// at needed; 0 for any other character.
uint32_t FormerClassExperience(const CGameSprite& c) {
  uint8_t first = 0, second = 0;
  if (!IsDual(c, first, second)) return 0;
  return c.GetLiveStats().GetClassExperience(c.m_liveTypeAI.m_Class, second, first, second);
}

uint32_t Experience(const CGameSprite& c) { return c.GetLiveStats().m_nXP; }

// Experience is kept both in the file header and in the live statistics. Experience() reads only
// the live copy, so the two are written together.
void SetExperience(CGameSprite& c, uint32_t xp) {
  c.m_baseStats.SetU32(CCreatureFileHeader::kXP, xp);
  c.GetLiveStats().m_nXP = xp;
}

bool ExpansionSet() { return vortan::GetExpansionFlag(Game()) != 0; }

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  // Text of nothing but white space ends here; substr would throw if it were given npos as its
  // start.
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Entry i of a list; false (nothing done) for an index outside it.
bool ListEntry(const CStringList* list, int32_t index, CString& out) {
  // On every false answer the output keeps the value it had.
  if (list == nullptr || index < 0) return false;
  int32_t i = 0;
  for (POSITION pos = list->GetHeadPosition(); pos != nullptr; ++i) {
    const CString& name = list->GetNext(pos);
    if (i == index) {
      out = name;
      return true;
    }
  }
  return false;
}

// A missing list counts as empty, so callers can check a row without testing the pointer first.
int32_t ListCount(const CStringList* list) {
  int32_t n = 0;
  if (list != nullptr)
    for (POSITION pos = list->GetHeadPosition(); pos != nullptr; ++n) list->GetNext(pos);
  return n;
}

void SetLuaString(const char* name, const char* value) {
  if (lua_State* L = vortan::LuaState()) {
    // lua_setglobal pops the value pushed here, so the Lua stack is left as it was found.
    lua_pushstring(L, value);
    lua_setglobal(L, name);
  }
}

}  // namespace

// Answers 0x10 when the character's experience fits the start experience and 0x11 when it goes
// past it. CappedImportExperience turns the code into the limit it applies. The stored experience
// is not changed here.
uint8_t CScreenCreateChar::ClassifyImport(const CGameSprite& c) {
  const uint32_t startXp = vortan::GetStartExperience().xp;
  const uint8_t cls = c.m_liveTypeAI.m_Class;
  const CCreatureStats& stats = c.GetLiveStats();
  const uint32_t xp = Experience(c);
  uint8_t first = 0, second = 0;
  if (IsDual(c, first, second)) {
    const int32_t l1 = stats.GetClassLevel(cls, first), l2 = stats.GetClassLevel(cls, second);
    // The sums are 64-bit, so two large 32-bit experience values cannot wrap round and seem to
    // fit.
    const uint64_t left = XPForLevel(second, l2);
    const uint64_t e = stats.GetClassExperience(cls, first, first, second);
    if (left + e <= startXp) return 0x10;
    // Experience that is too high still passes when the levels themselves fit and the first class
    // already has more than its next level needs. With a start of 5000, left 2000, e 4500 and
    // thresholds of 2500 and 4000 for the first class: 6500 is too much, but 4500 fits and 4000 is
    // below 4500, so the answer is 0x10.
    if (left + XPForLevel(first, l1) <= startXp && XPForLevel(first, l1 + 1) < e) return 0x10;
    return 0x11;
  }
  if (xp <= startXp) return 0x10;
  const Components parts = ComponentsOf(cls);
  int32_t count = 0;
  while (count < 3 && parts.cls[count] != 0) ++count;
  // A class made of no base class cannot share its experience out: it is
  // treated as one that went past the start.
  if (count == 0) return 0x11;
  // Experience is shared equally among the parts. Say the start is 5000 and class 7 has 9000, a
  // share of 4500. If its present levels need 2000 and 2500, the sum of 4500 fits; if one next
  // level needs 4000, that class is behind its share, and the answer is 0x10.
  const uint32_t share = xp / uint32_t(count);
  uint64_t sum = 0;
  bool behind = false;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t level = stats.GetClassLevel(cls, parts.cls[i]);
    sum += XPForLevel(parts.cls[i], level);
    if (XPForLevel(parts.cls[i], level + 1) < share) behind = true;
  }
  // Both conditions are needed: the present levels must fit the start, and at least one class must
  // have the experience for a higher level than it holds.
  return sum <= startXp && behind ? 0x10 : 0x11;
}

// The version picks the rule: below 0x20 ClassifyImport decides, 0x20 is measured against mpXpCap,
// and anything newer is 0x21. The resume step is written only when a 0x20 character is over that
// cap; otherwise the caller's value stands.
uint8_t CScreenCreateChar::ImportCodeFor(const CGameSprite& c, uint8_t version, int32_t& resumeStep) {
  if (version < 0x20) return ClassifyImport(c);
  if (version == 0x20) {
    // One operand is widened before the addition, so the total of both classes is compared without
    // wrapping.
    const uint64_t xp = uint64_t(Experience(c)) + FormerClassExperience(c);
    if (xp > vortan::GetStartExperience().mpXpCap) {
      resumeStep = 15;
      return 0x21;
    }
    return 0x20;
  }
  return 0x21;
}

// Works in signed 64-bit numbers because a cap less the former class's experience can fall below
// zero. Only the new experience is returned; the caller stores it.
uint32_t CScreenCreateChar::CappedImportExperience(const CGameSprite& c, uint8_t code) {
  const vortan::StartExperience& s = vortan::GetStartExperience();
  const int64_t experience = Experience(c);
  int64_t other = FormerClassExperience(c);
  int64_t xp = experience;
  if (code == 0x10 || code == 0x11) {
    const int64_t cap = code == 0x10 ? s.xp : s.xpCap;
    // The former class uses up the cap first and the current experience gets what remains. With a
    // cap of 5000, 2000 in the former class and 4000 now, the result is 3000; with 6000 in the
    // former class it is 0.
    other = std::min(other, cap);
    xp = std::min(experience, cap - other);
  } else if (code == 0x20) {
    other = std::min<int64_t>(other, s.mpXpCap);
    xp = std::min<int64_t>(experience, int64_t(s.xpCap) - other);
    // The floor lifts a weak character to the start experience, counting the former class while
    // that is below it. With a start of 5000, 3000 in the former class and 1000 now, the floor is
    // 2000 and the total becomes 5000. The floor is applied after the cap, so it wins when the two
    // conflict.
    const int64_t floor = other < int64_t(s.xp) ? int64_t(s.xp) - other : int64_t(s.xp);
    xp = std::max(xp, floor);
  } else {
    // For 0x21 the former class is not counted: the experience is cut to mpXpCap, then raised to
    // at least the start experience.
    xp = std::max<int64_t>(std::min<int64_t>(experience, s.mpXpCap), s.xp);
  }
  return uint32_t(std::clamp<int64_t>(xp, 0, UINT32_MAX));
}

// Turns a marked two-class character back into a single class and removes the marks. Class 7 with
// mark 0x10 becomes class 1, with mark 0x08 class 2; if both are set the first mark wins. A
// character with no marks is left untouched.
void CScreenCreateChar::FixImportedDualClassFlags(CGameSprite& c) {
  const uint32_t flags = c.m_baseStats.U32(CCreatureFileHeader::kFlags);
  if ((flags & kFormerClassMarks) == 0) return;
  // Each two-class class and the marks of its two classes: the first mark
  // names the class it reverts to, the second the other.
  struct Row {
    uint8_t cls, a;
    uint32_t aMark;
    uint8_t b;
    uint32_t bMark;
  };
  static constexpr Row kRows[] = {
      {7, 1, 0x10, 2, 0x08},  {8, 3, 0x20, 2, 0x08},   {9, 4, 0x40, 2, 0x08},   {13, 4, 0x40, 1, 0x10},
      {14, 3, 0x20, 1, 0x10}, {15, 4, 0x40, 3, 0x20},  {16, 11, 0x80, 2, 0x08}, {18, 12, 0x100, 3, 0x20},
  };
  // A reference, so assigning to it in the loop changes the creature's own class.
  uint8_t& cls = c.m_liveTypeAI.m_Class;
  for (const Row& row : kRows) {
    if (row.cls != cls) continue;
    // A mark of neither class says nothing about the class left: the
    // character keeps its class and only loses the marks.
    if (flags & row.aMark)
      cls = row.a;
    else if (flags & row.bMark)
      cls = row.b;
    break;
  }
  SyncIdentity(c);
  // The marks are cleared in the file header and in the live flags alike; CommitDualClass sets
  // both, and one left over would still name a former class.
  c.m_baseStats.SetU32(CCreatureFileHeader::kFlags, flags & ~kFormerClassMarks);
  c.m_dwFlags &= ~kFormerClassMarks;
}

// Makes a file name of the typed text: trimmed, cut to eight characters, with awkward characters
// replaced, so "  my:file  " becomes "my_file". Empty or blank text stays empty, and
// FinishExportStep then writes nothing.
std::string CScreenCreateChar::SanitizeExportName(const std::string& text) {
  std::string name = Trim(text).substr(0, 8);
  for (char& ch : name)
    if (std::string_view(".?:<>|*/\\\"").find(ch) != std::string_view::npos) ch = '_';
  // The comparison uses a lowered copy so that the name keeps its own case. These three are
  // reserved device names on Windows, so "CON" becomes "CON_".
  std::string lower = name;
  // The cast matters: tolower is undefined for a negative char other than EOF, which a letter
  // outside ASCII can be.
  for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  if (lower == "aux" || lower == "con" || lower == "prn") name += '_';
  return name;
}

// Loads one character as the screen's creature, limits its experience and sets the step to go on
// from. m_nImportState must be set beforehand, since 2 takes the name from the opened save's party
// and any other value from a character file. The old sprite is released first, so after a false
// answer the caller has no creature until it makes another.
bool CScreenCreateChar::ImportCharacter(const CString& name) {
  Record("ImportCharacter", name.GetString());
  ReleaseSprite();
  m_bFormerClassRegained = 0;
  CMerGame* game = Game();
  if (game == nullptr) return false;
  int32_t id = -1;
  if (m_nImportState == 2) {
    // If no save is open the id stays -1 and the import fails below, whatever this version says.
    m_nImportVersion = 0x20;
    if (m_pGameImport) {
      m_nImportVersion = m_pGameImport->m_nVersion;
      id = m_pGameImport->CreatePartyMemberByName(name);
    }
  } else {
    uint8_t version = 0;
    // The clamp keeps a slot of -1, which ReleaseCharacterSlot leaves behind, from becoming 255 in
    // the cast.
    id = game->ImportCharacter(name, &version, uint8_t(std::clamp(m_nCharacterSlot, 0, 255)));
    m_nImportVersion = version;
  }
  // The file reader answers 0 for a file it refused, the party reader -1.
  CGameSprite* pc = id > 0 ? vortan::ResolveCreature(id) : nullptr;
  if (pc == nullptr) {
    vortan::LogWarn("Character generation: could not import \"%s\"", name.GetString());
    return false;
  }
  m_nSpriteId = id;
  if (game != nullptr) {
    game->m_nCharGenCreature = id;
    game->m_bCharGenActive = 1;
  }
  CGameSprite& c = *pc;

  const bool expansion = ExpansionSet();
  // Versions below 0x12, and 0x20 with the expansion flag set, resume at step 9, the others at 15.
  // ImportCodeFor may still change 9 to 15 for a 0x20 character over the cap.
  int32_t resume = (m_nImportVersion < 0x12 || (m_nImportVersion == 0x20 && expansion)) ? 9 : 15;
  // The code has to be worked out before the experience is cut: it is judged on what the character
  // brought with it.
  const uint8_t code = ImportCodeFor(c, m_nImportVersion, resume);
  SetExperience(c, CappedImportExperience(c, code));
  if (expansion) {
    m_bExpansionTransition = 1;
    // The experience still lacking to reach mpXp, measured after the cap: with mpXp 8000 and 5000
    // kept it is 3000. It never goes below 0.
    m_nExpansionTransitionXP = std::max<int32_t>(0, int32_t(vortan::GetStartExperience().mpXp) - int32_t(Experience(c)));
  }
  m_nImportCode = code;
  int32_t step = resume;
  // Outside a session the value is 7, all three bits set, so neither branch below runs and the
  // character keeps what it brought.
  const uint32_t setting = vortan::SessionActive(vortan::CurrentGameServices())
                               ? uint32_t(game->m_sessionSettings.m_nImportCharacter)
                               : 7u;
  // The imported flag (no re-roll of the abilities) is the kept hit points.
  m_nImportedHitPoints = std::max<int16_t>(1, c.m_baseStats.U16(CCreatureFileHeader::kMaxHitPoints));
  // Settings 1 and 5 come here: the character starts over without items or thief skills. The
  // former-class marks go first, because ApplyClass works from the class that
  // FixImportedDualClassFlags leaves.
  if ((setting & 0x1) != 0 && (setting & 0x2) == 0) {
    UnequipAndClearItems(c);
    for (int i = 0; i < 7; ++i) c.SetThiefSkill(i, 0);
    FixImportedDualClassFlags(c);
    SetNewCharacterDefaults(c);
    ApplyClass(c);
    ApplyAbilities(c);
    step = 9;
  } else if ((setting & 0x3) == 0x3 && (setting & 0x4) == 0) {
    // Reached with setting 3. PrepareAppearance tests bit 0x4 itself and, in an active session,
    // takes the items away when it is clear.
    PrepareAppearance(c);
  }
  m_nCurrentStep = m_nResumeStep = step;

  // Read again because the branches above may have changed the maximum. The minimum of 1 matters:
  // ApplyClass and PrepareAppearance take 0 to mean that the character was not imported.
  m_nImportedHitPoints = std::max<int16_t>(1, c.m_baseStats.U16(CCreatureFileHeader::kMaxHitPoints));
  c.m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, c.m_baseStats.U16(CCreatureFileHeader::kMaxHitPoints));
  if (m_nImportState == 2 && m_pGameImport) m_pGameImport->ImportVariables(*game, vortan::EngineMode() != 1);

  // Read only now, since the reset above may have turned a two-class class into one of its parts.
  const uint8_t cls = c.m_liveTypeAI.m_Class;
  uint8_t first = 0, second = 0;
  const bool dual = IsDual(c, first, second);
  const CCreatureStats& stats = c.GetLiveStats();
  // Versions from 0x20 on finish inside this block; everything after it is for older files.
  if (m_nImportVersion >= 0x20) {
    if (dual) {
      m_nNewClass = second;
      m_nImportedKit = c.GetKitWord();
      m_bFormerClassRegained = stats.GetClassLevel(cls, first) > stats.GetClassLevel(cls, second) ? 1 : 0;
    }
    // Comes after m_nNewClass is set, because PrepareAppearance reads it when it gives back class
    // abilities. The imported hit points are not 0, so no starting weapon is given.
    PrepareAppearance(c);
    return true;
  }
  // The oldest formats carry no proficiencies this game reads, and a
  // single-classed character starts over at level 1.
  if (const CGameRules* rules = Rules())
    for (int32_t row = 0; row < kClearedProficiencies; ++row) {
      // The table row is turned into a proficiency id first, then both stored values of that
      // proficiency are cleared.
      const int32_t prof = rules->GetWeapProfId(row);
      c.SetProficiency(prof, 0, false);
      c.SetProficiencyUpper(prof, 0, false);
    }
  if (!dual) {
    // Each level byte is limited to 1, not set to 1: levels 7, 0, 0 become 1, 0, 0, so unused
    // places stay empty.
    for (int i = 0; i < 3; ++i)
      c.m_baseStats.SetU8(CCreatureFileHeader::kLevels + i,
                          std::min<uint8_t>(1, c.m_baseStats.U8(CCreatureFileHeader::kLevels + i)));
    m_nNewClass = 0;
    m_nImportedKit = kNoKit;
  } else {
    // The kit is removed before m_nImportedKit is read below, so that field then holds no kit. The
    // word is stored as two halves, the high one first, as SetKitWord does: 0x12345678 would be
    // written as 0x1234, then 0x5678.
    if (first == 1 && (c.GetKitWord() & kKitSpecialistBits) != 0) {
      c.m_baseStats.SetU16(CCreatureFileHeader::kKit, uint16_t(kNoKit >> 16));
      c.m_baseStats.SetU16(CCreatureFileHeader::kKit + 2, uint16_t(kNoKit));
    }
    m_nImportedKit = c.GetKitWord();
    m_nNewClass = second;
    m_bFormerClassRegained = stats.GetClassLevel(cls, first) > stats.GetClassLevel(cls, second) ? 1 : 0;
    c.AddClassAbilities(first, 1, false);
  }
  const uint32_t flags = c.m_baseStats.U32(CCreatureFileHeader::kFlags);
  uint8_t newCls = cls;
  // Flag 0x400 turns class 2 or 8 into 12, and 0x200 turns class 2 into 6. With both set, class 2
  // becomes 12 because 0x400 is tested first. Neither bit is in kFormerClassMarks, so the reset
  // above does not remove them.
  if ((flags & 0x400) != 0 && (cls == 2 || cls == 8)) newCls = 12;
  else if ((flags & 0x200) != 0 && cls == 2) newCls = 6;
  if (newCls != cls) {
    c.m_liveTypeAI.m_Class = newCls;
    SyncIdentity(c);
  }
  for (int i = 0; i < 7; ++i) c.SetThiefSkill(i, 0);
  c.RefreshState();
  return true;
}

// Engine mode 2 goes straight to the list of character files. The other modes ask first through a
// Lua popup whose buttons call back into this screen, and a saved game is offered only when there
// is a last save.
void CScreenCreateChar::OnImportCharacterButtonClick() {
  Record("OnImportCharacterButtonClick");
  if (Creature() == nullptr) return;
  if (vortan::EngineMode() == 2) {
    // The state must be set before the list is built, because BuildImportSaveList chooses its
    // source by it.
    m_nImportState = 0;
    m_nReturnStep = m_nCurrentStep;
    m_nCurrentStep = 19;
    BuildImportSaveList();
    PushMenuByName("CHARGEN_IMPORT");
    return;
  }
  // snprintf cuts text that is too long without failing, and a cut statement would not run as Lua,
  // so longer popup code needs a larger buffer.
  char statement[512];
  CMerGame* game = Game();
  if (game != nullptr && !game->GetLastSaveKey().IsEmpty())
    std::snprintf(statement, sizeof statement,
                  "popup3Button(%d, 'CANCEL_BUTTON', function() Meridian_PopMenu('POPUP_THREEBUTTON') end, "
                  "'CHARACTER_FILE_BUTTON', function() createCharScreen:OnImportCharacterFileButtonClick() end, "
                  "'SAVED_GAME_BUTTON', function() createCharScreen:OnImportSaveButtonClick() end)",
                  0xF00178);
  else
    std::snprintf(statement, sizeof statement,
                  "popup2Button(%d, 'CHARACTER_FILE_BUTTON', function() "
                  "createCharScreen:OnImportCharacterFileButtonClick() end, 'CANCEL_BUTTON', function() "
                  "Meridian_PopMenu('POPUP_THREEBUTTON') end)",
                  0xF00178);
  vortan::world::RunStatement(statement);
}

// Remembers the step the player came from and moves to step 19. State 0 makes the later import
// read a character file.
void CScreenCreateChar::OnImportCharacterFileButtonClick() {
  Record("OnImportCharacterFileButtonClick");
  m_nImportState = 0;
  m_nReturnStep = m_nCurrentStep;
  m_nCurrentStep = 19;
  BuildCharacterSelectList();
  PushMenuByName("CHARACTER_SELECT");
}

void CScreenCreateChar::OnImportSaveButtonClick() {
  Record("OnImportSaveButtonClick");
  if (Creature() == nullptr) return;
  m_nCurrentStep = 19;
  // Engine states 3 and 5 use import state 4, the others 1. BuildImportSaveList opens the load
  // screen for either.
  m_nImportState = (m_nEngineState == 5 || m_nEngineState == 3) ? 4 : 1;
  BuildImportSaveList();
  PushMenuByName("LOAD");
}

// Fills the list for the current import state: exported character files for 0, the party names of
// the opened save for 2. States 1, 3 and 4 build no list but hand over to the load screen, where a
// save is chosen.
void CScreenCreateChar::BuildImportSaveList() {
  CMerGame* game = Game();
  switch (m_nImportState) {
    case 0:
      // The list returned by the game is owned by m_pImportList from here on, and the one before
      // it is deleted.
      m_pImportList.reset(game != nullptr ? game->GetExportedCharacters() : nullptr);
      break;
    case 1: case 3: case 4: {
      CScreenLoad* load = vortan::GetScreenBaseLinks().load;
      if (load != nullptr) {
        load->StartLoad(m_nEngineState == 7 ? 5 : 4);
        SwitchToEngine(load);
      }
      if (m_nImportState == 3) m_nImportState = 1;
      return;
    }
    case 2: {
      CStringList* names = m_pGameImport ? m_pGameImport->ListPartyNames(false) : nullptr;
      // With no names to show, the previous list and selection stay as they are.
      if (names == nullptr) return;
      m_pImportList.reset(names);
      break;
    }
    default:
      return;
  }
  // An empty list stands in for a missing one, so publishing has something to walk through.
  if (!m_pImportList) m_pImportList = std::make_unique<CStringList>(10);
  // No row is chosen in a new list; an old index kept here would make the first click on that row
  // confirm it.
  m_nImportIndex = -1;
  PublishNameList("list_GUICG_20_2");
}

// Publishes the exported characters to Lua as the array character_select, each row holding a name
// and a file. The C++ list is kept as well, because FinishImportStep finds the chosen name in it
// by index.
void CScreenCreateChar::BuildCharacterSelectList() {
  CMerGame* game = Game();
  m_pImportList.reset(game != nullptr ? game->GetExportedCharacters() : nullptr);
  if (!m_pImportList) m_pImportList = std::make_unique<CStringList>(10);
  m_nImportIndex = -1;
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  lua_newtable(L);
  int key = 1;
  for (POSITION pos = m_pImportList->GetHeadPosition(); pos != nullptr;) {
    const CString& name = m_pImportList->GetNext(pos);
    if (name.IsEmpty()) continue;
    lua_newtable(L);
    lua_pushstring(L, name.GetString());
    lua_setfield(L, -2, "name");
    lua_pushstring(L, name.GetString());
    lua_setfield(L, -2, "file");
    // The key moves on only for a name that was added, so the Lua array runs from 1 without gaps.
    // This call also pops the row and leaves the outer table on top of the stack.
    lua_rawseti(L, -2, key++);
  }
  lua_setglobal(L, "character_select");
}

void CScreenCreateChar::OnCharacterImportItemSelect(int32_t index) {
  Record("OnCharacterImportItemSelect", index);
  // The menus pass the row they show; one past the list chooses nothing.
  if (index < 0 || index >= ListCount(m_pImportList.get())) return;
  // The first click on a row selects it; a second click on the same row goes on to
  // OnDoneButtonClick.
  if (index != m_nImportIndex) {
    m_nImportIndex = index;
    return;
  }
  OnDoneButtonClick();
}

// Ends the import step: closes the menus, loads the chosen name and decides which step or menu
// follows. When ImportCharacter fails, the base creature is set up again and generation restarts
// at step 0.
void CScreenCreateChar::FinishImportStep() {
  PopMenuByName("CHARGEN_IMPORT");
  PopMenuByName("CHARACTER_SELECT");
  // Only states 0 and 2 pick a character by name from m_pImportList; the others leave after the
  // menus are closed.
  if (m_nImportState != 0 && m_nImportState != 2) return;
  CString name;
  // With no row chosen the index is -1 and nothing is imported, although the menus are already
  // closed.
  if (!ListEntry(m_pImportList.get(), m_nImportIndex, name)) return;
  m_sImportFile = name;
  const bool imported = ImportCharacter(name);
  m_pImportList.reset();
  m_nImportIndex = -1;
  CGameSprite* c = imported ? Creature() : nullptr;
  if (c == nullptr) {
    // Nothing was loaded: generation starts again from the base creature.
    ClearImportedFields();
    ResetToCharBase(m_nCharacterSlot, m_nEngineState);
    m_nCurrentStep = 0;
    return;
  }
  if (!c->m_sName.IsEmpty()) SetChargenString("name", c->m_sName.GetString());
  const uint8_t cls = c->m_liveTypeAI.m_Class;
  if (m_nImportVersion < 0x20) {
    const CString small = c->m_baseStats.ResRef(CCreatureFileHeader::kPortraitSmall);
    // An older file may name a portrait ending in L. It is changed to end in M only when that
    // resource exists, so HEROL becomes HEROM or stays as it was.
    if (small.GetLength() > 0 && (small.GetString()[small.GetLength() - 1] == 'L')) {
      std::string medium(small.GetString());
      medium.back() = 'M';
      if (dimmFindResource(CResRef(medium.c_str()), 1004, false) != nullptr) {
        // All eight bytes are written, with zeros after a shorter name, so no letters of the old
        // name remain behind the new one.
        for (size_t i = 0; i < 8; ++i)
          c->m_baseStats.SetU8(CCreatureFileHeader::kPortraitSmall + i, i < medium.size() ? uint8_t(medium[i]) : 0);
        SetChargenString("portrait", medium);
      }
    }
    // Read again because the name may just have changed. A portrait that can be found leads to
    // step 1. Otherwise the kit menu opens, but only for a dual-classed import without a kit; in
    // the remaining cases the step set by ImportCharacter stands.
    const CString portrait = c->m_baseStats.ResRef(CCreatureFileHeader::kPortraitSmall);
    if (!portrait.IsEmpty() && dimmFindResource(CResRef(portrait.GetString()), 1004, false) != nullptr) {
      m_nCurrentStep = 1;
      ShowPortraitPanel();
    } else if (c->GetKitWord() == kNoKit && cls >= 1 && cls <= 21 && m_nNewClass != 0) {
      m_nCurrentStep = 6;
      BuildKitList(*c);
      PushMenuByName("CHARGEN_KIT");
    }
  } else if (cls == 12 || cls == 18) {
    // Classes 12 and 18 choose their hated race at step 10 first; step 9 is kept as the one to
    // resume.
    m_nResumeStep = 9;
    m_nCurrentStep = 10;
    PrepareHatedRace(*c);
    BuildHatedRaceList(*c);
    PushMenuByName("CHARGEN_HATEDRACE");
  }
}

void CScreenCreateChar::OnCharacterExportItemSelect(int32_t index) {
  Record("OnCharacterExportItemSelect", index);
  CString name;
  // Clicking the row already chosen does nothing, so a name the player has since edited is not
  // overwritten.
  if (index == -1 || index == m_nImportIndex || !ListEntry(m_pImportList.get(), index, name)) return;
  m_nImportIndex = index;
  SetLuaString("chargenExportCharacterEdit", name.GetString());
}

// Exports under the name in the Lua edit field, then leaves for the start screen. An empty name
// skips the export but still leaves.
void CScreenCreateChar::FinishExportStep() {
  PopMenuByName("CHARGEN_EXPORT");
  const std::string name = SanitizeExportName(vortan::world::GetGlobalString("chargenExportCharacterEdit"));
  CMerGame* game = Game();
  if (game != nullptr && !name.empty()) game->ExportCharacter(m_nSpriteId, CString(name.c_str()), true);
  m_pImportList.reset();
  m_nImportIndex = -1;
  // Comes after the export, which needs the creature behind m_nSpriteId.
  ReleaseCharacter();
  if (auto* start = dynamic_cast<CScreenStart*>(vortan::GetScreenBaseLinks().start)) {
    start->m_nEngineState = 1;
    SwitchToEngine(start);
  }
}

void CScreenCreateChar::ImportFromSave(const char* save) {
  Record("ImportFromSave", save);
  if (save == nullptr) return;
  // The importer stays local until the save has been read, so a failed read leaves an earlier
  // m_pGameImport in place.
  auto importer = std::make_unique<CGameImport>();
  if (!importer->ImportPreviousGameVariables(CString(save))) {
    vortan::LogWarn("Character generation: the save \"%s\" has nothing to import", save);
    return;
  }
  m_pGameImport = std::move(importer);
  CMerGame* game = Game();
  // In engine state 7, with a named campaign or the arena flag, the whole party is taken at once.
  // Otherwise the player picks one member from a list.
  if (m_nEngineState == 7 && game != nullptr &&
      (!game->m_activeCampaignName.empty() || vortan::GetArenaCampaignFlag(game) != 0)) {
    FinishPartyImport();
    return;
  }
  m_nImportState = 2;
  m_nCurrentStep = 19;
  BuildImportSaveList();
  PushMenuByName("CHARGEN_IMPORT");
}

// Hands the party of the opened save to the screen that fits the engine state: the party screen
// for 1, 5 and 7, the multiplayer lobby for 3. Other states only log a warning.
void CScreenCreateChar::FinishPartyImport() {
  Record("FinishPartyImport");
  ReleaseSprite();
  CScreenCreateParty* party = vortan::GetScreenBaseLinks().createParty;
  if (!m_pGameImport) return;
  // The save's party takes the places of the one the new game started
  // with: added to a full party its members would find no place and be
  // lost.
  CMerGame* game = Game();
  // The present party is removed only when the save has members to put in its place and the party
  // screen is there to receive them; otherwise it would be emptied for nothing.
  if (game != nullptr && !m_pGameImport->m_partyRecords.empty() &&
      (m_nEngineState == 1 || m_nEngineState == 5 || m_nEngineState == 7) &&
      game->m_nPartySize > 0 && party != nullptr) {
    vortan::LogInfo("Character generation: the imported party replaces the %d members of the new game",
                    int(game->m_nPartySize));
    game->RemovePartyFrom(0);
  }
  switch (m_nEngineState) {
    case 5: case 1:
      if (party == nullptr) break;
      SwitchToEngine(party);
      party->ApplyImportedParty(*m_pGameImport);
      break;
    case 7:
      if (party == nullptr) break;
      party->ApplyImportedParty(*m_pGameImport);
      // State 7 does not switch screens, so the party screen is confirmed from here.
      party->OnDoneButtonClick();
      break;
    case 3:
      if (CScreenMultiPlayer* lobby = vortan::GetScreenBaseLinks().multiPlayer) {
        lobby->m_nMode = 1;
        lobby->PostSessionNotices(1);
        SwitchToEngine(lobby);
        // The lobby gets a plain pointer; the importer still belongs to this screen.
        lobby->ImportParty(m_pGameImport.get());
      }
      break;
    default:
      vortan::LogWarn("Character generation: a saved game's party is not imported in engine state %d",
                      int(m_nEngineState));
      break;
  }
  if (game != nullptr) game->RebuildPartyList();
}

// Builds the Lua array prerollCharacters. Each exported character is loaded for a moment as a
// creature, its name, class, abilities and portrait are copied into a row, and it is deleted
// again. Names that are empty or fail to load get no row.
void CScreenCreateChar::GetImportableCharacters() {
  Record("GetImportableCharacters");
  CMerGame* game = Game();
  m_pImportList.reset(game != nullptr ? game->GetExportedCharacters() : nullptr);
  if (!m_pImportList) m_pImportList = std::make_unique<CStringList>(10);
  m_nImportIndex = -1;
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  lua_newtable(L);
  int key = 1;
  for (POSITION pos = m_pImportList->GetHeadPosition(); pos != nullptr;) {
    const CString& name = m_pImportList->GetNext(pos);
    if (name.IsEmpty() || game == nullptr) continue;
    // Slot 6 lies just outside the 0 to 5 that ReleaseCharacterSlot accepts.
    const int32_t id = game->ImportCharacter(name, nullptr, 6);
    CGameSprite* c = id > 0 ? vortan::ResolveCreature(id) : nullptr;
    if (c == nullptr) continue;
    lua_newtable(L);
    const std::string shown = std::string(c->m_sName.GetString()) + " - " + c->GetClassText().GetString();
    lua_pushstring(L, shown.c_str());
    lua_setfield(L, -2, "name");
    const CCreatureStats& s = c->GetLiveStats();
    char line[256];
    auto label = [](uint32_t strref) { return GetStrrefText(strref); };
    // The labels are kept in named strings because snprintf uses their character pointers, which
    // must stay valid until the line is written.
    const CString lStr = label(0xF004BA), lDex = label(0xF003B3), lCon = label(0xF003A1), lInt = label(0xF00407),
                  lWis = label(0xF004DC), lChr = label(0xF0038B);
    // Extra strength is shown only with a strength of 18 and a value above 0: 18 with 75 reads
    // 18\75, and 18 with 0 reads 18.
    if (s.m_nSTR == 18 && s.m_nSTRExtra > 0)
      std::snprintf(line, sizeof line, "%s %d\\%d, %s %d, %s %d, %s %d, %s %d, %s %d\n", lStr.GetString(), s.m_nSTR,
                    s.m_nSTRExtra, lDex.GetString(), s.m_nDEX, lCon.GetString(), s.m_nCON, lInt.GetString(), s.m_nINT,
                    lWis.GetString(), s.m_nWIS, lChr.GetString(), s.m_nCHR);
    else
      std::snprintf(line, sizeof line, "%s %d, %s %d, %s %d, %s %d, %s %d, %s %d\n", lStr.GetString(), s.m_nSTR,
                    lDex.GetString(), s.m_nDEX, lCon.GetString(), s.m_nCON, lInt.GetString(), s.m_nINT,
                    lWis.GetString(), s.m_nWIS, lChr.GetString(), s.m_nCHR);
    CString classDescription;
    c->GetKitDescription(classDescription);
    const std::string description = std::string(line) + classDescription.GetString();
    lua_pushstring(L, description.c_str());
    lua_setfield(L, -2, "description");
    lua_pushstring(L, c->m_baseStats.ResRef(CCreatureFileHeader::kPortraitSmall).GetString());
    lua_setfield(L, -2, "image");
    lua_pushstring(L, name.GetString());
    lua_setfield(L, -2, "file");
    lua_rawseti(L, -2, key++);
    // Runs last, once Lua holds its own copies of the texts. The creature leaves the registry
    // before it is deleted, so its id no longer leads to freed memory.
    if (CObjectRegistry::Remove(id) == CObjectRegistry::kFound) delete c;
  }
  lua_setglobal(L, "prerollCharacters");
}

// The index counts through m_pImportList, so that list must still be the one
// GetImportableCharacters built. The character is loaded afresh here, since the copy made for the
// list is gone.
void CScreenCreateChar::OnPrerollCharacterPick(int32_t index) {
  Record("OnPrerollCharacterPick", index);
  CString name;
  if (!ListEntry(m_pImportList.get(), index, name)) return;
  if (!ImportCharacter(name)) return;
  CGameSprite* c = Creature();
  if (c == nullptr) return;
  if (vortan::EngineMode() == 2) {
    CMerGame* game = Game();
    int32_t difficulty = 1;
    if (game != nullptr) {
      const CGameOptions& options = game->GetOptions();
      // Story mode wins and gives 1, then nightmare mode gives 7; otherwise the setting is raised
      // by one, so 2 becomes 3. Without a game the value stays 1.
      difficulty = options.m_bStoryMode != 0       ? 1
                   : options.m_bNightmareMode != 0 ? 7
                                                   : options.GetDifficulty(true) + 1;
    }
    AcceptCharacter(difficulty);
    return;
  }
  // Outside engine mode 2 the character is not accepted at once; the screen shows it and
  // generation goes on.
  SetChargenString("name", c->m_sName.GetString());
  RefreshInformation();
}

void CScreenCreateChar::ReleaseCharacterSlot() {
  m_pStartBackup.reset();
  ReleaseSprite();
  CMerGame* game = Game();
  // The slot is changed only when it is one of 0 to 5, the engine state is not 4 and the slot's
  // state is not already 1.
  if (m_nEngineState != 4 && game != nullptr && m_nCharacterSlot >= 0 && m_nCharacterSlot < 6 &&
      game->m_sessionSettings.GetCharacterSlotState(m_nCharacterSlot) != 1)
    game->m_sessionSettings.ChangeCharacterSlot(m_nCharacterSlot, 9, true, true);
  // Reset last, because the test above reads both fields. With the slot at -1 a second call
  // changes no session slot.
  m_nEngineState = 0;
  m_nCharacterSlot = -1;
}
