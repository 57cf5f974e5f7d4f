// What the menu input asks of the application, the screens and the game, behind one replaceable interface.
#pragma once

#include <cstdint>

#include "framework/core/Geometry.h"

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

// The services the menu input reaches outside the menu engine. The program's
// host answers from the application object where the service exists and as
// an absent neighbour would where it does not yet (no registry object is
// live, nothing is picked up into the cursor); tests install their own.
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
};

IMenuInputHost& MenuInputHost();
// Installs a host (not owned); null puts the program's host back.
void SetMenuInputHost(IMenuInputHost* host);
// Replaces the program's host (not owned; null restores this one): the game
// installs the host that reaches its registry and area, which subsystems
// above the menus can see and the menus cannot. A host a test installed
// stays in place.
void SetProgramMenuInputHost(IMenuInputHost* host);

}  // namespace vortan::ui
