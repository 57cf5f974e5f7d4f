// The sounds of items put down and picked up in the interface.
#include <cstdio>

#include "framework/core/AppHost.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CGameRules.h"
#include "screens/ingame/inventory/ScreenInventory.h"

namespace {

// The built-in sound number of an item type; the drop sound is "GAM_<n>B",
// the pick-up sound "GAM_<n>A".
int32_t BuiltInSoundNumber(uint16_t type, uint16_t animationCode) {
  switch (type) {
    case 1: return 14;
    case 2: {
      // Armour by its look: the second letter A with the first 2..4 gives
      // the three weights, W the robes; everything else sounds plain.
      const char first = char(animationCode >> 8);
      const char second = char(animationCode & 0xFF);
      if (second == 'A' || second == 'a') {
        if (first == '2') return 15;
        if (first == '3') return 16;
        if (first == '4') return 17;
        return 21;
      }
      if (second == 'W' || second == 'w') return 36;
      return 21;
    }
    case 3: case 4: case 6: return 18;
    case 5: case 31: return 20;
    case 7: return 22;
    case 8: return 23;
    case 9: return 38;
    case 10: return 43;
    case 11: case 37: return 25;
    case 12: return 26;
    case 14: return 27;
    case 15: return 28;
    case 16: return 29;
    case 17: return 30;
    case 18: return 31;
    case 19: case 20: return 41;
    case 21: case 25: return 33;
    case 22: case 23: return 34;
    case 26: case 29: case 35: return 39;
    case 27: return 40;
    case 30: return 32;
    case 32: return 36;
    case 33: return 37;
    case 34: return 24;
    default: return 21;  // 0, 13, 24, 28, 36 and every type above 37
  }
}

}  // namespace

CResRef CScreenInventory::GetItemSound(const CItemInstance& constItem, bool drop) {
  // The item's header readers are not const; reading them changes nothing.
  CItemInstance& item = const_cast<CItemInstance&>(constItem);
  const uint16_t type = item.GetItemType();
  if (const CGameRules* rules = vortan::GetActiveRules()) {
    const CResRef named = drop ? rules->GetItemTypeDropSound(type) : rules->GetItemTypeTakeSound(type);
    // "0" leaves the choice to the built-in table; so do "-1" and "", what
    // a table without the row or the sound columns answers by its default.
    if (!(named == "0") && !(named == "-1") && !(named == "")) return named;
  }
  char name[16];
  std::snprintf(name, sizeof name, "GAM_%d%c", BuiltInSoundNumber(type, item.GetAnimationCode()), drop ? 'B' : 'A');
  return CResRef(name);
}

void CScreenInventory::PlayItemSound(CItemInstance* putDown, CItemInstance* pickedUp) {
  CItemInstance* item = putDown != nullptr ? putDown : pickedUp;
  if (item == nullptr) return;
  const CResRef sound = GetItemSound(*item, putDown != nullptr);
  const CString name = sound.ToString();
  vortan::GetAppHost().PlayInterfaceSound(name.GetString());
}
