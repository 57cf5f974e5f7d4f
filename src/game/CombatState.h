// The game-wide combat switches a swing reads: the automatic-hit mode, the held ready code and the attack sound's slot.
#pragma once

#include <cstdint>

namespace vortan {

// Header only; the game object's own fields take these over once it carries
// them. A game message sets the automatic-hit pair (every target is hit but
// the creature whose ID is stored); while `holdReadyCode` is set a
// combat-round code 6 reads as 0; `attackSoundSlot` is the sound-set entry of
// sound kind 11 (the weapon-less attack sound).
struct CombatGameState {
  uint8_t autoHit = 0;
  int32_t autoHitExemptId = -1;
  uint8_t holdReadyCode = 0;
  int32_t attackSoundSlot = 11;
};

inline CombatGameState& CombatState() {
  static CombatGameState state;
  return state;
}

}  // namespace vortan
