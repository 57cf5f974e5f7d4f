// The dispatch from animation ID to kind, and the factory that builds, numbers and fills the sounds of the result.
#include "animation/AnimationFactory.h"

#include "animation/CreatureAnimation.h"
#include "animation/CreatureAnimationEffect.h"
#include "animation/character/CreatureAnimationCharacter.h"
#include "animation/character/CreatureAnimationCharacterOld.h"
#include "animation/monster/CreatureAnimationMonster.h"
#include "animation/monster/CreatureAnimationMonsterAnkheg.h"
#include "animation/monster/CreatureAnimationMonsterLayered.h"
#include "animation/monster/CreatureAnimationMonsterOld.h"
#include "animation/other/CreatureAnimationAmbient.h"
#include "animation/other/CreatureAnimationMonsterKelvash.h"
#include "animation/other/CreatureAnimationMonsterLarge.h"
#include "animation/other/CreatureAnimationMonsterMulti.h"
#include "animation/other/CreatureAnimationMonsterQuadrant.h"

namespace vortan {
namespace {

// Turns a 16-bit animation ID into a new animation object. The top hex digit picks the kind, with
// tests on lower digits splitting the 0x1, 0x5, 0x6 and 0x7 groups; the maker stored for that kind
// then builds the object, which is given its ID and kind before its sounds are loaded. The name
// and maker tables are both indexed by the kind's enum value, so their rows must keep the enum's
// order. The maker table can be written to, and a replaced maker serves every later creation until
// it is put back.
constexpr const char* kKindNames[] = {
    "effect",  "monster_quadrant", "monster_multi",   "multi_new",     "monster_layered_spell",
    "monster_ankheg", "town_static", "character", "character_old", "monster",
    "monster_old", "monster_layered", "monster_large", "monster_large16", "ambient_static",
    "ambient", "flying", "monster_kelvash",
};
// Checks the count only: a missing name stops the build, but two swapped names would not.
static_assert(sizeof(kKindNames) / sizeof(kKindNames[0]) == kAnimationKindCount);

// A constructor's address cannot be taken, so this and the functions below wrap one each to give
// the table a plain function pointer.
CCreatureAnimation* MakeEffect(uint16_t id, const uint8_t* colors, uint16_t direction) {
  return new CCreatureAnimationEffect(id, colors, direction);
}

CCreatureAnimation* MakeMonster(uint16_t id, const uint8_t* colors, uint16_t direction) {
  return new CCreatureAnimationMonster(id, colors, direction);
}
CCreatureAnimation* MakeMonsterOld(uint16_t id, const uint8_t* colors, uint16_t direction) {
  return new CCreatureAnimationMonsterOld(id, colors, direction);
}
CCreatureAnimation* MakeMonsterAnkheg(uint16_t id, const uint8_t* colors, uint16_t direction) {
  return new CCreatureAnimationMonsterAnkheg(id, colors, direction);
}
CCreatureAnimation* MakeMonsterLayered(uint16_t id, const uint8_t* colors, uint16_t direction) {
  return new CCreatureAnimationMonsterLayered(id, colors, direction);
}
CCreatureAnimation* MakeMonsterLayeredSpell(uint16_t id, const uint8_t* colors, uint16_t direction) {
  return new CCreatureAnimationMonsterLayeredSpell(id, colors, direction);
}

// One row per kind, in the order of AnimationKind.
AnimationMaker g_makers[kAnimationKindCount] = {
    MakeEffect,                      // effect
    MakeMonsterQuadrantAnimation,    // monster_quadrant
    MakeMonsterMultiAnimation,       // monster_multi
    MakeMonsterMultiNewAnimation,    // multi_new
    MakeMonsterLayeredSpell,         // monster_layered_spell
    MakeMonsterAnkheg,               // monster_ankheg
    MakeTownStaticAnimation,         // town_static
    MakeCharacterAnimation,          // character
    MakeCharacterOldAnimation,       // character_old
    MakeMonster,                     // monster
    MakeMonsterOld,                  // monster_old
    MakeMonsterLayered,              // monster_layered
    MakeMonsterLargeAnimation,       // monster_large
    MakeMonsterLarge16Animation,     // monster_large16
    MakeAmbientStaticAnimation,      // ambient_static
    MakeAmbientAnimation,            // ambient
    MakeFlyingAnimation,             // flying
    MakeMonsterKelvashAnimation,     // monster_kelvash
};

}  // namespace

// None equals the table's length, so it must be answered before indexing.
const char* AnimationKindName(AnimationKind kind) {
  return kind == AnimationKind::None ? "none" : kKindNames[int(kind)];
}

AnimationMaker GetAnimationMaker(AnimationKind kind) {
  return kind == AnimationKind::None ? nullptr : g_makers[int(kind)];
}
// None is ignored, as it would write one past the last row.
void SetAnimationMaker(AnimationKind kind, AnimationMaker maker) {
  if (kind != AnimationKind::None) g_makers[int(kind)] = maker;
}

// For 0x1300 the top digit gives the 0x1000 case, the second digit 3 passes the multi test and
// then selects MonsterMultiNew. 0x1200 becomes MonsterMulti and 0x1100 MonsterQuadrant.
AnimationKind AnimationKindOf(uint16_t id) {
  switch (id & 0xF000) {
    case 0x0000: return AnimationKind::Effect;
    case 0x1000:
      if (!IsMonsterMultiAnimation(id)) return AnimationKind::MonsterQuadrant;
      return (id & 0x0F00) == 0x300 ? AnimationKind::MonsterMultiNew : AnimationKind::MonsterMulti;
    case 0x2000: return AnimationKind::MonsterLayeredSpell;
    case 0x3000: return AnimationKind::MonsterAnkheg;
    case 0x4000: return AnimationKind::TownStatic;
    case 0x5000:
    // Both groups share one test that ignores the top digit, so 0x5100 and 0x6100 are both
    // Character.
    case 0x6000: return IsCharacterNewAnimation(id) ? AnimationKind::Character : AnimationKind::CharacterOld;
    case 0x7000: return IsMonsterNewAnimation(id) ? AnimationKind::Monster : AnimationKind::MonsterOld;
    case 0x8000: return AnimationKind::MonsterLayered;
    case 0x9000: return AnimationKind::MonsterLarge;
    case 0xA000: return AnimationKind::MonsterLarge16;
    case 0xB000: return AnimationKind::AmbientStatic;
    case 0xC000: return AnimationKind::Ambient;
    case 0xD000: return AnimationKind::Flying;
    case 0xE000: return AnimationKind::MonsterKelvash;
    default: return AnimationKind::None;
  }
}

}  // namespace vortan

