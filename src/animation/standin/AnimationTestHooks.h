// The automation mode's animation hooks: placing a creature animation on an area as a type-0x60 visual, and stepping and drawing those on the shown area.
#pragma once

#include <cstdint>
#include <functional>

#include "animation/CreatureAnimation.h"
#include "area/AreaObject.h"

struct lua_State;
class CCreatureAnimationBurstVisual;

namespace vortan {

// Places a still, permanent burst visual (type 0x60) on an area at a point;
// answers its object ID, or -1 (no area, no animation for the ID, no
// registry slot).
int32_t PlaceAnimationVisual(CGameArea* area, uint16_t animationId, const CPoint& point, uint16_t direction,
                             int16_t sequence, const uint8_t* colors = nullptr);

// The automation mode's hooks (registered only in that mode):
//   TestHook_PlaceAnimation(id, x, y, direction, sequence [, equipment])
//     -> object ID or -1
// places such a visual on the visible area; `equipment` (a table of armor,
// helmet, shield, weapon and weapon_flags) goes to slots 4..7; its
// `colors` (seven colour numbers) colour the body and the equipment, its
// `words` (the six animation words of the weapon's ability) go with the
// weapon, so a monster's launcher word can move its shooting group.
//   TestHook_SetAnimationSequence(object ID, sequence) -> the sequence the
// kind took, or -1 when the ID is no type-0x60 visual; the next picture shows the
// sequence's first frame.
void RegisterAnimationTestHooks(lua_State* L);
// Without a visible game area the hook places on the area the automation
// mode shows through its viewport hook, when `shown` answers true; those
// visuals (on no game area) are stepped and drawn (straight into the frame, the view at
// `origin`) by the two calls below, which the shown area's screen makes.
void SetShownAreaQuery(std::function<bool()> shown);
void UpdateShownAreaVisuals();
void DrawShownAreaVisuals(const CRect& clip, const CPoint& origin);
// The same through a viewport's blits (the shown area's own viewport).
void DrawShownAreaVisuals(IAnimationViewport& viewport);
// The hook's equipment table at `index`: its fields armor, helmet, shield
// and weapon (texts) and weapon_flags (integer) go to slots 4..7 as
// equipping an item would, with its colors (zero when absent) and words
// (the unarmed melee words when absent).
void EquipAnimationFromTable(lua_State* L, int index, CCreatureAnimation& a);
// The table's `colors` field (seven colour numbers; missing ones 0) into
// `out`; false when the table has none.
bool ColorsFromTable(lua_State* L, int index, uint8_t (&out)[7]);
// The registered type-0x60 visual of an object ID, or null.
CCreatureAnimationBurstVisual* FindAnimationVisual(int32_t id);

}  // namespace vortan
