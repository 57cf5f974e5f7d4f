// A framework object's host for the front-end screens' tests: it switches at once and keeps the screens selected.
#pragma once

#include <vector>

#include "framework/screen/ScreenHost.h"

namespace vortan::testing {

// A framework object's host that switches at once and keeps the screens.
class SwitchingHost : public ScreenHost {
 public:
  SwitchingHost() { SetScreenHost(this); }
  ~SwitchingHost() override { SetScreenHost(nullptr); }
  CVortanEngine* ActiveEngine() override { return active; }
  void SelectEngine(CVortanEngine* engine) override {
    selected.push_back(engine);
    active = engine;
  }
  uint32_t LogicTicks() override { return 0; }
  CVortanEngine* active = nullptr;
  std::vector<CVortanEngine*> selected;
};

}  // namespace vortan::testing
