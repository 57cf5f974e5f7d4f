// The rule that keeps a creature joining the game's cast from wearing the party leader's portraits.
#pragma once

class CGameSprite;

namespace vortan {

// When the creature is alive, may take a replacement (flag 0x8000 clear),
// is no party member, the engine mode is not 2 and a leader is there:
// each portrait name it shares with the leader becomes that name's
// "REPLACEMENT" cell of the rules table.
void StopSharingLeaderPortraits(CGameSprite& creature);

}  // namespace vortan
