// Fuzzes a spell file: every accessor and the ability and casting effects.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"
#include "rules/records/CSpellRef.h"

// Registers the input under the name FUZZ and then builds a spell reference from that name, so the
// bytes must be attached first. No result is compared; a fault shows as a crash or sanitizer
// report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CResource* r = dimmFindResource(CResRef("FUZZ"), 1006, true);
  dimmAttachData(r, const_cast<uint8_t*>(data), uint32_t(size), false, true);
  CSpellRef spell(CResRef("FUZZ"));
  spell.IsValid();
  spell.GetName();
  spell.GetLevel();
  uint8_t icon[8];
  spell.GetIcon(icon);
  CResRef sound;
  spell.GetCompletionSound(sound);
  CGameSprite caster;
  int32_t abilities = spell.GetAbilityCount();
  // Both ends lie outside the list: a count of 2 asks for -1, 0, 1 and 2. The limit of 8 bounds a
  // huge count.
  for (int32_t i = -1; i <= abilities && i < 8; ++i) {
    spell.GetAbility(i);
    for (int32_t j = 0; j < 4; ++j) std::unique_ptr<CActiveEffect>(spell.CreateAbilityEffect(i, j, &caster));
  }
  for (int32_t k = -1; k < 6; ++k) std::unique_ptr<CActiveEffect>(spell.CreateCastingEffect(k));
  dimmShutdownResources();
  return 0;
}
