// The four texts of the character record's first page (armour class, hit points, to-hit, damage) and the small builders beside them.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"

class CGameSprite;
class CItemInstance;

namespace vortan {

// Builds the four details texts of the record page in one pass over the
// creature's equipment and effects. Each output is emptied first. The
// to-hit and damage texts of a creature fighting with two weapons hold two
// blocks separated by a blank line, main hand first.
void BuildRecordInformationText(CGameSprite& creature, CString& acText, CString& hpText, CString& toHitText,
                                CString& damageText);
// The to-hit number of the selected weapon; 0 when its slot is empty.
int32_t GetRecordTHAC0(const CGameSprite& creature);
// One line per bonus of a fighting style at a rank (none for a zero bonus).
CString BuildWeaponStyleBonusText(int32_t style, int32_t rank);
// "\n<label>: <n><separator><d>[ + <bonus>]" from the first damage effect of
// the item's ability; false (line untouched) without an item or such an
// effect.
bool FormatEffectDamageLine(const char* label, const char* separator, CItemInstance* item, int32_t abilityIndex,
                            const uint8_t* ability, CString& line);

}  // namespace vortan
