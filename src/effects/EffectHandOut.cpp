// The hand-out observer: none until the automation mode installs one.
#include "effects/EffectHandOut.h"

namespace {
vortan::EffectHandOutObserver g_observer = nullptr;
}

vortan::EffectHandOutObserver vortan::SetEffectHandOutObserver(EffectHandOutObserver observer) {
  const EffectHandOutObserver old = g_observer;
  g_observer = observer;
  return old;
}

void vortan::ReportEffectHandOut(int32_t targetId, const CActiveEffect& effect) {
  if (g_observer != nullptr) g_observer(targetId, effect);
}
