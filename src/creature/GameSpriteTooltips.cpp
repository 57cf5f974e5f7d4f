// CGameSprite's portrait and hover tooltips, frame colour, selected weapon button, body colour choices and thief skills.
#include <lua.hpp>

#include <algorithm>
#include <cstring>

#include "animation/CreatureAnimation.h"
#include "creature/BodyColors.h"
#include "creature/CreatureMessages.h"
#include "creature/CreatureDrawWorld.h"
#include "creature/GameSprite.h"
#include "creature/GameSpriteEquipment.h"
#include "creature/SelectionMarker.h"
#include "framework/core/AppHost.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/CTalkTable.h"
#include "game/CursorSeam.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "rules/tables/CGameRules.h"

namespace {

using F = CCreatureFileHeader;

bool Session() { return vortan::SessionActive(vortan::CurrentGameServices()); }

// Current hit points come from the base stats, while the maximum shown beside them comes from live
// stat 1.
int16_t CurrentHitPoints(const CGameSprite& c) { return int16_t(c.m_baseStats.U16(F::kHitPoints)); }

}  // namespace


bool CGameSprite::IsVisibleToMe() const {
  // Outside a session, and for creatures this machine controls, everything
  // shows; another player's creature shows its details only while the
  // game's permissions do not restrict them.
  if (!Session() || IsControlledHere()) return true;
  // With no game object there is nothing to restrict, so the creature counts as visible.
  const CMerGame* game = vortan::GetGame();
  return game == nullptr || !game->m_bPermissionRestricted;
}

void CGameSprite::GetPortraitTooltip(CString& out) {
  // A long name of -1 means no string reference, and the creature's own m_sName is used instead.
  const int32_t longName = int32_t(m_baseStats.U32(F::kLongName));
  const CString name = longName == -1 ? m_sName : GetStrrefText(uint32_t(longName));
  if (HasHiddenHitPoints()) {
    out = name;
    return;
  }
  out.Format("%s\n%d/%d", name.GetString(), int(CurrentHitPoints(*this)), int(GetLiveStats().GetStat(1)));
}

// A party member whose numbers may be shown gets hit points and returns early. Other creatures get
// a name, with a health phrase below it where their allegiance permits one.
void CGameSprite::SetHoverToolTip() {
  vortan::CursorSeam* cursor = vortan::CurrentGameServices().cursor;
  if (cursor == nullptr) return;
  const CMerGame* game = vortan::GetGame();
  const bool hidden = HasHiddenHitPoints();
  bool showNumbers = !hidden && (!Session() || IsControlledHere() || IsVisibleToMe());
  const int32_t current = CurrentHitPoints(*this);
  const int32_t maximum = GetLiveStats().GetStat(1);
  const int32_t shown = std::max<int32_t>(current, GetLiveStats().GetStat(56));
  const int32_t longName = int32_t(m_baseStats.U32(F::kLongName));
  const bool member = game != nullptr && game->GetPortraitSlot(m_id) >= 0;
  if (member && showNumbers) {
    CString text;
    if (longName == -1) {
      text.Format("%s\n%d/%d", m_sName.GetString(), int(current), int(maximum));
      cursor->SetToolTip(-1, text);
    } else {
      text.Format("%d/%d", int(shown), int(maximum));
      cursor->SetToolTip(longName, text);
    }
    return;
  }
  CString description;
  // Cleared first so that a creature given no phrase does not keep an old reference. The party
  // member path above returns without touching it.
  m_nLastHealthStrref = 0;
  const uint8_t ea = GetEA();
  // Allegiances 31 to 199 get no health phrase, only the name.
  if (!hidden && (ea < 31 || ea > 199)) {
    // The divisor is at least 1, so a zero maximum cannot divide by zero. The division truncates:
    // 30 of 40 gives 75, which falls in the 51 to 75 band.
    const int32_t p = current * 100 / std::max<int32_t>(1, maximum);
    uint32_t strref;
    if (current < 1)
      strref = (m_baseStats.U32(F::kState) & 0x80) ? 0xF0001C : 0xF0001A;
    else if (current == maximum)
      strref = 0xF0001D;
    else if (p >= 76)
      strref = 0xF00019;
    else if (p >= 51)
      strref = 0xF0001B;
    else if (p >= 26)
      strref = 0xF00018;
    else
      strref = 0xF00017;
    description = GetStrrefText(strref);
    m_nLastHealthStrref = strref;
  }
  // Bit 0 of the flags selects the long name; otherwise the short name is shown.
  const int32_t nameRef = (m_baseStats.U32(F::kFlags) & 0x1) ? longName : int32_t(m_baseStats.U32(F::kShortName));
  if (nameRef != -1) {
    cursor->SetToolTip(nameRef, description);
  } else if (description.IsEmpty()) {
    cursor->SetToolTip(-1, m_sName);
  } else {
    // The name and phrase are joined only when both exist, so a tooltip without a phrase has no
    // trailing line break.
    cursor->SetToolTip(-1, m_sName + "\n" + description);
  }
}

