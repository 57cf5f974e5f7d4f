// The steps an area change shares between the session's transitions and a creature's own travel: the sound and weather leave the areas while creatures move and come back to the visible area.
#pragma once

class CGameArea;

namespace vortan {
// The mixer leaves every area and the weather is told the area changes.
void LeaveSoundAndWeather(CGameArea* shown);
// Both come back to `shown` (nothing without one).
void ReturnSoundAndWeather(CGameArea* shown);
}  // namespace vortan
