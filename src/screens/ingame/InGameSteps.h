// The logic and draw steps that the in-game screens over the running world share.
#pragma once

#include <cstdint>

class CVortanEngine;

namespace vortan::ingame {

// The colour laid over the whole virtual screen after the area is drawn
// behind an in-game screen's menus: black at alpha 176.
constexpr uint32_t kBehindMenusShade = 0xB0000000u;

// Slot 52 of a screen that keeps the game running behind it: the world
// update as the world screen's (not as the world screen itself, so its own
// view steps stay out), then the screen's cursor kind back to the plain
// pointer unless the game forces one. The game cursor's own per-tick update
// is the screen base's (slot 54) and is not run a second time here.
void RunWorldLogicStep(CVortanEngine& screen);

// The first half of slot 53: the game's pending save, which takes its
// screen captures in a drawn frame.
void RunPendingSave();

// The second half of slot 53: when the game shows an area, the area drawn
// into its target at its viewport rectangle with scissoring on, then the
// whole virtual screen shaded by kBehindMenusShade. The menus draw after.
// True when there was an area to shade.
bool DrawAreaBehindMenus();

// Slot 53 whole: the pending save, then the shaded area.
void RunSharedDrawStep();

}  // namespace vortan::ingame
