// Fuzzes an item file: every accessor, the ability effects, the usability text, equipping and the saved record.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "creature/GameSprite.h"
#include "rules/records/ItemSeams.h"
#include "effects/CActiveEffect.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"
#include "rules/records/CItemInstance.h"

// Attaches the input to a resource named FUZZ, then builds an item of that name so its accessors
// read those bytes. The item is next equipped on a fresh creature in two slots, unequipped from
// the second, saved to a record and copied.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CResource* r = dimmFindResource(CResRef("FUZZ"), 1005, true);
  dimmAttachData(r, const_cast<uint8_t*>(data), uint32_t(size), false, true);
  CItemInstance item(CResRef("FUZZ"), 0, 0, 0, 7, 0);
  item.GetName();
  item.GetDescription();
  item.GetKitUsability();
  item.GetWeight();
  CResRef name;
  item.GetGroundIcon(name);
  item.GetReplacementItem(name);
  ItemWeaponInfo info;
  item.FillWeaponInfo(info);
  int32_t abilities = item.GetAbilityCount();
  // With 2 abilities, i runs from -1 to 2, so both ends are out of range; the cap of 8 bounds a
  // large count.
  for (int32_t i = -1; i <= abilities && i < 8; ++i) {
    item.GetAbilityMaxCharges(i);
    item.GetUsageCount(i);
    // The temporary unique_ptr deletes each created effect at once.
    for (int32_t j = 0; j < 4; ++j) std::unique_ptr<CActiveEffect>(item.CreateAbilityEffect(i, j, nullptr));
  }
  CString text;
  item.BuildDescription(text);
  CGameSprite creature;
  item.Equip(creature, 9, false);
  item.Equip(creature, 35, false);
  item.Unequip(creature, 35, true, false);
  vortan::GetItemCreatureServices().Forget(creature);
  ItemFileRecord record;
  item.GetFileRecord(record);
  CItemInstance copy(item);
  dimmShutdownResources();
  return 0;
}
