// What the screen base reaches of the application: its cursor, its game object and its world screen.
#pragma once

class CGameCursor;
class CMerGame;
class CScreenWorld;

namespace vortan {

// The application object owns these; it hands them to the screen base when
// it builds them (and tests hand their own). Any may be null: the rules
// that need a missing one do nothing.
struct ScreenBaseLinks {
  CGameCursor* cursor = nullptr;
  CMerGame* game = nullptr;
  CScreenWorld* world = nullptr;
};

void SetScreenBaseLinks(const ScreenBaseLinks& links);
const ScreenBaseLinks& GetScreenBaseLinks();

}  // namespace vortan
