// Character generation's voice choice and preview letter, and the biography typed in its own sub-menu.
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "screens/frontend/chargen/Chargen_local.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"

using namespace vortan::chargen;

namespace {

constexpr size_t kBiographyField = CCreatureFileHeader::kSoundSet + 4 * 74;
constexpr uint32_t kSlotBiography = 0xF0000D;

}  // namespace

// a..z, 1..9, 0, _ and round again.
char CScreenCreateChar::AdvanceSoundVariant(char letter) {
  if (letter == '0') return '_';
  if ((letter >= '1' && letter <= '8') || (letter >= 'a' && letter <= 'y')) return char(letter + 1);
  if (letter == '9') return '0';
  if (letter == 'z') return '1';
  return 'a';
}

void CScreenCreateChar::OnSoundItemSelect(int32_t index) {
  Record("OnSoundItemSelect", index);
  if (index == m_nSoundIndex) return;
  m_nSoundIndex = index;
  m_nSoundLetter = 'a';
}

void CScreenCreateChar::OnBiographyButtonClick() {
  Record("OnBiographyButtonClick");
  m_nReturnStep = m_nCurrentStep;
  m_nCurrentStep = 21;
  PushMenuByName("CHARGEN_BIO");
}

// The typed biography becomes the slot's own override string, so it is
// saved with the game and survives the voice step's default.
void CScreenCreateChar::StoreTypedBiography(CGameSprite& c) {
  const uint32_t strref = kSlotBiography + uint32_t(m_nCharacterSlot < 0 ? 0 : m_nCharacterSlot);
  CTalkTable* talk = vortan::ApplicationTalkTable();
  if (c.m_baseStats.U32(kBiographyField) != strref) {
    c.m_baseStats.SetU32(kBiographyField, strref);
  } else if (talk != nullptr) {
    talk->RemoveOverrideString(strref);
  }
  if (talk != nullptr)
    talk->SetOverrideString(strref, CString(vortan::world::GetGlobalString("createBioEdit").c_str()));
}
