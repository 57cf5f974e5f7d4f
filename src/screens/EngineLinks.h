// What the screen base reaches of the application: its cursor, its game object, its world screen and the screens the panel buttons open.
#pragma once

class CGameCursor;
class CMerGame;
class CScreenWorld;
class CScreenInventory;
class CScreenMultiPlayer;
class CScreenOptions;
class CVortanEngine;
class CVortanProjector;
class CScreenCreateChar;
class CScreenCreateParty;
class CScreenLoad;
class CScreenSave;
class CScreenConnection;
class CScreenChapter;
class CScreenMovies;

namespace vortan {

// The application object owns these; it hands them to the screen base when
// it builds them (and tests hand their own). Any may be null: the rules
// that need a missing one do nothing.
struct ScreenBaseLinks {
  CGameCursor* cursor = nullptr;
  CMerGame* game = nullptr;
  CScreenWorld* world = nullptr;
  // The targets of the left-panel buttons; a missing one makes its button
  // do nothing.
  CVortanEngine* map = nullptr;
  CVortanEngine* journal = nullptr;  // the journal screen of engine mode 2
  CScreenInventory* inventory = nullptr;
  CVortanEngine* character = nullptr;
  CVortanEngine* wizSpell = nullptr;
  CVortanEngine* priestSpell = nullptr;
  CScreenOptions* options = nullptr;
  CScreenMultiPlayer* multiPlayer = nullptr;
  // The start screen, to which the first screen hands over.
  CVortanEngine* start = nullptr;
  // The front end's screens the start, splash and save screens switch to
  // or prepare; a missing one makes its button do nothing.
  CVortanProjector* projector = nullptr;
  CVortanEngine* splash = nullptr;
  CScreenCreateChar* createChar = nullptr;
  CScreenCreateParty* createParty = nullptr;
  CScreenLoad* load = nullptr;
  CScreenSave* save = nullptr;
  CScreenConnection* connection = nullptr;
  CScreenChapter* chapter = nullptr;
  // The movies list, to which the credits started from it return.
  CScreenMovies* movies = nullptr;
};

void SetScreenBaseLinks(const ScreenBaseLinks& links);
const ScreenBaseLinks& GetScreenBaseLinks();

}  // namespace vortan
