// The summoning routines that creatures' effects and the area objects' own effect handling share: tables, arrival visuals, closing visuals.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "framework/core/Geometry.h"

class CActiveEffect;
class CGameArea;
class CGameSprite;
class CScriptedObject;

namespace vortan {

// A table summoning ends after this many draws in a row that make no
// creature or cost nothing, and after this many creatures in one
// application; each end is one log line. Tables whose rows make creatures
// that cost something never reach either bound.
constexpr int32_t kMaxEmptySummonDraws = 64;
constexpr int32_t kMaxSummonsPerApplication = 100;

// Opcode 127 for an effect handed to a door, container or trigger region
// (the object owns the effect): creatures drawn from the summoning table
// at open cells near the effect's target point until parameter 1 is used
// up, their allegiance from the object's (255 for any object but a
// creature), then the summoning sound at the object. Nothing while the
// object is in no area. Parameter 1, the resources and the first
// application flag are consumed in place. Answers 1.
uint32_t SummonCreaturesFromTable(CActiveEffect& effect, CScriptedObject& object);

// Opcode 67 for an effect handed to one of those objects: the effect's
// creature at the open cell nearest `at`, searched with the object's
// terrain table and the creature's personal space, its allegiance by the
// second parameter as a summoning creature on the evil side gives it, its
// arrival visual, its unsummon effect unless the timing is permanent, a
// random facing. The new creature, or null when none could be made.
CGameSprite* CreateSummonedCreatureAt(CActiveEffect& effect, CScriptedObject& object, const CPoint& at);

// The arrival of one creature at a cell (search-map cells): an empty kind
// fires projectile 144 at the creature; any other kind hides the creature
// for the kind's ticks, flashes it at the kind's flash tick and plays the
// kind as a visual at the cell's point. Nothing without an area.
void PlaySummoningAnimation(const CResRef& kind, const CPoint& cell, CGameSprite& creature, CGameArea* area);

// A visual resource at a point in pixels, bound to the creature (null: no
// object), shown here and announced to every machine with the area.
void PlayVisualEffectAtPoint(const CResRef& resource, const CPoint& point, CGameSprite* creature, CGameArea* area);

// The arrival kinds' hiding and flash ticks; 0 and 0 for a kind outside
// the table.
void GetSummoningKindTicks(const CResRef& kind, uint32_t& hidden, uint32_t& flash);

}  // namespace vortan
