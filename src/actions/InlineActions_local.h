// The creature's inline actions, one entry the dispatcher's rows share.
#pragma once

#include <cstdint>

class CAreaObject;
class CGameSprite;

namespace vortan::actions_detail {
// The inline action of the current action id on the creature; the target
// is what the dispatcher resolved for the row (null when none). An id
// without an inline step fails.
uint16_t RunInlineAction(CGameSprite& c, CAreaObject* target);
}  // namespace vortan::actions_detail
