// CAnimationVisualStandIn: an area object of type 0x60 that shows one animation from the factory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "animation/CreatureAnimation.h"
#include "area/AreaObject.h"

struct lua_State;

// Holds one animation made from an ID, steps it on each update and draws it
// at its position, so animations can be seen on an area before creatures
// and visual-effect objects exist. The registry owns it once registered.
class CAnimationVisualStandIn : public CAreaObject {
 public:
  // `colors` (seven colour numbers, or null) colour the body's ranges.
  CAnimationVisualStandIn(uint16_t animationId, uint16_t direction, int16_t sequence,
                          const uint8_t* colors = nullptr);
  ~CAnimationVisualStandIn() override;

  void Update() override;
  using CAreaObject::Render;  // the area's own draw call stays as the base has it
  // Draws the animation with its frame's reference point on the position.
  void Render(IAnimationViewport& viewport, uint32_t tint = 0xFFFFFF);
  // Null when the ID has no animation (kind 0xF000 or not built).
  CCreatureAnimation* GetAnimation() const { return m_animation.get(); }

 private:
  std::unique_ptr<CCreatureAnimation> m_animation;
};

namespace vortan {

// Places a stand-in on an area at a point; answers its object ID, or -1
// (no area, no animation for the ID, no registry slot).
int32_t PlaceAnimationStandIn(CGameArea* area, uint16_t animationId, const CPoint& point, uint16_t direction,
                              int16_t sequence, const uint8_t* colors = nullptr);

// The automation mode's hooks (registered only in that mode):
//   TestHook_PlaceAnimation(id, x, y, direction, sequence [, equipment])
//     -> object ID or -1
// places a stand-in on the visible area; `equipment` (a table of armor,
// helmet, shield, weapon and weapon_flags) goes to slots 4..7; its
// `colors` (seven colour numbers) colour the body and the equipment, its
// `words` (the six animation words of the weapon's ability) go with the
// weapon, so a monster's launcher word can move its shooting group.
//   TestHook_SetAnimationSequence(object ID, sequence) -> the sequence the
// kind took, or -1 when the ID is no stand-in; the next picture shows the
// sequence's first frame.
void RegisterAnimationTestHooks(lua_State* L);
// Without a visible game area the hook places on the area the automation
// mode shows through its viewport hook, when `shown` answers true; those
// stand-ins are stepped and drawn (straight into the frame, the view at
// `origin`) by the two calls below, which the shown area's screen makes.
void SetShownAreaQuery(std::function<bool()> shown);
void UpdateShownAreaStandIns();
void DrawShownAreaStandIns(const CRect& clip, const CPoint& origin);
// The same through a viewport's blits (the shown area's own viewport).
void DrawShownAreaStandIns(IAnimationViewport& viewport);
// The hook's equipment table at `index`: its fields armor, helmet, shield
// and weapon (texts) and weapon_flags (integer) go to slots 4..7 as
// equipping an item would, with its colors (zero when absent) and words
// (the unarmed melee words when absent).
void EquipAnimationFromTable(lua_State* L, int index, CCreatureAnimation& a);
// The table's `colors` field (seven colour numbers; missing ones 0) into
// `out`; false when the table has none.
bool ColorsFromTable(lua_State* L, int index, uint8_t (&out)[7]);

}  // namespace vortan
