// The null bodies of the equipment layers: without an animation subsystem nothing is drawn.
#include "animation/CreatureAnimation.h"

CCreatureAnimation::~CCreatureAnimation() = default;
void CCreatureAnimation::SetArmorCode(char, const uint8_t*) {}
void CCreatureAnimation::SetHeadgearCode(const CString&, const uint8_t*) {}
void CCreatureAnimation::SetShieldCode(const CString&, const uint8_t*) {}
void CCreatureAnimation::SetWeaponCode(const CString&, const uint8_t*, uint32_t, const uint16_t*) {}