uint32_t CGameSprite::GetPortraitFrameColor() const {
  const CMerGame* game = vortan::GetGame();
  const uint8_t ea = GetEA();
  uint32_t color;
  const int32_t slot = game != nullptr ? game->GetPortraitSlot(m_id) : -1;
  const bool selectedHere = slot >= 0 && vortan::GetAppHost().SelectedPartySlot() == slot;
  if (ea == 2 || ea == 3 || ea == 4 || ea == 5 || ea == 7 || ea == 30) {
    // The override outranks both the control checks and the selection, so such a frame looks the
    // same whether or not it is selected.
    if (m_bControlOverride)
      color = 0x00FFFF;
    else if ((Session() && !IsControlledHere()) || m_nControlLockTime != 0)
      color = selectedHere ? 0xFFB7BE : 0xC66473;
    else
      color = selectedHere ? 0x00FA00 : 0x008000;
  } else if (ea == 255 || ea == 254) {
    color = 0x2000FF;
  } else {
    color = 0xFFFF40;
  }
  // The chosen party member's frame pulses as a hovered circle does.
  if (slot >= 0 && vortan::GetAppHost().ChosenPartySlot() == slot)
    color = vortan::MarkerPulse(color, vortan::CreatureDrawWorld().FrameCounter());
  return color;
}

void CGameSprite::GetSelectedWeaponButton(CButtonData& out) {
  // The empty button is filled in first, so each early return below leaves a complete NOICON
  // button in out.
  out = CButtonData();
  out.m_icon = CResRef("NOICON");
  out.m_kind = 0x0002;
  out.m_slot = 10;
  out.m_count = 0;
  out.m_index = 1;
  out.m_tooltip = -1;
  if (m_nLastWeaponSlot < 0 || m_nLastWeaponSlot >= kSlotCount) return;
  CItemInstance* item = m_equipment[m_nLastWeaponSlot].get();
  if (item == nullptr || !item->IsValid()) return;
  const uint8_t* ability = item->GetAbility(m_nLastWeaponAbility);
  if (ability == nullptr) return;
  uint8_t icon[8];
  std::memcpy(icon, ability + 4, 8);
  out.m_icon = CResRef(icon);
  out.m_kind = 2;
  out.m_resource = item->GetResRef();
  out.m_slot = m_nLastWeaponSlot;
  out.m_index = m_nLastWeaponAbility;
  int32_t tip = -1;
  // A tooltip entry for this item and ability wins. Without rules, or with an entry of -1, the
  // item's name is used.
  if (const CGameRules* rules = vortan::GetActiveRules())
    tip = rules->GetTooltipEntry(item->GetResRef().ToString(), m_nLastWeaponAbility);
  out.m_tooltip = tip != -1 ? tip : int32_t(item->GetName());
  // Items that do not stack keep the count of 0 set above.
  if (item->GetMaxStackable() > 1) out.m_count = item->GetUsageCount(m_nLastWeaponAbility);
}

// --- Body colours.

namespace {

bool RangeOverridden(const CCreatureStats& stats, int32_t kind) {
  for (const CColourEntry& e : stats.m_colourEntries)
    if (int32_t(e.words[0]) == kind) return true;
  return false;
}

}  // namespace

// An index beyond the list is clamped, so 9 in a list of 5 picks entry 4, but a kind outside 0 to
// 6 is refused because it indexes m_colors.
void CGameSprite::SetBodyColorChoice(int32_t kind, int32_t index) {
  const int32_t* list = vortan::GetColorChoiceList(kind);
  const int32_t count = vortan::GetColorChoiceCount(kind);
  if (list == nullptr || count <= 0 || kind < 0 || kind > 6) return;
  index = std::clamp(index, 0, count - 1);
  const uint8_t color = uint8_t(list[index]);
  m_colors[kind] = color;
  m_baseStats.SetU8(F::kColors + size_t(kind), color);
  // While a colour entry covers this range, the choice is stored but not drawn, so it does not
  // replace the override. The message carries the same decision along with the colours.
  const bool apply = !RangeOverridden(m_derivedStats, kind);
  if (apply && m_pAnimation != nullptr) m_pAnimation->SetColorRange(uint8_t(kind), color);
  PostMessage(std::make_unique<CNetMessageBodyColors>(m_id, m_colors, apply));
  MirrorColorsToLua();
}

// Rebuilds the creature's colors table from m_colors. Each push must be matched by a pop, since
// the Lua state outlives this call.
void CGameSprite::MirrorColorsToLua() const {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  // The UI scripts own `characters`; anything but a table there is
  // replaced rather than indexed, which would raise a Lua error here.
  lua_getglobal(L, "characters");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    // lua_setglobal pops its value, so a second reference is pushed to keep the table on the
    // stack.
    lua_pushvalue(L, -1);
    lua_setglobal(L, "characters");
  }
  lua_rawgeti(L, -1, m_id);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    // At this point the stack holds characters, the new table and its duplicate, which puts
    // characters at -3. The call pops the duplicate.
    lua_rawseti(L, -3, m_id);
  }
  lua_newtable(L);
  const struct {
    const char* field;
    int32_t kind;
    int32_t byte;
  } fields[] = {{"hair", 6, 6}, {"skin", 3, 3}, {"major", 2, 2}, {"minor", 1, 1}};
  for (const auto& f : fields) {
    lua_pushinteger(L, vortan::FindColorChoice(f.kind, m_colors[f.byte]));
    lua_setfield(L, -2, f.field);
  }
  lua_setfield(L, -2, "colors");
  // lua_setfield has already popped the colors table, leaving the creature's entry and characters
  // to remove.
  lua_pop(L, 2);
}

void CGameSprite::SetThiefSkill(int32_t index, uint8_t value) {
  // The offsets do not follow index order: index 1 writes 0x67 and index 3 writes 0x68. Reordering
  // the table would send values to the wrong skills.
  static constexpr uint16_t kFields[7] = {0x6A, 0x67, 0x69, 0x68, 0x45, 0x64, 0x65};
  if (index < 0 || index > 6) return;
  m_baseStats.SetU8(kFields[index], value);
}
