// The inline base actions on one object: the action's target or the acting object itself.
#pragma once

#include <cstdint>

class CAreaObject;
class CScriptedObject;

namespace vortan::inline_actions {

// Kills and damage by effect (68, 131, 298, 306, 241, 259), switching
// objects on and off (125, 126, 301, 316), speech and sound sets (132, 271,
// 320), identity bytes (153..159), the acting creature's pause request and
// remembered point (218, 261), scripts off (390), base statistics (370),
// experience (384), items by category (379), the near-region trigger (329),
// containers emptied (223, 280), morale (371) and the second non-party list
// (216, 217). Most changes go out as game messages; a missing target ends
// the action as its row says. Ids without a case here answer 0xFFFE.
uint16_t ObjectAction(CScriptedObject& self, CAreaObject* target);

}  // namespace vortan::inline_actions