// Reads the second hex digit alone and does not check the group, so the answer means something
// only for 0x5000 and 0x6000 IDs.
bool IsCharacterNewAnimation(uint16_t id) {
  switch (id & 0x0F00) {
    case 0x000:
    case 0x100:
    case 0x200:
    case 0x300:
    case 0x500: return true;
    default: return false;
  }
}

bool IsMonsterNewAnimation(uint16_t id) {
  int v = id & 0x000F;
  // The highest variant of each family that the old kind draws; -1 none, 15 all.
  static constexpr int8_t kOldUpTo[16] = {1, 1, 3, -1, 2, 1, 15, 2, 15, 4, 4, 6, 1, 15, 1, -1};
  // The second hex digit picks the family and the last one the variant; the third is ignored. In
  // family 2 the limit is 3, so 0x7203 is old and 0x7205 new. A limit of -1 makes every variant
  // new, and 15 makes none.
  return v > kOldUpTo[(id & 0x0F00) >> 8];
}

// Ignores the top digit, so callers must already know the ID is in the 0x1000 group.
bool IsMonsterMultiAnimation(uint16_t id) {
  int f = id & 0x0F00;
  return f != 0x000 && f != 0x100;
}

CCreatureAnimation* CreateCreatureAnimation(uint16_t id, const uint8_t* colors, uint16_t direction) {
  vortan::AnimationKind kind = vortan::AnimationKindOf(id);
  if (kind == vortan::AnimationKind::None) return nullptr;
  vortan::AnimationMaker maker = vortan::GetAnimationMaker(kind);
  if (!maker) return nullptr;  // only a test takes a kind's maker away
  // Static, so the pointer stays valid even if a maker's object holds on to it.
  static const uint8_t kNoColors[7] = {};
  // The mask wraps the direction into 0..15, so 18 becomes 2.
  CCreatureAnimation* a = maker(id, colors ? colors : kNoColors, uint16_t(direction & 15));
  if (!a) return nullptr;
  // ID and kind are set first so that LoadSoundsIni runs on an object that already has them.
  a->m_animationID = id;
  a->m_kind = uint8_t(kind);
  a->LoadSoundsIni();
  return a;
}
