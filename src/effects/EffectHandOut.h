// The one observer told of every effect the add-effect message hands to an object (the automation log's view of what arrives).
#pragma once

#include <cstdint>

class CActiveEffect;

namespace vortan {
// Called with the target's ID and the effect just before the target takes
// it; the effect may be spent and gone right after the call.
using EffectHandOutObserver = void (*)(int32_t targetId, const CActiveEffect& effect);
// Installs the observer and answers the one it replaces; nullptr removes it.
EffectHandOutObserver SetEffectHandOutObserver(EffectHandOutObserver observer);
void ReportEffectHandOut(int32_t targetId, const CActiveEffect& effect);
}  // namespace vortan
