// What the menus ask of the application, the screens and the game, behind replaceable interfaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Geometry.h"

class CVidBitmap;
class CVidCell;
class CWbmResource;

namespace vortan::ui {

// The item that the inventory screen put into the cursor, as a drag shows it.
struct UiCursorItem {
  bool present = false;
  char icon[9] = {};
  bool identified = false;
  int32_t maxStack = 1;
  int32_t firstCharges = 0;
  bool firstAbilityHasCharges = false;
};

// The services the menu input and the character items reach outside the
// menu engine. The menus' own host answers from the application's host
// (framework/core/AppHost.h), the process's video object and SDL, and as an
// absent neighbour would for what only the game knows (no registry object
// is live, no party, nothing is picked up into the cursor); the game
// installs a host that knows its registry, party and area; tests install
// their own.
class IMenuInputHost {
 public:
  virtual ~IMenuInputHost() = default;
  virtual bool IsTouchUI();
  // Window pixels to virtual-screen coordinates, and back for distances.
  virtual CPoint WindowToVirtual(int32_t x, int32_t y);
  virtual int32_t VirtualToWindowY(int32_t d);
  virtual CPoint WindowSize();
  // How far (window pixels) the picture is lifted while the on-screen
  // keyboard covers the window's lower part; 0 puts it back.
  virtual void SetViewportY(int32_t y);
  // The cursor's pressed look while a button with an action is held.
  virtual void SetCursorPressed(bool pressed);
  virtual void PlayInterfaceSound(const char* resource);
  // SDL text input and the on-screen keyboard (absent on a desktop).
  virtual void StartTextInput();
  virtual void StopTextInput();
  virtual void StopScreenKeyboard();
  // The active screen's own Ctrl, Shift and Alt states, set off when an edit
  // takes the keyboard.
  virtual void ClearScreenModifierStates();
  // The party member behind `mouseOverPortrait`: true when the registry
  // names a live object, whose hover cursor is then set.
  virtual bool HoverPortraitObject(int64_t id);
  // Whether a game with a visible area exists, and its hovered object.
  virtual bool HasVisibleArea();
  virtual void SetAreaHoveredObject(int64_t id);
  // The inventory screen picks `count` items of slot n into the cursor.
  virtual UiCursorItem PickUpInventorySlot(int32_t slot, int32_t count);
  // The world map screen's map motion handler, with the point relative to
  // the map item.
  virtual void OnMapMouseMove(int32_t x, int32_t y);
  // The keyboard modifiers (SDL's KMOD_ bits).
  virtual uint16_t ModState();

  // ---- the character items ----
  // Draws the portrait of the party member at party slot `slot` (portrait
  // order) at `position` of `size`, cut by `clip`; nothing outside the party.
  virtual void DrawPartyPortrait(int32_t slot, const CPoint& position, const CPoint& size, const CRect& clip,
                                 bool worldScreenActive);
  // The seven body colours of the shown creature (the creature being built
  // while character creation is the active screen, else the party member at
  // the active screen's selected slot; with `fallback` a missing member falls
  // back to the creature being built); false when there is none.
  virtual bool ShownCreatureColors(bool fallback, uint8_t colors[7]);
  // The game's master palette; null without a game (the caller loads its own).
  virtual CVidBitmap* MasterPalette();
  // The representative colour (0xRRGGBB) of each colour offered for colour
  // kind `kind`, in order; empty for a kind without choices.
  virtual std::vector<uint32_t> ColorChoiceColors(int32_t kind);
  // The paper doll's layer `code` (0x00 body, 0x10 weapon, 0x20 shield,
  // 0x30 helmet; -1 the plain body) of the shown creature: `cell` pointed at
  // its picture and `name` its resource name. False when it shows no such
  // layer.
  virtual bool PaperDollLayer(int32_t code, CVidCell& cell, std::string& name);
  // The cache the game keeps of paper-doll layer `layer` (0..3): its
  // resource name and the seven colour-range values its bitmap was made
  // with. False (both null) without a game.
  virtual bool PaperDollCache(int32_t layer, std::string*& name, uint8_t*& colors);
  // The visible area's view position; false (nothing set) without one.
  virtual bool AreaViewPosition(int32_t& x, int32_t& y);
  virtual void SetAreaViewPosition(int32_t x, int32_t y);
};

IMenuInputHost& MenuInputHost();
// Installs a host (not owned); null puts the program's host back.
void SetMenuInputHost(IMenuInputHost* host);
// Replaces the program's host (not owned; null restores this one): the game
// installs the host that reaches its registry and area, which subsystems
// above the menus can see and the menus cannot. A host a test installed
// stays in place.
void SetProgramMenuInputHost(IMenuInputHost* host);

// What the menus draw and set through the screens: the cursor, the action
// bar, the inventory's counts, the maps, the frame times and the movie
// screen's subtitles. The absent host draws and sets nothing (the action bar
// then shows its stone slots); the application installs the screens' host
// where it starts, tests install their own.
class IMenuScreenHost {
 public:
  virtual ~IMenuScreenHost() = default;
  // The game cursor's pressed look while a button with an action is held.
  virtual void SetCursorPressed(bool pressed);
  // The game cursor back to the plain pointer (a modal menu opened).
  virtual void ShowPlainCursor();
  // Button `index` of the action bar at `at`: false when the bar draws none
  // (the menus draw the stone slot then); its icon over it.
  virtual bool DrawActionButton(const CPoint& at, const CRect& clip, bool pressed, int32_t index);
  virtual void DrawActionButtonIcon(const CPoint& at, const CRect& clip, bool pressed, int32_t index);
  // The inventory screen's item counts, the area map (kind 1) or the world
  // map (kind 2), and the frame-time graph, into `r` (left, top, right,
  // bottom).
  virtual void DrawInventoryCounts(const CRect& r);
  virtual void DrawMap(int32_t kind, const CRect& r);
  virtual void DrawFrameTimes(const CRect& r);
  // Whether the movie screen exists to draw subtitles, and its drawing of
  // the subtitles of `movie` (its name in lower case) into `area`.
  virtual bool HasMovieScreen();
  virtual void DrawMovieSubtitles(CWbmResource* movie, const char* name, int32_t frames, const CRect& area);
};

IMenuScreenHost& MenuScreenHost();
// Installs the screens' host (not owned); null puts the absent one back.
void SetMenuScreenHost(IMenuScreenHost* host);

}  // namespace vortan::ui
