// The inline base actions on the game state and on the areas, the view and the interface, with the runs of the two game-wide messages they post.
#pragma once

#include <cstdint>

class CAreaObject;
class CNetMessageScreenFade;
class CScriptedObject;

namespace vortan::inline_actions {

// The game-state rows (time, reputation, experience, journal, master area,
// saves, the script field, variable bits and once-only sums, tokens, the
// party's saved places and the travel stepper); ids without a case here
// answer 0xFFFE.
uint16_t GameStateAction(CScriptedObject& self, CAreaObject* target);
// The area, view and interface rows (cut-scene mode, zoom, shake, area
// flag bits, ground-pile marks); ids without a case here answer 0xFFFE.
uint16_t AreaViewAction(CScriptedObject& self, CAreaObject* target);
// 120: the view's zoom off, then the cut-scene script's start.
uint16_t ZoomOffAndStartCutscene(CScriptedObject& self, CAreaObject* target);

// The screen fade's run: the fade length from the message (0 keeps it),
// the video object's fade-out flag and counter set, and for a length below
// 10 twenty steps taken at once. Nothing without a video object.
void RunScreenFade(const CNetMessageScreenFade& message);
// The cut-scene mode, screen fade and scripted-save messages' runs (the
// game object's constructor installs them).
void InstallGameStateMessageRuns();

}  // namespace vortan::inline_actions
