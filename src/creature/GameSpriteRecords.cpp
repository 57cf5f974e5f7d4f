// A creature's side of the saved character record: what the game file keeps beside its image.
#include <cstring>

#include "ai/CScript.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/CreatureRecords.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "rules/tables/CGameRules.h"

using F = CCreatureFileHeader;

namespace {

void PutText(uint8_t* out, size_t n, const CString& s) {
  std::memset(out, 0, n);
  std::memcpy(out, s.GetString(), std::min<size_t>(n, size_t(s.GetLength())));
}

CString Text(const uint8_t* p, size_t n) {
  return CString(reinterpret_cast<const char*>(p), int(strnlen(reinterpret_cast<const char*>(p), n)));
}

CResRef Name8(const uint8_t (&p)[8]) { return CResRef(p); }

void PutName8(uint8_t (&out)[8], const CResRef& name) { PutText(out, 8, name.ToString()); }

// The display name of the game data's own characters that a party member
// in no area is never written with its remembered area for; none here.
constexpr const char* kSpecialName = "";

}  // namespace

void CGameSprite::FillGameCharacterRecord(CSavedCharacterRecord& r, uint8_t*& image, bool notInArea) {
  r = CSavedCharacterRecord();
  r.m_flags = uint16_t((m_bSelected ? 0x0001 : 0) | (notInArea ? 0x8000 : 0));
  const CMerGame* game = vortan::GetGame();
  int32_t slot = game ? game->GetCharacterSlot(m_id) : -1;
  r.m_partyOrder = slot < 0 ? 0xFFFF : uint16_t(slot);

  CString res = m_resRef.ToString();
  uint8_t first = res.IsEmpty() ? 0 : uint8_t(res.GetString()[0]);
  if (first == '*') first = m_cResRefFirstLetter;
  PutName8(r.m_resRef, m_resRef);
  r.m_resRef[0] = '*';
  r.m_firstLetter = first;

  // A custom name stands in for both strrefs, in the image as well.
  if (m_dwFlags & 0x800) {
    m_baseStats.SetU32(F::kLongName, 0xFFFFFFFFu);
    m_baseStats.SetU32(F::kShortName, 0xFFFFFFFFu);
  }
  uint32_t size = 0;
  int16_t facing = 0;
  Marshal(image, size, facing, true);
  r.m_imageSize = size;
  r.m_facing = uint32_t(facing);

  CPoint view(0, 0);
  if (m_pArea) {
    PutName8(r.m_area, m_pArea->m_resRef);
    view = m_pArea->m_viewPosition;
  } else if (game && game->GetPortraitIndex(m_id) >= 0) {
    // A remembered "NO_AREA" (read from such a record) is no area either,
    // so the mark survives a second save and the custom name a reload.
    CString remembered = m_currentArea.ToString();
    if (GetNameText() != kSpecialName && !remembered.IsEmpty() && remembered.CompareNoCase("NO_AREA") != 0) {
      PutName8(r.m_area, m_currentArea);
      if (const CGameArea* visible = game->GetVisibleArea()) view = visible->m_viewPosition;
    } else {
      std::memcpy(r.m_area, "NO_AREA\0", 8);
      r.m_flags |= 0x8000;
    }
  } else {
    PutName8(r.m_area, m_currentArea);
  }
  r.m_viewX = int16_t(view.x);
  r.m_viewY = int16_t(view.y);
  r.m_x = int16_t(m_pos.x);
  r.m_y = int16_t(m_pos.y);
  r.m_modalState = m_nModalState;
  r.m_triggerValue = m_nTriggerValue;
  std::memcpy(r.m_triggerCounters, m_nTriggerCounters, sizeof r.m_triggerCounters);
  for (int i = 0; i < 4; ++i) r.m_quickWeaponSlots[i] = m_quickWeapons[i].m_slot, r.m_quickWeaponAbilities[i] = m_quickWeapons[i].m_index;
  for (int i = 0; i < 3; ++i) {
    PutName8(r.m_quickSpells[i], m_quickSpells[i].m_resource);
    r.m_quickItemSlots[i] = m_quickItems[i].m_slot;
    r.m_quickItemAbilities[i] = m_quickItems[i].m_index;
  }
  m_characterStats.WriteTo(r);
  if (m_baseStats.U32(F::kLongName) == 0xFFFFFFFFu) PutText(r.m_name, 32, GetNameText());
  r.m_timesTalkedTo = m_nTimesTalkedTo;
  PutName8(r.m_soundSetPrefix, m_soundSetPrefix);
}

