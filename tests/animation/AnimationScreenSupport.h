// A window on a private X server with either back end behind the draw recorder, for judging a drawn animation on what the server shows.
#pragma once

#include <string>
#include <utility>

#include "animation/CreatureAnimation.h"
#include "support/BackendScreen.h"

namespace vortan::testing {

// A suite derives from it naming its window title stem and the fixtures it
// registers (see BackendScreen); Draw judges one animation frame.
class AnimationScreen : public BackendScreen {
 protected:
  AnimationScreen(std::string titleStem, void (*registerFixtures)())
      : BackendScreen(std::move(titleStem), registerFixtures) {}

  // Draws the animation with the world's view origin at (20, 10), presents
  // the frame and captures what the server shows of the window.
  ScreenPicture Draw(CCreatureAnimation& anim, CPoint world) {
    return Present([&] {
      CDirectAnimationViewport view(CRect(0, 0, kW, kH), CPoint(20, 10));
      CAnimationRenderArgs args;
      args.position = world;
      args.reference = CPoint(30, 40);
      args.surfaceRect = CRect(0, 0, 64, 64);
      anim.Render(view, 0, args);
    });
  }
};

}  // namespace vortan::testing
