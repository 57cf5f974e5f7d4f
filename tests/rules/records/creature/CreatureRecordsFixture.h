// Fixtures of the record tests that hand the rules real creatures and effects: the rules' record fixtures with the creature and effect headers.
#pragma once

// The creature library puts its effect side in place before main, so the
// items and spells of these tests build, stamp and file real effects.
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "rules/records/RecordSamples.h"
#include "rules/records/RecordsFixture.h"
