// The characters table export: the entry's direct keys and the hand-over to the sub-tables' builders, in one protected call.
#include "ui/exports/CharacterTable.h"

#include <lua.hpp>

#include <string>

#include "creature/BodyColors.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "game/CharacterTableSeam.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/CItemInstance.h"
#include "ui/exports/CharacterSummary.h"
#include "ui/exports/CharacterEntries.h"
#include "ui/exports/EquipmentTable.h"
#include "ui/exports/ProficienciesPage.h"
#include "ui/exports/RecordTexts.h"
#include "ui/exports/SpellTables.h"
#include "ui/exports/detail/ExportText.h"

namespace vortan {

using namespace exports_detail;

namespace {

// Builds one creature's entry in the Lua global "characters". ExportCharacterTable packs its
// arguments into a Call and runs BuildEntry under lua_pcall. BuildEntry registers a new table and
// keeps it on top of the stack while DirectKeys and the section builders add their keys to it, so
// a builder must leave the stack level unchanged. Results travel back through the Lua table and
// through Call::error. CharacterTableById resolves an object ID first and then takes the same
// path.
void SetNumber(lua_State* L, const char* field, lua_Number v) {
  lua_pushnumber(L, v);
  lua_setfield(L, -2, field);
}
// The length is passed explicitly, so Lua takes that many bytes and does not stop at a zero byte.
void SetText(lua_State* L, const char* field, const CString& v) {
  lua_pushlstring(L, v.GetString(), size_t(v.GetLength()));
  lua_setfield(L, -2, field);
}

// A byte outside the nine cases, 0 included, gives 0xFFFFFFFF. The value is unsigned, so Lua
// receives 4294967295, not -1.
uint32_t AlignmentStrref(uint8_t alignment) {
  switch (alignment) {
    case 0x11: return 0xF0043A;
    case 0x12: return 0xF0043B;
    case 0x13: return 0xF00439;
    case 0x21: return 0xF0045F;
    case 0x22: return 0xF004C7;
    case 0x23: return 0xF0045E;
    case 0x31: return 0xF00387;
    case 0x32: return 0xF00388;
    case 0x33: return 0xF00386;
    default: return 0xFFFFFFFF;
  }
}

uint32_t GenderStrref(uint8_t gender) {
  switch (gender) {
    case 1: return 0xF00455;
    case 2: return 0xF003E3;
    case 3: return 0xF002D1;
    case 4: return 0xF002C2;
    case 5: return 0xF00213;
    default: return 0xFFFFFFFF;
  }
}

// Entry 74, counted from 0, of the four-byte values that begin at kSoundSet, which is 296 bytes
// past it.
constexpr size_t kBiography = CCreatureFileHeader::kSoundSet + 74 * 4;

// Step 8: the keys that stand directly in the entry.
void DirectKeys(lua_State* L, CGameSprite& c) {
  const CScriptObjectSpec& identity = c.GetAIType();
  const CGameRules* rules = Rules();
  const uint32_t flags = c.m_baseStats.U32(CCreatureFileHeader::kFlags);
  const uint32_t longName = c.m_baseStats.U32(CCreatureFileHeader::kLongName);
  // A long name of 0xFFFFFFFF stands for "none"; the creature's own name text is used then.
  SetText(L, "name", longName == 0xFFFFFFFF ? c.GetNameText() : GetStrrefText(longName));
  CString className;
  // Without rules the name stays empty, and "class" is still written as an empty text.
  if (rules) rules->GetClassNameMixed(identity.m_Class, c.GetKitWord(), flags, className, &c);
  SetText(L, "class", className);
  SetNumber(L, "race", rules ? rules->GetRaceTextColumn3(identity.m_Race) : -1);
  SetNumber(L, "alignment", AlignmentStrref(identity.m_Alignment));
  SetNumber(L, "gender", GenderStrref(identity.m_Gender));
  const CMerGame* game = GetGame();
  SetNumber(L, "gold", game ? game->GetPartyGold() : 0);
  // The same rule as the creature's own mirror of its colours.
  lua_newtable(L);
  const struct {
    const char* field;
    int32_t kind;
  } kColors[] = {{"hair", 6}, {"skin", 3}, {"major", 2}, {"minor", 1}};
  // The kind number serves twice, as the index into m_colors and as the palette kind for the
  // lookup: "hair" reads m_colors[6] and searches kind 6.
  for (const auto& f : kColors) SetNumber(L, f.field, FindColorChoice(f.kind, c.m_colors[f.kind]));
  lua_setfield(L, -2, "colors");
  SetNumber(L, "PC", (flags & 0x800) ? 1 : 0);
  SetNumber(L, "biography", c.m_baseStats.U32(kBiography));
  CString kit;
  c.GetKitDescription(kit);
  SetText(L, "kitDesc", kit);
  // With no selected item the key is left out. The entry is new on each build, so no earlier
  // weapon name can linger.
  if (CItemInstance* weapon = SelectedItem(c)) SetText(L, "weaponName", GetStrrefText(weapon->GetName()));
  lua_newtable(L);
  for (const CStateOverlay& overlay : c.m_stateOverlays) {
    // The overlay's ID in decimal is both the row name in the description table and the name
    // handed to ExportStatusEntry.
    const std::string row = Fmt("%d", overlay.m_id);
    int32_t strref = 0;
    if (rules) strref = ReadNumber(rules->Table(RuleTable::StatDesc).GetAt(CString("DESCRIPTION"), CString(row.c_str())));
    // Overlays drawn from "STATES" start 65 frames in: ID 5 gives frame 70. Other animations use
    // frame 0.
    const int32_t frame = overlay.m_bam == "STATES" ? overlay.m_id + 65 : 0;
    ExportStatusEntry(L, row.c_str(), overlay.m_bam.ToString().GetString(), uint32_t(strref), frame);
  }
  lua_setfield(L, -2, "statusEffects");
}

// Lives in ExportCharacterTable's frame, outside the protected call, so error can still be read
// however BuildEntry ends.
struct Call {
  CGameSprite* creature;
  bool collect;
  std::string error;
};

int BuildEntry(lua_State* L) {
  Call& call = *static_cast<Call*>(lua_touserdata(L, 1));
  CGameSprite& c = *call.creature;
  // Drops the userdata argument. The reference stays valid because a light userdata is a bare
  // address that Lua does not own.
  lua_settop(L, 0);
  // 1. and 2. The per-call values; a fresh entry replaces any earlier one.
  const bool offhand = HasOffhandWeapon(c);
  lua_getglobal(L, "characters");
  if (!lua_istable(L, -1)) return luaL_error(L, "the global \"characters\" is not a table");
  lua_newtable(L);
  lua_pushvalue(L, -1);
  // Registered before it is filled. The duplicate left on the stack is the same table, so keys
  // written from here on land in the registered entry.
  lua_rawseti(L, -3, c.m_id);
  // 3. to 7.
  ExportEquipmentTable(L, c);
  ExportSpellTables(L, c);
  SetText(L, "portrait", c.m_baseStats.ResRef(CCreatureFileHeader::kPortraitLarge));
  ExportAttributeEntries(L, c);
  CString ac, hp, toHit, damage;
  BuildRecordInformationText(c, ac, hp, toHit, damage);
  ExportCombatSummaries(L, c, offhand, ac, hp, toHit, damage);
  // 8. to 11.
  DirectKeys(L, c);
  ExportStatisticsEntries(L, c);
  ExportProficiencies(L, c, call.error);
  // 12.
  lua_pop(L, 2);
  if (call.collect) lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}

// The game's object-ID form over the creature form.
class CharacterTableById : public ICharacterTableExport {
 public:
  void ExportCharacterTable(int32_t id) override {
    CGameSprite* creature = nullptr;
    if (CObjectRegistry::Lookup(id, creature) != CObjectRegistry::kFound || creature == nullptr) return;
    // The namespace must be named: the member function of the same name hides the free one, and an
    // unqualified call would not find it.
    vortan::ExportCharacterTable(*creature);
  }
};

}  // namespace

void ExportCharacterTable(CGameSprite& creature, bool fullCollection) {
  lua_State* L = LuaState();
  if (L == nullptr) return;
  const int top = lua_gettop(L);
  Call call{&creature, fullCollection, {}};
  lua_pushcfunction(L, BuildEntry);
  lua_pushlightuserdata(L, &call);
  if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
    // lua_tostring gives null for an error value that is neither text nor number, and "%s" must
    // not receive null. The text belongs to the Lua stack, so it is logged before the stack is
    // reset.
    const char* message = lua_tostring(L, -1);
    LogError("LUA ERROR: %s", message != nullptr ? message : "(not a text)");
  }
  // Checked apart from the result of lua_pcall, because BuildEntry can return normally with a
  // message in error.
  if (!call.error.empty()) LogError("LUA ERROR: %s", call.error.c_str());
  lua_settop(L, top);
}

void InstallCharacterTableExport() {
  // Static, because the seam is handed its address and uses it after this function has returned.
  static CharacterTableById real;
  SetCharacterTableExport(&real);
}

}  // namespace vortan
