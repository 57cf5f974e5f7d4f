// CreateCreatureAnimation: the animation ID's kind, the three sub-tests, and the makers of the kinds built so far.
#pragma once

#include <cstdint>

class CCreatureAnimation;

namespace vortan {

// The eighteen kinds, and None for IDs of kind 0xF000.
enum class AnimationKind : uint8_t {
  Effect,
  MonsterQuadrant,
  MonsterMulti,
  MonsterMultiNew,
  MonsterLayeredSpell,
  MonsterAnkheg,
  TownStatic,
  Character,
  CharacterOld,
  Monster,
  MonsterOld,
  MonsterLayered,
  MonsterLarge,
  MonsterLarge16,
  AmbientStatic,
  Ambient,
  Flying,
  MonsterKelvash,
  None,
};
constexpr int kAnimationKindCount = int(AnimationKind::None);
const char* AnimationKindName(AnimationKind kind);

// The kind an ID gets, by its top nibble and the sub-tests.
AnimationKind AnimationKindOf(uint16_t animationId);

// Makes a kind: (ID, seven colour numbers, direction 0..15).
using AnimationMaker = CCreatureAnimation* (*)(uint16_t id, const uint8_t* colors, uint16_t direction);
// The maker of a kind; null while that kind is not built. Tests may replace
// one and must restore it.
AnimationMaker GetAnimationMaker(AnimationKind kind);
void SetAnimationMaker(AnimationKind kind, AnimationMaker maker);

}  // namespace vortan

bool IsCharacterNewAnimation(uint16_t animationId);
bool IsMonsterNewAnimation(uint16_t animationId);
// False for the quadrant kind.
bool IsMonsterMultiAnimation(uint16_t animationId);

// The animation of an ID, owned by the caller; null for kind 0xF000 and for
// kinds not built (one log line), which callers treat as no animation.
// `colors` may be null (all zero); only the low four bits of the direction
// count.
CCreatureAnimation* CreateCreatureAnimation(uint16_t animationId, const uint8_t* colors, uint16_t direction);