void CGameSprite::ReadGameCharacterRecord(const CSavedCharacterRecord& r, bool place, bool areaFlag) {
  (void)areaFlag;
  m_bGlobal = 1;
  m_currentArea = Name8(r.m_area);
  m_nDirection = m_nDesiredFacing = int16_t(r.m_facing & 15);
  if (m_pAnimation) UpdateAnimationOffset();
  m_nModalState = uint8_t(r.m_modalState);
  for (int i = 0; i < 4; ++i) BuildItemButton(r.m_quickWeaponSlots[i], r.m_quickWeaponAbilities[i], m_quickWeapons[i]);
  for (int i = 0; i < 3; ++i) BuildSpellButton(Name8(r.m_quickSpells[i]), m_quickSpells[i]);
  for (int i = 0; i < 3; ++i) BuildItemButton(r.m_quickItemSlots[i], r.m_quickItemAbilities[i], m_quickItems[i]);
  m_nTimesTalkedTo = r.m_timesTalkedTo;
  m_nTriggerValue = r.m_triggerValue;
  std::memcpy(m_nTriggerCounters, r.m_triggerCounters, sizeof m_nTriggerCounters);
  m_characterStats.ReadFrom(r);  // a best-kill strref of 0 reads as -1
  m_soundSetPrefix = Name8(r.m_soundSetPrefix);
  m_cResRefFirstLetter = r.m_firstLetter;

  bool customName = m_baseStats.U32(F::kLongName) == 0xFFFFFFFFu;
  CPoint at(r.m_x == -1 ? -1 : r.m_x, r.m_y == -1 ? -1 : r.m_y);
  if (!place) {
    m_pos = at;
    if (customName) m_sName = Text(r.m_name, 32), m_bNameLooked = true;
  } else {
    CMerGame* game = vortan::GetGame();
    CGameArea* area = nullptr;
    if (!(r.m_flags & 0x8000)) {
      // Only a loaded area is found; loading one belongs to the game.
      if (game)
        for (CGameArea* a : game->m_gameAreas)
          if (a && a->m_resRef == m_currentArea) area = a;
      if (!area) return;
      area->m_viewPosition = CPoint(r.m_viewX, r.m_viewY);
    }
    if (game && game->m_bRebuildingParty) game->AddCharacterToParty(m_id, int16_t(r.m_partyOrder));
    m_pos = at;
    if (area) {
      bool lying = (GetLiveStats().m_nState & 0x800) && m_pAnimation && m_pAnimation->CanLieDown();
      AddToArea(area, at, 0, lying ? 1 : 0);
      if ((r.m_flags & 0x0001) && game) game->SelectCharacter(m_id, false);
    }
    if (customName) m_sName = Text(r.m_name, 32), m_bNameLooked = true;
    LoadDreamScript();
  }

  // A fighter/mage, cleric or druid dual class with kit bit 16 loses the
  // class-ability effects of "SPCL322".
  uint8_t a = 0, b = 0;
  m_fileSpec.GetClassPair(a, b);
  uint32_t kit = (uint32_t(m_baseStats.U16(F::kKit)) << 16) | m_baseStats.U16(F::kKit + 2);
  if (a != b && b == 2 && (a == 1 || a == 3 || a == 11) && (kit & 0x10000)) {
    TimedEffectList().RemoveBySource(*this, CResRef("SPCL322"));
  }

  // A large portrait ending in 'L' without an image falls back to its 'M' twin.
  CString large = m_baseStats.ResRef(F::kPortraitLarge);
  if (!large.IsEmpty() && large.GetString()[large.GetLength() - 1] == 'L' &&
      !dimmFindResource(CResRef(large), 1, false)) {
    CString medium = CString(large.GetString(), large.GetLength() - 1) + "M";
    if (dimmFindResource(CResRef(medium), 1, false)) {
      for (int i = 0; i < 8; ++i)
        m_baseStats.SetU8(F::kPortraitLarge + size_t(i), i < medium.GetLength() ? uint8_t(medium.GetString()[i]) : 0);
    }
  }
}

void CGameSprite::LoadDreamScript() {
  delete m_pDreamScript;
  m_pDreamScript = nullptr;
  const CGameRules* rules = vortan::GetActiveRules();
  if (!rules) return;
  char name[33] = {};
  std::memcpy(name, m_scriptName, 32);
  CString dream = rules->GetDreamScriptFile(CString(name));
  if (dream.IsEmpty() || !dimmFindResource(CResRef(dream), 1007, false)) return;
  m_pDreamScript = new CScript(CResRef(dream), false);
}
