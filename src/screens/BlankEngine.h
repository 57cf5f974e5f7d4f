// The blank screen: the first screen of the program, without menus.
#pragma once

#include "screens/Engine.h"

// A screen that shows nothing and takes no input; it is active before and
// between the real screens. Its start-up loads the game cursor's pictures;
// its activation hands over to the start screen.
class CBlankEngine : public CVortanEngine {
 public:
  void OnStartup() override;
  void OnActivate() override;
};
